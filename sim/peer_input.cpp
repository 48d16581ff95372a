/*
 * Keeps the keyboard state of the machines that joined a match, and which source drives each
 * wrestler slot. onPeerKey writes a joining source's key table. onSlotDriver stores a slot's kind
 * and source, passes the kind on to an existing wrestler, and clears a source's keys once it
 * drives no keyboard slot. slotControllerKind and slotKeySource read the drivers back, treating
 * kind -1 as no driver.
 */
#include "sim/peer_input.h"

#include <cstring>

#include "sim/input_state.h"
#include "sim/simulation.h"

namespace {
// Indexed by row, then command bit: playerRowKey(0, 5) gives scan::Enter and playerRowKey(1, 4)
// gives scan::LeftShift.
const uint8_t rowKeys[2][6] = {
    {scan::Left, scan::Right, scan::Up, scan::Down, scan::Backspace, scan::Enter},
    {0x1E, 0x20, 0x11, 0x1F, scan::LeftShift, scan::Ctrl},
};
}  // namespace

bool isPlayerKey(int row, int scanCode) {
  // Space is checked before the row, so it counts even for a row outside 0..1.
  if (scanCode == scan::Space) return true;
  if (row < 0 || row > 1) return false;
  for (uint8_t k : rowKeys[row])
    if (k == scanCode) return true;
  return false;
}

int playerRowKey(int row, int bit) {
  if (row < 0 || row > 1 || bit < 0 || bit > 5) return 0;
  return rowKeys[row][bit];
}

void onPeerKey(int source, int scanCode, bool down) {
  // Source 0 is turned away here, because applyTickInput sends only nonzero sources to this
  // function.
  if (source <= 0 || source >= maxInputSources || scanCode <= 0 || scanCode > 255) return;
  world.input.peerKeyDown[source][scanCode] = down ? 1 : 0;
  // Any player may ask for the rematch once a match is over.
  if (down && scanCode == scan::Space) world.input.keyPressed[scan::Space] = 1;
}

namespace {

bool drivesAnySlot(int source) {
  for (const SlotDriver& d : world.input.slotDrivers)
    if ((d.kind == 0 || d.kind == 1) && d.source == source) return true;
  return false;
}

}  // namespace

void onSlotDriver(int slot, int kind, int source) {
  if (slot < 0 || slot >= maxWrestlers || kind < -1 || kind > 2 || source < 0 || source >= maxInputSources) return;
  const SlotDriver before = world.input.slotDrivers[slot];
  world.input.slotDrivers[slot] = {static_cast<int8_t>(kind), static_cast<uint8_t>(source)};
  if (kind >= 0 && slot < world.wrestlerCount) world.wrestlers[slot].controllerKind = kind;
  // A machine that drives no wrestler any more has gone: its keys are let go,
  // or a machine joining later under its number would start with them held.
  const bool keyboardBefore = before.kind == 0 || before.kind == 1;
  // Source 0 is left alone, because the host's keys live in the ordinary keyDown table.
  if (keyboardBefore && before.source > 0 && !drivesAnySlot(before.source))
    std::memset(world.input.peerKeyDown[before.source], 0, sizeof world.input.peerKeyDown[before.source]);
}

int32_t slotControllerKind(int slot, int32_t usual) {
  if (slot < 0 || slot >= maxWrestlers || world.input.slotDrivers[slot].kind < 0) return usual;
  return world.input.slotDrivers[slot].kind;
}

int slotKeySource(int slot) {
  if (slot < 0 || slot >= maxWrestlers || world.input.slotDrivers[slot].kind < 0) return 0;
  return world.input.slotDrivers[slot].source;
}

void resetPeerInput() {
  for (SlotDriver& d : world.input.slotDrivers) d = {-1, 0};
  std::memset(world.input.peerKeyDown, 0, sizeof world.input.peerKeyDown);
}
