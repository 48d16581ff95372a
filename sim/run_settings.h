#pragma once
// The settings of the process that the simulation reads. They are fixed for
// a run (the program sets them before the first world is built), so every
// machine and every replay of the same run sees the same values.
#include <cstdint>

// 0: the player's configuration; 1: the arena-editing one (the arena text is
// the editor's, wrestlers are built where the text says, Esc leaves the
// program). Defined once in each executable's own source; tests may set it.
extern int editorMode;

// The main window is an ordinary window (not full screen): clicks then aim
// through the window's own shape.
extern uint8_t windowed;
// Width / height of the full-screen picture, which clicks aim through there.
extern float aspectRatio;
