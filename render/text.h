#pragma once
// Texts drawn through textures: lettering rendered into images at start-up
// (the font texture, the sign labels) and glyph quads queued every frame.
#include <cstdint>
#include <vector>

#include "math/vec3.h"

// Empties the text batch at the start of a tick.
void beginText();
// Queues `text` at (x, y) in camera-plane units (a plane one unit in front of
// the camera, x right, y up); colour is 0xAARRGGBB; "\n" starts a new line.
// Each character is three quads: two dark outline copies, then the glyph.
void drawText(float x, float y, const char* text, uint32_t colour);
// Draws the queued glyph quads over the picture.
void flushText();

// A camera-plane point p (z = 1) moved by this tick's wobble, in world space.
Vec3 warp(Vec3 p);

// Renders one line of `text` and multiplies it into the image (4 bytes a
// pixel, imageWidth pixels a row) at (x, y) over boxWidth × boxHeight pixels:
// the image darkens in textColour where the text lies. The box must lie
// inside the image. Returns 0.
int drawTextIntoImage(uint8_t* image, const char* text, int x, int y, int imageWidth,
                      int boxWidth, int boxHeight, int pointSize, uint32_t textColour,
                      uint32_t backColour, const char* fontName);
// The multiplication step of drawTextIntoImage, for a `rendered` box drawn
// with inverted colours.
void multiplyTextIntoImage(uint8_t* image, int x, int y, int imageWidth, const uint8_t* rendered,
                           int boxWidth, int boxHeight);

// Pixels of a glyph cell of the font texture for a backWidth × backHeight
// picture of that aspect: the size a glyph takes on the screen, so that the
// texture is drawn about texel for pixel and stays crisp at every size.
void fontCellSize(int backWidth, int backHeight, float aspect, int* cellWidth, int* cellHeight);
// The 16 × 16 glyph grid, white glyphs on black; code c in the cell at
// column c AND 15, row c div 16. Fills `image` (16·cellWidth × 16·cellHeight
// pixels of 4 bytes); 16 × 16 cells hold the 12-point face at 96 dpi.
void renderFontImage(uint8_t* image, int cellWidth = 16, int cellHeight = 16);
// The font's glyph grid for a backWidth × backHeight picture of that aspect,
// made on any thread (renderFontImage at fontCellSize's cells), for
// uploadFontImage on the drawing thread.
struct FontImage {
  std::vector<uint8_t> pixels;
  int cellWidth = 0, cellHeight = 0;
};
FontImage makeFontImage(int backWidth, int backHeight, float aspect);
// Makes `image` the font texture.
void uploadFontImage(const FontImage& image);
// The font texture from renderFontImage at the cell size of the back buffer
// (modeWidth × modeHeight); the last step of buildTextures.
void buildFontTexture();
// Remakes the font texture when the back buffer's size asks for other cells.
void fitFontTexture();
extern int fontTexture;  // device texture handle, 0 = none
