#include "app/main_loop.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/configuration.h"
#include "app/editor_window.h"
#include "app/error_screen.h"
#include "app/frame.h"
#include "app/game_options.h"
#include "app/key_file.h"
#include "app/launcher.h"
#include "app/online_launch.h"
#include "app/online_launch_args.h"
#include "app/replay.h"
#include "audio/music.h"
#include "audio/sound_effects.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "render/match_texts.h"
#include "render/scene.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "sim/tick_input.h"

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

namespace {

// However far behind, a picture once this long has passed since the last
// one was done (milliseconds): only ticks that do not fit their budget, or a
// stall of the whole program, keep the loop from catching up in that time.
constexpr uint64_t longestUndrawn = 1000;
// After such a wait a backlog of more than this many ticks is dropped: the
// game falls behind the clock rather than lurching on. The backlog a slow
// picture leaves is always worked off, however long the picture took.
constexpr int64_t maxBacklog = 120;

uint64_t millisecondsSince(uint64_t then) {
  const uint64_t now = platformMilliseconds();
  return now >= then ? now - then : UINT64_MAX;  // a clock behind it (a test's) counts as a long wait
}

// The tick loops' catching up: true when the backlog is to be dropped.
bool dropBacklog(int64_t backlog) { return backlog > maxBacklog && millisecondsSince(lastFrameEndMillisecond) >= longestUndrawn; }

// What the loop did, for GRAPPLER_FRAME_STATS.
struct PacingCounts {
  uint64_t ticks = 0, frames = 0;
  uint64_t since = 0;  // platformMilliseconds() at the last report
  std::clock_t processor = 0;
};
PacingCounts counts;

// Every five seconds with GRAPPLER_FRAME_STATS set: ticks and pictures per
// second of wall time and the share of one processor used, on stderr.
void reportPacing(uint64_t now) {
  static const bool wanted = std::getenv("GRAPPLER_FRAME_STATS") != nullptr;
  if (!wanted) return;
  if (counts.since == 0) {
    counts = PacingCounts{};
    counts.since = now;
    counts.processor = std::clock();
    return;
  }
  if (now - counts.since < 5000) return;
  const double seconds = double(now - counts.since) / 1000.0;
  const std::clock_t processor = std::clock();
  std::fprintf(stderr, "frame stats: %.1f ticks/s, %.1f frames/s, %.0f%% processor\n", double(counts.ticks) / seconds,
               double(counts.frames) / seconds,
               100.0 * double(processor - counts.processor) / CLOCKS_PER_SEC / seconds);
  counts = PacingCounts{};
  counts.since = now;
  counts.processor = processor;
}

}  // namespace

bool frameDue(bool caughtUp) {
  const int refresh = platformRefreshRate();
  const uint64_t interval = refresh > 1 ? uint64_t(1000 / refresh) - 1 : 15;
  const bool due = lastFrameMillisecond == 0 || (caughtUp && millisecondsSince(lastFrameMillisecond) >= interval) ||
                   millisecondsSince(lastFrameEndMillisecond) >= longestUndrawn;
  if (due) lastFrameMillisecond = platformMilliseconds() == 0 ? 1 : platformMilliseconds();
  return due;
}

void frameDone() { lastFrameEndMillisecond = platformMilliseconds(); }

void mainLoopPass(void (*frame)(bool draw)) {
  int64_t now = tickClock();
  if (now > nextTick) {
    nextTick += 1;
    if (world.input.keyDown[scan::Key9]) {
      frame(false);
      frame(false);
      frame(false);
      counts.ticks += 3;
    }
    if (dropBacklog(now - nextTick)) nextTick = now;
    const bool draw = frameDue(nextTick == now);
    frame(draw);
    if (draw) frameDone();
    counts.ticks += 1;
    counts.frames += draw ? 1 : 0;
    if (world.input.keyDown[scan::Key8]) nextTick += 3;
    if (world.input.keyPressed[scan::Key7]) {
      world.input.paused = !world.input.paused;
      world.input.keyPressed[scan::Key7] = 0;
    }
  } else {
    // The next tick is due once the clock passes nextTick.
    platformSleepUntil(millisecondOfTick(nextTick + 1));
  }
  platformPumpEvents();
  reportPacing(platformMilliseconds());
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

namespace {
bool gameStarted = false;
}

namespace {
// Opening the sound device and starting the music can take as long as
// opening the window: they run alongside it.
void startSound() {
  initSoundEffects();
  startMusic();
}
}  // namespace

bool startGame() {
  startPreparingTextures();  // meanwhile the window opens
  std::thread sound(startSound);
  bool opened;
  if (windowed) {
    opened = platformOpenMainWindow("Tumblefolk", world.input.windowWidth, world.input.windowHeight, true);
  } else {
    // Full screen in the chosen display mode, whose size the window takes.
    opened = platformOpenMainWindow("Tumblefolk", modeWidth, modeHeight, false);
    if (opened) {
      world.input.windowWidth = modeWidth;
      world.input.windowHeight = modeHeight;
    }
  }
  sound.join();
  if (!opened) {
    stopPreparingTextures();
    stopMusic();
    shutdownSoundEffects();
    return false;
  }
  platformPumpEvents();
  if (editorMode) createEditorWindow();
  gameInit();
  gameStarted = true;
  if (!editorMode && launcher.playMod) startArenaFileMatch();
  return true;
}

void endGame() {
  gameStarted = false;
  stopPreparingTextures();
  stopRecordingMatches();
  platformCloseMainWindow();
  stopMusic();
  shutdownSoundEffects();
}

int showError(const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", editorMode ? "grappler-editor" : "grappler", message.c_str());
  if (gameStarted) {
    waitOnErrorScreen(message);
    return status;
  }
  windowed = 1;
  if (!startGame()) {
    // No window to letter in (no OpenGL 3.3): the desktop's own dialog.
    platformShowWarning("Tumblefolk", message.c_str());
    return status;
  }
  waitOnErrorScreen(message);
  endGame();
  return status;
}

int runGame(const char* commandLine) {
  applyCommandLine(commandLine);
  if (!startGame()) return 1;
  // Every match played from here on is kept in the replay library.
  if (!editorMode) startRecordingMatches("");
  runMainLoop();
  endGame();
  return 0;
}

namespace {

constexpr int seekTicks = 5 * 120;  // what Left and Right skip in the replay view

// One tick of the replay view: the replay's next tick, or while paused or
// after the end, the last picture again.
void viewTick(bool draw, bool viewPaused) {
  if (!viewPaused && !replayFinished()) {
    playReplayTick(draw);
  } else if (draw) {
    drawScene();
    setSimulationFloatMode();
  }
}

}  // namespace

void runReplayView() {
  uint8_t held[256] = {};  // the viewer's own keys: they never reach the replay's simulation
  bool viewPaused = false;
  static TickInput input;
  nextTick = 0;
  for (;;) {
    int64_t now = tickClock();
    if (now > nextTick) {
      nextTick += 1;
      if (held[scan::Key9]) {
        for (int i = 0; i < 3; i++) viewTick(false, viewPaused);
      }
      if (dropBacklog(now - nextTick)) nextTick = now;
      const bool draw = frameDue(nextTick == now);
      viewTick(draw, viewPaused);
      if (draw) frameDone();
      counts.ticks += 1;
      counts.frames += draw ? 1 : 0;
      if (held[scan::Key8]) nextTick += 3;
    } else {
      platformSleepUntil(millisecondOfTick(nextTick + 1));
    }
    platformPumpEvents();
    reportPacing(platformMilliseconds());
    input.count = 0;
    takePostedInputs(input);
    for (int i = 0; i < input.count; i++) {
      const InputEvent& e = input.events[i];
      if (e.kind == InputKeyUp) held[e.code] = 0;
      if (e.kind != InputKeyDown) continue;
      held[e.code] = 1;
      if (e.code == scan::Escape) return;
      if (e.code == scan::Key7) viewPaused = !viewPaused;
      // Left and Right jump five seconds back or forward.
      const int played = replayTicksPlayed();
      if (e.code == scan::Left) seekReplay(static_cast<uint32_t>(played > seekTicks ? played - seekTicks : 0));
      if (e.code == scan::Right) seekReplay(static_cast<uint32_t>(played + seekTicks));
    }
  }
}

int runReplayFile(const char* path) {
  static Replay replay;
  std::string error;
  if (!readReplayFile(path, replay, error)) {
    readConfiguration();
    return showError("This replay cannot be shown: " + error, 2);
  }
  // The stored settings decide the lights and the sound; the replay shows in a window.
  readConfiguration();
  windowed = 1;
  if (!startGame()) return 1;
  if (!beginReplay(replay)) std::fprintf(stderr, "grappler: this replay starts differently in this build\n");
  sceneCaption = replayViewerCaption;
  runReplayView();
  sceneCaption = nullptr;
  endGame();
  if (!replayVerified())
    std::fprintf(stderr, "grappler: the replay went its own way from tick %d\n", replayFirstDifferingTick());
  else
    std::fprintf(stderr, "grappler: %d of %u ticks of the replay shown; every hash checked matched\n",
                 replayTicksPlayed(), replay.tickCount);
  return 0;
}

int (*playOnlineGame)(const OnlineLaunch& launch) = runOnlineGame;

// Without a display the game would run on unseen: one line says so instead.
static bool displayThere() {
  if (platformHasDisplay()) return true;
  std::fprintf(stderr, "%s: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
               editorMode ? "grappler-editor" : "grappler");
  return false;
}

int gameMain(int argc, char** argv) {
  const int answered = answerProgramOptions(argc, argv, editorMode != 0);
  if (answered >= 0) return answered;
  if (asksForOnlinePlay(argc, argv)) {
    OnlineLaunch launch;
    std::string error = "the arena editor does not play online";
    if (editorMode || !parseOnlineArguments(argc, argv, launch, error)) {
      std::fprintf(stderr, "grappler: %s\n%s", error.c_str(), onlineUsage);
      return 2;
    }
    if (!loadOnlineArena(launch, error)) {
      // A broken arena file is the player's to mend: said in the window when there is a display.
      if (!platformHasDisplay()) {
        std::fprintf(stderr, "grappler: %s\n", error.c_str());
        return 2;
      }
      readConfiguration();
      return showError("This arena cannot be played: " + error, 2);
    }
    if (!displayThere()) return 1;
    platformRaisePriority();
    readConfiguration();
    readKeyFile();
    return playOnlineGame(launch);
  }
  if (argc >= 2 && std::string(argv[1]) == "--replay") {
    if (argc != 3 || editorMode) {
      std::fprintf(stderr, "usage: grappler --replay FILE\n");
      return 2;
    }
    if (!displayThere()) return 1;
    return runReplayFile(argv[2]);
  }
  if (!displayThere()) return 1;
  platformRaisePriority();
  if (editorMode) {
    // No stored configuration and no launcher: always windowed.
    windowed = 1;
  } else {
    readConfiguration();
    readKeyFile();
    // Quitting the launcher ends the program before anything else exists.
    const int chosen = runLauncher("Tumblefolk");
    if (chosen == LauncherQuit) return 0;
    if (chosen == LauncherPlay && launcher.playOnline) return playOnlineGame(launcher.online);
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  return runGame(commandLine.c_str());
}
