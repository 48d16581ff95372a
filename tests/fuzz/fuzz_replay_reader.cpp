// Any bytes as a replay file: refused with a message or read into a replay
// whose every tick's events can be walked, and which encodes back to the
// same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/replay.h"

int editorMode = 0;

namespace {

void check(const uint8_t* data, size_t size) {
  Replay replay;
  std::string error;
  if (!decodeReplay(data, size, replay, error)) {
    if (error.empty()) std::abort();
    return;
  }
  if (replay.firstEvent.size() != replay.tickCount + 1u) std::abort();
  for (uint32_t t = 0; t < replay.tickCount; t++)
    if (replay.firstEvent[t] > replay.firstEvent[t + 1] || replay.firstEvent[t + 1] > replay.events.size()) std::abort();
  std::vector<uint8_t> again = encodeReplay(replay);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(data, size);
  // Again with the checksum made right, so that the field checks behind it
  // see the mutations too.
  if (size >= 4) {
    std::vector<uint8_t> sealed(data, data + size);
    uint32_t crc = replayChecksum(sealed.data(), size - 4);
    for (int i = 0; i < 4; i++) sealed[size - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
    check(sealed.data(), size);
  }
  return 0;
}
