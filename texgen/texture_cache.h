#pragma once
// The cache of generated images: one TGA file per texture of the list,
// "tex00000.tga", "tex00001.tga", ... in the order the textures are handled,
// kept in the user's cache folder ($XDG_CACHE_HOME/Fernwick/Tumblefolk/, by
// default ~/.cache/...) and read instead of generating when a valid file made
// from the same program is present.
//
// File layout (what we write): an 18-byte header (image ID length, no colour
// map, image type 2 = uncompressed true colour, origin 0, 256 × 256, 24 bits
// per pixel, descriptor 0 = rows bottom to top), the image ID naming what the
// image was made from (textureCacheId), then the rows from image row 255 up
// to row 0, each pixel blue, green, red.
#include <cstddef>
#include <cstdint>
#include <string>

#include "texgen/texture_image.h"

struct TextureCache {
  bool enabled = true;    // read and write cache files (the game always does)
  std::string directory;  // folder of the files; empty: the user's cache folder
  int counter = 0;        // textures handled since the process started: names the next file
};
extern TextureCache textureCache;

// "tex00000.tga" for 0, "tex00010.tga" for 10, ...
std::string textureCacheFileName(int counter);
// The user's cache folder: "$XDG_CACHE_HOME/Fernwick/Tumblefolk" when that
// variable holds an absolute path, else "$HOME/.cache/Fernwick/Tumblefolk";
// empty when neither is known (nothing is cached then).
std::string userTextureCacheDirectory();
// The cache file for textureCache.counter, inside textureCache.directory (or
// the user's cache folder); empty when there is no folder to use.
std::string textureCachePath();

// What an image was made from, stored as the file's image ID: a hash of the
// program's bytes and of the generator's version. A file whose ID differs is
// stale and made again.
std::string textureCacheId(const uint8_t* program, size_t size);

// Decodes a cache file held in memory: a 256 × 256, 24-bit, uncompressed
// true-colour TGA without colour map, rows bottom-up or (descriptor bit 5)
// top-down. With `expectedId`, its image ID must be exactly that text;
// without, any ID is skipped. Anything else, or fewer bytes than the pixels
// need, returns false and leaves `image` untouched.
bool decodeTextureCacheFile(const uint8_t* file, size_t size, TextureImage& image,
                            const std::string* expectedId = nullptr);
// Encodes `image` with the image ID `id` (at most 255 bytes) as the cache
// file layout above into `file`; returns the file's size (cacheFileSize + the
// ID's length).
size_t encodeTextureCacheFile(const TextureImage& image, const std::string& id, uint8_t* file);

// Reads and decodes the file at `path` through `buffer` (cacheFileMaxSize
// bytes). False for a missing, unreadable, invalid or stale file.
bool readTextureCacheFile(const std::string& path, const std::string& id, uint8_t* buffer,
                          TextureImage& image);
// Writes `image` with `id` to `path` through `buffer` (cacheFileMaxSize
// bytes), creating the folder if needed: to a temporary file beside it,
// renamed over `path` once complete, so a crash never leaves a partial file
// under the cache name. False if it failed (the temporary file is removed; a
// previous file at `path` stays).
bool writeTextureCacheFile(const std::string& path, const std::string& id, const TextureImage& image,
                           uint8_t* buffer);
