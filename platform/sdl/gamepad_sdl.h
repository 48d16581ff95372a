#pragma once
// Gamepads through SDL's game controller layer: hot-plug, SDL's mapping
// database, rumble. Controller events become the game's pad calls
// (sim/pad_input.h); nothing else of SDL reaches the game.
#include <SDL.h>

// Starts SDL's game controller subsystem and adds the user's own mappings
// from "gamecontrollerdb.txt" beside the settings file, when there is one.
// Controllers already plugged in arrive as device-added events. False when
// the subsystem cannot start (the game then runs without pads).
bool openGamepads();
// Translates one SDL event if it is a controller's; false for other events.
bool handleGamepadEvent(const SDL_Event& event);
// After the ticks of a pass: a short rumble pulse on each pad whose wrestler
// took a hard knock or fell.
void rumbleGamepads();
// Closes every controller and the subsystem.
void closeGamepads();
