// Gamepads through SDL's real controller layer: virtual joysticks stand in
// for the hardware, so hot-plug, SDL's mapping of the buttons and sticks,
// and rumble are the same code paths a plugged-in pad takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/app_state.h"
#include "game/game_flow.h"
#include "game/pad_input.h"
#include "game/world.h"
#include "platform/sdl/gamepad_sdl.h"

int editorMode = 0;

namespace {

// What the game would do between ticks: take every pending event.
void pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleGamepadEvent(event);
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
    world.arenaIndex = 0;
    gameInit();
  }
  void TearDown() override {
    for (int device : attached) SDL_JoystickDetachVirtual(device);
    pumpEvents();
    closeGamepads();
    SDL_Quit();
    resetPadInput();
  }

  // A virtual controller as SDL's standard game controller; returns its joystick.
  SDL_Joystick* attach(RumbleLog* log = nullptr) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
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
  EXPECT_TRUE(pads[0].attached);
  EXPECT_TRUE(pads[1].attached);
  EXPECT_FALSE(pads[2].attached);
  setButton(second, SDL_CONTROLLER_BUTTON_X, true);
  setButton(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  setAxis(second, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  EXPECT_EQ(padCommands(1), 16 | 1 | 4);
  EXPECT_EQ(pads[1].axis[PadLeftY], -30000);
  EXPECT_EQ(padCommands(0), 0);
  setButton(second, SDL_CONTROLLER_BUTTON_X, false);
  EXPECT_EQ(padCommands(1), 1 | 4);
  // Unplugging frees the slot; the next pad plugged in takes it.
  detach(first);
  EXPECT_FALSE(pads[0].attached);
  EXPECT_TRUE(pads[1].attached);
  attach();
  EXPECT_TRUE(pads[0].attached);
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

}  // namespace
