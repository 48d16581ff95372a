#pragma once
// The sound effects' recordings: mono GSM 6.10 WAVE files made by
// tools/make_sounds, one per recording, embedded by the build from
// data/sounds/*.wav (into the build folder's generated/data/sound_recordings.cpp).
#include <cstddef>
#include <cstdint>

struct Recording {
  const uint8_t* bytes;  // the whole WAVE file
  size_t size;           // bytes
};

constexpr int RecordingCount = 6;
// thump, wood breaking, heavy step, light knock, cheer, box hit
extern const Recording recordings[RecordingCount];
