#pragma once
// The game's music: an XM module that tools/make_music makes during the
// build (into the build folder's generated/data/music_module.cpp).
#include <cstddef>
#include <cstdint>

extern const uint8_t musicModule[];
extern const size_t musicModuleSize;
