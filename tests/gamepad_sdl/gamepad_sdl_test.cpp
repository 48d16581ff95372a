// Gamepads through SDL's real controller layer: virtual joysticks stand in
// for the hardware, so hot-plug, SDL's mapping of the buttons and sticks,
// and rumble are the same code paths a plugged-in pad takes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "game/game_flow.h"
#include "game/pad_rumble.h"
#include "platform/sdl/gamepad_sdl.h"
#include "sim/pad_input.h"
#include "sim/simulation.h"
#include "sim/tick_input.h"

int editorMode = 0;

namespace {

// What the game does between ticks: take every pending event, then apply
// the inputs they posted at the tick boundary.
void pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleGamepadEvent(event);
  static TickInput input;
  input.count = 0;
  takePostedInputs(input);
  applyTickInput(input);
}

struct RumbleLog {
  std::vector<int> strengths;
};

int SDLCALL recordRumble(void* userdata, Uint16 low, Uint16 high) {
  static_cast<RumbleLog*>(userdata)->strengths.push_back(low + high);
  return 0;
}

class GamepadSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display and no real devices are needed: only the virtual joysticks.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_TRUE(openGamepads());
    pumpEvents();
    resetAppState();
    resetPadInput();
    resetPadRumble();
    world.arenaIndex = 0;
    gameInit();
  }
  void TearDown() override {
    for (int device : attached) SDL_JoystickDetachVirtual(device);
    pumpEvents();
    closeGamepads();
    SDL_Quit();
    resetPadInput();
    resetPadRumble();
  }

  // A virtual controller as SDL's standard game controller; returns its
  // joystick. `plain`: a joystick of four buttons SDL has no mapping for.
  SDL_Joystick* attach(RumbleLog* log = nullptr, bool plain = false) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = plain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = plain ? 2 : SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = plain ? 4 : SDL_CONTROLLER_BUTTON_MAX;
    desc.name = plain ? "Odd test stick" : "Test pad";
    if (plain) {  // mappings name a pad by its USB ids
      desc.vendor_id = 0x1234;
      desc.product_id = 0x5678;
    }
    desc.userdata = log;
    if (log) desc.Rumble = recordRumble;
    int device = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(device, 0) << SDL_GetError();
    attached.push_back(device);
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    pumpEvents();
    return joystick;
  }
  void detach(SDL_Joystick* joystick) {
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    for (size_t i = 0; i < attached.size(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(attached[i]) != id) continue;
      SDL_JoystickDetachVirtual(attached[i]);
      attached.erase(attached.begin() + long(i));
      break;
    }
    pumpEvents();
  }
  void setButton(SDL_Joystick* joystick, SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    pumpEvents();
  }
  void setAxis(SDL_Joystick* joystick, SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
    pumpEvents();
  }

  std::vector<int> attached;
};

TEST_F(GamepadSdl, PlugInButtonsSticksAndUnplugReachTheGame) {
  SDL_Joystick* first = attach();
  SDL_Joystick* second = attach();
  EXPECT_TRUE(world.input.pads[0].attached);
  EXPECT_TRUE(world.input.pads[1].attached);
  EXPECT_FALSE(world.input.pads[2].attached);
  setButton(second, SDL_CONTROLLER_BUTTON_X, true);
  setButton(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  setAxis(second, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  EXPECT_EQ(padCommands(1), 16 | 1 | 4);
  EXPECT_EQ(world.input.pads[1].axis[PadLeftY], -30000);
  EXPECT_EQ(padCommands(0), 0);
  setButton(second, SDL_CONTROLLER_BUTTON_X, false);
  EXPECT_EQ(padCommands(1), 1 | 4);
  // Unplugging frees the slot; the next pad plugged in takes it.
  detach(first);
  EXPECT_FALSE(world.input.pads[0].attached);
  EXPECT_TRUE(world.input.pads[1].attached);
  attach();
  EXPECT_TRUE(world.input.pads[0].attached);
  EXPECT_EQ(padCommands(0), 0);
}

TEST_F(GamepadSdl, APadPluggedInMidMatchPlaysAndUnpluggedGoesBackToTheComputer) {
  world.menCount = 4;
  world.humanCount = 0;
  newMatch();
  runFrame(true);
  SDL_Joystick* pad = attach();
  setButton(pad, SDL_CONTROLLER_BUTTON_START, true);
  setButton(pad, SDL_CONTROLLER_BUTTON_START, false);
  runFrame(true);
  EXPECT_EQ(world.wrestlers[0].controllerKind, padControllerKind);
  for (int i = 0; i < 50; ++i) runFrame(true);
  detach(pad);
  runFrame(true);
  EXPECT_EQ(world.wrestlers[0].controllerKind, 2);
}

TEST_F(GamepadSdl, TheWrestlersFallRumblesItsPad) {
  RumbleLog log;
  world.menCount = 2;
  world.humanCount = 0;
  newMatch();
  runFrame(true);
  SDL_Joystick* pad = attach(&log);
  setButton(pad, SDL_CONTROLLER_BUTTON_START, true);
  runFrame(true);
  rumbleGamepads();
  ASSERT_EQ(padWrestler(0), 0);
  runFrame(true);
  world.wrestlers[0].lost = 1;
  rumbleGamepads();
  ASSERT_EQ(log.strengths.size(), 1u);
  EXPECT_GT(log.strengths[0], 0);
}

// A pad SDL does not know becomes one through the user's mapping file beside
// the settings; a broken file is reported and ignored.
TEST_F(GamepadSdl, TheUsersMappingFileMakesAnUnknownPadUsable) {
  SDL_Joystick* odd = attach(nullptr, true);
  EXPECT_FALSE(world.input.pads[0].attached) << "no mapping: not a game controller";
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(odd), guid, sizeof guid);
  detach(odd);
  closeGamepads();

  std::string home = ::testing::TempDir() + "gamepad_sdl_config";
  std::string folder = home + "/Fernwick/Tumblefolk";
  mkdir(home.c_str(), 0700);
  mkdir((home + "/Fernwick").c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // Button 2 of the stick is its A, button 3 its Start; axis 1 the stick's y.
  std::ofstream(folder + "/gamecontrollerdb.txt")
      << "# my odd stick\nnot a mapping line\n"
      << guid << ",Odd test stick,a:b2,start:b3,leftx:a0,lefty:a1,platform:Linux,\n";
  ASSERT_TRUE(openGamepads());
  odd = attach(nullptr, true);
  ASSERT_TRUE(world.input.pads[0].attached);
  SDL_JoystickSetVirtualButton(odd, 2, 1);
  SDL_JoystickSetVirtualAxis(odd, 1, -32768);
  pumpEvents();
  EXPECT_EQ(padCommands(0), 8 | 4);
}

}  // namespace
