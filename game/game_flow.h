#pragma once
// The game's heart beat: one tick of the game and the transitions between
// menu, match and the hidden part.
#include <cstdint>

// Once, before the main loop: seeds, textures, buffers, camera, then the menu.
void gameInit();
// Seeds the variation generator from a millisecond clock value, as gameInit
// does from the clock (machines playing together agree on the value).
void seedVariation(uint64_t milliseconds);
// One tick; `draw` says whether this tick is drawn (catch-up ticks are not).
void runFrame(bool draw);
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

// Every tick: set the floating-point mode the simulation is defined in
// (rounding toward minus infinity).
void setSimulationFloatMode();
