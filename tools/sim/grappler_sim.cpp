// grappler-sim: the game without window, GL or sound, as fast as the
// processor allows. One JSON object per line on stdout.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/editor_window.h"
#include "app/frame.h"
#include "app/program_info.h"
#include "app/replay.h"
#include "audio/music.h"
#include "game/game_flow.h"
#include "game/world_hash.h"
#include "platform/headless/headless.h"
#include "script/arena.h"
#include "sim/pad_input.h"
#include "sim/simulation.h"
#include "sim/snapshot.h"
#include "sim/tick_input.h"
#include "tools/sim/sim_net.h"
#include "tools/sim/sim_options.h"
#include "tools/sim/sim_record.h"
#include "tools/sim/sim_report.h"
#include "tools/sim/sim_shots.h"
#include "tools/sim/sim_sounds.h"
#include "tools/sim/sim_video.h"

int editorMode = 0;

namespace {

// CPU time this thread has used, in microseconds: unlike the wall clock it
// leaves out the time other programs on a shared machine take from us.
double threadCpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "grappler-sim: %s\n", message.c_str());
  return 2;
}

// At most `limit` bytes of a file (the launcher reads arena files up to 65535).
bool readTextFile(const std::string& path, size_t limit, std::string& text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<char> buffer(limit + 1);
  size_t n = std::fread(buffer.data(), 1, limit, f);
  bool ok = !std::ferror(f);
  std::fclose(f);
  text.assign(buffer.data(), n);
  return ok;
}

// The options' keys and clicks for `tick`, in the order the game applies them.
void inputsForTick(const SimOptions& o, int tick, TickInput& input) {
  input.count = 0;
  for (const SimKey& key : o.keys)
    if (key.tick == tick) input.add(keyEvent(key.down, key.scanCode));
  for (const SimClick& click : o.clicks)
    if (click.tick == tick) input.add(clickEvent(click.x, click.y));
  for (const SimPad& p : o.pads) {
    if (p.tick != tick) continue;
    // A pad is plugged in before its first input unless the options plug it themselves.
    bool first = true;
    for (const SimPad& q : o.pads)
      if (q.pad == p.pad && (q.tick < p.tick || (q.tick == p.tick && &q < &p))) first = false;
    if (first && p.kind != SimPad::Attach && p.kind != SimPad::Detach) input.add(padAttachEvent(p.pad, true));
    switch (p.kind) {
      case SimPad::Button: input.add(padButtonEvent(p.pad, p.index, p.value)); break;
      case SimPad::Axis: input.add(padAxisEvent(p.pad, p.index, p.value)); break;
      case SimPad::Attach: input.add(padAttachEvent(p.pad, true)); break;
      case SimPad::Detach: input.add(padAttachEvent(p.pad, false)); break;
    }
  }
}

// --rewind T:K: keeps a snapshot of each tick T − K, and at the end of tick T
// goes back to it, once. When the run comes back to T, the world must be the
// one it left: a `rewind` line says whether it was.
class Rewinder {
 public:
  explicit Rewinder(const std::vector<SimRewind>& rewinds) : rewinds_(rewinds), states_(rewinds.size()) {}

  // Keeps the snapshots wanted at the end of tick `tick`.
  void afterTick(int tick) {
    for (size_t i = 0; i < rewinds_.size(); i++)
      if (!states_[i].done && rewinds_[i].tick - rewinds_[i].back == tick) takeSnapshot(world, states_[i].snapshot);
  }

  // After the rewind at tick T, the first time T is reached again.
  void checkAgain(int tick) {
    for (size_t i = 0; i < rewinds_.size(); i++) {
      State& s = states_[i];
      if (!s.done || s.checked || rewinds_[i].tick != tick) continue;
      s.checked = true;
      SimJson event;
      event["event"] = "rewind";
      event["tick"] = tick;
      event["back"] = rewinds_[i].back;
      event["same"] = worldHash() == s.hashBefore;
      printEvent(event);
    }
  }

  // The tick the run goes on from: `tick`, or the tick of the rewind due now.
  int goBack(int tick, std::vector<double>* snapshotMicros, std::vector<double>* restoreMicros) {
    for (size_t i = 0; i < rewinds_.size(); i++) {
      State& s = states_[i];
      if (s.done || rewinds_[i].tick != tick || s.snapshot.source == nullptr) continue;
      s.done = true;
      s.hashBefore = worldHash();
      if (snapshotMicros) {
        // What rolling back costs: one more snapshot of the present, and the restore.
        Snapshot present;
        takeSnapshot(world, present);
        double start = threadCpuMicros();
        takeSnapshot(world, present);
        snapshotMicros->push_back(threadCpuMicros() - start);
      }
      double start = threadCpuMicros();
      restoreSnapshot(world, s.snapshot);
      if (restoreMicros) restoreMicros->push_back(threadCpuMicros() - start);
      return rewinds_[i].tick - rewinds_[i].back;
    }
    return tick;
  }

 private:
  struct State {
    Snapshot snapshot;
    bool done = false;
    bool checked = false;
    uint64_t hashBefore = 0;
  };
  const std::vector<SimRewind>& rewinds_;
  std::vector<State> states_;
};

// Snapshot and restore of the world as it is, many times, by processor time;
// the world is the same afterwards.
void measureSnapshots(std::vector<double>& snapshotMicros, std::vector<double>& restoreMicros) {
  Snapshot snapshot;
  takeSnapshot(world, snapshot);  // grows the buffer once
  for (int i = 0; i < 200; i++) {
    double start = threadCpuMicros();
    takeSnapshot(world, snapshot);
    double middle = threadCpuMicros();
    restoreSnapshot(world, snapshot);
    double end = threadCpuMicros();
    snapshotMicros.push_back(middle - start);
    restoreMicros.push_back(end - middle);
  }
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions o;
  std::string error;
  if (!parseSimOptions(argc, argv, o, error)) return fail(error);
  if (o.help || o.version) {
    std::fputs(o.help ? simUsage : versionText("grappler-sim").c_str(), stdout);
    return 0;
  }
  static Replay replay;
  if (!o.replayFile.empty() && !readReplayFile(o.replayFile, replay, error)) return fail(error);
  if (o.seek > static_cast<long>(replay.tickCount))
    return fail("--seek " + std::to_string(o.seek) + " is past the replay's " + std::to_string(replay.tickCount) + " ticks");
  if (!openShotRenderer(o, error)) return fail(error);
  if (!openVideo(o, error)) return fail(error);

  static std::string modText, editorFileText;
  if (!o.editorFile.empty()) {
    // The editor configuration with the file as the editor's text.
    if (!readTextFile(o.editorFile, editorBufferSize - 1, editorFileText))
      return fail("cannot read editor file '" + o.editorFile + "'");
    editorMode = 1;
    setEditorTextForRun(editorFileText.c_str());
  }
  if (!o.modFile.empty()) {
    // One byte past the limit, so that a longer file is refused rather than cut.
    if (!readTextFile(o.modFile, maxArenaFileSize + 1, modText)) return fail("cannot read arena file '" + o.modFile + "'");
    int line = 0, column = 0;
    if (const char* refused = checkArenaFile(modText.data(), modText.size(), line, column))
      return fail("arena file '" + o.modFile + "': " + describeArenaError(refused, line, column));
    if (!o.network()) setLoadedArenaText(modText.c_str());
    world.arenaIndex = -1;
  } else {
    world.arenaIndex = o.arena;
  }
  if (o.network()) return runNetworkSim(o, modText, inputsForTick);
  world.menCount = o.men;
  world.humanCount = o.humans;
  world.aiStand = o.aiStand ? 1 : 0;
  windowed = 1;
  // The run's light setting, as chosen in the launcher; the tick events report it.
  lightCount = o.lights;
  shadowsOn = o.lights == 1 ? 0 : 1;

  if (o.sounds) listenToSounds();
  setHeadlessMilliseconds(o.clock);
  startMusic();  // as the game's start-up does; silent here, heard with --sounds
  gameInit();
  int ticks = o.ticks;
  if (!o.replayFile.empty()) {
    beginReplay(replay);
    ticks = static_cast<int>(replay.tickCount);
  } else if (!o.menu && !editorMode) {
    newMatch();
  }
  startRunRecording(o);
  if (o.worldEvents) printWorldEvent(0);
  if (!takeShots(o, 0, error)) return fail(error);

  std::vector<double> stepMicros, stepCpuMicros, snapshotMicros, restoreMicros;
  if (o.bench) {
    stepMicros.reserve(static_cast<size_t>(o.ticks));
    stepCpuMicros.reserve(static_cast<size_t>(o.ticks));
  }
  int ticksRun = 0;
  if (o.seek > 0) {
    seekReplay(static_cast<uint32_t>(o.seek));
    ticksRun = o.seek;
  }
  static TickInput input;
  // --rewind: snapshots of the ticks the run goes back to, and how far it got
  // before each went back (ticks up to there run again silently: their lines,
  // sounds and pictures are out already).
  Rewinder rewinder(o.rewinds);
  rewinder.afterTick(0);
  int ticksShown = 0;
  while (ticksRun < ticks && !quitRequested) {
    setSoundEventTick(ticksRun + 1);
    setSoundEventsMuted(ticksRun < ticksShown);
    auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMicros();
    if (!o.replayFile.empty()) {
      playReplayTick(true);
    } else {
      inputsForTick(o, ticksRun, input);
      recordBeforeTick(input);
      applyTickInput(input);
      runFrame(true);
      recordAfterTick();
      if (!reportKeptReplays(o, ticksRun + 1, error)) return fail(error);
    }
    const double cpuEnd = threadCpuMicros();
    auto end = std::chrono::steady_clock::now();
    if (o.bench) {
      stepMicros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      stepCpuMicros.push_back(cpuEnd - cpuStart);
    }
    ++ticksRun;
    if (ticksRun > ticksShown) {
      ticksShown = ticksRun;
      if (!takeShots(o, ticksRun, error)) return fail(error);
      if (!addVideoFrame(o, ticksRun, ticks, error)) return fail(error);
      if (o.traceEvery > 0 && ticksRun % o.traceEvery == 0) printTickEvent(ticksRun);
    }
    rewinder.checkAgain(ticksRun);
    if (o.untilOver && world.gameState == StateOver) break;
    rewinder.afterTick(ticksRun);
    ticksRun = rewinder.goBack(ticksRun, o.bench ? &snapshotMicros : nullptr, o.bench ? &restoreMicros : nullptr);
  }
  if (!closeVideo(error)) return fail(error);
  if (!stopRunRecording(o, ticksRun, error)) return fail(error);
  if (o.worldEvents) printWorldEvent(ticksRun);
  if (o.bench) {
    // Snapshot and restore costs of the world as it ended (or as the rewinds found it).
    if (o.rewinds.empty()) measureSnapshots(snapshotMicros, restoreMicros);
    printBenchEvent(stepMicros, stepCpuMicros, snapshotMicros, restoreMicros);
  }
  SimReplayCheck check;
  if (!o.replayFile.empty()) {
    check.played = true;
    check.verified = replayVerified() && ticksRun == static_cast<int>(replay.tickCount);
    check.firstDifferingTick = replayFirstDifferingTick();
  }
  printEndEvent(ticksRun, check);
  return 0;
}
