#pragma once
// Shared between the SDL implementation files of the seam.
#include <SDL.h>

int setOneScanCode(SDL_Scancode code);

extern SDL_Window* mainSdlWindow;
extern SDL_GLContext mainGlContext;

// Starts SDL's video, once for the rest of the run (the launcher's list of
// display modes and the game's window share it). False when it cannot start.
bool startSdlVideo();
