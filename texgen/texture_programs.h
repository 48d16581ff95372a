#pragma once
// The game's 23 texture programs and what the renderer makes of each image.
#include "texgen/texture_interpreter.h"

constexpr int gameTextureCount = 23;

// The 23 programs in texture order, then an entry with null bytes: the list to
// hand to generateTextures. Textures that share a program are identical.
extern const TextureProgram gameTexturePrograms[gameTextureCount + 1];

// Image i of the list belongs to material i / 2: an even i is the source of
// that material's normal map (its blue byte is the height), an odd i its
// colour map. Images 8..17 are the sign materials 4..8 that the renderer
// prints the menu labels on.
inline int materialOfTexture(int image) { return image / 2; }
inline bool isNormalMapSource(int image) { return image % 2 == 0; }
