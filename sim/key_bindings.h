#pragma once
// The two keyboard players' keys as the player bound them. The simulation
// always reads the standard keys (arrows, Backspace, Enter; A W S D, Shift,
// Ctrl); a key bound to an action is handed to it as that action's standard
// key before it enters the tick, so replays and online peers see the same
// keys whatever the binding.
#include <string>

constexpr int keyActionCount = 6;  // in command-bit order: left, right, walk, down, push, onehand
extern const char* const keyActionNames[keyActionCount];

// The set-1 scan code of a key name ("Left", "Backspace", "J", "5", "F3",
// case ignored), or 0 for a name this game does not know.
int keyCodeByName(const std::string& name);
// The name of a set-1 scan code, "" for one without a name.
const char* keyNameOfCode(int code);
// True for the keys the game keeps for itself (Esc, Space, 6 to 9, F11,
// keypad + and −, Home, Page Up).
bool keyIsReserved(int code);

// Every key its own again.
void resetKeyBindings();
// Key `code` does action `action` (0..5) of keyboard player `row` (0 or 1).
// False, changing nothing, when the key is reserved or already bound.
bool bindKey(int row, int action, int code, std::string* why = nullptr);
// The key handed to the game for physical key `code`.
int boundKey(int code);
// The physical key doing action `action` of player `row` (the standard key
// unless bound); true when any binding was made.
int keyOfAction(int row, int action);
bool keysRebound();
