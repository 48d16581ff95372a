// Any bytes as a replay file: refused with a message or read into a replay
// whose every tick's events can be walked, and which encodes back to the
// same bytes.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/replay.h"

int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay replay;
  std::string error;
  if (!decodeReplay(data, size, replay, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (replay.firstEvent.size() != replay.tickCount + 1u) std::abort();
  for (uint32_t t = 0; t < replay.tickCount; t++)
    if (replay.firstEvent[t] > replay.firstEvent[t + 1] || replay.firstEvent[t + 1] > replay.events.size()) std::abort();
  std::vector<uint8_t> again = encodeReplay(replay);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
