/*
 * Builds input events, holds the ones the platform posts between ticks, and applies a tick's list
 * to the simulation. postInput queues into a private list. takePostedInputs moves that list into
 * the tick's TickInput and empties it. applyTickInput then dispatches the events in order. Pad
 * events pack the pad and the button or axis into code as pad * 256 + index, and applyTickInput
 * splits them again.
 */
#include "sim/tick_input.h"

#include "math/nearest_rounding.h"
#include "sim/input_state.h"
#include "sim/pad_input.h"
#include "sim/peer_input.h"
#include "sim/picking.h"
#include "sim/simulation.h"

namespace {
TickInput posted;
}

void TickInput::add(const InputEvent& e) {
  // A full list keeps its first maxTickInputs events and counts the rest in dropped.
  if (count == maxTickInputs) {
    dropped += 1;
    return;
  }
  events[count++] = e;
}

InputEvent keyEvent(bool down, int scanCode) {
  return {static_cast<uint8_t>(down ? InputKeyDown : InputKeyUp), 0, static_cast<uint16_t>(scanCode & 0xFF), 0, 0};
}

InputEvent clickEvent(int x, int y) { return {InputClick, 0, 0, x, y}; }

InputEvent pauseEvent(int on) { return {InputPause, 0, static_cast<uint16_t>(on ? 1 : 0), 0, 0}; }

InputEvent padAttachEvent(int pad, bool attached) {
  return {static_cast<uint8_t>(attached ? InputPadAttach : InputPadDetach), 0, static_cast<uint16_t>(pad & 0xFF), 0, 0};
}

InputEvent padButtonEvent(int pad, int button, int down) {
  // padButtonEvent(1, 3, 1) gives code 0x0103 (259) and x 1; applyTickInput splits this back into
  // pad 1, button 3.
  return {InputPadButton, 0, static_cast<uint16_t>((pad & 0xFF) << 8 | (button & 0xFF)), down ? 1 : 0, 0};
}

InputEvent padAxisEvent(int pad, int axis, int value) {
  // Clamped to the 16-bit range that InputPadAxis documents.
  if (value < -32768) value = -32768;
  if (value > 32767) value = 32767;
  return {InputPadAxis, 0, static_cast<uint16_t>((pad & 0xFF) << 8 | (axis & 0xFF)), value, 0};
}

InputEvent windowEvent(int width, int height) { return {InputWindow, 0, 0, width, height}; }

InputEvent slotDriverEvent(int slot, int kind, int source) {
  return {InputSlotDriver, 0, static_cast<uint16_t>(slot & 0xFF), kind, source};
}

void postInput(const InputEvent& e) { posted.add(e); }

void takePostedInputs(TickInput& input) {
  // Events that do not fit in input are counted by add, and the queue's own drops are carried over
  // as well.
  for (int i = 0; i < posted.count; i++) input.add(posted.events[i]);
  input.dropped += posted.dropped;
  posted.count = 0;
  posted.dropped = 0;
}

void applyTickInput(const TickInput& input) {
  for (int i = 0; i < input.count; i++) {
    const InputEvent& e = input.events[i];
    // Anything other than a key from a joining source is discarded, slot driver events included.
    if (e.source != 0) {
      // A joining machine's keyboard: its players' keys, and nothing else.
      if (e.kind == InputKeyDown || e.kind == InputKeyUp) onPeerKey(e.source, e.code, e.kind == InputKeyDown);
      continue;
    }
    switch (e.kind) {
      case InputKeyDown: onKeyDown(e.code); break;
      case InputKeyUp: onKeyUp(e.code); break;
      case InputSlotDriver: onSlotDriver(e.code, e.x, e.y); break;
      case InputClick: onLeftClick(e.x, e.y); break;
      case InputPause: world.input.paused = e.code ? 1 : 0; break;
      case InputPadAttach: onPadAttached(e.code); break;
      case InputPadDetach: onPadDetached(e.code); break;
      case InputPadButton: onPadButton(e.code >> 8, e.code & 0xFF, e.x); break;
      case InputPadAxis: onPadAxis(e.code >> 8, e.code & 0xFF, e.x); break;
      case InputWindow:
        // Zero or negative sizes are ignored, so setPickFactors never divides by them.
        if (e.x > 0 && e.y > 0) {
          // Worked out as at start-up, whatever rounding the tick has set.
          const NearestRounding nearest;
          world.input.windowWidth = e.x;
          world.input.windowHeight = e.y;
          setPickFactors();
        }
        break;
      default: break;
    }
  }
}
