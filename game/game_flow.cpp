#include "game/game_flow.h"

#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "app/app_state.h"
#include "app/replay.h"
#include "app/screenshot.h"
#include "audio/music.h"
#include "audio/sound_effects.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "game/camera.h"
#include "game/match_texts.h"
#include "game/menu.h"
#include "game/pad_input.h"
#include "physics/step.h"
#include "sim/tick_events.h"
#include "sim/simulation.h"
#include "physics/joints.h"
#include "game/world_step.h"
#include "platform/gl_backend.h"
#include "platform/platform.h"
#include "render/scene.h"
#include "render/scene_brightness.h"
#include "render/shadows.h"
#include "render/text.h"
#include "script/arena.h"

namespace {
const char* loadedArenaText = nullptr;

// One computer wrestler; each accepted click throws a box from beside the
// camera along the click's ray.
void hiddenPartTick() {
  world.throwCooldown -= 1;
  if (world.input.clickX != -1) {
    if (world.throwCooldown <= 0) {
      world.throwCooldown = 60;
      Vec3 eye = world.cameraPosition;
      Vec3 start = add(eye, mulTransposedVec(world.cameraOrientation, makeVec3(5, 0, 4)));
      Vec3 target = add(eye, scale(clickRay(), 50));
      launchBox(start, target, 30, 2);
    }
    world.input.clickX = -1;  // a click during the cool-down is dropped
  }
  queueHiddenPartTexts();
  if (world.boxCount > 400) enterMenu();  // the scene has filled up with thrown boxes
}

void applyHiddenPartTest() {
  if (world.menCount == 1 && world.humanCount == 0) {
    world.gameState = StateHiddenPart;
    setCursorShown(1);
  }
}
}  // namespace

void setSimulationFloatMode() {
  std::fesetround(FE_DOWNWARD);
#if defined(__x86_64__) || defined(__i386__)
  // The rounding mode alone is not the whole mode: a graphics driver may leave
  // denormals flushed to zero (FTZ, DAZ) on this thread, which changes results
  // near zero. Denormals on, every exception masked.
  _mm_setcsr((_mm_getcsr() & ~0x8040u) | 0x1F80u);
#endif
}

void setLoadedArenaText(const char* text) { loadedArenaText = text; }

const char* arenaText(int index) {
  if (loadedArenaText) return loadedArenaText;
  if (index < 0 || index > 5) return builtInArenaTexts[0];
  return builtInArenaTexts[index];
}

void seedVariation(uint64_t t) { world.variationRandom.seed(int(t & 0x3FFF), int(((t >> 8) + 1000) & 0x3FFF)); }

void gameInit() {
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

void runFrame(bool draw) {
  setSimulationFloatMode();
  world.tickCount += 1;
  bool screenshotPending = false;
  updateCamera();
  beginText();
  padTick();
  if (world.input.paused == 0) {
    stepWorld();
    updateSceneBrightness();
  }

  if (world.gameState == StateMenu) {
    menuTick(draw);
  } else {
    if (world.gameState == StateHiddenPart) hiddenPartTick();
    if (world.input.escapePressed) {
      world.input.escapePressed = 0;
      restartMusic(3);
      enterMenu();
    }
  }
  // Space starts the next match on any tick, drawn or not, so that the
  // simulation does not depend on which ticks the clock lets us draw.
  if (world.gameState == StateOver && world.input.keyPressed[scan::Space]) newMatch();
  world.input.keyPressed[scan::Space] = 0;
  playQueuedSounds();
  // Undrawn catch-up ticks leave the key-6 latch for the next drawn tick.
  if (!draw) return;

  if (world.input.keyPressed[scan::Key6]) {
    world.input.keyPressed[scan::Key6] = 0;
    screenshotPending = true;
  }
  // Without a device the texts would go nowhere, like the rest of the frame:
  // a runner that takes no pictures skips laying out their letters.
  if (gpuReady()) {
    if (world.gameState != StateMenu) queueMatchTexts();
    queuePadTexts();
  }

  if (screenshotPending) drawScreenshotFrame();
  else drawScene();
  setSimulationFloatMode();  // the drawing library may have changed it
  if (screenshotPending) saveScreenshot("tumblefolk", 0);
}

void enterMenu() {
  noteWorldRebuilt();
  if (editorMode) {
    if (world.menuEnteredOnce) quitRequested = 1;
    world.menuEnteredOnce = 1;
    applyArenaText(nullptr);
    return;
  }
  world.tickCount = 0;
  setCursorShown(1);
  world.input.clickX = -1;
  world.gameState = StateMenu;
  setSimulationFloatMode();
  buildMenu();
}

void newMatch() {
  setSimulationFloatMode();  // every world is built in the simulation's arithmetic
  noteNewMatch();
  setCursorShown(0);
  restartMusic(6);
  world.tickCount = 0;
  world.matchStartTick = 0;  // the clocks of the last match must not run into this one
  world.overTicks = 0;
  resetCamera();
  world.physicsRandom.seed(1434, 6431);
  world.gameState = StateWaiting;
  applyHiddenPartTest();
  if (world.arenaIndex == 0) {
    buildDojo(0);
  } else {
    applyArenaText(arenaText(world.arenaIndex));
    applyHiddenPartTest();  // applying an arena text resets the state to waiting
  }
  placeMen();
  linkJoints();
  noteMatchBuilt();
}

void applyArenaText(const char* text) {
  noteWorldRebuilt();
  shadowLength = 150;
  registerWorldCommands();
  setCursorShown(1);
  restartMusic(6);
  world.tickCount = 0;
  resetCamera();
  compileAndApply(text);
}
