// The arena-editing configuration: always windowed, no launcher, no menu,
// no sound, the level editor beside the game.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/main_loop.h"
#include "app/user_paths.h"
#include "sim/run_settings.h"

int editorMode = 1;

int main(int argc, char** argv) {
  // "--data-folder" (the desktop menu's entry passes it): the editor keeps its
  // files in the player's data folder instead of the folder it was started in.
  if (argc >= 2 && std::strcmp(argv[1], "--data-folder") == 0) {
    std::string error;
    if (!enterUserDataFolder(error))
      std::fprintf(stderr, "grappler-editor: %s; the files stay in the current folder\n", error.c_str());
    argv[1] = argv[0];
    return gameMain(argc - 1, argv + 1);
  }
  return gameMain(argc, argv);
}
