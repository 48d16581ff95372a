#pragma once
// Standings and every on-screen text of the game flow.
#include <cstdint>

// Drawn ticks outside the menu: standings, the restart prompt, the controls help.
void queueMatchTexts();
// While the game is paused: a "Paused" sign in the middle of the picture.
void queuePausedSign();
// The replay viewer's line along the bottom of its pictures.
extern const char* const replayViewerCaption;
// The standings for `menInWorld` wrestlers whose controller kinds are given
// (0 and 1 keyboard players, 2 computer).
void queueStandings(int menInWorld, const int* controllerKinds);
// Every tick of the hidden part: its title and, early on, its help.
void queueHiddenPartTexts();
// Drawn ticks of the menu: title, motto, web address; on the how-to-play
// page its explanation instead.
void queueMenuTexts();
// The how-to-play page's explanation: the rule, the keys as bound, the pads.
const char* howToPlayText();

// Where the texts go: drawText, or a test's recorder.
extern void (*matchTextSink)(float x, float y, const char* text, uint32_t colour);

// Label of wrestler `index` (0..3), the player's label when keyboard-controlled.
const char* wrestlerLabel(int index, int controllerKind);
// Text colour of wrestler `index`, 0xAARRGGBB.
uint32_t wrestlerColour(int index);

// On drawn ticks: the pads' help lines while a match waits, the aiming cross
// on the menu and in the hidden part.
void queuePadTexts();
