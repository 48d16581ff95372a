#pragma once
// The settings launcher of the player's configuration: the display mode or
// windowed play, the shadow quality, the sound and its volumes, then play, play an arena
// file of the player's own (a mod), or quit.
#include <cstddef>
#include <string>

#include "app/configuration.h"
#include "app/online_launch.h"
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
  // "Windowed", then "%dx%d %dbpp" for each display mode in order.
  char displayEntries[1 + maxDisplayModes][displayEntryLength];
  int displayEntryCount;  // entries used
  int displaySelection;   // entry selected at first
  int shadowSelection;    // entry of shadowChoices selected at first
  int soundSelection;     // entry of soundChoiceTexts selected at first
  int musicVolume;        // the volume sliders at first, percent 0..100
  int effectsVolume;
};

// ORDER: entry k of the sound list means soundOn = k.
extern const char* const soundChoiceTexts[2];

// The selected entry of each list when a button is pressed.
struct LauncherSelection {
  int display;  // 0 windowed, k: display mode k - 1
  int shadow;   // index into shadowChoices
  int sound;    // 0 off, 1 on
  int musicVolume = maxVolume;    // the volume sliders, percent 0..100
  int effectsVolume = maxVolume;
};

// The launcher's own state for the one time it runs.
struct LauncherState {
  DisplayMode displayModes[maxDisplayModes];  // the desktop's modes, in the display list's order
  int displayModeCount;                       // entries used
  int result;                                 // 0 while open, then LauncherPlay or LauncherQuit
  bool playMod;                               // PLAY MOD started the game: it opens on a match
  bool playOnline;                            // PLAY ONLINE started the game: it plays `online`
  OnlineLaunch online;                        // the online dialog's answer
};
extern LauncherState launcher;

// The lists for `count` display modes and the applied configuration `config`:
// the display entry is the last mode equal in all four fields, else windowed.
void buildLauncherLists(const DisplayMode* modes, int count, const Configuration& config, LauncherLists& lists);

// The selections become the configuration and are applied (not stored).
void takeChoices(const LauncherSelection& selection);

// The buttons, as the window reports them. "PLAY GAME" takes the choices,
// stores them and plays; "QUIT" takes them and quits without storing;
// "PLAY MOD" asks for an arena file: a file that loads (see loadArenaFile)
// plays as "PLAY GAME" and the game opens on a match in it; a file that does
// not is shown with its error ("Error in MOD file") and the launcher stays
// open. Cancelling plays the arena file loaded earlier, if any, else the
// launcher stays open. "PLAY ONLINE" asks how to play online, starting from
// the last answer (see app/online_choice.h): an answer plays as "PLAY GAME",
// the game then plays launcher.online, and the answer is kept for next time;
// Cancel leaves the launcher open.
enum class LauncherButton { PlayMod, PlayGame, Quit, PlayOnline };
void pressLauncherButton(LauncherButton button, const LauncherSelection& selection);
// The window's close box: quit, storing nothing.
void closeLauncher();

// Shows the launcher titled `title` until a button or the close box ends it.
int runLauncher(const char* title);

// The loaded arena file: at most 65535 bytes and a terminating zero.
constexpr size_t modBufferSize = 65536;
extern char modBuffer[modBufferSize];

// Reads the file at `path`, checks it (at most 65535 bytes, no NUL byte) and
// compiles it as a match would, without showing anything; if all is well its
// text goes into modBuffer, becomes the arena of every later match and
// arenaIndex is set to -1. Otherwise nothing changes, the answer is false and
// `error` (if given) tells why: the message with its line and column, or why
// the file cannot be read.
bool loadArenaFile(const char* path, std::string* error = nullptr);

// The first scene after a launcher that PLAY MOD ended: a match in the arena
// file, one keyboard player against one computer wrestler.
void startArenaFileMatch();
