// The cache reader on arbitrary file contents: never a read outside the file,
// and a refused file leaves the image untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "texgen/texture_cache.h"

// The core is linked whole; it runs the player's configuration.
int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto image = std::make_unique<TextureImage>();
  for (uint32_t& p : image->pixels) p = 0xFF000000;  // no decoded pixel has a top byte
  bool ok = decodeTextureCacheFile(data, size, *image);
  for (uint32_t p : image->pixels) {
    if (ok == (p == 0xFF000000)) std::abort();
  }
  return 0;
}
