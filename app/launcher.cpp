/*
 * Backs the settings launcher. It fills the window's lists from the display modes and the applied
 * configuration, and it turns the selection back into a configuration when a button is pressed.
 * runLauncher resets the shared launcher state, runs the platform window, and reads
 * launcher.result, which the button and close handlers set. loadArenaFile reads a file into a
 * scratch buffer and checks and test-compiles it with tryArenaText. Only on success does it copy
 * the text into modBuffer and make it the loaded arena.
 */
#include "app/launcher.h"

#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstring>

#include "app/online_choice.h"
#include "game/game_flow.h"
#include "platform/launcher.h"
#include "script/arena.h"
#include "script/arena_build.h"
#include "script/compiler.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"

const char* const soundChoiceTexts[2] = {"SOUND OFF", "SOUND ON"};

LauncherState launcher;
char modBuffer[modBufferSize];

void buildLauncherLists(const DisplayMode* modes, int count, const Configuration& config, LauncherLists& lists) {
  std::snprintf(lists.displayEntries[0], displayEntryLength, "Windowed");
  lists.displaySelection = 0;
  // Clamps the count so displayEntries, which has 1 + maxDisplayModes rows, is never overrun.
  if (count > maxDisplayModes) count = maxDisplayModes;
  for (int i = 0; i < count; ++i) {
    const DisplayMode& m = modes[i];
    // Entry 1 + i is mode i, which matches the display - 1 lookup in takeChoices.
    std::snprintf(lists.displayEntries[1 + i], displayEntryLength, "%dx%d %dbpp", m.width, m.height, m.bits);
    if (m.width == config.width && m.height == config.height && m.bits == config.bits &&
        m.refresh == config.refresh)
      lists.displaySelection = 1 + i;
  }
  lists.displayEntryCount = 1 + count;
  lists.shadowSelection = config.shadowChoice;
  // Any non-zero soundOn plays sound, so it shows as "SOUND ON".
  lists.soundSelection = config.soundOn != 0 ? 1 : 0;
  lists.musicVolume = config.musicVolume;
  lists.effectsVolume = config.effectsVolume;
}

void takeChoices(const LauncherSelection& selection) {
  // Starts from a copy of the applied configuration, so fields the launcher does not show keep
  // their values.
  Configuration config = configuration;
  // A selection past the known modes is treated like entry 0, Windowed: all four mode fields
  // become 0.
  if (selection.display > 0 && selection.display <= launcher.displayModeCount) {
    const DisplayMode& m = launcher.displayModes[selection.display - 1];
    config.width = m.width;
    config.height = m.height;
    config.bits = m.bits;
    config.refresh = m.refresh;
  } else {
    config.width = config.height = config.bits = config.refresh = 0;
  }
  config.shadowChoice = selection.shadow;
  config.soundOn = selection.sound;
  config.musicVolume = selection.musicVolume;
  config.effectsVolume = selection.effectsVolume;
  applyConfiguration(config);
}

namespace {
void play(const LauncherSelection& selection) {
  takeChoices(selection);
  writeConfiguration();
  launcher.result = LauncherPlay;
}
}  // namespace

void pressLauncherButton(LauncherButton button, const LauncherSelection& selection) {
  switch (button) {
    case LauncherButton::PlayMod: {
      char path[4096];
      // When the file dialog is cancelled nothing loads, and the arenaIndex test below decides
      // whether an arena file loaded earlier plays.
      if (platformChooseArenaFile(path, sizeof path)) {
        std::string error;
        if (!loadArenaFile(path, &error)) {
          platformShowLauncherWarning("Error in MOD file", error.c_str());
          break;  // the launcher stays open for another choice
        }
      }
      // loadArenaFile sets arenaIndex to -1, so a load now or an earlier one lets the match start.
      if (world.arenaIndex == -1) {
        launcher.playMod = true;
        play(selection);
      }
      break;
    }
    case LauncherButton::PlayGame:
      play(selection);
      break;
    case LauncherButton::Quit:
      takeChoices(selection);
      launcher.result = LauncherQuit;
      break;
    case LauncherButton::PlayOnline: {
      OnlineDialogFields fields = readOnlineSettings();
      if (!platformRunOnlineDialog(fields, launcher.online)) break;  // cancelled: the launcher stays open
      launcher.playOnline = true;
      play(selection);
      // Saved after play has taken the launcher choices and stored the configuration.
      writeOnlineSettings(fields);
      break;
    }
  }
}

void closeLauncher() { launcher.result = LauncherQuit; }

int runLauncher(const char* title) {
  // Static keeps the large entry table off the stack; it is rebuilt on every call.
  static LauncherLists lists;
  launcher.displayModeCount = enumerateDisplayModes(launcher.displayModes, maxDisplayModes);
  buildLauncherLists(launcher.displayModes, launcher.displayModeCount, configuration, lists);
  // Cleared before the window opens, so a result left from an earlier run cannot end this one.
  launcher.result = 0;
  launcher.playMod = false;
  launcher.playOnline = false;
  if (!platformRunLauncher(title, lists)) return LauncherNoWindow;
  // A window that ends with no result (0) counts as quit.
  return launcher.result == LauncherPlay ? LauncherPlay : LauncherQuit;
}

namespace {

// Builds text as the match would (the same random numbers) and empties the
// world again, leaving the generator as it was; answers the error with its
// place, or "" when it builds.
std::string tryArenaText(const char* text) {
  // Saves the rounding mode and the physics generator so the trial compile leaves neither changed;
  // the float mode and the fixed seed put both into the state a match build uses.
  const int rounding = std::fegetround();
  const RandomGenerator generator = world.physicsRandom;
  setSimulationFloatMode();
  world.physicsRandom.seed(1434, 6431);
  beginArenaBuild();
  const char* error = compileArenaText(text);
  std::string described = error ? describeArenaError(error, scriptCompiler.errorLine, scriptCompiler.errorColumn) : "";
  endArenaBuild(true);
  world.physicsRandom = generator;
  std::fesetround(rounding);
  return described;
}

}  // namespace

bool loadArenaFile(const char* path, std::string* error) {
  // Read aside first: a refused file must not damage an arena loaded earlier.
  // One byte more than the limit tells a file that is too long.
  static char scratch[modBufferSize + 1];
  std::string problem;
  FILE* f = std::fopen(path, "rb");
  size_t size = 0;
  if (!f) {
    problem = std::string("Cannot open the arena file: ") + std::strerror(errno);
  } else {
    // size can reach modBufferSize, so scratch[size] below still falls inside the extra byte.
    size = std::fread(scratch, 1, modBufferSize, f);
    if (std::ferror(f)) problem = std::string("Cannot read the arena file: ") + std::strerror(errno);
    std::fclose(f);
  }
  int line = 0, column = 0;
  if (problem.empty()) {
    // Runs only when the file was read; checkArenaFile reports where it refused the text through
    // line and column.
    if (const char* refused = checkArenaFile(scratch, size, line, column))
      problem = describeArenaError(refused, line, column);
  }
  if (problem.empty()) {
    // Terminates the text for the compiler; the check above was given only the size.
    scratch[size] = '\0';
    problem = tryArenaText(scratch);
  }
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  // setLoadedArenaText is given modBuffer rather than scratch, so reading the next file into
  // scratch leaves the loaded arena text alone.
  std::memcpy(modBuffer, scratch, size);
  modBuffer[size] = '\0';
  world.arenaIndex = -1;
  setLoadedArenaText(modBuffer);
  return true;
}

void startArenaFileMatch() {
  // Both counts are set before newMatch, which starts the match with them.
  world.menCount = 2;
  world.humanCount = 1;
  newMatch();
}
