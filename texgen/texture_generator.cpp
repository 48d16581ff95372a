/*
 * Turns a list of programs into images. For each, it tries the cache file first; otherwise it
 * copies an earlier image of the same program or runs the interpreter, then writes the result to
 * the cache. The shared textureCache.counter names each file, and one TextureProgress totals every
 * declared operation of the list.
 */
#include "texgen/texture_generator.h"

#include <cstring>
#include <memory>

#include "texgen/texture_cache.h"

TextureSource runTextureProgram(TextureWorkspace& w, const TextureProgram& program,
                                TextureImage& destination, TextureProgress& progress,
                                const TextureImage* sameProgramImage) {
  const int count = textureOperationCount(program);
  const std::string path = textureCache.enabled ? textureCachePath() : std::string();
  const std::string id = path.empty() ? std::string() : textureCacheId(program.bytes, program.size);
  if (!path.empty() && readTextureCacheFile(path, id, w.fileBuffer, destination)) {
    textureCache.counter += 1;
    // Cached and copied images advance progress by their whole count at once; interpreted ones
    // advance per operation inside the interpreter.
    progress.advance(count);
    return TextureSource::Cache;
  }
  if (sameProgramImage) {
    std::memcpy(destination.pixels, sameProgramImage->pixels, sizeof destination.pixels);
    progress.advance(count);
  } else if (!interpretTextureProgram(w, program, destination, progress)) {
    // Returning before the increment keeps the counter, so the next texture takes this file name.
    return TextureSource::Unsigned;
  }
  if (!path.empty()) writeTextureCacheFile(path, id, destination, w.fileBuffer);
  textureCache.counter += 1;
  return TextureSource::Generated;
}

std::vector<TextureImage> generateTextures(const TextureProgram* programs,
                                           TextureProgressCallback callback) {
  size_t count = 0;
  TextureProgress progress;
  progress.callback = callback;
  while (programs[count].bytes) progress.total += textureOperationCount(programs[count++]);

  std::vector<TextureImage> images(count);
  std::vector<TextureSource> sources(count);
  auto w = std::make_unique<TextureWorkspace>();
  for (size_t i = 0; i < count; i++) {
    // Textures that share a program are identical: generate each program once.
    const TextureImage* same = nullptr;
    // Only earlier generated images qualify, and programs match by identical bytes pointer and
    // size, not by content.
    for (size_t j = 0; j < i && !same; j++) {
      if (sources[j] == TextureSource::Generated && programs[j].bytes == programs[i].bytes &&
          programs[j].size == programs[i].size) {
        same = &images[j];
      }
    }
    sources[i] = runTextureProgram(*w, programs[i], images[i], progress, same);
  }
  return images;
}
