// The players' own keys: the key file's lines, and what the game is handed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/key_file.h"
#include "render/match_texts.h"
#include "sim/input_state.h"
#include "sim/key_bindings.h"
#include "sim/simulation.h"
#include "render/text.h"
#include "tests/scoped_environment.h"

namespace {

// The key bindings are global state, so both SetUp and TearDown reset them; a test's bindings then
// never reach the next test, whatever order the tests run in.
class KeyFile : public ::testing::Test {
 protected:
  void SetUp() override { resetKeyBindings(); }
  void TearDown() override { resetKeyBindings(); }
};

TEST_F(KeyFile, BoundKeysAreHandedToTheGameAsTheStandardKeys) {
  // applyKeyText takes the key file's whole text and returns one message per refused line. Here it
  // accepts a comment line, a blank line, spaces around the name and the value, a lowercase key
  // name and a line ending in CRLF.
  std::vector<std::string> problems = applyKeyText(
      "# player 1 on the letters\n"
      "\n"
      "player1.left = J\n"
      "  player1.walk=i  \r\n"
      "player2.push = RightShift\n");
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_TRUE(keysRebound());
  // boundKey turns the key pressed into the standard key the game reads. J now stands for player
  // 1's Left, and the file's lowercase "i" bound the same key that keyCodeByName("I") names.
  EXPECT_EQ(boundKey(keyCodeByName("J")), scan::Left);
  EXPECT_EQ(boundKey(keyCodeByName("I")), scan::Up);
  EXPECT_EQ(boundKey(scan::RightShift), scan::LeftShift);
  // No other action took the Left arrow, so it keeps its own meaning beside J.
  EXPECT_EQ(boundKey(scan::Left), scan::Left) << "the standard key still works while no other action takes it";
  // A key that no line names maps to itself.
  EXPECT_EQ(boundKey(keyCodeByName("K")), keyCodeByName("K"));
  // keyOfAction(player, action) goes the other way: player 1 (index 0) presses J for action 0, and
  // action 1, which the file leaves alone, keeps its standard Right arrow.
  EXPECT_EQ(keyOfAction(0, 0), keyCodeByName("J"));
  EXPECT_EQ(keyOfAction(0, 1), scan::Right);
}

TEST_F(KeyFile, ABadLineIsNamedAndIgnoredTheOthersCount) {
  const struct {
    const char* line;
    const char* said;
  } bad[] = {
      {"player3.left = J", "unknown player \"player3\""},
      {"player1.jump = J", "unknown action \"jump\""},
      {"player1 = J", "unknown action \"\""},
      {"player1.left = Hyper", "unknown key \"Hyper\""},
      {"player1.left J", "expected PLAYER.ACTION = KEY"},
      {"player1.right = Space", "Space: the game keeps this key for itself"},
      {"player1.right = Escape", "the game keeps this key for itself"},
      {"player2.walk = M", "M: the key is already bound"},
      {"player1.push = N", "the action is already bound"},
  };
  // The good first line shifts every bad line down by one, so bad[i] sits on file line i + 2.
  std::string text = "player1.push = M\n";  // line 1, good
  for (const auto& b : bad) text += std::string(b.line) + "\n";
  text += "player2.walk = Y\n";  // a good line after the bad ones
  std::vector<std::string> problems = applyKeyText(text);
  // There is exactly one message per bad line, in file order; the good lines on either side add
  // none.
  ASSERT_EQ(problems.size(), std::size(bad));
  for (size_t i = 0; i < problems.size(); ++i) {
    SCOPED_TRACE(bad[i].line);
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix: for example, the first
    // bad line, player3.left, must be reported as "keys.txt:2: ".
    EXPECT_EQ(problems[i].rfind("keys.txt:" + std::to_string(i + 2) + ": ", 0), 0u) << problems[i];
    EXPECT_NE(problems[i].find(bad[i].said), std::string::npos) << problems[i];
    EXPECT_NE(problems[i].find("ignored"), std::string::npos);
  }
  EXPECT_EQ(boundKey(keyCodeByName("M")), scan::Backspace);
  // A good line after nine refused ones still counts.
  EXPECT_EQ(boundKey(keyCodeByName("Y")), 0x11);  // player 2's W
  // player1.push was already bound to M, so N's line is refused and N keeps its own meaning.
  EXPECT_EQ(boundKey(keyCodeByName("N")), keyCodeByName("N"));
  // A refused key the game keeps for itself keeps its own meaning too.
  EXPECT_EQ(boundKey(scan::Space), scan::Space);
}

TEST_F(KeyFile, TheHelpNamesTheBoundKeys) {
  // Before any binding, the help names player 1's standard arrows.
  EXPECT_NE(std::string(howToPlayText()).find("LEFT/RIGHT"), std::string::npos);
  applyKeyText("player1.left = J\nplayer1.right = L\n");
  const std::string help = howToPlayText();
  EXPECT_NE(help.find("J/L"), std::string::npos) << help;
  // Player 2's unchanged keys are still named beside player 1's new ones.
  EXPECT_NE(help.find("A/D"), std::string::npos) << help;
  // The match's own help while it waits for the bout.
  applyKeyText("player1.down = K\n");
  std::vector<std::string> shown;
  // The sink is a lambda with no captures, so it can only reach the test's local vector through
  // this static pointer.
  static std::vector<std::string>* sink;
  sink = &shown;
  matchTextSink = [](float, float, const char* text, uint32_t) { sink->push_back(text); };
  // A waiting match with one human and no wrestlers yet, so queueMatchTexts queues its waiting
  // help.
  world.gameState = StateWaiting;
  world.humanCount = 1;
  world.wrestlerCount = 0;
  queueMatchTexts();
  // The normal text drawer is restored, so later tests draw on screen again.
  matchTextSink = ::drawText;
  std::string all;
  for (const std::string& t : shown) all += t + "\n";
  // J/L still shows after the second applyKeyText call, which only named player1.down, so each
  // call adds to the bindings already made rather than replacing them.
  EXPECT_NE(all.find("\n J/L "), std::string::npos) << all;
  EXPECT_NE(all.find("hold K until"), std::string::npos) << all;
}

TEST_F(KeyFile, ReadFromBesideTheSettingsNeverWritten) {
  char pattern[] = "/tmp/grappler-keys-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  ScopedEnvironment configHome("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  // The key file sits under XDG_CONFIG_HOME, in the same folder as the settings.
  EXPECT_EQ(keyFilePath(), folder + "/Fernwick/Tumblefolk/keys.txt");
  readKeyFile();  // no file: the standard keys, and none is made
  EXPECT_FALSE(keysRebound());
  EXPECT_FALSE(std::ifstream(keyFilePath()).good());
  std::system(("mkdir -p " + folder + "/Fernwick/Tumblefolk").c_str());
  // The file holds one good line and one that is not a binding.
  std::ofstream(keyFilePath()) << "player2.left = Z\nnonsense\n";
  readKeyFile();
  // The nonsense line is refused, but the good line before it is still applied: Z now does player
  // 2's Left, whose standard key is A.
  EXPECT_EQ(boundKey(keyCodeByName("Z")), scan::A);
  std::ifstream back(keyFilePath());
  std::string all((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
  // Reading leaves the file exactly as it was written, the refused line included.
  EXPECT_EQ(all, "player2.left = Z\nnonsense\n");
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
