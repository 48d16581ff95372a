// The player's configuration of the game.
#include "app/main_loop.h"

int editorMode = 0;

int main(int argc, char** argv) { return gameMain(argc, argv); }
