// Makes the game's icon: two box wrestlers shoving each other on the dojo's
// floor, painted by the texture generator from programs written below, then
// written as PNG files of the sizes the desktop's icon theme wants.
//
//   make_icons OUT_DIR NAME SIZE...     writes OUT_DIR/SIZExSIZE/NAME.png
//
// The texture generator paints 256 × 256 pixels of colour; a second program
// paints the icon's shape (a rounded square) as its opacity. Smaller sizes are
// averaged down from those pixels. Cairo only encodes the PNG files.
#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "texgen/texture_interpreter.h"
#include "texgen/texture_operations.h"

namespace {

// ---- Shapes, as the one-bit masks of bitmap operations -----------------

// A box seen from the side: centre, direction of its length (unit), half
// length and half width, in pixels.
struct Part {
  double x, y, dx, dy, halfLength, halfWidth;
};

// A part from one end to the other, `width` pixels across.
Part between(double x0, double y0, double x1, double y1, double width) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  return {(x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / length, (y1 - y0) / length, length / 2, width / 2};
}

bool inside(const Part& p, double x, double y, double grow) {
  const double along = (x - p.x) * p.dx + (y - p.y) * p.dy;
  const double across = -(x - p.x) * p.dy + (y - p.y) * p.dx;
  return std::fabs(along) <= p.halfLength + grow && std::fabs(across) <= p.halfWidth + grow;
}

// A wrestler leaning into a shove, facing right; `mirror` faces it left.
std::vector<Part> wrestler(bool mirror) {
  std::vector<Part> parts = {
      between(68, 158, 50, 222, 19),   // back leg
      between(82, 158, 86, 222, 19),   // front leg
      between(40, 225, 60, 225, 10),   // back foot
      between(80, 225, 100, 225, 10),  // front foot
      between(72, 166, 96, 98, 44),    // body
      between(98, 58, 110, 84, 30),    // head
      between(98, 104, 108, 130, 14),  // upper arm
      between(106, 128, 129, 114, 13), // forearm, the hand at the middle
  };
  if (mirror)
    for (Part& p : parts) {
      p.x = 256 - p.x;
      p.dx = -p.dx;
    }
  return parts;
}

// Bit n of the mask (row-major, lowest bit first) is set where a part covers
// pixel n, grown by `grow` pixels.
std::vector<uint8_t> mask(const std::vector<Part>& parts, double grow) {
  std::vector<uint8_t> bits(bitmapDataSize, 0);
  for (int n = 0; n < texturePixelCount; ++n) {
    const double x = n % textureSize + 0.5, y = n / textureSize + 0.5;
    for (const Part& p : parts)
      if (inside(p, x, y, grow)) bits[n >> 3] |= static_cast<uint8_t>(1 << (n & 7));
  }
  return bits;
}

std::vector<uint8_t> roundedSquare(double margin, double radius) {
  std::vector<uint8_t> bits(bitmapDataSize, 0);
  const double low = margin + radius, high = textureSize - margin - radius;
  for (int n = 0; n < texturePixelCount; ++n) {
    const double x = n % textureSize + 0.5, y = n / textureSize + 0.5;
    const double cx = std::fmin(std::fmax(x, low), high), cy = std::fmin(std::fmax(y, low), high);
    if (std::hypot(x - cx, y - cy) <= radius) bits[n >> 3] |= static_cast<uint8_t>(1 << (n & 7));
  }
  return bits;
}

// ---- Programs ----------------------------------------------------------

struct Program {
  std::vector<uint8_t> bytes = {'A', 'T', 'G', 0};
  void op(uint8_t opcode, uint8_t layer, std::vector<uint8_t> parameters) {
    parameters.resize(7, 0);
    bytes.push_back(opcode);
    bytes.push_back(layer);
    bytes.insert(bytes.end(), parameters.begin(), parameters.end());
    ++bytes[3];
  }
  // Layer = white where the mask is clear, black where it is set.
  void bitmap(uint8_t layer, const std::vector<uint8_t>& bits) {
    op(OpBitmap, layer, {255, 255, 255, 0, 0, 0});
    bytes.insert(bytes.end(), bits.begin(), bits.end());
  }
  // Paints layer 0 with layer 2 where the mask of layer 1 is black.
  void paintThrough() { op(OpMixByMask, 0, {2, 1, 0}); }
};

Program colourProgram() {
  Program p;
  // The floor: warm, slightly clouded wood.
  p.op(OpFractalNoise, 0, {0, 0, 0x54, 0x75, 0x6d, 0x62});
  p.op(OpSineWarp, 0, {3, 0, 6, 0, 0, 0});
  p.op(OpGradientMap, 0, {0, 120, 214, 72, 160, 34, 92});
  // A light from above the middle.
  p.op(OpRadialGradient, 3, {0});
  p.op(OpRemapRange, 3, {0, 150, 255});
  p.op(OpChannelToGrey, 3, {0});
  p.op(OpMultiply, 0, {3});
  // A dark outline around both wrestlers, so they read at the smallest size.
  const std::vector<Part> blue = wrestler(false), grey = wrestler(true);
  std::vector<Part> both = blue;
  both.insert(both.end(), grey.begin(), grey.end());
  p.bitmap(1, mask(both, 4.5));
  p.op(OpBlur, 1, {1});
  p.op(OpClearLayer, 2, {});
  p.paintThrough();
  // Player 1's blue and player 2's grey, lit from the middle.
  const struct {
    const std::vector<Part>& parts;
    std::vector<uint8_t> ramp;  // red, green, blue: dark, light
  } players[] = {{blue, {0, 40, 30, 200, 170, 255}}, {grey, {70, 160, 70, 160, 80, 170}}};
  for (const auto& player : players) {
    p.bitmap(1, mask(player.parts, 0));
    p.op(OpBlur, 1, {1});
    p.op(OpRadialGradient, 2, {1, 0, 40});
    p.op(OpGradientMap, 2, {0, player.ramp[0], player.ramp[1], player.ramp[2], player.ramp[3], player.ramp[4],
                            player.ramp[5]});
    p.paintThrough();
  }
  return p;
}

// The icon's opacity in channel 0: opaque inside a rounded square.
Program shapeProgram() {
  Program p;
  p.op(OpBitmap, 0, {0, 0, 0, 255, 255, 255});
  const std::vector<uint8_t> bits = roundedSquare(8, 36);
  p.bytes.insert(p.bytes.end(), bits.begin(), bits.end());
  p.op(OpBlur, 0, {1});
  return p;
}

TextureImage run(const Program& program) {
  auto workspace = std::make_unique<TextureWorkspace>();
  TextureImage image{};
  TextureProgress progress;
  interpretTextureProgram(*workspace, TextureProgram{program.bytes.data(), program.bytes.size()}, image, progress);
  return image;
}

// ---- Sizes and files ---------------------------------------------------

// Premultiplied red, green, blue and opacity, 0..1.
struct Pixel {
  double r = 0, g = 0, b = 0, a = 0;
};

// Averages the 256 × 256 picture down to size × size: each pixel is the
// area-weighted mean of the source pixels it covers.
std::vector<Pixel> resample(const std::vector<Pixel>& source, int size) {
  const double scale = static_cast<double>(textureSize) / size;
  std::vector<Pixel> out(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Pixel sum;
      double total = 0;
      for (int sy = static_cast<int>(y * scale); sy < std::ceil((y + 1) * scale); ++sy)
        for (int sx = static_cast<int>(x * scale); sx < std::ceil((x + 1) * scale); ++sx) {
          const double wy = std::fmin(sy + 1, (y + 1) * scale) - std::fmax(sy, y * scale);
          const double wx = std::fmin(sx + 1, (x + 1) * scale) - std::fmax(sx, x * scale);
          const Pixel& p = source[static_cast<size_t>(sy) * textureSize + sx];
          const double w = wx * wy;
          sum.r += w * p.r, sum.g += w * p.g, sum.b += w * p.b, sum.a += w * p.a;
          total += w;
        }
      out[static_cast<size_t>(y) * size + x] = {sum.r / total, sum.g / total, sum.b / total, sum.a / total};
    }
  return out;
}

bool writePng(const std::string& path, const std::vector<Pixel>& pixels, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Pixel& p = pixels[static_cast<size_t>(y) * size + x];
      auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride) + x;
      *out = byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b);  // premultiplied, as cairo keeps it
    }
  cairo_surface_mark_dirty(surface);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons OUT_DIR NAME SIZE...\n");
    return 2;
  }
  const TextureImage colour = run(colourProgram()), shape = run(shapeProgram());
  std::vector<Pixel> picture(texturePixelCount);
  for (int n = 0; n < texturePixelCount; ++n) {
    const double a = channelOf(shape.pixels[n], 0) / 255.0;
    picture[n] = {a * channelOf(colour.pixels[n], 0) / 255.0, a * channelOf(colour.pixels[n], 1) / 255.0,
                  a * channelOf(colour.pixels[n], 2) / 255.0, a};
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > textureSize) {
      std::fprintf(stderr, "make_icons: size %s is not 16 to %d\n", argv[i], textureSize);
      return 2;
    }
    const std::string folder = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size);
    ::mkdir(argv[1], 0755);
    ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + argv[2] + ".png";
    if (!writePng(path, size == textureSize ? picture : resample(picture, size), size)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
