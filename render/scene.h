#pragma once
// Scene drawing: every box as flat-shaded, bump-lit polyhedra, one pass per
// light, then multiplied by the materials' colour maps; the texts on top.
#include <cstdint>

#include "physics/box.h"

// The 128 material texture pairs and the font texture; once, at start. After
// startPreparingTextures only the font: the materials follow the first picture.
void buildTextures();
// Starts working out the textures' pixels on other threads (before the
// window opens, which they do not need): the font's, which buildTextures
// waits for and uploads, and the materials', which renderScene uploads once
// the first picture (its texts on the fade's dark) is on the screen.
void startPreparingTextures();
// Waits for those threads and drops what they made and any upload still due:
// the window did not open, or it closes.
void stopPreparingTextures();
// The projection (the device's buffers come with the device); once, at start.
void createVertexBuffers();
// Draws and presents the picture of the world, with the queued texts.
void drawScene();
// Non-null: a line along the bottom of every picture drawScene makes (the
// replay viewer's keys).
extern const char* sceneCaption;
// Non-zero: drawScene only counts the frame as presented (the headless
// runner draws just the ticks it is asked to picture).
extern int sceneDrawingOff;
// The same for any boxes, seen from the world's camera.
void renderScene(Box* boxes, int count);

// The clear colour for a scene brightness: the brightness's top six bits of
// blue, spread at a quarter, a third and a half over red, green and blue.
uint32_t clearColourFor(uint32_t sceneBrightness);

// A device texture from 4-byte pixels; singleLevel 0 asks for mipmaps. Returns the handle (0 = none).
int createTexture(const uint8_t* pixels, int width, int height, int singleLevel);
// The normal map of a height image (its blue bytes) as 4-byte pixels in
// `out`: bytes (dx, dy, strength) scaled into 0..255 around 127. strength < 0
// turns the normals the way the bump pass expects.
void normalMapPixels(const uint8_t* pixels, int width, int height, int strength, uint8_t* out);
// normalMapPixels, then createTexture.
int createNormalMap(const uint8_t* pixels, int width, int height, int strength);

// Device textures of material m (0 = empty slot).
int materialNormalMap(int m);
int materialColourMap(int m);
