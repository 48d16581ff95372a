// The arena-editing configuration: always windowed, no launcher, no menu,
// no sound, the level editor beside the game.
#include "app/main_loop.h"
#include "sim/run_settings.h"

int editorMode = 1;

int main(int argc, char** argv) { return gameMain(argc, argv); }
