/*
 * Names the cache files from a running counter, builds the image ID that records which program
 * made an image, and converts between a TextureImage and 24-bit TGA bytes. Reading goes file, then
 * caller's buffer, then decodeTextureCacheFile, which rejects a wrong layout or a differing ID.
 * Writing goes encodeTextureCacheFile, then buffer, then a temporary file, then a rename. The
 * shared textureCache picks the folder and the counter.
 */
#include "texgen/texture_cache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "texgen/texture_workspace.h"

TextureCache textureCache;

namespace {
constexpr int imageTypeTrueColour = 2;
constexpr uint8_t descriptorTopDown = 0x20;
constexpr uint8_t descriptorRightToLeft = 0x10;

// Raise this when a change to the generator (an operation, the sampler)
// changes the images a program makes, so that older cache files are made again.
constexpr int generatorVersion = 1;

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

// %05d sets only a minimum width: 123456 gives "tex123456.tga", still well inside the 32-byte
// buffer.
std::string textureCacheFileName(int counter) {
  char name[32];
  std::snprintf(name, sizeof name, "tex%05d.tga", counter);
  return name;
}

std::string userTextureCacheDirectory() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::string folder;
  // A relative or empty XDG_CACHE_HOME is ignored in favour of HOME.
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    folder = std::string(home) + "/.cache";
  }
  return folder + "/Fernwick/Tumblefolk";
}

std::string textureCachePath() {
  const std::string folder = textureCache.directory.empty() ? userTextureCacheDirectory() : textureCache.directory;
  if (folder.empty()) return "";
  return folder + "/" + textureCacheFileName(textureCache.counter);
}

std::string textureCacheId(const uint8_t* program, size_t size) {
  // Each byte is folded in by XOR, then multiply. The version goes into the text beside the hash,
  // so raising generatorVersion changes every ID.
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (size_t i = 0; i < size; i++) {
    hash ^= program[i];
    hash *= 1099511628211ull;
  }
  char id[64];
  std::snprintf(id, sizeof id, "Tumblefolk texture v%d program %016llx", generatorVersion,
                static_cast<unsigned long long>(hash));
  return id;
}

bool decodeTextureCacheFile(const uint8_t* file, size_t size, TextureImage& image,
                            const std::string* expectedId) {
  // The fixed header must be present before any of its fields, file[17] included, are read.
  if (size < static_cast<size_t>(cacheHeaderSize)) return false;
  const int idLength = file[0];
  const uint8_t descriptor = file[17];
  if (file[1] != 0 || file[2] != imageTypeTrueColour || readLittle16(file + 12) != textureSize ||
      readLittle16(file + 14) != textureSize || file[16] != 24 || (descriptor & descriptorRightToLeft)) {
    return false;
  }
  // The ID sits between header and pixels, so the pixels start up to 255 bytes later. Bytes past
  // the pixels are ignored.
  const size_t start = static_cast<size_t>(cacheHeaderSize + idLength);
  if (size < start + cachePixelBytes) return false;
  if (expectedId && (expectedId->size() != static_cast<size_t>(idLength) ||
                     std::memcmp(expectedId->data(), file + cacheHeaderSize, static_cast<size_t>(idLength)) != 0)) {
    return false;
  }
  const uint8_t* source = file + start;
  for (int fileRow = 0; fileRow < textureSize; fileRow++) {
    // With the top-down bit clear, file row 0 is image row 255.
    const int row = (descriptor & descriptorTopDown) ? fileRow : textureSize - 1 - fileRow;
    uint32_t* out = image.pixels + row * textureSize;
    for (int column = 0; column < textureSize; column++, source += 3) {
      // Stored order is blue, green, red, so the bytes are reversed here; the result's top byte is
      // 0.
      out[column] = makePixel(source[2], source[1], source[0]);
    }
  }
  return true;
}

size_t encodeTextureCacheFile(const TextureImage& image, const std::string& id, uint8_t* file) {
  const size_t idLength = std::min<size_t>(id.size(), 255);
  // Zeroing leaves the colour map, origin and descriptor at 0, which declares bottom-to-top rows
  // and matches the loop below.
  std::memset(file, 0, cacheHeaderSize);
  file[0] = static_cast<uint8_t>(idLength);
  file[2] = imageTypeTrueColour;
  file[12] = textureSize & 0xFF;
  file[13] = textureSize >> 8;
  file[14] = textureSize & 0xFF;
  file[15] = textureSize >> 8;
  file[16] = 24;
  std::memcpy(file + cacheHeaderSize, id.data(), idLength);
  uint8_t* out = file + cacheHeaderSize + idLength;
  for (int row = textureSize - 1; row >= 0; row--) {
    const uint32_t* in = image.pixels + row * textureSize;
    for (int column = 0; column < textureSize; column++, out += 3) {
      // Only the low three bytes are kept, in blue, green, red order.
      out[0] = static_cast<uint8_t>(in[column]);
      out[1] = static_cast<uint8_t>(in[column] >> 8);
      out[2] = static_cast<uint8_t>(in[column] >> 16);
    }
  }
  return cacheFileSize + idLength;
}

bool readTextureCacheFile(const std::string& path, const std::string& id, uint8_t* buffer,
                          TextureImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // A longer file is cut at the buffer's size; decoding needs only the header, the ID and the
  // pixels.
  size_t size = std::fread(buffer, 1, cacheFileMaxSize, file);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed && decodeTextureCacheFile(buffer, size, image, &id);
}

bool writeTextureCacheFile(const std::string& path, const std::string& id, const TextureImage& image,
                           uint8_t* buffer) {
  const size_t size = encodeTextureCacheFile(image, id, buffer);
  const std::string temporary = temporaryPathFor(path);
  // Mode "x" makes the open fail, rather than overwrite, if the temporary name already exists.
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (!file) {
    // The first write makes the folder (and its parents).
    std::error_code ignored;
    // Errors are ignored; the second fopen decides whether writing goes ahead.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    file = std::fopen(temporary.c_str(), "wbx");
  }
  if (!file) return false;
  bool written = std::fwrite(buffer, 1, size, file) == size;
  // fclose can fail while flushing, so its result counts toward success.
  written = (std::fclose(file) == 0) && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}
