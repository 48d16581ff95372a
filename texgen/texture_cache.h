#pragma once
// The cache of generated images: one TGA file per texture of the list,
// "tex00000.tga", "tex00001.tga", ... in the order the textures are handled,
// read instead of generating when a valid one is present.
//
// File layout (what we write, 196626 bytes): an 18-byte header (no image ID,
// no colour map, image type 2 = uncompressed true colour, origin 0, 256 × 256,
// 24 bits per pixel, descriptor 0 = rows bottom to top), then the rows from
// image row 255 up to row 0, each pixel blue, green, red.
#include <cstddef>
#include <cstdint>
#include <string>

#include "texgen/texture_image.h"

struct TextureCache {
  bool enabled = true;    // read and write cache files (the game always does)
  std::string directory;  // folder of the files; empty: the current directory
  int counter = 0;        // textures handled since the process started: names the next file
};
extern TextureCache textureCache;

// "tex00000.tga" for 0, "tex00010.tga" for 10, ...
std::string textureCacheFileName(int counter);
// The cache file for textureCache.counter, inside textureCache.directory.
std::string textureCachePath();

// Decodes a cache file held in memory: a 256 × 256, 24-bit, uncompressed
// true-colour TGA without colour map, rows bottom-up or (descriptor bit 5)
// top-down, an image ID skipped. Anything else, or fewer bytes than the
// pixels need, returns false and leaves `image` untouched.
bool decodeTextureCacheFile(const uint8_t* file, size_t size, TextureImage& image);
// Encodes `image` as the cache file layout above into `file` (196626 bytes).
void encodeTextureCacheFile(const TextureImage& image, uint8_t* file);

// Reads and decodes the file at `path` through `buffer` (cacheFileMaxSize
// bytes). False for a missing, unreadable or invalid file.
bool readTextureCacheFile(const std::string& path, uint8_t* buffer, TextureImage& image);
// Writes `image` to `path` through `buffer` (at least cacheFileSize bytes): to
// a temporary file beside it, renamed over `path` once complete, so a crash
// never leaves a partial file under the cache name. False if it failed (the
// temporary file is removed; a previous file at `path` stays).
bool writeTextureCacheFile(const std::string& path, const TextureImage& image, uint8_t* buffer);
