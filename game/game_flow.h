#pragma once
// The game's heart beat: one tick of the simulation and the transitions
// between menu, match and the hidden part. Nothing here is drawn or heard:
// what the program around the game must know as it happens goes through the
// hooks it installs (app/frame.cpp).
#include <cstdint>

// What the game tells the program around it, as it happens. Any may be null.
struct GameHooks {
  void (*worldRebuilt)();        // any world is about to be built (the menu, an arena text, a match)
  void (*newMatchBegins)();      // newMatch starts, before it changes anything
  void (*matchBuilt)();          // newMatch has built its match
  void (*musicCue)(int order);   // the music starts again at pattern order `order`
  void (*cursorShown)(bool shown);  // the mouse cursor is wanted (menu, hidden part, editor) or not
};
extern GameHooks gameHooks;

// Seeds the variation generator from a millisecond clock value, as the
// program's start does from the clock (machines playing together agree on the value).
void seedVariation(uint64_t milliseconds);
// One tick of the simulation, its input already applied: the camera, the
// pads, the world step, the menu or the hidden part, Esc and the rematch.
// Call it in the simulation's float mode (sim/float_mode.h).
void gameTick();
// Whether Space starts the next match now: after a decided match, or when a
// match has waited so long without beginning that it never will (outside the
// editor, whose arena is rebuilt by editing it).
bool matchMayRestart();
// To the menu scene, or in the editor configuration to the editor's arena.
void enterMenu();
// A match from menCount, humanCount and arenaIndex.
void newMatch();
// Builds the world from `text`, or from the editor's text when `text` is null.
void applyArenaText(const char* text);
// The arena text for `index`: a loaded arena file if there is one, else the built-in text.
const char* arenaText(int index);
// Makes `text` the arena used whenever arenaIndex is -1 (null forgets it).
void setLoadedArenaText(const char* text);
