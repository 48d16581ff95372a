// Every test process gets folders of its own for what the game keeps in the
// user's home (settings, replays, the texture cache), so no test reads or
// writes the real ones and the folders go when the tests end. Programs the
// tests start inherit them. GRAPPLER_TEST_CACHE_HOME, when set (CTest sets a
// folder in the build tree), is used for the texture cache instead, so that
// test processes share the textures rather than each generating them again.
#include <gtest/gtest.h>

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
    const char* shared = std::getenv("GRAPPLER_TEST_CACHE_HOME");
    setenv("XDG_CACHE_HOME", shared && shared[0] == '/' ? shared : (root_ + "/cache").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new TestHomes);

}  // namespace
