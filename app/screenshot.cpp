/*
 * Saves the picture just drawn as an uncompressed 32-bit BMP under the first unused name of a
 * numbered series. saveScreenshot sets the shared shotPrefix and shotNumber, reads the back buffer
 * top row first, makes the folder, then asks nextShotName for a name. writeBmp builds the header
 * with bmpHeader and flips the rows to bottom-up. drawScreenshotFrame draws with 12 lights and
 * shadows, then puts back the player's own settings.
 */
#include "app/screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "app/user_paths.h"
#include "platform/gl_backend.h"
#include "render/notes.h"
#include "render/scene.h"
#include "sim/simulation.h"

std::string shotPrefix;
int shotNumber = 0;

namespace {

// Low 16 bits of `value`, low byte first: 0x1234 is stored as 0x34, 0x12.
void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Little-endian 32 bits, written as two 16-bit halves with the low half first.
void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

}  // namespace

void bmpHeader(uint8_t header[54], int width, int height) {
  const uint32_t w = static_cast<uint32_t>(width) & 0xFFFF, h = static_cast<uint32_t>(height) & 0xFFFF;
  // At 32 bits a row is 4 * w bytes, a multiple of 4, so rows need no padding: 640 × 480 gives
  // 1228800 bytes, and a file of 1228854.
  const uint32_t imageBytes = 4 * w * h;
  for (int i = 0; i < 54; ++i) header[i] = 0;
  header[0] = 'B';
  header[1] = 'M';
  put32(header + 2, 54 + imageBytes);
  // The pixels start right after the two headers (14 + 40 bytes).
  put32(header + 10, 54);
  put32(header + 14, 40);
  put32(header + 18, w);
  put32(header + 22, h);  // positive: rows stored bottom-up
  put16(header + 26, 1);
  put16(header + 28, 32);
  put32(header + 34, imageBytes);
  put32(header + 38, 4550);  // about 116 dpi
  put32(header + 42, 4550);
}

bool writeBmp(const char* path, const uint8_t* topDownRows, int width, int height, int pitch) {
  uint8_t header[54];
  bmpHeader(header, width, height);
  const size_t rowBytes = 4 * static_cast<size_t>(width);
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height));
  for (int i = 0; i < height; ++i) {
    // Output row i takes source row height - 1 - i: with 480 rows, row 0 of the file is the bottom
    // row 479. Only rowBytes of each row are copied, so `pitch` may be larger.
    const uint8_t* source = topDownRows + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(pitch);
    std::copy(source, source + rowBytes, pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * i));
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
            std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
  // fclose runs even after a failed write, and any failure removes the partial file.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path);
  return ok;
}

std::string nextShotName() {
  for (;;) {
    std::string name = shotPrefix + std::to_string(shotNumber) + ".bmp";
    ++shotNumber;
    // Any name that fails to open for reading counts as free.
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return name;
    std::fclose(f);
  }
}

void drawScreenshotFrame() {
  // Kept so that the player's choice is restored after the forced lighting.
  const int chosenLights = lightCount, chosenShadows = shadowsOn;
  lightCount = 12;
  shadowsOn = 1;
  // The picture itself, without the notes of drawScene; drawn even in a
  // runner that otherwise draws only its own shots.
  if (gpuReady()) renderScene(world.boxes, world.boxCount);
  else drawScene();
  lightCount = chosenLights;
  shadowsOn = chosenShadows;
}

void saveScreenshot(const char* prefix, int firstNumber) {
  const std::string folder = screenshotFolder();
  // Without a folder the bare prefix names files in the current folder.
  shotPrefix = folder.empty() ? prefix : folder + "/" + prefix;
  shotNumber = firstNumber;
  const int pitch = 4 * modeWidth;
  std::vector<uint8_t> rows;
  if (modeWidth > 0 && modeHeight > 0) rows.resize(static_cast<size_t>(pitch) * static_cast<size_t>(modeHeight));
  // The picture is read before any folder is made, so a failed read creates nothing.
  if (rows.empty() || !gpuReadBackBuffer(rows.data(), pitch)) {
    reportProblem("Screenshot not saved", "there is no picture to read");
    return;
  }
  if (!folder.empty() && !makeDirectories(folder, 0700)) {
    reportProblem("Screenshot not saved", folder + ": " + std::strerror(errno));
    return;
  }
  std::string name = nextShotName();
  // Cleared so that a failure that sets no errno is reported as "cannot write".
  errno = 0;
  if (!writeBmp(name.c_str(), rows.data(), modeWidth, modeHeight, pitch))
    reportProblem("Screenshot not saved", name + ": " + (errno ? std::strerror(errno) : "cannot write"));
  else
    showRemark("Screenshot saved: " + name);
}
