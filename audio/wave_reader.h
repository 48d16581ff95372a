#pragma once
// Reading the stored sound recordings: mono GSM 6.10 RIFF WAVE files in one
// fixed layout ("fmt " of 20 bytes, a "fact" chunk, the data's size at
// offset 56 and its bytes from offset 60).
#include <cstddef>
#include <cstdint>

constexpr int GsmBlockBytes = 65;      // one WAVE block: a 33-byte and a 32-byte frame
constexpr int GsmBlockSamples = 320;   // samples decoded from one block

struct GsmWave {
  int sampleRate;          // Hz
  int sampleCount;         // samples of sound (the last block is padded)
  const uint8_t* blocks;   // blockCount blocks of 65 bytes, inside the file
  int blockCount;
};

// Checks the layout and fills `wave`; false (with a reason in *error when
// given) for anything else. Never reads outside bytes[0 .. size).
bool readGsmWave(const uint8_t* bytes, size_t size, GsmWave& wave, const char** error = nullptr);
