#pragma once
// Shared between the SDL implementation files of the seam.
#include <SDL.h>

int setOneScanCode(SDL_Scancode code);

extern SDL_Window* mainSdlWindow;
extern SDL_GLContext mainGlContext;
