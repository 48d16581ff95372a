#include "app/frame.h"

#include "app/app_state.h"
#include "app/replay.h"
#include "app/screenshot.h"
#include "audio/music.h"
#include "audio/rerun_sounds.h"
#include "audio/sound_effects.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "physics/step.h"
#include "platform/gl_backend.h"
#include "platform/platform.h"
#include "render/match_texts.h"
#include "render/scene.h"
#include "render/text.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "sim/tick_events.h"

namespace {

void cursorShownHook(bool shown) { setCursorShown(shown ? 1 : 0); }

// What a tick asked of the program beyond its sounds: to end it. The
// request is taken, so a world that goes on (a test's next game) does not
// ask again.
void takeTickRequests() {
  if (world.quitAsked) quitRequested = 1;
  world.quitAsked = 0;
}

}  // namespace

void installGameHooks() {
  gameHooks.worldRebuilt = noteWorldRebuilt;
  gameHooks.newMatchBegins = noteNewMatch;
  gameHooks.matchBuilt = noteMatchBuilt;
  gameHooks.musicCue = restartMusic;
  gameHooks.cursorShown = cursorShownHook;
}

void gameInit() {
  installGameHooks();
  seedVariation(platformMilliseconds());
  buildTextures();
  createVertexBuffers();
  reserveClipBuffers();
  // The first world is built in the simulation's mode, as every later one.
  setSimulationFloatMode();
  world.tickCount = 0;
  resetCamera();
  enterMenu();
}

namespace {
int firstRunTick = -1;  // online: the tick runFrame runs for the first time
}  // namespace

void runFirstRun(int tick, bool draw) {
  firstRunTick = tick;
  runFrame(draw);
  firstRunTick = -1;
}

void runTickAgain(int tick) {
  setSimulationFloatMode();
  beginText();
  gameTick();
  takeTickRequests();
  settleRerunSounds(tick);
}

void runFrame(bool draw) {
  setSimulationFloatMode();
  beginText();
  gameTick();
  takeTickRequests();
  if (firstRunTick >= 0) playFirstRunSounds(firstRunTick);
  else playQueuedSounds();
  // Undrawn catch-up ticks leave the key-6 latch for the next drawn tick.
  if (!draw) return;

  bool screenshotPending = false;
  if (world.input.keyPressed[scan::Key6]) {
    world.input.keyPressed[scan::Key6] = 0;
    screenshotPending = true;
  }
  if (world.gameState == StateMenu) queueMenuTexts();
  if (world.gameState == StateHiddenPart) queueHiddenPartTexts();
  // Without a device the texts would go nowhere, like the rest of the frame:
  // a runner that takes no pictures skips laying out their letters.
  if (gpuReady()) {
    if (world.gameState != StateMenu) queueMatchTexts();
    queuePadTexts();
    if (world.input.paused) queuePausedSign();
  }

  if (screenshotPending) drawScreenshotFrame();
  else drawScene();
  setSimulationFloatMode();  // the drawing library may have changed it
  if (screenshotPending) saveScreenshot("tumblefolk", 0);
}
