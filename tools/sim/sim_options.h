#pragma once
// The headless runner's command line.
#include <cstdint>
#include <string>
#include <vector>

struct SimKey {
  int tick;       // applied before this tick
  int scanCode;   // set-1 scan code
  bool down;
};

struct SimClick {
  int tick;
  int x, y;       // pixel of a 1024x768 window
};

// --pad and --pad-axis: one pad input call before tick `tick`.
struct SimPad {
  enum Kind { Button, Axis, Attach, Detach } kind;
  int tick;
  int pad;      // 0..3
  int index;    // button or axis number (sim/pad_input.h)
  int value;    // 1 down / 0 up, or the axis value
};

// --rewind T:K: at the end of tick T the run goes back to the end of tick T − K.
struct SimRewind {
  int tick;
  int back;
};

struct SimShot {
  int tick;
  std::string file;
};

struct SimOptions {
  int arena = 0;
  std::string modFile;      // --mod
  std::string editorFile;   // --editor
  bool menu = false;
  int men = 3;
  int humans = 0;
  bool aiStand = false;
  uint64_t clock = 0;
  int ticks = 3600;
  bool untilOver = false;
  int traceEvery = 0;       // 0: no tick events
  bool worldEvents = false;
  std::vector<SimKey> keys;
  std::vector<SimClick> clicks;
  std::vector<SimPad> pads;
  std::vector<SimShot> shots;
  std::vector<SimRewind> rewinds;
  int width = 640, height = 480;
  int lights = 4;
  bool bench = false;
  bool sounds = false;      // --sounds: sound and music events
  std::string recordFile;   // --record: the run's match as a replay
  std::string recordDir;    // --record-dir: every match of the run, kept as the game keeps them
  std::string replayFile;   // --replay: runs a replay instead of a new match
  std::string videoFile;    // --video: the replay rendered to an H.264 file
  int seek = -1;            // --seek: a replay starts after this many of its ticks
  // Online play: host (--net-host PORT, 0 any free port) or join (--net-join HOST:PORT).
  int netHostPort = -1;
  std::string netJoinHost;
  int netJoinPort = 0;
  int netPeers = 1;         // --net-peers: the machines the host waits for before it starts
  bool netStartAlone = false;  // --net-start-alone: the host starts at once
  int netLag = 0;           // --net-lag MS: this side's outgoing datagrams held back
  int netLoss = 0;          // --net-loss PERCENT: and this share of them dropped
  bool help = false;         // --help: the usage, and nothing run
  bool version = false;      // --version: the version and the build, and nothing run
  bool network() const { return netHostPort >= 0 || !netJoinHost.empty(); }
  bool recording() const { return !recordFile.empty() || !recordDir.empty(); }
};

// The usage --help prints: every option.
extern const char* const simUsage;

// Parses argv into `options`. On a bad argument returns false with a one-line
// explanation in `error`.
bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
