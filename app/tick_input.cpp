/*
 * Queues input events between ticks and hands them to the simulation one tick's list at a time.
 * postInput adds to the queue, takePostedInputs moves its events and drop count into a tick's
 * list, and applyTickInput dispatches them in arrival order.
 */
#include "app/tick_input.h"

#include "app/app_state.h"

namespace {
TickInput posted;
}

void TickInput::add(const InputEvent& e) {
  // Events past 512 are only counted.
  if (count == maxTickInputs) {
    dropped += 1;
    return;
  }
  events[count++] = e;
}

InputEvent keyEvent(bool down, int scanCode) {
  // Only the low byte of the scan code is kept.
  return {static_cast<uint8_t>(down ? InputKeyDown : InputKeyUp), 0, static_cast<uint16_t>(scanCode & 0xFF), 0, 0};
}

InputEvent clickEvent(int x, int y) { return {InputClick, 0, 0, x, y}; }

InputEvent pauseEvent(int on) { return {InputPause, 0, static_cast<uint16_t>(on ? 1 : 0), 0, 0}; }

void postInput(const InputEvent& e) { posted.add(e); }

void takePostedInputs(TickInput& input) {
  for (int i = 0; i < posted.count; i++) input.add(posted.events[i]);
  // Events that did not fit in `input` are counted by add; the queue's own drops are added here.
  input.dropped += posted.dropped;
  posted.count = 0;
  posted.dropped = 0;
}

void applyTickInput(const TickInput& input) {
  for (int i = 0; i < input.count; i++) {
    const InputEvent& e = input.events[i];
    switch (e.kind) {
      case InputKeyDown: onKeyDown(e.code); break;
      case InputKeyUp: onKeyUp(e.code); break;
      case InputClick: onLeftClick(e.x, e.y); break;
      case InputPause: paused = e.code ? 1 : 0; break;
      default: break;
    }
  }
}
