#pragma once
// The interpreter's buffers: the four layers a program works on, the
// operations' scratch images and the file buffer of the cache. One workspace is
// allocated for a whole run of generateTextures; operations never allocate.
#include <cstdint>

#include "texgen/texture_image.h"

constexpr int layerCount = 4;
// Largest cache file the reader looks at: header, an image ID of up to 255
// bytes, then 256 × 256 pixels of 3 bytes.
constexpr int cacheHeaderSize = 18;
constexpr int cachePixelBytes = texturePixelCount * 3;
constexpr int cacheFileSize = cacheHeaderSize + cachePixelBytes;  // what we write
constexpr int cacheFileMaxSize = cacheHeaderSize + 255 + cachePixelBytes;

struct TextureWorkspace {
  TextureImage layers[layerCount];  // a program's layers; layer 0 is its result
  TextureImage work[2];             // whole-image temporaries (replaced layers, noise sums)
  float floatWork[2][texturePixelCount];   // smoothNoise: grid samples, then the row pass
  uint8_t distanceTable[textureSize][2 * textureSize];  // cellDistance: each row twice over
  uint8_t nearestDistance[texturePixelCount];            // cellDistance: the running minimum
  uint8_t fileBuffer[cacheFileMaxSize];    // one cache file, read or written
  uint32_t seed = 0;  // noise seed; set by fractalNoise, cellDistance and smoothNoise
};

inline bool isLayer(int layer) { return layer >= 0 && layer < layerCount; }
