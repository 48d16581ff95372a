// The game's own window on a real display: in a window the picture is drawn
// at the window's size, and follows the window when it is resized.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/command_runner.h"
#include "tests/launcher_gui_driver.h"
#include "tests/scoped_environment.h"

namespace {

// Width and height in a screenshot's header, once the file is whole; 0 × 0
// if it does not appear within ten seconds.
void shotSize(const std::string& path, int& width, int& height) {
  width = height = 0;
  for (int i = 0; i < 100; ++i) {
    std::string bytes = readWholeFile(path);
    if (bytes.size() >= 54) {
      auto at = [&](int k) { return static_cast<int>(static_cast<uint8_t>(bytes[k])) | static_cast<uint8_t>(bytes[k + 1]) << 8; };
      const int w = at(18), h = at(22);
      if (bytes.size() == 54u + 4u * w * h) {
        width = w;
        height = h;
        return;
      }
    }
    gui::pause(100);
  }
}

// The editor build plays in a window of 1024 × 768 on a larger screen (the
// tests' display is 1280 × 1024): its back buffer used to be the screen's size.
TEST(GameWindow, TheBackBufferIsTheWindowsSizeAndFollowsAResize) {
  std::string why = gui::unavailableBecause("grappler-editor");
  if (!why.empty()) GTEST_SKIP() << why;
  char pattern[] = "/tmp/grappler-window-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  ScopedEnvironment pictures("XDG_PICTURES_DIR");  // where key 6 saves
  setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
  gui::DisplayLock lock;
  {
    gui::Game game("grappler-editor", folder);
    const std::string window = game.window("^Tumblefolk$");
    ASSERT_FALSE(window.empty());
    int width, height;
    gui::key(window, "6");
    shotSize(folder + "/tumblefolk0.bmp", width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    std::system(("xdotool windowsize --sync " + window + " 800 450").c_str());
    gui::key(window, "6");
    shotSize(folder + "/tumblefolk1.bmp", width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
  }
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
