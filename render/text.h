#pragma once
// Texts drawn through textures.
#include <cstdint>

// Empties the text batch at the start of a tick.
void beginText();
// Queues `text` at (x, y) in camera-plane units (a plane one unit in front of
// the camera, x right, y up); colour is 0xAARRGGBB; "\n" starts a new line.
void drawText(float x, float y, const char* text, uint32_t colour);
