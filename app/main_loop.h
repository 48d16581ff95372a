#pragma once
// The fixed-rate tick loop.
#include <cstdint>
#include <string>

#include "app/frame.h"

struct OnlineLaunch;

// The tick the clock says it is: milliseconds x tickRate / 1000 / tickDivisor,
// in 64 bits so that neither the product nor the counter wraps.
int64_t tickClock();

// Whether the tick about to run is drawn: once it has caught up with the
// clock and a display refresh has passed since the last picture began, or,
// however far behind, a second after the last picture was done. Notes the time
// when it is; frameDone notes when the picture is done. Only how many ticks
// are drawn depends on them, never what the ticks simulate.
bool frameDue(bool caughtUp);
void frameDone();

// One pass of the main loop: run a tick if one is due (catching up a backlog
// undrawn but for frameDue; a backlog of more than 120 ticks, a second, is
// dropped only when no picture was done for a second, as after a stall of
// the whole program: what a slow picture leaves is always worked off; keys
// 9, 8 and 7 for four times speed, quarter speed and pause),
// otherwise sleep until the next tick is due; then pump the window events.
// `frame` is runFrame outside tests. With GRAPPLER_FRAME_STATS set it says
// every five seconds on stderr how many ticks and pictures a second of wall
// time held and how much of a processor the game used.
void mainLoopPass(void (*frame)(bool draw));

// One tick of the live game: the inputs posted since the last tick enter
// the simulation, the tick runs, and the replay recorder sees both.
void liveTick(bool draw);

// Passes until quitRequested is set.
void runMainLoop();

// Applies the command line's one option: a first character '_' asks for two
// lights and no shadows.
void applyCommandLine(const char* commandLine);

// Start-up after the configuration: the window, sound, music and the first
// scene. False when no window can be made.
bool startGame();
// Shutdown: the window, the music and the sound device.
void endGame();

// An error the player must read: one line on stderr, and the message in the
// game's window until a key is pressed. When the game has not started, the
// window opens for the message and closes after it. Returns `status`.
int showError(const std::string& message, int status);

// The whole program after its configuration: start-up, loop, shutdown.
// Returns the process exit status.
int runGame(const char* commandLine);

// `grappler --replay FILE`: shows a replay in the game window. Esc leaves;
// keys 7, 8 and 9 pause, slow down and speed up as in a match.
int runReplayFile(const char* path);
void runReplayView();

// Plays online: runOnlineGame, or what a test puts in its place.
extern int (*playOnlineGame)(const OnlineLaunch& launch);

// The entry point of both game executables: priority, configuration, runGame.
// `grappler --host [PORT]` and `grappler --join HOST[:PORT]` take the stored
// configuration, skip the launcher and play online; so does the launcher's
// "PLAY ONLINE". Bad online options: a message and status 2.
int gameMain(int argc, char** argv);
