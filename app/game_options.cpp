/*
 * Answers the command-line words that end the program before anything opens. answerProgramOptions
 * looks for --help or --version in every position first, so either one wins wherever it stands. It
 * then hands online play, a replay and plain runs back to the caller with -1. Only a leftover word
 * starting with '-' ends the run, with status 2 and a message on stderr. shown makes such a word
 * printable and short before it is printed.
 */
#include "app/game_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/online_launch_args.h"
#include "app/program_info.h"

namespace {

// Printed whole on stdout by --help in the game program; the editor program prints editorUsage
// instead.
const char* const gameUsage =
    "usage: grappler [_]\n"
    "       grappler --replay FILE\n"
    "       grappler --host [PORT] [--arena N | --mod FILE] [--men N] [--players N]\n"
    "       grappler --join HOST[:PORT] [--players N]\n"
    "       grappler --help | --version\n"
    "\n"
    "Without options the settings window opens, then the game; \"_\" plays with\n"
    "two lights and no shadows whatever the settings say.\n"
    "\n"
    "  --replay FILE        show a replay (.tbr) in the game window (Left and Right\n"
    "                       jump five seconds)\n"
    "  --host [PORT]        host an online match (UDP port, default 7723) with:\n"
    "    --arena N          built-in arena 0 to 4 (default 0, the dojo)\n"
    "    --mod FILE         an arena file of your own, sent to the others\n"
    "    --men N            2 to 4 wrestlers (default 4)\n"
    "  --join HOST[:PORT]   join a hosted match (a name, an IPv4 address, or an\n"
    "                       IPv6 address, in brackets when a port follows)\n"
    "    --players N        keyboard players on this machine, 1 or 2 (default 1),\n"
    "                       for --host and --join\n"
    "  --help               this text\n"
    "  --version            the version and the build\n";

const char* const editorUsage =
    "usage: grappler-editor [_] [--data-folder]\n"
    "       grappler-editor --help | --version\n"
    "\n"
    "The arena editor: the game in a window, beside a text window holding the\n"
    "arena (kept in edited.txt in the current folder). \"_\" plays with two\n"
    "lights and no shadows.\n"
    "\n"
    "  --data-folder        keep edited.txt and asm.txt in the data folder\n"
    "                       ($XDG_DATA_HOME/Fernwick/Tumblefolk/), as the menu's entry does\n"
    "  --help               this text\n"
    "  --version            the version and the build\n";

// A command-line word for a message: printable ASCII only, and not too long.
std::string shown(const char* word) {
  std::string text;
  // Stops at the terminating zero or after 60 characters, whichever comes first; each byte outside
  // 0x20..0x7e becomes '?', so control bytes and non-ASCII bytes never reach the terminal.
  for (size_t i = 0; word[i] != 0 && i < 60; ++i) {
    unsigned char c = static_cast<unsigned char>(word[i]);
    text += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  // Marks a cut word: a 75-character word shows its first 60 characters followed by "...", while a
  // word of exactly 60 characters shows whole.
  return std::strlen(word) > 60 ? text + "..." : text;
}

}  // namespace

int answerProgramOptions(int argc, char** argv, bool editor) {
  const char* program = editor ? "grappler-editor" : "grappler";
  // --help and --version are checked before any other word, so "--host --help" still prints the
  // usage and exits with 0.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(editor ? editorUsage : gameUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(versionText(program).c_str(), stdout);
      return 0;
    }
  }
  // Online play, as asksForOnlinePlay decides, and a first --replay go to the caller's own
  // parsing, so their later options are never called unknown here.
  if (asksForOnlinePlay(argc, argv) || (argc >= 2 && std::strcmp(argv[1], "--replay") == 0)) return -1;
  // Any other word is the old command line, where a first "_" asks for two lights.
  for (int i = 1; i < argc; ++i) {
    // Words that do not start with '-', such as "_", pass untouched to the old command line.
    if (argv[i][0] != '-') continue;
    // Reaching here means --host, --join or --replay was not taken as the leading option, so the
    // message says it must come first rather than calling it unknown.
    const bool leading = std::strcmp(argv[i], "--host") == 0 || std::strcmp(argv[i], "--join") == 0 ||
                         std::strcmp(argv[i], "--replay") == 0;
    if (leading)
      std::fprintf(stderr, "%s: %s comes first (%s --help lists the options)\n", program, argv[i], program);
    else
      std::fprintf(stderr, "%s: unknown option '%s' (%s --help lists the options)\n", program,
                   shown(argv[i]).c_str(), program);
    // Only the first offending word is reported.
    return 2;
  }
  return -1;
}
