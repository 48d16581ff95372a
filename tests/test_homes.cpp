// Every test process gets folders of its own for what the game keeps in the
// user's home (settings, replays, screenshots, the texture cache), for the
// files tests make (::testing::TempDir()) and as its current folder (where the
// game writes its debug log), so no test reads or writes the real
// ones, no two test processes share a file, and the folders go when the
// tests end. Every test also starts in the default rounding mode, whatever
// the test before it left. Programs the
// tests start inherit them. GRAPPLER_TEST_CACHE_HOME, when set (CTest sets a
// folder in the build tree), is used for the texture cache instead, so that
// test processes share the textures rather than each generating them again.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cfenv>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class TestHomes : public ::testing::Environment {
 public:
  void SetUp() override {
    char folder[] = "/tmp/grappler-test-home-XXXXXX";
    if (!mkdtemp(folder)) return;
    root_ = folder;
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");  // screenshots: under XDG_DATA_HOME, as user-dirs.dirs is not there
    const std::string temporary = root_ + "/tmp/";
    mkdir(temporary.c_str(), 0700);
    setenv("TEST_TMPDIR", temporary.c_str(), 1);
    const std::string work = root_ + "/work";
    if (mkdir(work.c_str(), 0700) == 0 && getcwd(previous_, sizeof previous_) && chdir(work.c_str()) == 0) moved_ = true;
    const char* shared = std::getenv("GRAPPLER_TEST_CACHE_HOME");
    setenv("XDG_CACHE_HOME", shared && shared[0] == '/' ? shared : (root_ + "/cache").c_str(), 1);
  }
  void TearDown() override {
    if (moved_ && chdir(previous_) != 0) moved_ = false;
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_;
  char previous_[4096] = "";
  bool moved_ = false;
};

class DefaultRounding : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { std::fesetround(FE_TONEAREST); }
};

bool registerForEveryTest() {
  ::testing::AddGlobalTestEnvironment(new TestHomes);
  ::testing::UnitTest::GetInstance()->listeners().Append(new DefaultRounding);
  return true;
}

const bool registered = registerForEveryTest();

}  // namespace
