/*
 * Maps SDL game controllers onto the game's fixed pad slots and turns their events into the game's
 * pad input. openGamepads starts SDL's controller subsystem and loads an optional mapping file.
 * handleGamepadEvent then fills a slot on attach, frees it on removal, and posts buttons and axes,
 * translated to the game's numbers, for controllers holding a slot. rumbleGamepads applies the
 * pulses the last tick asked for, and closeGamepads frees every slot, reporting each detach.
 */
#include "platform/sdl/gamepad_sdl.h"

#include <string>

#include "app/configuration.h"
#include "game/pad_rumble.h"
#include "sim/pad_input.h"
#include "sim/tick_input.h"

namespace {

// The controller in each of the game's pad slots, and its SDL instance id.
struct Slot {
  SDL_GameController* controller;
  SDL_JoystickID instance;
};
// A slot is free when its controller is null; instance means something only while the controller
// is set.
Slot slots[maxPads];
bool opened = false;

// Returns the slot holding the controller with this instance id, or -1; events from controllers
// without a slot are dropped through this.
int slotOfInstance(SDL_JoystickID instance) {
  for (int k = 0; k < maxPads; ++k)
    if (slots[k].controller && slots[k].instance == instance) return k;
  return -1;
}

// SDL's buttons and axes to the game's, which keep their own fixed numbers.
int padButtonOf(Uint8 button) {
  static const struct { SDL_GameControllerButton sdl; PadButton pad; } table[] = {
      {SDL_CONTROLLER_BUTTON_A, PadA}, {SDL_CONTROLLER_BUTTON_B, PadB},
      {SDL_CONTROLLER_BUTTON_X, PadX}, {SDL_CONTROLLER_BUTTON_Y, PadY},
      {SDL_CONTROLLER_BUTTON_BACK, PadBack}, {SDL_CONTROLLER_BUTTON_GUIDE, PadGuide},
      {SDL_CONTROLLER_BUTTON_START, PadStart}, {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadLeftStick},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadRightStick},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadRightShoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PadDpadUp}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadDpadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadDpadRight},
      {SDL_CONTROLLER_BUTTON_MISC1, PadMisc1}, {SDL_CONTROLLER_BUTTON_PADDLE1, PadPaddle1},
      {SDL_CONTROLLER_BUTTON_PADDLE2, PadPaddle2}, {SDL_CONTROLLER_BUTTON_PADDLE3, PadPaddle3},
      {SDL_CONTROLLER_BUTTON_PADDLE4, PadPaddle4}, {SDL_CONTROLLER_BUTTON_TOUCHPAD, PadTouchpad},
  };
  for (const auto& entry : table)
    if (entry.sdl == button) return entry.pad;
  // Buttons outside the table give -1, and their events are dropped.
  return -1;
}

int padAxisOf(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadLeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadLeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadRightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadRightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadLeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadRightTrigger;
    default: return -1;
  }
}

void addController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A device reported again keeps its slot rather than taking a second one.
  if (slotOfInstance(instance) >= 0) return;  // already ours
  // The lowest free slot is taken, so a pad plugged in after a removal fills the gap.
  for (int k = 0; k < maxPads; ++k) {
    if (slots[k].controller) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    // If opening fails, the slot stays free and no attach is posted.
    if (!controller) return;
    slots[k] = {controller, instance};
    SDL_GameControllerSetPlayerIndex(controller, k);
    postInput(padAttachEvent(k, true));
    return;
  }
  // More controllers than pad slots: the extra ones are left alone.
}

void removeController(SDL_JoystickID instance) {
  int k = slotOfInstance(instance);
  if (k < 0) return;
  SDL_GameControllerClose(slots[k].controller);
  // The slot is freed before the detach is posted, so the next controller added can take it.
  slots[k] = {nullptr, 0};
  postInput(padAttachEvent(k, false));
}

}  // namespace

bool openGamepads() {
  if (opened) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_Log("No gamepads: %s", SDL_GetError());
    return false;
  }
  opened = true;
  // SDL knows most controllers already (and reads SDL_GAMECONTROLLERCONFIG);
  // a user's own mapping file beside the settings adds or corrects some.
  std::string path = configurationPath();
  // The mapping file is looked for in the settings file's directory; a path without a slash skips
  // it.
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    path = path.substr(0, slash + 1) + "gamecontrollerdb.txt";
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    // A missing file is skipped silently; the 1 makes SDL close the file after reading.
    if (file && SDL_GameControllerAddMappingsFromRW(file, 1) < 0)
      SDL_Log("Cannot read the gamepad mappings in %s: %s", path.c_str(), SDL_GetError());
  }
  return true;
}

bool handleGamepadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      addController(event.cdevice.which);
      // Every controller event returns true, handled or dropped; false means the event is not a
      // controller's.
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      removeController(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int k = slotOfInstance(event.cbutton.which);
      int button = padButtonOf(event.cbutton.button);
      if (k >= 0 && button >= 0) postInput(padButtonEvent(k, button, event.type == SDL_CONTROLLERBUTTONDOWN));
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int k = slotOfInstance(event.caxis.which);
      int axis = padAxisOf(event.caxis.axis);
      if (k >= 0 && axis >= 0) postInput(padAxisEvent(k, axis, event.caxis.value));
      return true;
    }
    default:
      return false;
  }
}

void rumbleGamepads() {
  if (!opened) return;
  int pulses[maxPads];
  // One pulse per slot; each positive pulse becomes a rumble of that many milliseconds at fixed
  // low and high strengths.
  padRumbleAfterTick(pulses);
  for (int k = 0; k < maxPads; ++k)
    if (pulses[k] > 0 && slots[k].controller)
      SDL_GameControllerRumble(slots[k].controller, 0x6000, 0xC000, static_cast<Uint32>(pulses[k]));
}

void closeGamepads() {
  for (int k = 0; k < maxPads; ++k) {
    if (!slots[k].controller) continue;
    SDL_GameControllerClose(slots[k].controller);
    slots[k] = {nullptr, 0};
    // Each detach is reported at once through onPadDetached instead of being posted as input.
    onPadDetached(k);
  }
  if (opened) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Cleared even when never opened, so a later openGamepads starts over.
  opened = false;
}
