/*
 * Turns argv into a SimOptions for the headless runner. parseSimOptions first looks for --help and
 * --version anywhere, then walks argv with getopt_long using a table built from a vector of
 * OptionRule entries. Each matched option's apply lambda parses its value, often through the small
 * parsers above it, straight into the options. When the walk ends, the combination of options is
 * checked as a whole. The getopt table and the rule vector are filled in the same order, so the
 * index getopt_long reports picks the rule.
 */
#include "tools/sim/sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <getopt.h>

#include "sim/pad_input.h"

// Printed for --help; it lists every name in the rules table of parseSimOptions with the same
// ranges, so a new option needs a line here as well.
const char* const simUsage =
    "usage: grappler-sim [OPTION]...\n"
    "The game without window, GL or sound, as fast as the processor allows: one\n"
    "JSON object per line on stdout. Bad arguments: one line on stderr, status 2.\n"
    "\n"
    "What runs (at most one; default the dojo):\n"
    "  --arena N             built-in arena 0..5\n"
    "  --mod FILE            an arena file\n"
    "  --editor FILE         the editor configuration with FILE as its text\n"
    "  --menu                the menu\n"
    "  --replay FILE         a replay (.tbr), checked against its hashes\n"
    "The match:\n"
    "  --men M               wrestlers 1..4 (default 3)\n"
    "  --humans H            of them driven by keys 0..2 (default 0)\n"
    "  --ai-stand            computer wrestlers stand once a bout is decided\n"
    "  --clock MS            the clock the random variation is seeded from (default 0)\n"
    "  --ticks T             ticks to run (default 3600)\n"
    "  --until-over          stop when the match is decided\n"
    "  --rewind T:K          at the end of tick T go back K ticks and run on, once\n"
    "  --seek TICK           with --replay: start after its first TICK ticks\n"
    "Inputs:\n"
    "  --key TICK:CODE:down|up          a key (set-1 scan code) before tick TICK\n"
    "  --click TICK:X,Y                 a left click in a 1024x768 window\n"
    "  --pad TICK:PAD:BUTTON:down|up    a pad button (pad 0..3, SDL's button names)\n"
    "  --pad TICK:PAD:attach|detach     a pad plugged in or out\n"
    "  --pad-axis TICK:PAD:AXIS:VALUE   a pad axis, -32768..32767\n"
    "Output:\n"
    "  --trace EVERY         a tick event every EVERY ticks\n"
    "  --world               world events after each build and at the end\n"
    "  --sounds              sound and music events\n"
    "  --bench               the step's timing\n"
    "  --shot TICK:FILE.bmp  the picture of tick TICK (needs OpenGL 3.3)\n"
    "  --size WxH            picture size (default 640x480)\n"
    "  --lights N            1, 2, 4 (default) or 12\n"
    "  --record FILE         the run's match as a replay\n"
    "  --record-dir DIR      every match of the run as a replay in DIR, named by\n"
    "                        date and time as the game names them (newest 50 kept)\n"
    "  --video FILE          with --replay: an H.264 video through ffmpeg\n"
    "Online play:\n"
    "  --net-host PORT       host (0: any free port)\n"
    "  --net-join HOST:PORT  join\n"
    "  --net-peers N         machines the host waits for, 1..3 (default 1)\n"
    "  --net-start-alone     host: start at once; machines join the running match\n"
    "  --net-lag MS          hold back this side's outgoing datagrams\n"
    "  --net-loss PERCENT    and drop this share of them\n"
    "\n"
    "  --help                this text\n"
    "  --version             the version and the build\n"
    "A value may follow its option after '=' (--ticks=600).\n";

namespace {

// A whole decimal (or 0x hex) integer within [low, high].
bool parseInt(const char* text, long low, long high, long& value) {
  // strtol on "" consumes nothing and leaves end on the terminator, so without this check an empty
  // value would read as 0.
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a stale value must not count as a
  // failure here.
  errno = 0;
  // Base 0 takes decimal and 0x hex, but also treats a leading 0 as octal ("010" gives 8); a
  // leading sign or whitespace is accepted too.
  long v = std::strtol(text, &end, 0);
  // Trailing text ("12abc") fails, and so does anything outside the bounds: "0x10" with [0, 255]
  // gives 16.
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

// "TICK:rest": splits off the tick number.
bool splitTick(const char* text, long& tick, std::string& rest) {
  // Only the first colon splits, so the rest may hold further colons (the key's ":down", a shot
  // file name).
  const char* colon = std::strchr(text, ':');
  if (!colon) return false;
  std::string head(text, colon);
  if (!parseInt(head.c_str(), 0, 1000000000L, tick)) return false;
  rest = colon + 1;
  return true;
}

// "TICK:CODE:down|up", e.g. "120:0x1C:down" gives tick 120, code 28, pressed.
bool parseKey(const char* text, SimKey& key) {
  long tick = 0;
  std::string rest;
  if (!splitTick(text, tick, rest)) return false;
  size_t colon = rest.find(':');
  if (colon == std::string::npos) return false;
  long code = 0;
  if (!parseInt(rest.substr(0, colon).c_str(), 1, 255, code)) return false;
  std::string action = rest.substr(colon + 1);
  if (action != "down" && action != "up") return false;
  key = {static_cast<int>(tick), static_cast<int>(code), action == "down"};
  return true;
}

// "T:K" with 1 <= K <= T.
bool parseRewind(const char* text, SimRewind& rewind) {
  long tick = 0, back = 0;
  std::string rest;
  // The upper bound for K is T itself; with T = 0 the range [1, 0] is empty, so a rewind at tick 0
  // is refused.
  if (!splitTick(text, tick, rest) || !parseInt(rest.c_str(), 1, tick, back)) return false;
  rewind = {static_cast<int>(tick), static_cast<int>(back)};
  return true;
}

bool parseClick(const char* text, SimClick& click) {
  long tick = 0, x = 0, y = 0;
  std::string rest;
  if (!splitTick(text, tick, rest)) return false;
  size_t comma = rest.find(',');
  if (comma == std::string::npos) return false;
  // Coordinates are only range-checked to 0..65535, not against the window size.
  if (!parseInt(rest.substr(0, comma).c_str(), 0, 65535, x)) return false;
  if (!parseInt(rest.substr(comma + 1).c_str(), 0, 65535, y)) return false;
  click = {static_cast<int>(tick), static_cast<int>(x), static_cast<int>(y)};
  return true;
}

// "TICK:PAD:BUTTON:down|up" or "TICK:PAD:attach|detach" (axis: "TICK:PAD:AXIS:VALUE").
bool parsePad(const char* text, bool axis, SimPad& pad) {
  long tick = 0, number = 0;
  std::string rest;
  if (!splitTick(text, tick, rest)) return false;
  size_t colon = rest.find(':');
  if (colon == std::string::npos || !parseInt(rest.substr(0, colon).c_str(), 0, maxPads - 1, number))
    return false;
  // Starts as a button with index and value 0; the branches below overwrite kind, index and value.
  pad = {SimPad::Button, static_cast<int>(tick), static_cast<int>(number), 0, 0};
  std::string what = rest.substr(colon + 1);
  // Only --pad takes attach and detach; with --pad-axis these words fall through and fail for lack
  // of a second colon.
  if (!axis && (what == "attach" || what == "detach")) {
    pad.kind = what == "attach" ? SimPad::Attach : SimPad::Detach;
    return true;
  }
  colon = what.find(':');
  if (colon == std::string::npos) return false;
  std::string name = what.substr(0, colon), action = what.substr(colon + 1);
  if (axis) {
    long value = 0;
    pad.kind = SimPad::Axis;
    // The name lookup result is only checked on the last line, after the value has parsed.
    pad.index = padAxisFromName(name.c_str());
    if (!parseInt(action.c_str(), -32768, 32767, value)) return false;
    pad.value = static_cast<int>(value);
  } else {
    pad.index = padButtonFromName(name.c_str());
    if (action != "down" && action != "up") return false;
    pad.value = action == "down";
  }
  // Attach and detach returned earlier, so this check applies only to buttons and axes.
  return pad.index >= 0;
}

// "HOST:PORT" (the port after the last colon; "[ADDRESS]:PORT" too).
bool parseHostPort(const char* text, std::string& host, int& port) {
  std::string all(text);
  // The last colon, so "[::1]:7000" gives host "[::1]", then "::1" once the brackets are stripped
  // below; colon 0 means an empty host.
  size_t colon = all.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  long p = 0;
  // Unlike --net-host, port 0 is refused: a joiner needs a real port.
  if (!parseInt(all.substr(colon + 1).c_str(), 1, 65535, p)) return false;
  host = all.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  port = static_cast<int>(p);
  // "[]:80" becomes an empty host after stripping and is refused here.
  return !host.empty();
}

bool parseShot(const char* text, SimShot& shot) {
  long tick = 0;
  std::string rest;
  // An empty file name is refused; the name may itself contain colons.
  if (!splitTick(text, tick, rest) || rest.empty()) return false;
  shot = {static_cast<int>(tick), rest};
  return true;
}

bool parseSize(const char* text, int& width, int& height) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  long w = 0, h = 0;
  // Both sides 16..8192, e.g. "640x480" gives 640 and 480.
  if (!parseInt(std::string(text, x).c_str(), 16, 8192, w) || !parseInt(x + 1, 16, 8192, h))
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// One command-line option: its name without the dashes, whether a value
// follows it, and what it does with that value (false: a bad value).
struct OptionRule {
  const char* name;
  bool takesValue;
  // Gets nullptr when takesValue is false; returning false makes the caller report a bad value.
  std::function<bool(const char* value)> apply;
};

// The range is checked on the long before the cast, so the bounds passed must fit T.
template <typename T>
bool setInt(const char* value, long low, long high, T& field) {
  long n = 0;
  if (!parseInt(value, low, high, n)) return false;
  field = static_cast<T>(n);
  return true;
}

}  // namespace

// Writes into the caller's options in place and does not reset them, so defaults come from
// SimOptions and a failed parse may leave some fields already set.
bool parseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
  // Asking for the usage or the version runs nothing, whatever else is given.
  // Only the whole words count: kept out of the table below, they take no
  // shortened option ("--h" for --humans) away.
  for (int i = 1; i < argc; ++i) {
    // Every word counts, even one that is another option's value: "--mod --help" asks for the
    // usage.
    o.help = o.help || std::strcmp(argv[i], "--help") == 0;
    o.version = o.version || std::strcmp(argv[i], "--version") == 0;
  }
  // Returns before anything else is parsed or checked, so bad options next to --help are not
  // reported.
  if (o.help || o.version) return true;
  // Counts each scene option given, so even one scene option repeated ("--arena 1 --arena 2") is
  // refused below.
  int sceneChoices = 0;
  // Each flag's lambda assigns true and returns it, so a flag never fails.
  auto flag = [](bool& field) {
    return [&field](const char*) { return field = true; };
  };
  // A new option is one line here and a field in SimOptions.
  const std::vector<OptionRule> rules = {
      {"arena", true, [&](const char* v) { ++sceneChoices; return setInt(v, 0, 5, o.arena); }},
      {"mod", true, [&](const char* v) { ++sceneChoices; o.modFile = v; return true; }},
      {"editor", true, [&](const char* v) { ++sceneChoices; o.editorFile = v; return true; }},
      {"menu", false, [&](const char*) { ++sceneChoices; return o.menu = true; }},
      {"men", true, [&](const char* v) { return setInt(v, 1, 4, o.men); }},
      {"humans", true, [&](const char* v) { return setInt(v, 0, 2, o.humans); }},
      {"ai-stand", false, flag(o.aiStand)},
      {"clock", true, [&](const char* v) { return setInt(v, 0, 0x7FFFFFFFL, o.clock); }},
      {"ticks", true, [&](const char* v) { return setInt(v, 0, 100000000L, o.ticks); }},
      {"until-over", false, flag(o.untilOver)},
      {"trace", true, [&](const char* v) { return setInt(v, 1, 100000000L, o.traceEvery); }},
      {"world", false, flag(o.worldEvents)},
      {"key", true, [&](const char* v) { SimKey k{}; return parseKey(v, k) && (o.keys.push_back(k), true); }},
      {"click", true, [&](const char* v) { SimClick c{}; return parseClick(v, c) && (o.clicks.push_back(c), true); }},
      {"rewind", true, [&](const char* v) { SimRewind r{}; return parseRewind(v, r) && (o.rewinds.push_back(r), true); }},
      {"shot", true, [&](const char* v) { SimShot s{}; return parseShot(v, s) && (o.shots.push_back(s), true); }},
      {"size", true, [&](const char* v) { return parseSize(v, o.width, o.height); }},
      {"lights", true, [&](const char* v) { return setInt(v, 1, 12, o.lights) && (o.lights == 1 || o.lights == 2 || o.lights == 4 || o.lights == 12); }},
      {"bench", false, flag(o.bench)},
      {"sounds", false, flag(o.sounds)},
      {"record", true, [&](const char* v) { o.recordFile = v; return true; }},
      {"record-dir", true, [&](const char* v) { o.recordDir = v; return true; }},
      {"replay", true, [&](const char* v) { ++sceneChoices; o.replayFile = v; return true; }},
      {"seek", true, [&](const char* v) { return setInt(v, 0, 1000000000L, o.seek); }},
      {"video", true, [&](const char* v) { o.videoFile = v; return true; }},
      {"pad", true, [&](const char* v) { SimPad p{}; return parsePad(v, false, p) && (o.pads.push_back(p), true); }},
      {"pad-axis", true, [&](const char* v) { SimPad p{}; return parsePad(v, true, p) && (o.pads.push_back(p), true); }},
      {"net-host", true, [&](const char* v) { return setInt(v, 0, 65535, o.netHostPort); }},
      {"net-join", true, [&](const char* v) { return parseHostPort(v, o.netJoinHost, o.netJoinPort); }},
      {"net-peers", true, [&](const char* v) { return setInt(v, 1, 3, o.netPeers); }},
      {"net-start-alone", false, flag(o.netStartAlone)},
      {"net-lag", true, [&](const char* v) { return setInt(v, 0, 10000, o.netLag); }},
      {"net-loss", true, [&](const char* v) { return setInt(v, 0, 99, o.netLoss); }},
  };

  // Built in the order of rules, so getopt_long's index is the index of the matching rule.
  std::vector<option> table;
  for (const OptionRule& rule : rules)
    table.push_back({rule.name, rule.takesValue ? required_argument : no_argument, nullptr, 0});
  // getopt_long needs an all-null entry to find the end of the table.
  table.push_back({nullptr, 0, nullptr, 0});

  // "+": stop at the first word that is not an option (it is an error below);
  // ":": report a missing value instead of printing anything ourselves.
  optind = 0;
  // Stops getopt from printing its own messages; every error comes out through `error`.
  opterr = 0;
  while (true) {
    int index = -1;
    // getopt_long also accepts "--ticks=600" and unambiguous prefixes such as "--tick"; with a
    // null flag and val 0, each long option returns 0.
    const int result = getopt_long(argc, argv, "+:", table.data(), &index);
    if (result == -1) break;
    // Only read for errors, where the word just consumed is the offending one.
    const char* word = argv[optind - 1];
    if (result == ':') {
      error = std::string("missing value for ") + word;
      return false;
    }
    // No short options are declared, so any "-x" lands here with optopt set; unknown or ambiguous
    // long words come here too.
    if (result != 0 || index < 0) {
      // A short option may sit inside a word of several ("-xy"): name it alone.
      error = optopt > 0 ? std::string("unknown option '-") + static_cast<char>(optopt) + "'"
                         : std::string("unknown option '") + word + "'";
      return false;
    }
    const OptionRule& rule = rules[static_cast<size_t>(index)];
    // optarg is meaningful only for options that take a value.
    const char* value = rule.takesValue ? optarg : nullptr;
    if (!rule.apply(value)) {
      error = std::string("bad value '") + (value ? value : "") + "' for --" + rule.name;
      return false;
    }
  }
  // With "+", scanning stops at the first bare word, so "grappler-sim 600" is refused here.
  if (optind < argc) {
    error = std::string("unexpected argument '") + argv[optind] + "'";
    return false;
  }
  // The checks run after the whole walk, so where an option stood on the command line does not
  // matter.
  if (sceneChoices > 1) {
    error = "choose at most one of --arena, --mod, --editor, --menu and --replay";
    return false;
  }
  if (!o.recordFile.empty() && !o.recordDir.empty()) {
    error = "choose one of --record and --record-dir";
    return false;
  }
  if (!o.rewinds.empty() && (o.recording() || !o.replayFile.empty() || o.network())) {
    error = "--rewind goes back within one run: it does not go with --record, --replay, --net-host or --net-join";
    return false;
  }
  // seek stays -1 unless given, so "--seek 0" still needs --replay.
  if (o.seek >= 0 && o.replayFile.empty()) {
    error = "--seek needs --replay";
    return false;
  }
  if (!o.videoFile.empty() && o.replayFile.empty()) {
    error = "--video needs --replay";
    return false;
  }
  if (!o.replayFile.empty() && (o.recording() || !o.keys.empty() || !o.clicks.empty() || !o.pads.empty())) {
    error = "a replay brings its own inputs: --record, --key, --click and --pad do not go with --replay";
    return false;
  }
  if (o.recording() && !o.editorFile.empty()) {
    error = "--record records matches; the editor configuration has none";
    return false;
  }
  if (o.netHostPort >= 0 && !o.netJoinHost.empty()) {
    error = "choose one of --net-host and --net-join";
    return false;
  }
  if (o.network() && (o.menu || !o.editorFile.empty() || !o.replayFile.empty())) {
    error = "online play is a match: --menu, --editor and --replay do not go with --net-host or --net-join";
    return false;
  }
  if (o.netStartAlone && o.netHostPort < 0) {
    error = "--net-start-alone needs --net-host";
    return false;
  }
  if (!o.network() && (o.netLag > 0 || o.netLoss > 0)) {
    error = "--net-lag and --net-loss need --net-host or --net-join";
    return false;
  }
  // A joiner takes its arena from the host's match.
  if (!o.netJoinHost.empty() && !o.modFile.empty()) {
    error = "the host decides the arena: --mod does not go with --net-join";
    return false;
  }
  // A joiner is not held to this, since the host's setup decides the wrestler count.
  if (o.humans > o.men && o.netJoinHost.empty()) {
    error = "--humans cannot exceed --men";
    return false;
  }
  return true;
}
