// Lettering rendered into images at start-up: the glyph grid of the font
// texture and the labels printed on the menu's sign materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gl_backend.h"
#include "render/text.h"

namespace {

bool rasteriserPresent() {
  std::vector<uint8_t> probe(16 * 16 * 4);
  return platformRenderTextLine(probe.data(), 16, 16, "A", 12, 0xFFFFFF, 0, "Lucida Console");
}

TEST(Lettering, FontGridHasEachGlyphInItsOwnCell) {
  if (!rasteriserPresent()) GTEST_SKIP() << "built without a text rasteriser";
  std::vector<uint8_t> image(256 * 256 * 4);
  renderFontImage(image.data());
  // Opaque (white) pixels per cell of the 16 × 16 grid.
  auto opaque = [&](int code) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t* p = &image[4 * ((16 * (code / 16) + y) * 256 + 16 * (code % 16) + x)];
        n += p[3] > 128 && p[0] > 128;
      }
    return n;
  };
  for (int code : {'A', 'W', 'g', '0', '#'}) EXPECT_GT(opaque(code), 12) << static_cast<char>(code);
  // Latin-1 letters, and the dash and the arrows in cells 0x80 to 0x82.
  for (int code : {0xE9, 0xC4, 0x80, 0x81, 0x82}) EXPECT_GT(opaque(code), 6) << code;
  for (int code : {0, 32, 10, 127}) EXPECT_EQ(opaque(code), 0) << code;
  // Between glyphs the texture is black and almost transparent.
  const uint8_t* corner = &image[0];
  EXPECT_EQ(corner[0], 1);
  EXPECT_EQ(corner[3], 2);
}

TEST(Lettering, SignLabelDarkensItsBoxInTheTextColour) {
  if (!rasteriserPresent()) GTEST_SKIP() << "built without a text rasteriser";
  for (uint32_t colour : {0x000000u, 0x7F7F7Fu}) {
    std::vector<uint8_t> image(256 * 256 * 4, 255);
    drawTextIntoImage(image.data(), "Arena selection", 10, 48, 256, 246, 32, 24, colour, 0xFFFFFF,
                      "Times New Roman");
    int darkInside = 0, darkest = 255, changedOutside = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const uint8_t* p = &image[4 * (y * 256 + x)];
        bool inside = x >= 10 && x < 256 && y >= 48 && y < 80;
        if (inside) {
          darkInside += p[0] < 200;
          darkest = std::min<int>(darkest, p[0]);
          EXPECT_EQ(p[0], p[2]);  // a grey label stays grey
        } else {
          changedOutside += p[0] != 255;
        }
      }
    EXPECT_GT(darkInside, 300) << colour;
    EXPECT_EQ(changedOutside, 0);
    EXPECT_NEAR(darkest, static_cast<int>(colour & 0xFF), 3);  // full cover gives the text colour
  }
}

}  // namespace
