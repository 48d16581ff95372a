#pragma once
// Gamepads in online play. Only keys travel between the machines, so each
// machine turns its own pads 0 and 1 into the keys of its keyboard rows 0
// and 1 before it sends them: the stick and d-pad, A, X and B become the
// row's six command keys (the same bits a pad gives offline), and Start
// becomes Space (the rematch; the host's Space also starts the match). The
// peers, their checks and the replays see ordinary keys.
//
// A pad and the keyboard may hold the same key: it goes up only when
// neither holds it any longer, so letting go of one never cancels the other.
// Pads 2 and 3 have no keyboard row and play no part online.
#include <cstdint>

#include "sim/pad_input.h"
#include "sim/tick_input.h"

class PadKeys {
 public:
  // At most this many events come out of one event.
  static constexpr int maxOut = 7;

  PadKeys();
  // This machine's event `e` as what it sends instead, written to `out`; the
  // count. A pad event becomes the key events of the keys it presses or
  // releases (often none); a key release is held back while a pad holds the
  // key; everything else passes through unchanged.
  int translate(const InputEvent& e, InputEvent out[maxOut]);

 private:
  static constexpr int rowPads = 2;
  // The keys pad `pad` holds now, as command bits and bit 6 for Space.
  uint32_t heldBits(int pad) const;
  void applyPadEvent(const InputEvent& e);
  // Emits the key events for pad `pad` moving from holding `before` to `now`.
  int emitChanges(int pad, uint32_t before, uint32_t now, InputEvent out[maxOut]);
  // Whether a pad other than `exceptPad` holds key `scanCode`.
  bool padHolds(int scanCode, int exceptPad) const;

  PadState pads_[rowPads];
  uint8_t keyboardDown_[256];
};
