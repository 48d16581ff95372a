// Where the player's files go: the pictures folder after the XDG user
// directories (from the environment or user-dirs.dirs), the data folder, and
// entering it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/user_paths.h"
#include "tests/scoped_environment.h"

namespace {

// Each case is a user-dirs.dirs text and the path expected for home "/home/ada"; an empty expected
// path means the text is rejected. Only the exact key with a quoted absolute path or a quoted path
// starting with $HOME counts.
TEST(UserPaths, UserDirsLinesGiveThePathTheUserChose) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ada/Bilder"},
      {"# comment\n  XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/ada/My \"Pics\""},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ada/b"},  // the last one counts
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ada"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", ""},
      {"#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/Bilder\n", ""},        // not quoted
      {"XDG_PICTURES_DIR=\"Bilder\"\n", ""},          // relative
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},     // not $HOME
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\n", ""},      // no closing quote
      {"XDG_PICTURES_DIRS=\"/x\"\n", ""},
  };
  // The case text is printed on failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(userDirFromText(c.text, "XDG_PICTURES_DIR", "/home/ada"), c.expected) << c.text;
  // With an empty home, a $HOME entry gives "" rather than a path such as "/Bilder".
  EXPECT_EQ(userDirFromText("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "XDG_PICTURES_DIR", ""), "");
}

class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in root in place, so root must be a writable array; nullptr
    // means no folder was made.
    ASSERT_NE(mkdtemp(root), nullptr);
    setenv("HOME", (std::string(root) + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(root) + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(root) + "/data").c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    // Only the config folder is made; home and data stay absent, so enterUserDataFolder has to
    // create the data folder itself.
    mkdir((std::string(root) + "/config").c_str(), 0700);
  }
  void TearDown() override { std::system(("rm -rf " + std::string(root)).c_str()); }
  void userDirs(const std::string& text) { std::ofstream(std::string(root) + "/config/user-dirs.dirs") << text; }
  std::string in(const char* path) { return std::string(root) + path; }

  // 40 bytes hold the 31-character template and its terminator.
  char root[40] = "/tmp/grappler-user-paths-XXXXXX";
  ScopedEnvironment home{"HOME"}, config{"XDG_CONFIG_HOME"}, data{"XDG_DATA_HOME"}, pictures{"XDG_PICTURES_DIR"};
};

TEST_F(UserFolders, ScreenshotsGoToThePicturesFolderElseUnderTheDataFolder) {
  EXPECT_EQ(screenshotFolder(), in("/data/Fernwick/Tumblefolk/screenshots"));  // no user-dirs.dirs
  userDirs("XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n");
  // The trailing slash is dropped: "$HOME/Bilder/" becomes root + "/home/Bilder".
  EXPECT_EQ(screenshotFolder(), in("/home/Bilder"));
  setenv("XDG_PICTURES_DIR", "/srv/shots", 1);  // the environment wins over the file
  EXPECT_EQ(screenshotFolder(), "/srv/shots");
  setenv("XDG_PICTURES_DIR", "relative/shots", 1);  // not a path: the file again
  EXPECT_EQ(screenshotFolder(), in("/home/Bilder"));
  unsetenv("XDG_PICTURES_DIR");
  // "$HOME/" resolves to home itself, which counts as no pictures folder, so the data folder is
  // used again.
  userDirs("XDG_PICTURES_DIR=\"$HOME/\"\n");  // turned off by the user
  EXPECT_EQ(screenshotFolder(), in("/data/Fernwick/Tumblefolk/screenshots"));
  unsetenv("XDG_DATA_HOME");
  // Without XDG_DATA_HOME the data folder falls back to HOME + "/.local/share".
  EXPECT_EQ(screenshotFolder(), in("/home/.local/share/Fernwick/Tumblefolk/screenshots"));
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(screenshotFolder(), "");  // nothing known: the current folder
}

TEST_F(UserFolders, EnteringTheDataFolderMakesIt) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  std::string error;
  ASSERT_TRUE(enterUserDataFolder(error)) << error;
  char now[4096];
  EXPECT_EQ(std::string(getcwd(now, sizeof now)), in("/data/Fernwick/Tumblefolk"));
  ASSERT_EQ(chdir(previous), 0);

  std::ofstream(in("/file")) << "x";
  // A data folder under a plain file cannot be made; the error is the path, ": " and the system's
  // message.
  setenv("XDG_DATA_HOME", in("/file").c_str(), 1);
  EXPECT_FALSE(enterUserDataFolder(error));
  EXPECT_EQ(error, in("/file/Fernwick/Tumblefolk") + ": Not a directory");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_FALSE(enterUserDataFolder(error));
  // The failed calls leave the working directory where it was.
  EXPECT_EQ(std::string(getcwd(now, sizeof now)), previous);
}

}  // namespace
