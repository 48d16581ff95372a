// The settings launcher as data: its lists and first selections, the taking
// of the choices, what each button stores, and loading an arena file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "app/configuration.h"
#include "app/launcher.h"
#include "app/online_choice.h"
#include "game/game_flow.h"
#include "sim/simulation.h"
#include "platform/headless/headless_launcher.h"
#include "tests/scoped_environment.h"

namespace {

// Two 1280x1024 modes differ only in refresh. The last mode, 640x480 at 32 bits and refresh 0,
// matches a default Configuration.
const DisplayMode desktopModes[] = {
    {1280, 1024, 32, 75}, {1280, 1024, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 0},
};

// The launcher's display entries are copied into a vector so that whole lists can be compared at
// once.
std::vector<std::string> displayTexts(const LauncherLists& lists) {
  return std::vector<std::string>(lists.displayEntries, lists.displayEntries + lists.displayEntryCount);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Only the first `count` modes are listed. "Windowed" always comes first, and refresh is not
// shown, so both 1280x1024 modes appear as the same text.
TEST(LauncherLists, DisplayListIsWindowedThenEachMode) {
  static LauncherLists lists;
  buildLauncherLists(desktopModes, 3, Configuration{}, lists);
  EXPECT_EQ(displayTexts(lists),
            (std::vector<std::string>{"Windowed", "1280x1024 32bpp", "1280x1024 32bpp", "1024x768 32bpp"}));
  DisplayMode withAlpha{1600, 1200, 0, 60};
  buildLauncherLists(&withAlpha, 1, Configuration{}, lists);
  EXPECT_EQ(displayTexts(lists), (std::vector<std::string>{"Windowed", "1600x1200 0bpp"}));
  buildLauncherLists(nullptr, 0, Configuration{}, lists);
  EXPECT_EQ(displayTexts(lists), std::vector<std::string>{"Windowed"});
  // With no modes at all, the list is "Windowed" alone and it is selected.
  EXPECT_EQ(lists.displaySelection, 0);
}

TEST(LauncherLists, FirstSelectionsFollowTheConfiguration) {
  struct Case {
    Configuration config;
    int display, shadow, sound;
  };
  const DisplayMode twice[] = {{800, 600, 32, 60}, {640, 480, 32, 0}, {800, 600, 32, 60}};
  // Entry 0 is Windowed, so desktopModes[i] is entry i + 1. The default 640x480 at refresh 0 is
  // entry 5, and 1280x1024 at 60 Hz is entry 2. The fifth field sets the shadow selection and the
  // sixth the sound selection.
  const Case cases[] = {
      {Configuration{}, 5, 2, 1},                  // the defaults: 640x480, 32 bits, refresh 0
      {{1280, 1024, 32, 60, 0, 0}, 2, 0, 0},       // all four fields must match
      {{1280, 1024, 32, 85, 3, 1}, 0, 3, 1},       // no mode at 85 Hz: windowed
      {{1280, 1024, 0, 75, 1, 1}, 0, 1, 1},        // bits differ: windowed
      {{0, 0, 0, 0, 2, 7}, 0, 2, 1},               // windowed; a damaged soundOn plays sound, so it shows on
  };
  static LauncherLists lists;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.width);
    buildLauncherLists(desktopModes, 5, c.config, lists);
    EXPECT_EQ(lists.displaySelection, c.display);
    EXPECT_EQ(lists.shadowSelection, c.shadow);
    EXPECT_EQ(lists.soundSelection, c.sound);
  }
  // Here 800x600 at 60 Hz appears as entries 1 and 3, and the match goes to 3.
  buildLauncherLists(twice, 3, Configuration{800, 600, 32, 60, 2, 1}, lists);
  EXPECT_EQ(lists.displaySelection, 3) << "the last equal mode is selected";
}

TEST(LauncherLists, ModesDifferingOnlyInRefreshAreListedOnce) {
  const DisplayMode reported[] = {{640, 480, 32, 60}, {640, 480, 32, 75}, {800, 600, 32, 60}, {640, 480, 32, 60}};
  // The headless platform reports this list as the desktop's modes.
  setHeadlessDisplayModes(reported, 4);
  DisplayMode modes[maxDisplayModes];
  // Four modes come in and three come out. 640x480 at 75 Hz directly follows 640x480 at 60 Hz,
  // differing only in refresh, so it is dropped and the first refresh, 60, is kept.
  ASSERT_EQ(enumerateDisplayModes(modes, maxDisplayModes), 3);
  EXPECT_EQ(modes[0].refresh, 60);
  EXPECT_EQ(modes[1].width, 800);
  EXPECT_EQ(modes[2].width, 640) << "only consecutive repeats are dropped";
  // The capacity passed in caps the count: room for one mode returns one.
  EXPECT_EQ(enumerateDisplayModes(modes, 1), 1);
  // Clearing the headless modes keeps them from reaching later tests.
  setHeadlessDisplayModes(nullptr, 0);
}

// The launcher run end to end on the headless window, with a fresh
// configuration folder and arena state per test.
class LauncherRun : public ::testing::Test {
 protected:
  // Each test gets its own temporary configuration home. `stored` is where the launcher's choices
  // are written, and readConfiguration starts from whatever is there, which is nothing yet.
  void SetUp() override {
    char pattern[] = "/tmp/grappler-launcher-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    stored = folder + "/Fernwick/Tumblefolk/configf";
    resetAppState();
    world.arenaIndex = 0;
    setLoadedArenaText(nullptr);
    // All five desktop modes reach the launcher; repeats that differ only in refresh are merged,
    // as tested above.
    setHeadlessDisplayModes(desktopModes, 5);
    setHeadlessArenaFileChoice(nullptr);
    readConfiguration();
  }
  void TearDown() override {
    setHeadlessLauncherScript(nullptr);
    setHeadlessDisplayModes(nullptr, 0);
    setHeadlessArenaFileChoice(nullptr);
    setHeadlessOnlineDialogAnswers({});
    setLoadedArenaText(nullptr);
    world.arenaIndex = 0;
    std::system(("rm -rf " + folder).c_str());
  }
  ScopedEnvironment configHome{"XDG_CONFIG_HOME"};
  std::string folder, stored;
};

TEST_F(LauncherRun, WithoutAWindowTheGameGoesOnWithTheStoredChoice) {
  // No launcher script is set, so the headless launcher has no window: nothing is stored and the
  // default width of 640 stays in effect.
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherNoWindow);
  EXPECT_FALSE(exists(stored));
  EXPECT_EQ(modeWidth, 640);
}

TEST_F(LauncherRun, PlayGameTakesStoresAndAppliesTheChoices) {
  setHeadlessLauncherScript([](const LauncherLists& lists) {
    // 1280x1024 is listed once: 640x480 is entry 4.
    EXPECT_EQ(lists.displaySelection, 4);
    // Entry 2 is 1024x768, with shadow and sound selections 0; these give the globals checked
    // below.
    pressLauncherButton(LauncherButton::PlayGame, LauncherSelection{2, 0, 0});
  });
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherPlay);
  EXPECT_STREQ(headlessLauncherTitle(), "Tumblefolk");
  EXPECT_EQ(modeWidth, 1024);
  EXPECT_EQ(modeHeight, 768);
  EXPECT_EQ(windowed, 0);
  EXPECT_EQ(lightCount, 1);
  EXPECT_EQ(shadowsOn, 0);
  EXPECT_EQ(soundOn, 0);

  // The next start reads the choice back and selects it.
  resetAppState();
  configuration = Configuration{};
  readConfiguration();
  // The stored mode keeps the chosen mode's refresh of 60 Hz.
  EXPECT_EQ(configuration.refresh, 60);
  setHeadlessLauncherScript([](const LauncherLists& lists) {
    // The choices read back are selected again, and volumes never set start at 100.
    EXPECT_EQ(lists.displaySelection, 2);
    EXPECT_EQ(lists.shadowSelection, 0);
    EXPECT_EQ(lists.soundSelection, 0);
    EXPECT_EQ(lists.musicVolume, 100);
    EXPECT_EQ(lists.effectsVolume, 100);
    // Windowed, shadow selection 3, sound selection 1, music 35 and effects 70.
    pressLauncherButton(LauncherButton::PlayGame, LauncherSelection{0, 3, 1, 35, 70});
  });
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherPlay);
  EXPECT_EQ(windowed, 1);
  EXPECT_EQ(musicVolume, 35);

  // The state is read fresh from the file just written.
  resetAppState();
  readConfiguration();
  EXPECT_EQ(windowed, 1) << "windowed play is stored as width and height 0";
  EXPECT_EQ(configuration.width, 0);
  // The stored shadow selection 3 comes back as 12 lights.
  EXPECT_EQ(lightCount, 12);
  EXPECT_EQ(musicVolume, 35);
  EXPECT_EQ(effectsVolume, 70);
  setHeadlessLauncherScript([](const LauncherLists& lists) {
    EXPECT_EQ(lists.musicVolume, 35) << "the sliders start where they were left";
    EXPECT_EQ(lists.effectsVolume, 70);
    // Closing just ends this run; only the sliders' starting values matter here.
    closeLauncher();
  });
  runLauncher("Tumblefolk");
}

TEST_F(LauncherRun, QuitAndTheCloseBoxStoreNothing) {
  setHeadlessLauncherScript([](const LauncherLists&) {
    // Quit is pressed with choices that differ from the stored ones, which must still not be
    // written.
    pressLauncherButton(LauncherButton::Quit, LauncherSelection{1, 1, 0});
  });
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherQuit);
  setHeadlessLauncherScript([](const LauncherLists&) { closeLauncher(); });
  // Closing the window ends the run the same way as Quit.
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherQuit);
  EXPECT_FALSE(exists(stored));
}

TEST_F(LauncherRun, PlayModStartsOnlyWithAnArenaFile) {
  // Cancelled with no arena file loaded: the launcher stays open.
  static int resultAfterCancel;
  setHeadlessLauncherScript([](const LauncherLists&) {
    pressLauncherButton(LauncherButton::PlayMod, LauncherSelection{0, 2, 1});
    // SetUp chose no arena file, so the file choice is cancelled. A result of 0 means the launcher
    // is still open, which is what lets the Quit press that follows count.
    resultAfterCancel = launcher.result;
    pressLauncherButton(LauncherButton::Quit, LauncherSelection{0, 2, 1});
  });
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherQuit);
  EXPECT_EQ(resultAfterCancel, 0);
  EXPECT_FALSE(exists(stored));

  // A file with an error: shown with its place, and the launcher stays open.
  std::string broken = folder + "/broken.tbm";
  // The second line's addbox has only three arguments, and the error names its place on that line.
  writeFile(broken, "x=1;\naddbox(vec(1,1,1),vec(0,5,0),0);");
  setHeadlessArenaFileChoice(broken.c_str());
  static int resultAfterError;
  setHeadlessLauncherScript([](const LauncherLists&) {
    pressLauncherButton(LauncherButton::PlayMod, LauncherSelection{0, 2, 1});
    resultAfterError = launcher.result;
    pressLauncherButton(LauncherButton::Quit, LauncherSelection{0, 2, 1});
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherQuit);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error in MOD file: Unexpected ) \xe2\x80\x94 line 2, column 31\n");
  EXPECT_EQ(resultAfterError, 0);
  // A file that fails leaves the built-in arena selected and play in a loaded arena off.
  EXPECT_EQ(world.arenaIndex, 0);
  EXPECT_FALSE(launcher.playMod);

  // A file chosen: loaded, stored, played.
  std::string mod = folder + "/ring.tbm";
  // A working arena file: one box and two men facing each other.
  writeFile(mod, "addbox(vec(1,1,1),vec(0,5,0),0,0);man(vec(0,0,-9),vec(0,0,1),0);man(vec(0,0,9),vec(0,0,-1),0);");
  setHeadlessArenaFileChoice(mod.c_str());
  setHeadlessLauncherScript([](const LauncherLists&) {
    pressLauncherButton(LauncherButton::PlayMod, LauncherSelection{0, 2, 1});
  });
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherPlay);
  // An arenaIndex of -1 marks the loaded file's arena, and the file's text is kept unchanged.
  EXPECT_EQ(world.arenaIndex, -1);
  EXPECT_STREQ(arenaText(3), "addbox(vec(1,1,1),vec(0,5,0),0,0);man(vec(0,0,-9),vec(0,0,1),0);man(vec(0,0,9),vec(0,0,-1),0);");
  // Choices are stored when play starts from a loaded arena file, as they are for PLAY GAME.
  EXPECT_TRUE(exists(stored));
  EXPECT_TRUE(launcher.playMod) << "the game opens on a match in it";
  startArenaFileMatch();
  EXPECT_EQ(world.gameState, StateWaiting);
  // Each wrestler counts as 15 boxes here.
  EXPECT_EQ(world.boxCount, 2 + 2 * 15) << "the ground, the arena's box and two wrestlers";
  EXPECT_EQ(world.wrestlers[0].controllerKind, 0) << "the player's";

  // Cancelled after an arena file was loaded earlier in the run: plays it.
  setHeadlessArenaFileChoice(nullptr);
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherPlay);
}

TEST_F(LauncherRun, PlayOnlineCancelledKeepsTheLauncherOpen) {
  static int resultAfterCancel;
  setHeadlessLauncherScript([](const LauncherLists&) {
    pressLauncherButton(LauncherButton::PlayOnline, LauncherSelection{0, 2, 1});
    resultAfterCancel = launcher.result;
    pressLauncherButton(LauncherButton::Quit, LauncherSelection{0, 2, 1});
  });
  // Two bad answers, then Cancel: each refusal is said in the dialog.
  setHeadlessOnlineDialogAnswers({{false, "", "7723"}, {true, "", "0"}});
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherQuit);
  EXPECT_EQ(resultAfterCancel, 0);
  EXPECT_EQ(headlessOnlineDialogMessages(),
            (std::vector<std::string>{"Enter the address of the host to join.",
                                      "\"0\" is not a port: a port is a number from 1 to 65535"}));
  EXPECT_FALSE(launcher.playOnline);
  EXPECT_FALSE(exists(stored));
  // A cancelled dialog writes neither the launcher's choices nor the online settings.
  EXPECT_FALSE(exists(onlineSettingsPath()));
}

TEST_F(LauncherRun, PlayOnlineStoresTheChoicesAndRemembersTheAnswer) {
  // Nothing stored yet: the dialog offers to host on the usual port.
  setHeadlessLauncherScript([](const LauncherLists&) {
    pressLauncherButton(LauncherButton::PlayOnline, LauncherSelection{3, 0, 0});
  });
  // The first answer is refused with one message. The second joins an address written with spaces
  // and brackets.
  setHeadlessOnlineDialogAnswers({{false, "example.org:1", "7723"}, {false, " [2001:db8::5] ", "7800"}});
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherPlay);
  // With no online settings stored, the dialog opens on hosting, with no address and port 7723.
  EXPECT_TRUE(headlessOnlineDialogOpenedWith().host);
  EXPECT_EQ(headlessOnlineDialogOpenedWith().address, "");
  EXPECT_EQ(headlessOnlineDialogOpenedWith().port, "7723");
  EXPECT_EQ(headlessOnlineDialogMessages().size(), 1u);
  EXPECT_TRUE(launcher.playOnline);
  EXPECT_FALSE(launcher.online.host);
  // The launcher keeps the address without the spaces and brackets.
  EXPECT_EQ(launcher.online.address, "2001:db8::5");
  EXPECT_EQ(launcher.online.port, 7800);
  // Selection 3 is 800x600, and shadow selection 0 gives one light.
  EXPECT_EQ(modeWidth, 800) << "the launcher's choices are taken";
  EXPECT_EQ(lightCount, 1);
  EXPECT_TRUE(exists(stored)) << "and stored, as for PLAY GAME";

  // The next opening starts from this answer; hosting keeps the address typed before.
  setHeadlessOnlineDialogAnswers({{true, "[2001:db8::5]", "7800"}});
  EXPECT_EQ(runLauncher("Tumblefolk"), LauncherPlay);
  EXPECT_FALSE(headlessOnlineDialogOpenedWith().host);
  // The dialog reopens with the address as it was typed, brackets included.
  EXPECT_EQ(headlessOnlineDialogOpenedWith().address, "[2001:db8::5]");
  EXPECT_EQ(headlessOnlineDialogOpenedWith().port, "7800");
  EXPECT_TRUE(launcher.online.host);
  // Hosting hands the game no address, yet the stored settings keep the one typed for joining next
  // time.
  EXPECT_EQ(launcher.online.address, "");
  EXPECT_TRUE(readOnlineSettings().host);
  EXPECT_EQ(readOnlineSettings().address, "[2001:db8::5]");
}

TEST_F(LauncherRun, DamagedOnlineSettingsFallBackLineByLine) {
  // Each line is judged on its own. A bad mode falls back to hosting, a bad address to empty, and
  // a port outside 1 to 65535 to 7723. The CRLF case shows that a line keeping its carriage return
  // is not taken.
  const struct {
    std::string text;
    bool host;
    const char* address;
    const char* port;
  } cases[] = {
      {"mode join\naddress example.org\nport 9000\n", false, "example.org", "9000"},
      {"mode join\naddress ex ample\nport 99999\n", false, "", "7723"},
      {"mode sideways\naddress ::1\nport 9000", true, "::1", "9000"},
      {"port 9000\r\nmode join\r\n", true, "", "7723"},
      {"\x01\x02garbage\nport\n\n", true, "", "7723"},
      {"", true, "", "7723"},
      {std::string("address fe80::\0\x01\x02\n", 18), true, "", "7723"},  // no zero byte hides behind an address
  };
  // The settings folder must exist before the file can be written into it.
  makeDirectories(folder + "/Fernwick/Tumblefolk", 0700);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.c_str());
    // Each case overwrites the one file, so no case sees an earlier case's text.
    writeFile(onlineSettingsPath(), c.text);
    const OnlineDialogFields fields = readOnlineSettings();
    EXPECT_EQ(fields.host, c.host);
    EXPECT_EQ(fields.address, c.address);
    EXPECT_EQ(fields.port, c.port);
  }
}

TEST(ArenaFile, LoadedWhenItBuildsOrNotAtAll) {
  char pattern[] = "/tmp/grappler-arena-XXXXXX";
  std::string folder = mkdtemp(pattern);
  // A non-zero arenaIndex shows whether a failed load leaves the selection alone.
  world.arenaIndex = 2;
  setLoadedArenaText(nullptr);

  std::string error;
  // The optional error string receives the message, which ends with the system's reason.
  EXPECT_FALSE(loadArenaFile((folder + "/missing.tbm").c_str(), &error));
  EXPECT_EQ(error, "Cannot open the arena file: No such file or directory");
  EXPECT_EQ(world.arenaIndex, 2) << "a missing file changes nothing";

  // 65535 bytes is the largest size accepted; the 70000-byte file below is refused at column
  // 65536, the first byte past that limit.
  std::string exact = std::string(65534, ' ') + "1";
  writeFile(folder + "/exact.tbm", exact);
  ASSERT_TRUE(loadArenaFile((folder + "/exact.tbm").c_str()));
  EXPECT_EQ(std::string(arenaText(0)), exact);
  EXPECT_EQ(world.arenaIndex, -1);
  // The file is built once to check it, and that build is then removed from the world.
  EXPECT_EQ(world.boxCount, 0) << "the trial build leaves nothing behind";

  // Refused files leave the arena loaded before as it was.
  const struct {
    std::string bytes;
    const char* error;
  } refused[] = {
      {std::string(70000, ' '), "Arena file longer than 65535 bytes \xe2\x80\x94 line 1, column 65536"},
      {std::string("x=1;\n\0", 6), "NUL byte in arena file \xe2\x80\x94 line 2, column 1"},
      {"x=1;\nabs()", "Value or ( expected \xe2\x80\x94 line 2, column 5"},
      {"addbox(vec(1,1,1),vec(0,0,0),0,0); man(vec(0,0,0),vec(0,0/0,0/0),0)",
       "man needs a finite position and direction \xe2\x80\x94 line 1, column 68"},
  };
  // Every refusal, whether for size, a NUL byte, syntax or a non-finite man, leaves the 65535-byte
  // text loaded.
  for (const auto& c : refused) {
    writeFile(folder + "/refused.tbm", c.bytes);
    EXPECT_FALSE(loadArenaFile((folder + "/refused.tbm").c_str(), &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(std::string(arenaText(0)), exact);
  }

  writeFile(folder + "/short.tbm", "1");
  ASSERT_TRUE(loadArenaFile((folder + "/short.tbm").c_str()));
  // A one-byte file after the 65535-byte one must be cut off after its own byte in the shared
  // buffer.
  EXPECT_STREQ(modBuffer, "1") << "terminated after its own bytes, not the earlier file's";

  // A folder opens but cannot be read: the arena loaded before stays whole.
  EXPECT_FALSE(loadArenaFile(folder.c_str(), &error));
  EXPECT_EQ(error, "Cannot read the arena file: Is a directory");
  EXPECT_STREQ(arenaText(0), "1");

  // The loaded text and the arena selection are global state, so they are put back for other
  // tests.
  setLoadedArenaText(nullptr);
  world.arenaIndex = 0;
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
