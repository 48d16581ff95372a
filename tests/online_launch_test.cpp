// Asking for online play: the command line's --host and --join read
// strictly, the dialog's fields checked the same way, and the game's entry
// point handing the answer to the online game with the stored settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "app/configuration.h"
#include "app/launcher.h"
#include "app/main_loop.h"
#include "app/online_choice.h"
#include "app/online_launch_args.h"
#include "game/game_flow.h"
#include "sim/simulation.h"
#include "sim/tick_input.h"
#include "platform/headless/headless_launcher.h"
#include "tests/scoped_environment.h"

namespace {

// Runs the parser on `args` as if typed after "grappler".
bool parse(std::vector<std::string> args, OnlineLaunch& launch, std::string& error) {
  // Adds the program name as argv[0], the way a shell would.
  args.insert(args.begin(), "grappler");
  std::vector<char*> argv;
  // data() on a non-const std::string gives the writable char* that argv needs. The pointers stay
  // valid while args lives, which is until the parser returns.
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends with a null pointer, as main's does; argc does not count it.
  argv.push_back(nullptr);
  return parseOnlineArguments(static_cast<int>(args.size()), argv.data(), launch, error);
}

// Each row gives arguments and the expected host flag, address and port. A missing port means
// 7723, brackets around an IPv6 address are dropped, and a zone suffix such as %eth0 is kept.
TEST(OnlineArguments, AcceptedFormsGiveTheirAnswer) {
  const struct {
    std::vector<std::string> args;
    bool host;
    const char* address;
    uint16_t port;
  } cases[] = {
      {{"--host"}, true, "", 7723},
      {{"--host", "1"}, true, "", 1},
      {{"--host", "65535"}, true, "", 65535},
      {{"--join", "example.org"}, false, "example.org", 7723},
      {{"--join", "play.example.org.:9000"}, false, "play.example.org.", 9000},
      {{"--join", "my-box"}, false, "my-box", 7723},
      {{"--join", "192.168.1.20:7724"}, false, "192.168.1.20", 7724},
      {{"--join", "[::1]:7000"}, false, "::1", 7000},
      {{"--join", "[2001:db8::7]"}, false, "2001:db8::7", 7723},
      {{"--join", "::1"}, false, "::1", 7723},
      {{"--join", "fe80::1%eth0"}, false, "fe80::1%eth0", 7723},
      {{"--join", "[::ffff:10.0.0.1]:80"}, false, "::ffff:10.0.0.1", 80},
  };
  for (const auto& c : cases) {
    // Names the last argument in any failure, which is enough to tell the rows apart.
    SCOPED_TRACE(c.args.back());
    OnlineLaunch launch;
    std::string error;
    // ASSERT ends only this iteration's checks by returning from the test, so a refused row stops
    // the test before its fields are compared.
    ASSERT_TRUE(parse(c.args, launch, error)) << error;
    EXPECT_EQ(launch.host, c.host);
    EXPECT_EQ(launch.address, c.address);
    EXPECT_EQ(launch.port, c.port);
  }
}

// The first row shows the defaults (arena 0, no mod file, 4 men, 1 player). --mod takes the next
// argument as a file name even when it looks like an option, and a joining machine may set only
// --players.
TEST(OnlineArguments, TheHostChoosesTheMatchAndEachMachineItsPlayers) {
  const struct {
    std::vector<std::string> args;
    uint16_t port;
    int arena;
    const char* modFile;
    int men, players;
  } cases[] = {
      {{"--host"}, 7723, 0, "", 4, 1},  // what the dialog plays too
      {{"--host", "--arena", "4"}, 7723, 4, "", 4, 1},
      {{"--host", "7000", "--arena", "0", "--men", "2", "--players", "2"}, 7000, 0, "", 2, 2},
      {{"--host", "--players", "1", "--men", "3", "--mod", "my arena.txt"}, 7723, 0, "my arena.txt", 3, 1},
      {{"--host", "--mod", "--arena"}, 7723, 0, "--arena", 4, 1},  // a file may have any name
      {{"--join", "example.org:7000", "--players", "2"}, 7000, 0, "", 4, 2},
  };
  for (const auto& c : cases) {
    // The trace joins the first option and the last argument; a lone --host is traced as itself.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + c.args.back() : c.args[0]);
    OnlineLaunch launch;
    std::string error;
    ASSERT_TRUE(parse(c.args, launch, error)) << error;
    EXPECT_EQ(launch.port, c.port);
    EXPECT_EQ(launch.arena, c.arena);
    EXPECT_EQ(launch.modFile, c.modFile);
    EXPECT_EQ(launch.men, c.men);
    EXPECT_EQ(launch.players, c.players);
  }
}

// Each row is refused and names its reason. Ports must be plain decimal in 1..65535 with no sign,
// space or hex. Options may not repeat, and --arena and --mod exclude each other. A joiner may not
// set --men or --mod. Host names, IPv4 and IPv6 forms are checked separately, and the escape byte
// in a bad name is shown as '?'.
TEST(OnlineArguments, RefusedFormsSayWhyAndChangeNothing) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--host", "0"}, "\"0\" is not a port: a port is a number from 1 to 65535"},
      {{"--host", "65536"}, "\"65536\" is not a port: a port is a number from 1 to 65535"},
      {{"--host", "99999999999999999999"}, "is not a port"},
      {{"--host", "7723x"}, "is not a port"},
      {{"--host", "+7723"}, "is not a port"},
      {{"--host", " 7723"}, "is not a port"},
      {{"--host", "0x1f"}, "is not a port"},
      {{"--host", ""}, "No port given"},
      {{"--host", "7723", "7724"}, "\"7724\" is not an option of --host: it takes --arena, --mod, --men and --players"},
      {{"--join"}, "--join needs the host to join: --join HOST[:PORT]"},
      {{"--join", "--players", "2"}, "--join needs the host to join"},
      {{"--join", "a", "b"}, "\"b\" is not an option of --join: it takes --players"},
      {{"--host", "--arena", "5"}, "--arena takes a number from 0 to 4, not \"5\""},
      {{"--host", "--arena", "-1"}, "--arena takes a number from 0 to 4, not \"-1\""},
      {{"--host", "--arena", "01x"}, "--arena takes a number from 0 to 4"},
      {{"--host", "--arena", "000000000000000000001"}, "--arena takes a number from 0 to 4"},
      {{"--host", "--arena"}, "--arena needs a number"},
      {{"--host", "--men", "1"}, "--men takes a number from 2 to 4, not \"1\""},
      {{"--host", "--men", "5"}, "--men takes a number from 2 to 4"},
      {{"--host", "--men", ""}, "--men takes a number from 2 to 4, not \"\""},
      {{"--host", "--players", "0"}, "--players takes a number from 1 to 2, not \"0\""},
      {{"--host", "--players", "3"}, "--players takes a number from 1 to 2"},
      {{"--host", "--mod"}, "--mod needs the arena file"},
      {{"--host", "--mod", ""}, "--mod needs the arena file"},
      {{"--host", "--men", "2", "--men", "3"}, "--men is given twice"},
      {{"--host", "--arena", "1", "--mod", "a.txt"}, "--arena and --mod both choose the arena: give one"},
      {{"--host", "--ticks", "5"}, "\"--ticks\" is not an option of --host"},
      {{"--join", "example.org", "--men", "3"}, "--men is for the host: a joining machine plays the host's match"},
      {{"--join", "example.org", "--mod", "a.txt"}, "--mod is for the host"},
      {{"--join", "example.org", "--players", "1", "--players", "2"}, "--players is given twice"},
      {{"--join", ""}, "No host given"},
      {{"--join", ":7723"}, "No host given"},
      {{"--join", "example.org:"}, "No port given"},
      {{"--join", "example.org:70000"}, "\"70000\" is not a port"},
      {{"--join", "example.org:77 23"}, "is not a port"},
      {{"--join", "ex_ample.org"}, "\"ex_ample.org\" is not a host name: a name holds letters, digits, '-' and '.' only"},
      {{"--join", "evil;rm -rf ~"}, "is not a host name"},
      {{"--join", "bad\x1b[2Jname"}, "\"bad?[2Jname\" is not a host name"},
      {{"--join", "-leading.example"}, "is not a host name"},
      {{"--join", "a..b"}, "is not a host name"},
      {{"--join", std::string(64, 'a') + ".org"}, "is not a host name"},
      {{"--join", "256.1.1.1"}, "\"256.1.1.1\" is not an IPv4 address"},
      {{"--join", "1.2.3"}, "is not an IPv4 address"},
      {{"--join", "[::1"}, "lacks the ']' that closes the IPv6 address"},
      {{"--join", "[::1]7723"}, "comes ':' and the port, or nothing"},
      {{"--join", "[example.org]:7723"}, "\"example.org\" is not an IPv6 address"},
      {{"--join", "[]"}, "\"\" is not an IPv6 address"},
      {{"--join", "::1:7723x"}, "is not an IPv6 address (with a port, write [ADDRESS]:PORT)"},
      {{"--join", "fe80::1%"}, "is not an IPv6 address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    OnlineLaunch launch;
    // A sentinel set before parsing. It must survive every refusal, which shows that the parser
    // leaves launch alone unless it accepts.
    launch.address = "untouched";
    std::string error;
    EXPECT_FALSE(parse(c.args, launch, error));
    // The expected message is looked for as a substring, so a row may give just the start or the
    // middle of it.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(launch.address, "untouched");
  }
}

// The dialog trims the spaces around both fields. It refuses an address that holds a port, since
// the port has its own field, and it does not read the address when hosting. An empty port is
// refused even when hosting.
TEST(OnlineDialogCheck, TheFieldsAreReadAsTheCommandLine) {
  const struct {
    OnlineDialogFields fields;
    const char* error;  // "" when accepted
    const char* address;
    uint16_t port;
  } cases[] = {
      {{true, "not ! an address", "7723"}, "", "", 7723},  // hosting: the address is not read
      {{false, " example.org ", " 9000 "}, "", "example.org", 9000},
      {{false, "[::1]", "7723"}, "", "::1", 7723},
      {{false, "::1", "7723"}, "", "::1", 7723},
      {{false, "", "7723"}, "Enter the address of the host to join.", "", 0},
      {{false, "   ", "7723"}, "Enter the address of the host to join.", "", 0},
      {{false, "example.org:9000", "7723"}, "\"example.org:9000\" holds a port: give the port on its own", "", 0},
      {{false, "[::1]:9000", "7723"}, "\"[::1]:9000\" holds a port: give the port on its own", "", 0},
      {{false, "[::1", "7723"}, "is not an IPv6 address in brackets", "", 0},
      {{false, "example.org", "seventy"}, "\"seventy\" is not a port", "", 0},
      {{true, "", ""}, "No port given", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.address + "|" + c.fields.port);
    OnlineLaunch launch;
    std::string error;
    const bool accepted = checkOnlineDialog(c.fields, launch, error);
    // An empty expected error marks a row that must be accepted; only then are the launch fields
    // compared.
    if (c.error[0] == '\0') {
      ASSERT_TRUE(accepted) << error;
      EXPECT_EQ(launch.host, c.fields.host);
      EXPECT_EQ(launch.address, c.address);
      EXPECT_EQ(launch.port, c.port);
    } else {
      EXPECT_FALSE(accepted);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// The entry point with a fresh settings folder; the online game is replaced
// by one that records what it was asked to play and the settings it met.
class OnlineEntry : public ::testing::Test {
 protected:
  // Each test gets its own settings folder and a fresh app state, and starts with the online
  // game's record cleared.
  void SetUp() override {
    char pattern[] = "/tmp/grappler-online-XXXXXX";
    // mkdtemp writes the chosen name into pattern, which is copied into folder before the buffer
    // goes out of scope.
    folder = mkdtemp(pattern);
    // Points the settings at the fresh folder, so the runs below read and write only settings made
    // here.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    resetAppState();
    played = false;
    asked = OnlineLaunch{};
    // The replacement records the launch, the mode width and the sound setting at the moment the
    // online game would start, then returns 7. The lambda captures nothing, so it can reach only
    // static members; that is why played, asked, widthThen and soundThen are static.
    playOnlineGame = [](const OnlineLaunch& launch) {
      played = true;
      asked = launch;
      widthThen = modeWidth;
      soundThen = soundOn;
      return 7;
    };
    // Any launcher that opens here is a fault.
    setHeadlessLauncherScript([](const LauncherLists&) { ADD_FAILURE() << "the launcher opened"; });
  }
  void TearDown() override {
    // Puts back runOnlineGame and drops this fixture's launcher script and dialog answers, so
    // later tests get the real behaviour.
    playOnlineGame = runOnlineGame;
    setHeadlessLauncherScript(nullptr);
    setHeadlessOnlineDialogAnswers({});
    std::system(("rm -rf " + folder).c_str());
  }
  // Builds argv the same way as parse above, but hands it to the whole entry point.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "grappler");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return gameMain(static_cast<int>(args.size()), argv.data());
  }
  ScopedEnvironment configHome{"XDG_CONFIG_HOME"};
  std::string folder;
  static bool played;
  static OnlineLaunch asked;
  static int widthThen, soundThen;
};
// Definitions of the static members that the lambda in SetUp writes.
bool OnlineEntry::played;
OnlineLaunch OnlineEntry::asked;
int OnlineEntry::widthThen, OnlineEntry::soundThen;

TEST_F(OnlineEntry, OptionsPlayOnlineWithTheStoredSettingsAndNoLauncher) {
  // A stored record: windowed play, no sound.
  uint8_t bytes[storedConfigurationSize];
  encodeConfiguration(Configuration{0, 0, 0, 0, 1, 0}, bytes);
  // The record goes to the path the entry point reads settings from, below the folder named by
  // XDG_CONFIG_HOME. The directories are made first, with mode 0700.
  ASSERT_TRUE(makeDirectories(folder + "/Fernwick/Tumblefolk", 0700));
  ASSERT_TRUE(writeFileAtomically((folder + "/Fernwick/Tumblefolk/configf").c_str(), bytes, sizeof bytes));

  // A bracketed IPv6 address with a port, read through the whole entry point.
  EXPECT_EQ(run({"--join", "[::1]:7000"}), 7) << "the online game's status is the program's";
  ASSERT_TRUE(played);
  EXPECT_FALSE(asked.host);
  EXPECT_EQ(asked.address, "::1");
  EXPECT_EQ(asked.port, 7000);
  // Both values are 0 as in the stored record, which shows the settings were loaded before the
  // online game started.
  EXPECT_EQ(widthThen, 0);
  EXPECT_EQ(soundThen, 0);

  // Clears the flag so that the second run must set it again itself.
  played = false;
  EXPECT_EQ(run({"--host"}), 7);
  ASSERT_TRUE(played);
  EXPECT_TRUE(asked.host);
  // --host without a port gets defaultOnlinePort.
  EXPECT_EQ(asked.port, defaultOnlinePort);
}

TEST_F(OnlineEntry, BadOptionsEndWithTheUsageAndStatusTwo) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--host", "port"}, "grappler: \"port\" is not a port: a port is a number from 1 to 65535\n"},
      {{"--join"}, "grappler: --join needs the host to join: --join HOST[:PORT]\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.args), 2);
    // Stderr must hold exactly the program name, the parser's message and onlineUsage, and nothing
    // more.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(c.message) + onlineUsage);
  }
  // With editorMode set, even a valid --host ends with status 2. editorMode is reset straight
  // after the run so that later tests see the editor off.
  editorMode = 1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--host"}), 2);
  editorMode = 0;
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("the arena editor does not play online"), std::string::npos);
  // played is still false from SetUp, so none of these runs reached the online game.
  EXPECT_FALSE(played);
}

TEST_F(OnlineEntry, TheHostsArenaFileIsCheckedBeforeAnythingStarts) {
  // Both files are made in the test folder, which TearDown removes.
  const std::string good = folder + "/good.tbm", bad = folder + "/bad.tbm";
  std::FILE* f = std::fopen(good.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // An arena text that the host accepts and hands on unchanged.
  std::fputs("1", f);
  std::fclose(f);
  f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x=1;\nabs()", f);
  std::fclose(f);

  // The port, --mod, --men and --players are all given, and each must reach the online game.
  EXPECT_EQ(run({"--host", "7000", "--mod", good, "--men", "3", "--players", "2"}), 7);
  ASSERT_TRUE(played);
  // The online game receives the file's text, not its name.
  EXPECT_EQ(asked.modText, "1");
  EXPECT_EQ(asked.men, 3);
  EXPECT_EQ(asked.players, 2);

  const struct {
    std::string file;
    std::string message;
  } refused[] = {
      {bad, "grappler: This arena cannot be played: arena file \"" + bad +
                "\": Value or ( expected \xe2\x80\x94 line 2, column 5\n"},
      {folder + "/missing.tbm", "grappler: This arena cannot be played: arena file \"" + folder +
                                    "/missing.tbm\": Cannot open the arena file: No such file or directory\n"},
  };
  // A file that fails to parse and a file that is missing both end with status 2 and the reason on
  // stderr, before the online game starts.
  for (const auto& c : refused) {
    played = false;
    // The reason stays in the game's window until a key: one is waiting already.
    postInput(keyEvent(true, scan::Space));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--host", "--mod", c.file}), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    EXPECT_FALSE(played);
  }
  // Clears the arena text and arena index that the accepted --mod run left in global state, so
  // later tests start at arena 0 with no loaded text.
  setLoadedArenaText(nullptr);
  world.arenaIndex = 0;
}

TEST_F(OnlineEntry, PlayOnlineInTheLauncherPlaysTheDialogsAnswer) {
  // The script presses Play online at once with the first entry of each list selected.
  setHeadlessLauncherScript([](const LauncherLists&) {
    pressLauncherButton(LauncherButton::PlayOnline, LauncherSelection{0, 0, 0});
  });
  // One queued dialog answer: join example.org on port 7800.
  setHeadlessOnlineDialogAnswers({{false, "example.org", "7800"}});
  // With no arguments the entry point opens the launcher, then the dialog, and plays the dialog's
  // answer.
  EXPECT_EQ(run({}), 7);
  ASSERT_TRUE(played);
  EXPECT_FALSE(asked.host);
  EXPECT_EQ(asked.address, "example.org");
  EXPECT_EQ(asked.port, 7800);
  EXPECT_EQ(widthThen, 0) << "the launcher's choices are taken first";
  EXPECT_EQ(soundThen, 0);
}

}  // namespace
