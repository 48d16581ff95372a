// Pads online: each machine's pads 0 and 1 become the key events of its own
// keyboard rows, merged with the real keyboard so that neither releases a
// key the other still holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "net/pad_keys.h"
#include "sim/simulation.h"

namespace {

// What goes out, written short: "+4B" a key down, "-4B" a key up (scan code
// in hex), "click" and so on for events passed through.
std::string describe(const InputEvent& e) {
  // 32 bytes hold a sign with two hex digits or "kind" with its number.
  char text[32];
  // Key events print their scan code as two upper-case hex digits after '+' for down or '-' for
  // up. Any other kind prints only its kind number, so a click appears as kind3 and a window event
  // as kind9.
  if (e.kind == InputKeyDown || e.kind == InputKeyUp)
    std::snprintf(text, sizeof text, "%c%02X", e.kind == InputKeyDown ? '+' : '-', e.code);
  else
    std::snprintf(text, sizeof text, "kind%d", e.kind);
  return text;
}

// Short builders, so that each step in the tables fits on one line.
InputEvent attach(int pad) { return padAttachEvent(pad, true); }
InputEvent detach(int pad) { return padAttachEvent(pad, false); }
InputEvent button(int pad, int b, int down) { return padButtonEvent(pad, b, down); }
InputEvent axis(int pad, int a, int value) { return padAxisEvent(pad, a, value); }
InputEvent key(bool down, int code) { return keyEvent(down, code); }

// One event handed to translate, and the descriptions of every event it must give back, in order.
// An empty list means nothing goes out.
struct Step {
  InputEvent in;
  std::vector<std::string> out;
};

// Each case feeds its steps to one PadKeys. A shared key goes down when its first holder presses
// it and up only when its last holder lets go, so the pad and the keyboard, the stick and the
// d-pad, and the two pads' Start each hold it together. Unplugging releases everything the pad
// held at once.
TEST(PadKeys, PadsBecomeTheirRowsKeysAndShareThemWithTheKeyboard) {
  using namespace scan;
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"the stick turns and walks beyond its dead zone",
       {{attach(0), {}},
        {axis(0, PadLeftX, -8192), {}},
        {axis(0, PadLeftX, -8193), {"+4B"}},
        {axis(0, PadLeftX, 30000), {"-4B", "+4D"}},
        {axis(0, PadLeftX, 0), {"-4D"}},
        {axis(0, PadLeftY, -32768), {"+48"}},
        {axis(0, PadLeftY, 32767), {"-48"}},  // down means nothing
        {axis(0, PadRightX, -32768), {}}}},
      {"A, X, B and the d-pad of pad 1 press the second row",
       {{attach(1), {}},
        {button(1, PadA, 1), {"+1F"}},
        {button(1, PadX, 1), {"+2A"}},
        {button(1, PadB, 1), {"+1D"}},
        {button(1, PadDpadLeft, 1), {"+1E"}},
        {button(1, PadDpadRight, 1), {"+20"}},
        {button(1, PadDpadUp, 1), {"+11"}},
        {button(1, PadY, 1), {}},
        {button(1, PadA, 0), {"-1F"}}}},
      {"stick and d-pad hold one key together",
       {{attach(0), {}},
        {button(0, PadDpadUp, 1), {"+48"}},
        {axis(0, PadLeftY, -20000), {}},
        {button(0, PadDpadUp, 0), {}},
        {axis(0, PadLeftY, 0), {"-48"}}}},
      {"the keyboard's release waits for the pad",
       {{attach(0), {}},
        {key(true, Left), {"+4B"}},
        {button(0, PadDpadLeft, 1), {}},
        {key(false, Left), {}},
        {button(0, PadDpadLeft, 0), {"-4B"}}}},
      {"the pad's release waits for the keyboard",
       {{attach(0), {}},
        {button(0, PadDpadLeft, 1), {"+4B"}},
        {key(true, Left), {"+4B"}},
        {button(0, PadDpadLeft, 0), {}},
        {key(false, Left), {"-4B"}}}},
      {"Start is Space, shared by both world.input.pads",
       {{attach(0), {}},
        {attach(1), {}},
        {button(0, PadStart, 1), {"+39"}},
        {button(1, PadStart, 1), {}},
        {button(0, PadStart, 0), {}},
        {button(1, PadStart, 0), {"-39"}}}},
      {"unplugging a pad lets go of all it held",
       {{attach(0), {}},
        {button(0, PadA, 1), {"+50"}},
        {button(0, PadStart, 1), {"+39"}},
        {axis(0, PadLeftX, 32767), {"+4D"}},
        {detach(0), {"-4D", "-50", "-39"}},
        {button(0, PadA, 0), {}}}},
      {"pads not attached, world.input.pads 2 and 3, and unknown buttons give nothing",
       {{button(0, PadA, 1), {}},
        {axis(1, PadLeftX, -32768), {}},
        {attach(2), {}},
        {button(2, PadA, 1), {}},
        {attach(3), {}},
        {axis(3, PadLeftY, -32768), {}},
        {attach(0), {}},
        {button(0, PadButtonCount, 1), {}},
        {axis(0, PadAxisCount, -32768), {}}}},
      {"everything else passes unchanged",
       {{key(true, Escape), {"+01"}},
        {key(false, Escape), {"-01"}},
        {key(false, Up), {"-48"}},
        {clickEvent(10, 20), {"kind3"}},
        {windowEvent(800, 600), {"kind9"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new PadKeys for each case, so held keys and attached pads never carry over from one case
    // to the next.
    PadKeys keys;
    for (size_t i = 0; i < c.steps.size(); i++) {
      // Room for PadKeys::maxOut events, the most one translate call may write; the unplug case
      // needs three. count says how many were written.
      InputEvent out[PadKeys::maxOut];
      const int count = keys.translate(c.steps[i].in, out);
      std::vector<std::string> got;
      for (int k = 0; k < count; k++) got.push_back(describe(out[k]));
      // Comparing whole vectors checks the number of events and their order; "step i" names the
      // step that failed.
      EXPECT_EQ(got, c.steps[i].out) << "step " << i;
    }
  }
}

}  // namespace
