#include "app/main_loop.h"

#include <string>

#include "app/app_state.h"
#include "app/configuration.h"
#include "app/launcher.h"
#include "app/replay.h"
#include "app/tick_input.h"
#include "audio/music.h"
#include "audio/sound_effects.h"
#include "game/editor_window.h"
#include "game/game_flow.h"
#include "platform/platform.h"

int64_t tickClock() {
  uint64_t ms = platformMilliseconds();
  return static_cast<int64_t>(ms * static_cast<uint64_t>(tickRate) / 1000u /
                              static_cast<uint64_t>(tickDivisor));
}

// First millisecond at which tickClock() reaches `tick`.
static uint64_t millisecondOfTick(int64_t tick) {
  uint64_t scaled = static_cast<uint64_t>(tick) * 1000u * static_cast<uint64_t>(tickDivisor);
  uint64_t rate = static_cast<uint64_t>(tickRate);
  return (scaled + rate - 1) / rate;
}

void mainLoopPass(void (*frame)(bool draw)) {
  int64_t now = tickClock();
  if (now > nextTick) {
    nextTick += 1;
    if (keyDown[scan::Key9]) {
      frame(false);
      frame(false);
      frame(false);
    }
    if (now - nextTick > 20) nextTick = now;
    frame(nextTick == now);
    if (keyDown[scan::Key8]) nextTick += 3;
    if (keyPressed[scan::Key7]) {
      paused = !paused;
      keyPressed[scan::Key7] = 0;
    }
  } else {
    // The next tick is due once the clock passes nextTick.
    platformSleepUntil(millisecondOfTick(nextTick + 1));
  }
  platformPumpEvents();
}

void liveTick(bool draw) {
  static TickInput input;
  input.count = 0;
  input.dropped = 0;
  takePostedInputs(input);
  recordBeforeTick(input);
  applyTickInput(input);
  runFrame(draw);
  recordAfterTick();
}

void runMainLoop() {
  while (!quitRequested) mainLoopPass(liveTick);
}

void applyCommandLine(const char* commandLine) {
  if (commandLine && commandLine[0] == '_') {
    lightCount = 2;
    shadowsOn = 0;
  }
}

bool startGame() {
  if (windowed) {
    if (!platformOpenMainWindow("Tumblefolk", windowWidth, windowHeight, true)) return false;
  } else {
    // Full screen in the chosen display mode, whose size the window takes.
    if (!platformOpenMainWindow("Tumblefolk", modeWidth, modeHeight, false)) return false;
    windowWidth = modeWidth;
    windowHeight = modeHeight;
  }
  platformPumpEvents();
  initSoundEffects();
  if (editorMode) createEditorWindow();
  startMusic();
  gameInit();
  // Every match played from here on is kept in the replay library.
  if (!editorMode) startRecordingMatches("");
  return true;
}

void endGame() {
  stopRecordingMatches();
  platformCloseMainWindow();
  stopMusic();
  shutdownSoundEffects();
}

int runGame(const char* commandLine) {
  applyCommandLine(commandLine);
  if (!startGame()) return 1;
  runMainLoop();
  endGame();
  return 0;
}

int gameMain(int argc, char** argv) {
  platformRaisePriority();
  if (editorMode) {
    // No stored configuration and no launcher: always windowed.
    windowed = 1;
  } else {
    readConfiguration();
    // Quitting the launcher ends the program before anything else exists.
    if (runLauncher("Tumblefolk") == LauncherQuit) return 0;
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  return runGame(commandLine.c_str());
}
