// What grappler, grappler-editor and grappler-sim answer before anything
// opens: --help, --version, an option they do not know, and no display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/game_options.h"
#include "tests/command_runner.h"

namespace {

struct Answer {
  int status;
  std::string out, err;
};

Answer answer(std::vector<std::string> args, bool editor) {
  args.insert(args.begin(), editor ? "grappler-editor" : "grappler");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Answer a;
  a.status = answerProgramOptions(static_cast<int>(args.size()), argv.data(), editor);
  a.out = ::testing::internal::GetCapturedStdout();
  a.err = ::testing::internal::GetCapturedStderr();
  return a;
}

TEST(ProgramOptions, HelpAndVersionAnswerAndUnknownOptionsAreNamed) {
  const struct {
    std::vector<std::string> args;
    bool editor;
    int status;
    const char* out;  // how stdout starts
    const char* err;  // stderr, whole
  } cases[] = {
      {{}, false, -1, "", ""},
      {{"_"}, false, -1, "", ""},               // two lights, no shadows
      {{"whatever", "words"}, false, -1, "", ""},  // the old command line ignores them
      {{"--help"}, false, 0, "usage: grappler [_]\n", ""},
      {{"_", "--help"}, false, 0, "usage: grappler [_]\n", ""},
      {{"--host", "7000", "--help"}, false, 0, "usage: grappler [_]\n", ""},
      {{"--version"}, false, 0, "grappler (Tumblefolk) ", ""},
      {{"--help"}, true, 0, "usage: grappler-editor [_] [--data-folder]\n", ""},
      {{"--version"}, true, 0, "grappler-editor (Tumblefolk) ", ""},
      {{"--bogus"}, false, 2, "", "grappler: unknown option '--bogus' (grappler --help lists the options)\n"},
      {{"_", "-x"}, false, 2, "", "grappler: unknown option '-x' (grappler --help lists the options)\n"},
      {{"-\x1b[2J"}, true, 2, "", "grappler-editor: unknown option '-?[2J' (grappler-editor --help lists the options)\n"},
      {{"_", "--replay", "a.tbr"}, false, 2, "", "grappler: --replay comes first (grappler --help lists the options)\n"},
      // These bring their own checks.
      {{"--host", "--bogus"}, false, -1, "", ""},
      {{"--replay"}, false, -1, "", ""},
      {{"--join", "x"}, true, -1, "", ""},
  };
  for (const auto& c : cases) {
    std::string shown = c.editor ? "editor:" : "game:";
    for (const std::string& a : c.args) shown += " " + a;
    Answer a = answer(c.args, c.editor);
    EXPECT_EQ(a.status, c.status) << shown;
    EXPECT_EQ(a.out.rfind(c.out, 0), 0u) << shown << ": " << a.out;
    if (c.out[0] == 0) {
      EXPECT_EQ(a.out, "") << shown;
    }
    EXPECT_EQ(a.err, c.err) << shown;
  }
  // The usage names every option the game takes.
  const std::string usage = answer({"--help"}, false).out;
  for (const char* option : {"--replay FILE", "--host [PORT]", "--arena N", "--mod FILE", "--men N",
                             "--join HOST[:PORT]", "--players N", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The windowed build's programs sit beside the runner.
std::string beside(const char* name) {
  std::string sim = GRAPPLER_SIM_PATH;
  return sim.substr(0, sim.rfind('/') + 1) + name;
}

// `command` with no display at all, its stderr after its stdout; a program
// still running after 60 s is stopped (status 124).
CommandRun runWithoutDisplay(const std::string& command) {
  return runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout -k 5 60 " + command + " 2>&1");
}

int lines(const std::string& text) {
  int count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

// The programs themselves, with no display: the answers need none, so no
// window opens; the game and the editor then say they need one and end.
TEST(ProgramOptions, EachProgramAnswersWithoutADisplay) {
  std::string build;
  for (const char* program : {"grappler", "grappler-editor", "grappler-sim"}) {
    const std::string path = beside(program);
    if (::access(path.c_str(), X_OK) != 0) continue;  // a build without windows
    SCOPED_TRACE(program);
    CommandRun help = runWithoutDisplay(path + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + program + " ", 0), 0u) << help.out;
    CommandRun version = runWithoutDisplay(path + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(lines(version.out), 2) << version.out;
    EXPECT_EQ(version.out.rfind(std::string(program) + " (Tumblefolk) ", 0), 0u) << version.out;
    const std::string buildLine = version.out.substr(version.out.find('\n') + 1);
    EXPECT_EQ(buildLine.rfind("build ", 0), 0u) << version.out;
    if (build.empty()) build = buildLine;
    EXPECT_EQ(buildLine, build) << "one build, one line";
    CommandRun bogus = runWithoutDisplay(path + " --bogus");
    EXPECT_EQ(bogus.status, 2);
    EXPECT_EQ(lines(bogus.out), 1) << bogus.out;
    EXPECT_NE(bogus.out.find("--bogus"), std::string::npos) << bogus.out;
  }
  const struct {
    const char* program;
    const char* args;
  } windowed[] = {{"grappler", ""}, {"grappler", " --replay /nonexistent.tbr"}, {"grappler", " _"},
                  {"grappler", " --host 7000"}, {"grappler-editor", ""}};
  for (const auto& w : windowed) {
    const std::string path = beside(w.program);
    if (::access(path.c_str(), X_OK) != 0) continue;
    CommandRun run = runWithoutDisplay(path + w.args);
    EXPECT_EQ(run.status, 1) << w.program << w.args;
    EXPECT_EQ(run.out, std::string(w.program) +
                           ": no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n")
        << w.program << w.args;
  }
  // The runner needs none.
  CommandRun sim = runWithoutDisplay(std::string(GRAPPLER_SIM_PATH) + " --ticks 10");
  EXPECT_EQ(sim.status, 0) << sim.out;
  EXPECT_NE(sim.out.find("\"event\":\"end\""), std::string::npos) << sim.out;
}

}  // namespace
