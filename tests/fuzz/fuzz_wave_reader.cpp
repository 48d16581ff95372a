// Any bytes as a stored recording: the reader must refuse or accept them
// without reading outside, and an accepted file must decode within bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/wave_reader.h"
#include "platform/audio.h"

int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  GsmWave wave;
  if (!readGsmWave(bytes.data(), bytes.size(), wave)) return 0;
  std::vector<int16_t> samples(static_cast<size_t>(wave.blockCount) * GsmBlockSamples);
  gsmDecodeWav49(wave.blocks, wave.blockCount, samples.data());
  return 0;
}
