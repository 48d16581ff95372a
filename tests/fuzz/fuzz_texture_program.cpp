// Texture programs of arbitrary bytes: every operation with every parameter,
// truncated programs and bitmap data, without reading outside the program or
// the four layers. The operation count is capped so that one input stays fast.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "texgen/texture_interpreter.h"

// The core is linked whole; it runs the player's configuration.
int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto w = std::make_unique<TextureWorkspace>();
  static auto image = std::make_unique<TextureImage>();
  // "ATG" and the count come first; the input supplies the count (limited to
  // 12) and the operations. Blur passes, directional-blur samples and the
  // cell operation's points are limited too (where the operations line up on
  // 9 bytes): hundreds of full passes per input would only slow the search
  // down, and twelve cell operations of 255 points each exceed the time limit.
  if (size < 1) return 0;
  std::vector<uint8_t> program = {'A', 'T', 'G', static_cast<uint8_t>(data[0] % 13)};
  program.insert(program.end(), data + 1, data + size);
  for (size_t at = 4; at + 9 <= program.size(); at += 9) {
    if (program[at] == 15) program[at + 2] &= 7;
    if (program[at] == 18) program[at + 4] &= 7;
    if (program[at] == 3) program[at + 3] &= 7;
  }
  program.shrink_to_fit();
  TextureProgress progress;
  progress.total = textureOperationCount(TextureProgram{program.data(), program.size()});
  interpretTextureProgram(*w, TextureProgram{program.data(), program.size()}, *image, progress);
  if (progress.done != progress.total) std::abort();
  for (uint32_t p : image->pixels) {
    if (p >> 24) std::abort();  // the top byte stays 0
  }
  return 0;
}
