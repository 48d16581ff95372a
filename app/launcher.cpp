#include "app/launcher.h"

#include <cstdio>
#include <cstring>

#include "game/game_flow.h"
#include "game/world.h"
#include "platform/launcher.h"

const char* const soundChoiceTexts[2] = {"SOUND OFF", "SOUND ON"};

LauncherState launcher;
char modBuffer[modBufferSize];

void buildLauncherLists(const DisplayMode* modes, int count, const Configuration& config, LauncherLists& lists) {
  std::snprintf(lists.displayEntries[0], displayEntryLength, "WINDOWED MODE ***");
  lists.displaySelection = 0;
  if (count > maxDisplayModes) count = maxDisplayModes;
  for (int i = 0; i < count; ++i) {
    const DisplayMode& m = modes[i];
    std::snprintf(lists.displayEntries[1 + i], displayEntryLength, "%dx%d %dbpp", m.width, m.height, m.bits);
    if (m.width == config.width && m.height == config.height && m.bits == config.bits &&
        m.refresh == config.refresh)
      lists.displaySelection = 1 + i;
  }
  lists.displayEntryCount = 1 + count;
  lists.shadowSelection = config.shadowChoice;
  // Any non-zero soundOn plays sound, so it shows as "SOUND ON".
  lists.soundSelection = config.soundOn != 0 ? 1 : 0;
}

void takeChoices(const LauncherSelection& selection) {
  Configuration config = configuration;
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
      if (platformChooseArenaFile(path, sizeof path)) loadArenaFile(path);
      if (world.arenaIndex == -1) play(selection);
      break;
    }
    case LauncherButton::PlayGame:
      play(selection);
      break;
    case LauncherButton::Quit:
      takeChoices(selection);
      launcher.result = LauncherQuit;
      break;
  }
}

void closeLauncher() { launcher.result = LauncherQuit; }

int runLauncher(const char* title) {
  static LauncherLists lists;
  launcher.displayModeCount = enumerateDisplayModes(launcher.displayModes, maxDisplayModes);
  buildLauncherLists(launcher.displayModes, launcher.displayModeCount, configuration, lists);
  launcher.result = 0;
  if (!platformRunLauncher(title, lists)) return LauncherNoWindow;
  return launcher.result == LauncherPlay ? LauncherPlay : LauncherQuit;
}

bool loadArenaFile(const char* path) {
  // Read aside first: a failed read must not damage an arena loaded earlier.
  static char scratch[modBufferSize];
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  size_t size = std::fread(scratch, 1, modBufferSize - 1, f);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  std::memcpy(modBuffer, scratch, size);
  modBuffer[size] = '\0';
  world.arenaIndex = -1;
  setLoadedArenaText(modBuffer);
  return true;
}
