#include "render/text.h"

// Placeholders until the renderer lands.
void beginText() {}
void drawText(float, float, const char*, uint32_t) {}
