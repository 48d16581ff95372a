#include "characters/keyboard.h"

#include "sim/input_state.h"
#include "sim/peer_input.h"
#include "sim/simulation.h"

namespace {
// Scan code tested for each command bit, one row per keyboard player.
const uint8_t commandKeys[2][6] = {
    {scan::Left, scan::Right, scan::Up, scan::Down, scan::Backspace, scan::Enter},
    {0x1E, 0x20, 0x11, 0x1F, scan::LeftShift, scan::Ctrl},  // A D W S, Shift, Ctrl
};
}  // namespace

int32_t keyboardCommands(int kind, int source) {
  const uint8_t* held = source > 0 && source < maxInputSources ? world.input.peerKeyDown[source] : world.input.keyDown;
  int32_t q = 0;
  for (int i = 0; i < 6; i++)
    if (held[commandKeys[kind][i]] != 0) q |= 1 << i;
  return q;
}
