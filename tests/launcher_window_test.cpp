// The launcher of `grappler` on a real display, driven as a person would:
// the choices start the game and are stored; "QUIT" and the close box end
// the program and store nothing; "PLAY ONLINE" asks how to play online.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "sim/run_settings.h"
#include "tests/launcher_gui_driver.h"

namespace {

// Client pixels of the launcher's controls.
struct Point {
  int x, y;
};
const Point windowedEntry{490, 42};  // first entry of the display list
const Point firstModeEntry{490, 65};
const Point noShadowEntry{100, 42};
const Point twelveLightsEntry{100, 111};
const Point soundOffEntry{100, 202};
const Point musicSliderNearHalf{150, 281};  // on the music slider's trough, left of its middle
const Point playOnlineButton{390, 380};
const Point playModButton{520, 380};
const Point playGameButton{390, 420};
const Point quitButton{540, 420};

std::string storedOnlineAnswer(const std::string& folder) {
  std::ifstream in(folder + "/config/Fernwick/Tumblefolk/online");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<int32_t> storedRecord(const std::string& folder) {
  std::ifstream in(folder + "/config/Fernwick/Tumblefolk/configf", std::ios::binary);
  std::vector<int32_t> fields;
  int32_t field;
  while (in.read(reinterpret_cast<char*>(&field), 4)) fields.push_back(field);
  return fields;
}

class LauncherWindow : public gui::WindowTest {
 protected:
  LauncherWindow() : WindowTest("grappler") {}
  void click(const std::string& window, Point p) { gui::click(window, p.x, p.y); }
  // The launcher's window once its controls are drawn and take clicks; empty if none.
  static std::string launcherOf(gui::Game& game) {
    std::string launcher = game.window("^Tumblefolk$");
    if (launcher.empty() || !gui::waitUntilDrawn(launcher, 600, 460)) return "";
    return launcher;
  }
};

TEST_F(LauncherWindow, PlayGameStartsWindowedWithTheChoicesAndStoresThem) {
  gui::Game game("grappler", folder);
  std::string launcher = launcherOf(game);
  ASSERT_FALSE(launcher.empty()) << "no launcher window";
  EXPECT_EQ(gui::output("xdotool getwindowgeometry " + launcher + " | grep Geometry"), "  Geometry: 600x460");
  click(launcher, windowedEntry);
  click(launcher, noShadowEntry);
  click(launcher, soundOffEntry);
  click(launcher, musicSliderNearHalf);
  click(launcher, playGameButton);

  // The launcher gives way to the game's window, windowed at 1024 x 768.
  std::string main;
  for (int i = 0; i < 50 && (main.empty() || main == launcher); ++i) {
    main = game.window("^Tumblefolk$");
    gui::pause(100);
  }
  ASSERT_NE(main, launcher);
  EXPECT_EQ(gui::output("xdotool getwindowgeometry " + main + " | grep Geometry"), "  Geometry: 1024x768");
  // The 24 bytes of the choices, then the music's volume where the slider
  // was clicked and the effects' untouched full volume.
  std::vector<int32_t> stored = storedRecord(folder);
  ASSERT_EQ(stored.size(), 8u);
  EXPECT_EQ(std::vector<int32_t>(stored.begin(), stored.begin() + 6), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_GT(stored[6], 25);
  EXPECT_LT(stored[6], 65);
  EXPECT_EQ(stored[7], 100);
}

TEST_F(LauncherWindow, AFullScreenModeIsStoredAndSelectedNextTime) {
  {
    gui::Game game("grappler", folder);
    std::string launcher = launcherOf(game);
    ASSERT_FALSE(launcher.empty());
    click(launcher, firstModeEntry);
    click(launcher, twelveLightsEntry);
    click(launcher, playGameButton);
    for (int i = 0; i < 50 && storedRecord(folder).empty(); ++i) gui::pause(100);
  }
  std::vector<int32_t> stored = storedRecord(folder);
  ASSERT_EQ(stored.size(), 8u);
  EXPECT_GT(stored[0] * stored[1], 0) << "a display mode, not windowed";
  EXPECT_EQ(stored[4], 3);
  EXPECT_EQ(stored[5], 1);

  // Started again and played at once: the same record is stored again.
  gui::Game again("grappler", folder);
  std::string launcher = launcherOf(again);
  ASSERT_FALSE(launcher.empty());
  ::unlink((folder + "/config/Fernwick/Tumblefolk/configf").c_str());
  click(launcher, playGameButton);
  for (int i = 0; i < 50 && storedRecord(folder).empty(); ++i) gui::pause(100);
  EXPECT_EQ(storedRecord(folder), stored);
}

TEST_F(LauncherWindow, QuitAndTheCloseBoxEndTheProgramAndStoreNothing) {
  {
    gui::Game game("grappler", folder);
    std::string launcher = launcherOf(game);
    ASSERT_FALSE(launcher.empty());
    click(launcher, windowedEntry);
    click(launcher, quitButton);
    EXPECT_EQ(game.exitStatus(), 0);
  }
  {
    gui::Game game("grappler", folder);
    std::string launcher = launcherOf(game);
    ASSERT_FALSE(launcher.empty());
    click(launcher, windowedEntry);
    ASSERT_TRUE(gui::pressCloseBox(launcher));
    EXPECT_EQ(game.exitStatus(), 0);
  }
  EXPECT_NE(::access((folder + "/config").c_str(), F_OK), 0) << "nothing stored, not even the folder";
}

TEST_F(LauncherWindow, PlayModPlaysOnlyWithAChosenFile) {
  std::ofstream(folder + "/ring.tbm") << "addbox(vec(1,1,1),vec(0,5,0),0,0);";
  gui::Game game("grappler", folder);
  std::string launcher = launcherOf(game);
  ASSERT_FALSE(launcher.empty());

  // Cancelled: the launcher stays.
  click(launcher, playModButton);
  std::string dialog = game.window("^Open$");
  ASSERT_FALSE(dialog.empty()) << "no open-file dialog";
  gui::key(dialog, "Escape");
  gui::pause(500);
  EXPECT_EQ(game.window("^Tumblefolk$"), launcher);
  EXPECT_TRUE(storedRecord(folder).empty());

  // A file with an error: a warning over the launcher, which then stays.
  std::ofstream(folder + "/broken.tbm") << "x=1;\naddbox(vec(1,1,1),vec(0,5,0),0);";
  click(launcher, playModButton);
  dialog = game.window("^Open$");
  ASSERT_FALSE(dialog.empty());
  gui::type(dialog, "broken.tbm");
  gui::key(dialog, "Return");
  std::string warning = game.window("^Error in MOD file$");
  ASSERT_FALSE(warning.empty()) << "no warning";
  gui::key(warning, "Return");
  gui::pause(500);
  EXPECT_EQ(game.window("^Tumblefolk$"), launcher);
  EXPECT_TRUE(storedRecord(folder).empty());

  // A file typed into the dialog, which starts in the current folder: played.
  click(launcher, playModButton);
  dialog = game.window("^Open$");
  ASSERT_FALSE(dialog.empty());
  gui::type(dialog, "ring.tbm");
  gui::key(dialog, "Return");
  for (int i = 0; i < 50 && storedRecord(folder).empty(); ++i) gui::pause(100);
  EXPECT_EQ(storedRecord(folder).size(), 8u);
  std::string main = game.window("^Tumblefolk$");
  EXPECT_NE(main, launcher);
  EXPECT_FALSE(main.empty());
}

TEST_F(LauncherWindow, PlayOnlineAsksUntilTheAnswerIsGoodAndCancelStays) {
  gui::Game game("grappler", folder);
  std::string launcher = launcherOf(game);
  ASSERT_FALSE(launcher.empty());

  // Cancelled: the launcher stays, nothing is stored.
  click(launcher, playOnlineButton);
  std::string dialog = game.window("^Play online$");
  ASSERT_FALSE(dialog.empty()) << "no online dialog";
  gui::key(dialog, "Escape");
  gui::pause(500);
  EXPECT_EQ(game.window("^Play online$", 1), "");
  EXPECT_EQ(game.window("^Tumblefolk$"), launcher);

  // Hosting is offered first, with the port to type: a bad port keeps the dialog open.
  click(launcher, playOnlineButton);
  dialog = game.window("^Play online$");
  ASSERT_FALSE(dialog.empty());
  gui::key(dialog, "ctrl+a");
  gui::type(dialog, "0");
  gui::key(dialog, "Return");
  gui::pause(500);
  EXPECT_EQ(game.window("^Play online$", 1), dialog);
  EXPECT_TRUE(storedRecord(folder).empty());

  // A good one: the launcher's choices are stored, and the answer kept for next time.
  gui::key(dialog, "ctrl+a");
  gui::type(dialog, "7800");
  gui::key(dialog, "Return");
  for (int i = 0; i < 50 && storedOnlineAnswer(folder).empty(); ++i) gui::pause(100);
  EXPECT_EQ(storedOnlineAnswer(folder), "mode host\nport 7800\n");
  EXPECT_EQ(storedRecord(folder).size(), 8u);
}

}  // namespace
