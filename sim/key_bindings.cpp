/*
 * Remaps physical keys to the standard keys the simulation reads, and converts between key names
 * and set-1 scan codes. delivered holds, for each physical key, the key handed to the game, which
 * is the key itself until it is bound. boundTo records which physical key each action of each
 * player row was bound to, so a key or an action can be bound only once. Every function that reads
 * or writes these tables calls ensureReady first, so they start out as the identity even if
 * resetKeyBindings was never called.
 */
#include "sim/key_bindings.h"

#include <cctype>
#include <cstdint>

#include "sim/input_state.h"
#include "sim/peer_input.h"

// Indexed by action number, so the order must stay the command-bit order given in the header.
const char* const keyActionNames[keyActionCount] = {"left", "right", "walk", "down", "push", "onehand"};

namespace {

struct NamedKey {
  const char* name;
  uint8_t code;
};

// Set-1 scan codes by the names the key file uses; the keys of the keypad
// that share a code with another key answer to that key's name.
const NamedKey namedKeys[] = {
    {"Escape", 0x01}, {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06}, {"6", 0x07},
    {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B}, {"Minus", 0x0C}, {"Equals", 0x0D},
    {"Backspace", 0x0E}, {"Tab", 0x0F}, {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"R", 0x13},
    {"T", 0x14}, {"Y", 0x15}, {"U", 0x16}, {"I", 0x17}, {"O", 0x18}, {"P", 0x19},
    {"LeftBracket", 0x1A}, {"RightBracket", 0x1B}, {"Enter", 0x1C}, {"Ctrl", 0x1D}, {"A", 0x1E},
    {"S", 0x1F}, {"D", 0x20}, {"F", 0x21}, {"G", 0x22}, {"H", 0x23}, {"J", 0x24}, {"K", 0x25},
    {"L", 0x26}, {"Semicolon", 0x27}, {"Apostrophe", 0x28}, {"Grave", 0x29}, {"Shift", 0x2A},
    {"LeftShift", 0x2A}, {"Backslash", 0x2B}, {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"V", 0x2F},
    {"B", 0x30}, {"N", 0x31}, {"M", 0x32}, {"Comma", 0x33}, {"Period", 0x34}, {"Slash", 0x35},
    {"RightShift", 0x36}, {"KeypadMultiply", 0x37}, {"Alt", 0x38}, {"Space", 0x39},
    {"CapsLock", 0x3A}, {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F},
    {"F6", 0x40}, {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"Home", 0x47},
    {"Up", 0x48}, {"PageUp", 0x49}, {"KeypadMinus", 0x4A}, {"Left", 0x4B}, {"Keypad5", 0x4C},
    {"Right", 0x4D}, {"KeypadPlus", 0x4E}, {"End", 0x4F}, {"Down", 0x50}, {"PageDown", 0x51},
    {"Insert", 0x52}, {"Delete", 0x53}, {"F11", 0x57}, {"F12", 0x58},
};

uint8_t delivered[256];  // the key handed to the game for each physical key
// An entry of 0 means the action still uses its standard key from playerRowKey.
uint8_t boundTo[2][keyActionCount];  // the bound physical key, 0 = the standard one
bool anyBound = false;
bool ready = false;

// Lazy set-up on first use; later calls do nothing until the tables are reset.
void ensureReady() {
  if (!ready) resetKeyBindings();
}

// Case-insensitive match of the whole name: "pageup" matches "PageUp", but "Page" does not,
// because b[i] is not yet '\0' when a runs out.
bool sameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == '\0';
}

}  // namespace

// The first table entry that matches wins; "Shift" and "LeftShift" both give 0x2A.
int keyCodeByName(const std::string& name) {
  for (const NamedKey& k : namedKeys)
    if (sameName(name, k.name)) return k.code;
  return 0;
}

// The first name listed for a code wins, so 0x2A answers "Shift", not "LeftShift"; codes with no
// entry, such as 0x45, give "".
const char* keyNameOfCode(int code) {
  for (const NamedKey& k : namedKeys)
    if (k.code == code) return k.name;
  return "";
}

bool keyIsReserved(int code) {
  switch (code) {
    case scan::Escape: case scan::Key6: case scan::Key7: case scan::Key8: case scan::Key9:
    case scan::Space: case scan::Home: case scan::PageUp: case scan::KeypadMinus: case scan::KeypadPlus:
    case 0x57:  // F11
      return true;
    default:
      return false;
  }
}

void resetKeyBindings() {
  for (int i = 0; i < 256; ++i) delivered[i] = static_cast<uint8_t>(i);
  for (auto& row : boundTo)
    for (uint8_t& k : row) k = 0;
  anyBound = false;
  ready = true;
}

// Checks run in order and the first failure sets why and returns false before anything is written.
// The delivered test catches a key already redirected to another action's standard key. The
// boundTo scan catches a key bound to its own action's standard key, because then delivered[code]
// stays equal to code.
bool bindKey(int row, int action, int code, std::string* why) {
  ensureReady();
  auto refuse = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (row < 0 || row > 1 || action < 0 || action >= keyActionCount) return refuse("no such action");
  if (code <= 0 || code > 255) return refuse("no such key");
  if (keyIsReserved(code)) return refuse("the game keeps this key for itself");
  if (delivered[code] != code) return refuse("the key is already bound");
  for (const auto& r : boundTo)
    for (uint8_t k : r)
      if (k == code) return refuse("the key is already bound");
  if (boundTo[row][action] != 0) return refuse("the action is already bound");
  // When the bound key is pressed, the game sees this standard key; delivered for the standard key
  // itself is not changed.
  const int standard = playerRowKey(row, action);
  boundTo[row][action] = static_cast<uint8_t>(code);
  delivered[code] = static_cast<uint8_t>(standard);
  anyBound = true;
  return true;
}

int boundKey(int code) {
  ensureReady();
  // Codes outside 0..255 pass through unchanged.
  return code >= 0 && code <= 255 ? delivered[code] : code;
}

int keyOfAction(int row, int action) {
  ensureReady();
  // Out-of-range rows or actions give 0, the same value keyCodeByName returns for an unknown name.
  if (row < 0 || row > 1 || action < 0 || action >= keyActionCount) return 0;
  return boundTo[row][action] != 0 ? boundTo[row][action] : playerRowKey(row, action);
}

// Set by a successful bindKey and cleared only by resetKeyBindings.
bool keysRebound() { return anyBound; }
