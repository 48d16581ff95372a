#include "game/game_flow.h"

#include "characters/dojo.h"
#include "characters/men.h"
#include "game/camera.h"
#include "game/menu.h"
#include "game/scene_brightness.h"
#include "game/world_step.h"
#include "physics/joints.h"
#include "script/arena.h"
#include "sim/float_mode.h"
#include "sim/pad_input.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

GameHooks gameHooks;

namespace {
const char* loadedArenaText = nullptr;

// Every opening is over well within this (computers give the start signal
// by tick 600, keyboard players' hands go down by themselves after 700 more);
// a match still waiting this long has wrestlers that cannot reach the line.
constexpr int stuckWaitTicks = 3600;

void showCursor(bool shown) {
  if (gameHooks.cursorShown) gameHooks.cursorShown(shown);
}

void cueMusic(int order) {
  if (gameHooks.musicCue) gameHooks.musicCue(order);
}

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
  if (world.boxCount > 400) enterMenu();  // the scene has filled up with thrown boxes
}

void applyHiddenPartTest() {
  if (world.menCount == 1 && world.humanCount == 0) {
    world.gameState = StateHiddenPart;
    showCursor(true);
  }
}
}  // namespace

void setLoadedArenaText(const char* text) { loadedArenaText = text; }

const char* arenaText(int index) {
  if (loadedArenaText) return loadedArenaText;
  if (index < 0 || index > 5) return builtInArenaTexts[0];
  return builtInArenaTexts[index];
}

void seedVariation(uint64_t t) { world.variationRandom.seed(int(t & 0x3FFF), int(((t >> 8) + 1000) & 0x3FFF)); }

void gameTick() {
  world.tickCount += 1;
  updateCamera();
  padTick();
  if (world.input.paused == 0) {
    stepWorld();
    updateSceneBrightness();
  }

  if (world.gameState == StateMenu) {
    menuTick();
  } else {
    if (world.gameState == StateHiddenPart) hiddenPartTick();
    if (world.input.escapePressed) {
      world.input.escapePressed = 0;
      cueMusic(3);
      enterMenu();
    }
  }
  // Space starts the next match on any tick, drawn or not, so that the
  // simulation does not depend on which ticks the clock lets us draw.
  if (matchMayRestart() && world.input.keyPressed[scan::Space]) newMatch();
  world.input.keyPressed[scan::Space] = 0;
}

bool matchMayRestart() {
  if (world.gameState == StateOver) return true;
  return world.gameState == StateWaiting && !editorMode && world.wrestlerCount > 0 &&
         world.tickCount > stuckWaitTicks;
}

void enterMenu() {
  if (gameHooks.worldRebuilt) gameHooks.worldRebuilt();
  if (editorMode) {
    if (world.menuEnteredOnce) world.quitAsked = 1;
    world.menuEnteredOnce = 1;
    applyArenaText(nullptr);
    return;
  }
  world.tickCount = 0;
  showCursor(true);
  world.input.clickX = -1;
  world.gameState = StateMenu;
  setSimulationFloatMode();
  buildMenu();
}

void newMatch() {
  setSimulationFloatMode();  // every world is built in the simulation's arithmetic
  if (gameHooks.newMatchBegins) gameHooks.newMatchBegins();
  showCursor(false);
  cueMusic(6);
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
  frameWrestlers();
  linkJoints();
  if (gameHooks.matchBuilt) gameHooks.matchBuilt();
}

void applyArenaText(const char* text) {
  if (gameHooks.worldRebuilt) gameHooks.worldRebuilt();
  world.shadowLength = 150;
  registerWorldCommands();
  showCursor(true);
  cueMusic(6);
  world.tickCount = 0;
  resetCamera();
  compileAndApply(text);
}
