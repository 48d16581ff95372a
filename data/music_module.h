#pragma once
// The game's music: an XM module made by tools/make_music.
#include <cstddef>
#include <cstdint>

extern const uint8_t musicModule[];
extern const size_t musicModuleSize;
