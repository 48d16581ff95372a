#pragma once
// Generating the game's textures: every program of a list run (or its image
// loaded from the cache) into one image each.
#include <vector>

#include "texgen/texture_image.h"
#include "texgen/texture_interpreter.h"
#include "texgen/texture_workspace.h"

// One image per program of `programs` (a list ended by a null `bytes`), in
// list order; see texture_image.h for the pixel layout. `progress` (may be
// null) is told the fraction of all operations done after every operation and
// after every image loaded from the cache. The workspace is allocated for the
// call and released before it returns. With textureCache.enabled, each image
// is read from its cache file when a valid one made from the same program
// exists, else generated and written to that file; either way the cache name counter advances.
std::vector<TextureImage> generateTextures(const TextureProgram* programs,
                                           TextureProgressCallback progress);

// Where one texture came from.
enum class TextureSource { Cache, Generated, Unsigned };

// One texture of a list: loaded from the current cache file, or generated (a
// copy of `sameProgramImage` when given: an earlier generated image of the
// identical program) and written to it; the cache counter then advances. A
// program without "ATG" leaves `destination` as it was, writes no file and
// leaves the counter where it is.
TextureSource runTextureProgram(TextureWorkspace& w, const TextureProgram& program,
                                TextureImage& destination, TextureProgress& progress,
                                const TextureImage* sameProgramImage = nullptr);
