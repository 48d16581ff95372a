#include "app/screenshot.h"

// Placeholder until screenshots land.
void saveScreenshot(const char*, int) {}
