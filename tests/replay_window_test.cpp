// A match played in the real game window leaves a replay that the headless
// runner plays to the same world: the game and the runner are one simulation.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdlib>
#include <string>

#include "sim/run_settings.h"
#include "tests/command_runner.h"
#include "tests/launcher_gui_driver.h"

namespace {

// The replays in `dir` (full paths).
std::vector<std::string> replaysIn(const std::string& dir) {
  std::vector<std::string> paths;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".tbr") paths.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  return paths;
}

class ReplayWindow : public gui::WindowTest {
 protected:
  ReplayWindow() : WindowTest("grappler") {}
};

TEST_F(ReplayWindow, AMatchPlayedInTheWindowReplaysInTheRunner) {
  gui::Game game("grappler", folder);
  std::string launcher = game.window("^Tumblefolk$");
  ASSERT_FALSE(launcher.empty()) << "no launcher window";
  gui::click(launcher, 490, 22);   // windowed
  gui::click(launcher, 100, 42);   // no shadows
  gui::click(launcher, 100, 202);  // no sound
  gui::click(launcher, 390, 420);  // PLAY GAME
  std::string main;
  for (int i = 0; i < 50 && (main.empty() || main == launcher); ++i) {
    main = game.window("^Tumblefolk$");
    gui::pause(100);
  }
  ASSERT_NE(main, launcher);
  gui::pause(1500);

  // Under a software rasteriser the window draws a few frames a second, and
  // the backlog rule lets only one tick run per drawn frame: key 9 (four
  // times speed) is held throughout. The signs settle, boxes are thrown at
  // the lower middle signs until one breaks and its match begins, the match
  // runs a while, and Esc ends it.
  const std::string dir = folder + "/data/Fernwick/Tumblefolk/replays";
  std::system(("xdotool windowraise " + main + " windowfocus --sync " + main + " keydown 9").c_str());
  gui::pause(10000);
  for (int i = 0; i < 10; ++i) {
    std::system(("xdotool mousemove --window " + main + " 512 470 sleep 0.1 click 1").c_str());
    gui::pause(1000);
  }
  gui::pause(20000);
  std::system(("xdotool windowfocus --sync " + main + " keyup 9 key Escape").c_str());
  for (int i = 0; i < 50 && replaysIn(dir).empty(); ++i) gui::pause(100);
  gui::key(main, "Escape");  // on the menu: the game ends
  EXPECT_EQ(game.exitStatus(), 0);

  std::vector<std::string> replays = replaysIn(dir);
  ASSERT_EQ(replays.size(), 1u) << "one match, one replay in " << dir;
  CommandRun run = runSim("--replay " + replays[0]);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"replayVerified\":true,\"firstDifferingTick\":null"), std::string::npos) << run.out;
}

}  // namespace
