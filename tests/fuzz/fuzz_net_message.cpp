// Any bytes as a message from another machine: refused with a reason, or
// decoded into a message whose events are all ones the simulation knows, and
// which encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/net_protocol.h"

int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NetMessage m;
  std::string error;
  if (!decodeNetMessage(data, size, m, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (m.eventCount < 0 || m.eventCount > maxBundleEvents) std::abort();
  for (int i = 0; i < m.eventCount; i++)
    if (m.events[i].source >= maxInputSources || m.events[i].kind == 0 || m.events[i].kind > InputSlotDriver)
      std::abort();
  // The joiner's check must answer too, whatever it was given.
  if (m.type == NetInputs) checkPeerInputs(m, 1, 2, error);
  std::vector<uint8_t> again = encodeNetMessage(m);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
