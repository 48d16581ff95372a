#pragma once
// The settings launcher of the player's configuration: the display mode or
// windowed play, the shadow quality and the sound, then play, play an arena
// file of the player's own (a mod), or quit.
#include <cstddef>

#include "app/configuration.h"
#include "platform/display_modes.h"

// What runLauncher answers.
enum LauncherResult : int {
  LauncherNoWindow = 0,  // no launcher could be shown: go on with the stored configuration
  LauncherPlay = 1,
  LauncherQuit = 2,
};

constexpr int displayEntryLength = 40;  // bytes of one display list text, with its zero

// The launcher window's three lists and their selections when it opens.
struct LauncherLists {
  // "WINDOWED MODE ***", then "%dx%d %dbpp" for each display mode in order.
  char displayEntries[1 + maxDisplayModes][displayEntryLength];
  int displayEntryCount;  // entries used
  int displaySelection;   // entry selected at first
  int shadowSelection;    // entry of shadowChoices selected at first
  int soundSelection;     // entry of soundChoiceTexts selected at first
};

// ORDER: entry k of the sound list means soundOn = k.
extern const char* const soundChoiceTexts[2];

// The selected entry of each list when a button is pressed.
struct LauncherSelection {
  int display;  // 0 windowed, k: display mode k - 1
  int shadow;   // index into shadowChoices
  int sound;    // 0 off, 1 on
};

// The launcher's own state for the one time it runs.
struct LauncherState {
  DisplayMode displayModes[maxDisplayModes];  // the desktop's modes, in the display list's order
  int displayModeCount;                       // entries used
  int result;                                 // 0 while open, then LauncherPlay or LauncherQuit
};
extern LauncherState launcher;

// The lists for `count` display modes and the applied configuration `config`:
// the display entry is the last mode equal in all four fields, else windowed.
void buildLauncherLists(const DisplayMode* modes, int count, const Configuration& config, LauncherLists& lists);

// The selections become the configuration and are applied (not stored).
void takeChoices(const LauncherSelection& selection);

// The buttons, as the window reports them. "PLAY GAME" takes the choices,
// stores them and plays; "QUIT" takes them and quits without storing;
// "PLAY MOD" asks for an arena file and then plays as "PLAY GAME" if an arena
// file is loaded (now or before), else the launcher stays open.
enum class LauncherButton { PlayMod, PlayGame, Quit };
void pressLauncherButton(LauncherButton button, const LauncherSelection& selection);
// The window's close box: quit, storing nothing.
void closeLauncher();

// Shows the launcher titled `title` until a button or the close box ends it.
int runLauncher(const char* title);

// The loaded arena file: at most 65535 bytes and a terminating zero.
constexpr size_t modBufferSize = 65536;
extern char modBuffer[modBufferSize];

// Reads at most 65535 bytes of the file at `path` into modBuffer, makes it the
// arena of every later match and sets arenaIndex to -1. A file that cannot be
// opened or read changes nothing and answers false; a longer one is cut.
bool loadArenaFile(const char* path);
