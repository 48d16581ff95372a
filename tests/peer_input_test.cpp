// The keys of the machines that joined an online match, as the simulation
// keeps them: per machine, and only while the machine drives a wrestler.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "characters/keyboard.h"
#include "sim/input_state.h"
#include "sim/peer_input.h"
#include "sim/simulation.h"
#include "sim/tick_input.h"

namespace {

constexpr int upBit = 1 << 2;  // the Up key's command bit

void applyEvents(std::initializer_list<InputEvent> events) {
  static TickInput input;
  input.count = 0;
  for (const InputEvent& e : events) input.add(e);
  applyTickInput(input);
}

InputEvent peerKey(int source, bool down, int scanCode) {
  InputEvent e = keyEvent(down, scanCode);
  e.source = static_cast<uint8_t>(source);
  return e;
}

// A machine leaves holding Up; a later joiner numbered as it was takes over a
// computer's wrestler and must start with no key held. A machine that still
// drives another wrestler keeps its keys.
TEST(PeerInput, AMachineThatLeavesLetsGoOfItsKeys) {
  resetAppState();
  resetPeerInput();
  applyEvents({slotDriverEvent(1, 0, 1), slotDriverEvent(2, 1, 1), slotDriverEvent(3, 0, 2), peerKey(1, true, scan::Up),
               peerKey(2, true, scan::Up)});
  ASSERT_EQ(keyboardCommands(0, 1) & upBit, upBit);

  applyEvents({slotDriverEvent(1, 2, 0)});  // one of machine 1's two wrestlers to a computer
  EXPECT_EQ(keyboardCommands(0, 1) & upBit, upBit);
  applyEvents({slotDriverEvent(2, 2, 0), slotDriverEvent(3, 2, 0)});  // both machines gone
  applyEvents({slotDriverEvent(1, 0, 1)});                            // a new machine 1 joins
  EXPECT_EQ(keyboardCommands(0, 1), 0);
  EXPECT_EQ(keyboardCommands(0, 2), 0);
  resetPeerInput();
}

}  // namespace
