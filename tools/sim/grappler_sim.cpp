// grappler-sim: the game without window, GL or sound, as fast as the
// processor allows. One JSON object per line on stdout.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "game/game_flow.h"
#include "game/world.h"
#include "platform/headless/headless.h"
#include "tools/sim/sim_options.h"
#include "tools/sim/sim_report.h"
#include "tools/sim/sim_shots.h"

int editorMode = 0;

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "grappler-sim: %s\n", message.c_str());
  return 2;
}

// An arena file as the launcher loads one: at most 65535 bytes.
bool readArenaFile(const std::string& path, std::string& text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<char> buffer(65536);
  size_t n = std::fread(buffer.data(), 1, 65535, f);
  bool ok = !std::ferror(f);
  std::fclose(f);
  text.assign(buffer.data(), n);
  return ok;
}

void applyInputs(const SimOptions& o, int tick) {
  for (const SimKey& key : o.keys)
    if (key.tick == tick) key.down ? onKeyDown(key.scanCode) : onKeyUp(key.scanCode);
  for (const SimClick& click : o.clicks)
    if (click.tick == tick) onLeftClick(click.x, click.y);
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions o;
  std::string error;
  if (!parseSimOptions(argc, argv, o, error)) return fail(error);
  if (!o.editorFile.empty()) return fail("--editor is not available in this build yet");
  if (!openShotRenderer(o, error)) return fail(error);

  static std::string modText;
  if (!o.modFile.empty()) {
    if (!readArenaFile(o.modFile, modText)) return fail("cannot read arena file '" + o.modFile + "'");
    setLoadedArenaText(modText.c_str());
    world.arenaIndex = -1;
  } else {
    world.arenaIndex = o.arena;
  }
  world.menCount = o.men;
  world.humanCount = o.humans;
  world.aiStand = o.aiStand ? 1 : 0;
  windowed = 1;

  setHeadlessMilliseconds(o.clock);
  gameInit();
  if (!o.menu) newMatch();
  if (o.worldEvents) printWorldEvent(0);
  if (!takeShots(o, 0, error)) return fail(error);

  std::vector<double> stepMicros;
  if (o.bench) stepMicros.reserve(static_cast<size_t>(o.ticks));
  int ticksRun = 0;
  while (ticksRun < o.ticks && !quitRequested) {
    applyInputs(o, ticksRun);
    auto start = std::chrono::steady_clock::now();
    runFrame(true);
    auto end = std::chrono::steady_clock::now();
    if (o.bench) stepMicros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    ++ticksRun;
    if (!takeShots(o, ticksRun, error)) return fail(error);
    if (o.traceEvery > 0 && ticksRun % o.traceEvery == 0) printTickEvent(ticksRun);
    if (o.untilOver && world.gameState == StateOver) break;
  }
  if (o.worldEvents) printWorldEvent(ticksRun);
  if (o.bench) printBenchEvent(stepMicros);
  printEndEvent(ticksRun);
  return 0;
}
