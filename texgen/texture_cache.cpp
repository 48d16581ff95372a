#include "texgen/texture_cache.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "texgen/texture_workspace.h"

TextureCache textureCache;

namespace {
constexpr int imageTypeTrueColour = 2;
constexpr uint8_t descriptorTopDown = 0x20;
constexpr uint8_t descriptorRightToLeft = 0x10;

inline int readLittle16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A name beside `path` that no other writer is likely to pick: the clock and
// an address (randomised per process) mixed together.
std::string temporaryPathFor(const std::string& path) {
  static int local;
  auto mix = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (reinterpret_cast<uintptr_t>(&local) << 16);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", mix);
  return path + suffix;
}
}  // namespace

std::string textureCacheFileName(int counter) {
  char name[32];
  std::snprintf(name, sizeof name, "tex%05d.tga", counter);
  return name;
}

std::string textureCachePath() {
  std::string name = textureCacheFileName(textureCache.counter);
  if (textureCache.directory.empty()) return name;
  return textureCache.directory + "/" + name;
}

bool decodeTextureCacheFile(const uint8_t* file, size_t size, TextureImage& image) {
  if (size < static_cast<size_t>(cacheHeaderSize)) return false;
  const int idLength = file[0];
  const uint8_t descriptor = file[17];
  if (file[1] != 0 || file[2] != imageTypeTrueColour || readLittle16(file + 12) != textureSize ||
      readLittle16(file + 14) != textureSize || file[16] != 24 || (descriptor & descriptorRightToLeft)) {
    return false;
  }
  const size_t start = static_cast<size_t>(cacheHeaderSize + idLength);
  if (size < start + cachePixelBytes) return false;
  const uint8_t* source = file + start;
  for (int fileRow = 0; fileRow < textureSize; fileRow++) {
    const int row = (descriptor & descriptorTopDown) ? fileRow : textureSize - 1 - fileRow;
    uint32_t* out = image.pixels + row * textureSize;
    for (int column = 0; column < textureSize; column++, source += 3) {
      out[column] = makePixel(source[2], source[1], source[0]);
    }
  }
  return true;
}

void encodeTextureCacheFile(const TextureImage& image, uint8_t* file) {
  std::memset(file, 0, cacheHeaderSize);
  file[2] = imageTypeTrueColour;
  file[12] = textureSize & 0xFF;
  file[13] = textureSize >> 8;
  file[14] = textureSize & 0xFF;
  file[15] = textureSize >> 8;
  file[16] = 24;
  uint8_t* out = file + cacheHeaderSize;
  for (int row = textureSize - 1; row >= 0; row--) {
    const uint32_t* in = image.pixels + row * textureSize;
    for (int column = 0; column < textureSize; column++, out += 3) {
      out[0] = static_cast<uint8_t>(in[column]);
      out[1] = static_cast<uint8_t>(in[column] >> 8);
      out[2] = static_cast<uint8_t>(in[column] >> 16);
    }
  }
}

bool readTextureCacheFile(const std::string& path, uint8_t* buffer, TextureImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  size_t size = std::fread(buffer, 1, cacheFileMaxSize, file);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed && decodeTextureCacheFile(buffer, size, image);
}

bool writeTextureCacheFile(const std::string& path, const TextureImage& image, uint8_t* buffer) {
  encodeTextureCacheFile(image, buffer);
  const std::string temporary = temporaryPathFor(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (!file) return false;
  bool written = std::fwrite(buffer, 1, cacheFileSize, file) == static_cast<size_t>(cacheFileSize);
  written = (std::fclose(file) == 0) && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}
