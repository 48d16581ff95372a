#include "render/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "math/nearest_rounding.h"
#include "platform/gl_backend.h"
#include "render/projection.h"
#include "render/render_settings.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

int fontTexture = 0;

namespace {

constexpr float glyphWidth = 0.025f;    // camera-plane units
constexpr float lineHeight = 0.038f;
constexpr float cellSize = 0.0625f;     // one glyph cell of the font texture

int fontCellWidth = 0, fontCellHeight = 0;  // pixels of a cell of the font texture made last

// Texts are UTF-8. The font holds ASCII and Latin-1 in the cells of their
// codes, and a few more signs in cells Latin-1 leaves to control codes.
struct ExtraGlyph {
  int cell;
  uint32_t codePoint;
  const char* utf8;
};
const ExtraGlyph extraGlyphs[] = {
    {0x80, 0x2014, "\xE2\x80\x94"},  // em dash
    {0x81, 0x2190, "\xE2\x86\x90"},  // leftwards arrow
    {0x82, 0x2192, "\xE2\x86\x92"},  // rightwards arrow
};

// The font cell of the character at `p`, and its length in bytes: ASCII and
// Latin-1 as themselves, the extra signs in their cells, anything else (or
// broken UTF-8) '?'.
int glyphCell(const char* p, int& length) {
  const auto byte = [&](int i) { return static_cast<unsigned char>(p[i]); };
  length = 1;
  if (byte(0) < 0x80) return byte(0);
  const int expected = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC0 ? 2 : 1;
  uint32_t code = byte(0) & (0x7Fu >> expected);
  for (int i = 1; i < expected; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return '?';  // also stops at the terminating zero
    code = code << 6 | (byte(i) & 0x3Fu);
    length = i + 1;
  }
  if (code >= 0xA0 && code <= 0xFF) return static_cast<int>(code);  // the Latin-1 cells
  for (const ExtraGlyph& g : extraGlyphs)
    if (g.codePoint == code) return g.cell;
  return '?';
}

void appendQuad(const Vec3 corner[4], Vec3 offset, uint32_t colour, float u0, float t0) {
  const float u1 = u0 + cellSize, t1 = t0 + cellSize;
  // Pa, Pb, Pd and Pb, Pc, Pd.
  const int order[6] = {0, 1, 3, 1, 2, 3};
  const float us[4] = {u0, u1, u1, u0}, ts[4] = {t0, t0, t1, t1};
  SceneVertex* out = renderState.textVertices + renderState.textVertexCount;
  for (int i = 0; i < 6; ++i) {
    int c = order[i];
    out[i] = {add(corner[c], offset), colour, us[c], ts[c]};
  }
  renderState.textVertexCount += 6;
}

}  // namespace

void beginText() {
  renderState.textVertexCount = 0;
  renderState.droppedCharacters = 0;
  renderState.pictureTextsFrom = -1;
}

namespace {

// The wobble's phases: they depend only on the tick, so a line of text works
// them out once instead of at every corner.
struct WarpPhase {
  float bigA, bigB;
};

WarpPhase warpPhase() {
  const float a = 0.02f * static_cast<float>(world.tickCount);
  return {1.1f * (std::cos(1.37f * a) + a), std::sin(1.77f * a) + a};
}

Vec3 warp(Vec3 p, WarpPhase phase) {
  Vec3 q = normalized(p);
  q.z = 1;
  for (int i = 0; i < 3; ++i) {
    q.x += 0.004f * std::sin(10 * q.y + phase.bigB);
    q.y += 0.004f * std::cos(10 * q.x + phase.bigA);
  }
  return add(world.cameraPosition, mulTransposedVec(world.cameraOrientation, add(q, p)));
}

}  // namespace

Vec3 warp(Vec3 p) { return warp(p, warpPhase()); }

void drawText(float x, float y, const char* text, uint32_t colour) {
  if (!text) return;
  const NearestRounding nearest;  // placing the glyphs is drawing, not simulation
  const Vec3 o = mulTransposedVec(world.cameraOrientation, makeVec3(0.004f, 0.004f, 0));
  const uint32_t shade = colour & 0xFF000000u;
  const float startX = x;
  const WarpPhase phase = warpPhase();
  // A glyph's left corners are the right corners of the one before it on the
  // line (x + glyphWidth is the next glyph's x, to the bit), so those carry over.
  Vec3 corner[4];
  bool leftCornersKnown = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      x = startX;
      y -= lineHeight;
      leftCornersKnown = false;
      continue;
    }
    int length = 1;
    if (renderState.textVertexCount + 18 > maxTextVertices) {
      glyphCell(p, length);
      ++renderState.droppedCharacters;
      leftCornersKnown = false;
    } else {
      if (leftCornersKnown) {
        corner[0] = corner[1];
        corner[3] = corner[2];
      } else {
        corner[0] = warp(makeVec3(x, y, 1), phase);
        corner[3] = warp(makeVec3(x, y - lineHeight, 1), phase);
      }
      corner[1] = warp(makeVec3(x + glyphWidth, y, 1), phase);
      corner[2] = warp(makeVec3(x + glyphWidth, y - lineHeight, 1), phase);
      leftCornersKnown = true;
      const int c = glyphCell(p, length);
      const float u0 = cellSize * static_cast<float>(c & 15);
      const float t0 = cellSize * static_cast<float>(c / 16);
      appendQuad(corner, negate(o), shade, u0, t0);
      appendQuad(corner, o, shade, u0, t0);
      appendQuad(corner, makeVec3(0, 0, 0), colour, u0, t0);
    }
    p += length - 1;
    x += glyphWidth;
  }
}

void flushText() {
  if (renderState.textVertexCount == 0) return;
  GpuDrawState s;
  s.shade = GpuShade::Text;
  s.blend = GpuBlend::Alpha;
  s.cull = GpuCull::None;
  s.depthTest = false;
  s.depthWrite = false;
  s.texture = fontTexture;
  gpuDrawVertices(s, renderState.textVertices, renderState.textVertexCount);
}

void multiplyTextIntoImage(uint8_t* image, int x, int y, int imageWidth, const uint8_t* rendered,
                           int boxWidth, int boxHeight) {
  for (int r = 0; r < boxHeight; ++r)
    for (int i = 0; i < boxWidth; ++i) {
      const uint8_t* s = rendered + 4 * (static_cast<size_t>(r) * boxWidth + i);
      uint8_t* d = image + 4 * (static_cast<size_t>(y + r) * imageWidth + (x + i));
      d[0] = static_cast<uint8_t>((255 - s[0]) * d[0] >> 8);
      d[1] = static_cast<uint8_t>((255 - s[1]) * d[1] >> 8);
      d[2] = static_cast<uint8_t>((255 - s[2]) * d[2] >> 8);
      d[3] = static_cast<uint8_t>((255 - s[2]) * d[2] >> 8);
    }
}

int drawTextIntoImage(uint8_t* image, const char* text, int x, int y, int imageWidth,
                      int boxWidth, int boxHeight, int pointSize, uint32_t textColour,
                      uint32_t backColour, const char* fontName) {
  if (boxWidth <= 0 || boxHeight <= 0) return 0;
  std::vector<uint8_t> rendered(static_cast<size_t>(boxWidth) * static_cast<size_t>(boxHeight) * 4);
  // Drawn with inverted colours, so that multiplying by the inverse gives the real ones.
  if (!platformRenderTextLine(rendered.data(), boxWidth, boxHeight, text, pointSize,
                              textColour ^ 0xFFFFFFu, backColour ^ 0xFFFFFFu, fontName))
    return 0;
  multiplyTextIntoImage(image, x, y, imageWidth, rendered.data(), boxWidth, boxHeight);
  return 0;
}

void fontCellSize(int backWidth, int backHeight, float aspect, int* cellWidth, int* cellHeight) {
  if (backWidth <= 0 || backHeight <= 0 || !(aspect > 0)) {
    *cellWidth = *cellHeight = 16;
    return;
  }
  float tx, ty;
  viewTangents(aspect, &tx, &ty);
  // A glyph in the middle of the picture, its largest place: the wobble puts
  // the quad at twice its camera-plane size, twice as far away. Toward the
  // edges glyphs shrink to about 0.85 of that; cells for 0.92 of it keep
  // every glyph within a ninth of texel for pixel, on the font's first level.
  const float across = 0.92f * glyphWidth * static_cast<float>(backWidth) / (2 * tx);
  const float up = 0.92f * lineHeight * static_cast<float>(backHeight) / (2 * ty);
  *cellWidth = std::clamp(static_cast<int>(std::lround(across)), 8, 64);
  *cellHeight = std::clamp(static_cast<int>(std::lround(up)), 8, 64);
}

void renderFontImage(uint8_t* image, int cellWidth, int cellHeight) {
  const int width = 16 * cellWidth, height = 16 * cellHeight;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::memset(image, 255, bytes);
  std::vector<uint8_t> rendered(static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight) * 4);
  for (int c = 0; c < 256; ++c) {
    const char plain[2] = {static_cast<char>(c), 0};
    const char* text = plain;
    for (const ExtraGlyph& g : extraGlyphs)
      if (g.cell == c) text = g.utf8;
    // Black on white, drawn inverted as drawTextIntoImage does; a 16-pixel
    // cell is the 12-point face at 96 dpi, stretched to the cell's shape.
    if (platformRenderTextLineScaled(rendered.data(), cellWidth, cellHeight, text, cellHeight,
                                     static_cast<double>(cellWidth) / cellHeight, 0xFFFFFF, 0,
                                     "Lucida Console"))
      multiplyTextIntoImage(image, cellWidth * (c & 15), cellHeight * (c / 16), width, rendered.data(),
                            cellWidth, cellHeight);
  }
  for (size_t i = 0; i < bytes; ++i) image[i] = static_cast<uint8_t>(~image[i]);
}

FontImage makeFontImage(int backWidth, int backHeight, float aspect) {
  FontImage font;
  fontCellSize(backWidth, backHeight, aspect, &font.cellWidth, &font.cellHeight);
  font.pixels.resize(static_cast<size_t>(256 * font.cellWidth * font.cellHeight) * 4);
  renderFontImage(font.pixels.data(), font.cellWidth, font.cellHeight);
  return font;
}

void uploadFontImage(const FontImage& image) {
  gpuDeleteTexture(fontTexture);
  fontTexture = createTexture(image.pixels.data(), 16 * image.cellWidth, 16 * image.cellHeight, 0);
  fontCellWidth = image.cellWidth;
  fontCellHeight = image.cellHeight;
}

void buildFontTexture() { uploadFontImage(makeFontImage(modeWidth, modeHeight, aspectRatio)); }

void fitFontTexture() {
  if (fontTexture == 0) return;
  int cw, ch;
  fontCellSize(modeWidth, modeHeight, aspectRatio, &cw, &ch);
  if (cw != fontCellWidth || ch != fontCellHeight) buildFontTexture();
}
