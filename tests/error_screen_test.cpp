// Errors a player must read stay in the game's own window until a key is
// pressed; the program then ends with a non-zero status and the same words
// on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/error_screen.h"
#include "tests/command_runner.h"
#include "tests/launcher_gui_driver.h"

namespace {

TEST(ErrorScreen, MessagesBreakAtSpacesWithinTheColumns) {
  struct Case {
    const char* text;
    int columns;
    const char* lines;
  } cases[] = {
      {"short", 10, "short"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"kept\nbreaks and more", 8, "kept\nbreaks\nand more"},
      {"abcdefghijkl xy", 5, "abcde\nfghij\nkl xy"},
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapMessage(c.text, c.columns), c.lines) << c.text;
}

class ErrorWindow : public gui::WindowTest {
 protected:
  ErrorWindow() : WindowTest("grappler") {}
};

// A refused replay, a broken arena file for hosting, and a join where nobody
// hosts (the join gives up after its 8 s wait for an answer).
TEST_F(ErrorWindow, TheReasonStaysOnScreenUntilAKeyThenStatusTwo) {
  std::ofstream(folder + "/bad.tbr") << "not a replay\n";
  std::ofstream(folder + "/broken.tbm") << "addbox(1,2\n";
  // Windowed play in the stored settings: no full-screen mode on the test display.
  std::system(("mkdir -p " + folder + "/config/Fernwick/Tumblefolk && head -c 8 /dev/zero > " + folder +
               "/config/Fernwick/Tumblefolk/configf")
                  .c_str());
  struct Case {
    std::vector<std::string> args;
    int seconds;  // until the message is up
    const char* reason;
  } cases[] = {
      {{"--replay", "bad.tbr"}, 2, "This replay cannot be shown: 'bad.tbr' is not a replay file"},
      {{"--host", "47123", "--mod", "broken.tbm"}, 2, "This arena cannot be played: arena file \"broken.tbm\""},
      {{"--join", "127.0.0.1:47124"}, 12, "Joining 127.0.0.1:47124 failed: no answer from the host"},
  };
  for (const Case& c : cases) {
    const std::string errors = folder + "/stderr.txt";
    gui::Game game("grappler", folder, c.args, errors);
    const std::string window = game.window("^Tumblefolk$");
    ASSERT_FALSE(window.empty()) << c.args[0];
    gui::pause(c.seconds * 1000);
    EXPECT_TRUE(game.running()) << c.args[0] << ": it waits for a key";
    const gui::WindowPicture picture = gui::picture(window, 1024, 768);
    if (picture.captured) {
      EXPECT_TRUE(picture.varied) << c.args[0] << ": the message is drawn";
    }
    gui::key(window, "space");
    EXPECT_EQ(game.exitStatus(), 2) << c.args[0];
    EXPECT_NE(readWholeFile(errors).find(std::string("grappler: ") + c.reason), std::string::npos)
        << readWholeFile(errors);
  }
}

}  // namespace
