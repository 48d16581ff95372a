/*
 * Gives the game a clock that moves only through setHeadlessMilliseconds and a display and window
 * that always exist. Each platformClearAndPresent is counted, so tests can read how many frames
 * were shown.
 */
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {
uint64_t fakeMilliseconds = 0;
int presents = 0;
}  // namespace

void setHeadlessMilliseconds(uint64_t milliseconds) { fakeMilliseconds = milliseconds; }
int headlessPresentCount() { return presents; }

uint64_t platformMilliseconds() { return fakeMilliseconds; }
// Headless time only moves when the caller moves it.
void platformSleepUntil(uint64_t) {}
void platformRaisePriority() {}
int platformRefreshRate() { return 60; }
bool platformHasDisplay() { return true; }
bool platformOpenMainWindow(const char*, int, int, bool) { return true; }
void platformCloseMainWindow() {}
void platformPumpEvents() {}
void platformShowCursor(bool) {}
void platformClearAndPresent(uint32_t) { ++presents; }
