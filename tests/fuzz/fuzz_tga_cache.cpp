// The cache reader on arbitrary file contents: never a read outside the file,
// a refused file leaves the image untouched, and a file is accepted for a
// program only if it is accepted at all and names exactly that program.
// A cache file is 196 626 bytes and more: run with -max_len=196881 (the
// largest file the reader looks at) and the seed in corpus/fuzz_tga_cache,
// a texture the game wrote, or the search never reaches the accept path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "texgen/texture_cache.h"
#include "texgen/texture_programs.h"

// The core is linked whole; it runs the player's configuration.
int editorMode = 0;

namespace {

bool decodeChecked(const uint8_t* data, size_t size, TextureImage& image, const std::string* id) {
  for (uint32_t& p : image.pixels) p = 0xFF000000;  // no decoded pixel has a top byte
  bool ok = decodeTextureCacheFile(data, size, image, id);
  for (uint32_t p : image.pixels) {
    if (ok == (p == 0xFF000000)) std::abort();
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto any = std::make_unique<TextureImage>();
  static auto named = std::make_unique<TextureImage>();
  // The seed is texture 20's file.
  static const std::string id = textureCacheId(gameTexturePrograms[20].bytes, gameTexturePrograms[20].size);
  const bool anyOk = decodeChecked(data, size, *any, nullptr);
  const bool namedOk = decodeChecked(data, size, *named, &id);
  if (namedOk && (!anyOk || std::memcmp(any->pixels, named->pixels, sizeof any->pixels) != 0)) std::abort();
  return 0;
}
