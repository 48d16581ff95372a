/*
 * Turns this machine's pad events into key events of keyboard rows 0 and 1 before they are sent.
 * translate reads a pad's held bits, lets applyPadEvent update its PadState, then reads them
 * again. emitChanges sends a key only when neither the keyboard (keyboardDown_, kept up to date by
 * the key events passing through) nor the other pad holds it.
 */
#include "net/pad_keys.h"

#include <cstring>

#include "sim/input_state.h"
#include "sim/peer_input.h"

namespace {
// Bits 0 to 5 are a row's command keys and bit 6 is Space, so one pad event changes at most seven
// keys, which is maxOut.
constexpr int commandBits = 6;
constexpr uint32_t spaceBit = 1u << commandBits;

// The key of bit `bit` of pad `pad`'s held keys.
int keyOfBit(int pad, int bit) { return bit == commandBits ? scan::Space : playerRowKey(pad, bit); }
}  // namespace

PadKeys::PadKeys() {
  std::memset(pads_, 0, sizeof pads_);
  std::memset(keyboardDown_, 0, sizeof keyboardDown_);
}

uint32_t PadKeys::heldBits(int pad) const {
  const PadState& p = pads_[pad];
  uint32_t bits = static_cast<uint32_t>(padCommandBits(p));
  if (p.attached && p.buttonDown[PadStart]) bits |= spaceBit;
  return bits;
}

bool PadKeys::padHolds(int scanCode, int exceptPad) const {
  for (int pad = 0; pad < rowPads; pad++) {
    if (pad == exceptPad) continue;
    const uint32_t bits = heldBits(pad);
    for (int bit = 0; bit <= commandBits; bit++)
      if ((bits & (1u << bit)) && keyOfBit(pad, bit) == scanCode) return true;
  }
  return false;
}

void PadKeys::applyPadEvent(const InputEvent& e) {
  // The same checks and ranges as the pads offline (game/pad_input.cpp).
  const int pad = e.kind == InputPadAttach || e.kind == InputPadDetach ? e.code : e.code >> 8;
  if (pad < 0 || pad >= rowPads) return;
  PadState& p = pads_[pad];
  if (e.kind == InputPadAttach || e.kind == InputPadDetach) {
    // Attaching or detaching clears the whole pad, so no button or axis from before stays held.
    std::memset(&p, 0, sizeof p);
    p.attached = e.kind == InputPadAttach;
    return;
  }
  const int index = e.code & 0xFF;
  if (!p.attached) return;
  if (e.kind == InputPadButton && index < PadButtonCount) p.buttonDown[index] = e.x ? 1 : 0;
  if (e.kind == InputPadAxis && index < PadAxisCount)
    p.axis[index] = static_cast<int16_t>(e.x < -32768 ? -32768 : e.x > 32767 ? 32767 : e.x);
}

int PadKeys::emitChanges(int pad, uint32_t before, uint32_t now, InputEvent out[maxOut]) {
  int count = 0;
  for (int bit = 0; bit <= commandBits; bit++) {
    const uint32_t mask = 1u << bit;
    if ((before & mask) == (now & mask)) continue;
    const int key = keyOfBit(pad, bit);
    // Nothing changes for the others while the keyboard or the other pad holds it too.
    if (keyboardDown_[key] || padHolds(key, pad)) continue;
    out[count++] = keyEvent((now & mask) != 0, key);
  }
  return count;
}

int PadKeys::translate(const InputEvent& e, InputEvent out[maxOut]) {
  switch (e.kind) {
    case InputPadAttach:
    case InputPadDetach:
    case InputPadButton:
    case InputPadAxis: {
      const int pad = e.kind == InputPadAttach || e.kind == InputPadDetach ? e.code : e.code >> 8;
      if (pad >= rowPads) return 0;
      // Held bits are read before and after the change so only the keys that differ come out; pads
      // 2 and up give nothing.
      const uint32_t before = heldBits(pad);
      applyPadEvent(e);
      return emitChanges(pad, before, heldBits(pad), out);
    }
    case InputKeyDown:
      keyboardDown_[e.code & 0xFF] = 1;
      out[0] = e;
      return 1;
    case InputKeyUp:
      keyboardDown_[e.code & 0xFF] = 0;
      // The release is swallowed while a pad still holds the key; that pad's own release sends it
      // later through emitChanges.
      if (padHolds(e.code & 0xFF, -1)) return 0;
      out[0] = e;
      return 1;
    default:
      out[0] = e;
      return 1;
  }
}
