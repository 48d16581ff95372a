/*
 * Checks that a byte array is a mono GSM 6.10 WAVE file with a fixed layout and points at its
 * encoded blocks without copying them. After the size test every check reads within the first 60
 * bytes, and each failure goes through refuse, which fills the optional error text.
 */
#include "audio/wave_reader.h"

#include <cstring>

namespace {

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// Little-endian: the bytes 0x31, 0x00 read as 49.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool refuse(const char** error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool readGsmWave(const uint8_t* bytes, size_t size, GsmWave& wave, const char** error) {
  if (bytes == nullptr || size < 60) return refuse(error, "shorter than a WAVE header");
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return refuse(error, "not a RIFF WAVE file");
  if (std::memcmp(bytes + 12, "fmt ", 4) != 0 || le32(bytes + 16) != 20)
    return refuse(error, "no 20-byte format chunk at offset 12");
  if (le16(bytes + 20) != 49) return refuse(error, "not GSM 6.10");
  if (le16(bytes + 22) != 1) return refuse(error, "not mono");
  uint32_t rate = le32(bytes + 24);
  if (rate < 1000 || rate > 192000) return refuse(error, "sample rate out of range");
  if (le16(bytes + 32) != GsmBlockBytes || le16(bytes + 38) != GsmBlockSamples)
    return refuse(error, "not 65-byte blocks of 320 samples");
  if (std::memcmp(bytes + 40, "fact", 4) != 0 || le32(bytes + 44) != 4)
    return refuse(error, "no fact chunk at offset 40");
  if (std::memcmp(bytes + 52, "data", 4) != 0) return refuse(error, "no data chunk at offset 52");
  uint32_t dataSize = le32(bytes + 56);
  // size is at least 60 here, so size - 60 cannot wrap.
  if (dataSize > size - 60) return refuse(error, "data runs past the end of the file");
  // A partial trailing block is dropped: 200 data bytes give 3 blocks.
  uint32_t blocks = dataSize / GsmBlockBytes;
  uint32_t samples = le32(bytes + 48);
  if (samples == 0) return refuse(error, "no samples");
  // The 64-bit product cannot overflow; 3 blocks allow at most 960 samples.
  if (samples > static_cast<uint64_t>(blocks) * GsmBlockSamples) return refuse(error, "data shorter than its sample count");
  wave.sampleRate = static_cast<int>(rate);
  wave.sampleCount = static_cast<int>(samples);
  wave.blocks = bytes + 60;
  wave.blockCount = static_cast<int>(blocks);
  return true;
}
