/*
 * Builds the brightness table on first call into a function-local static under round-to-nearest,
 * restoring the caller's rounding mode afterwards, and hands out a reference to it.
 */
#include "texgen/brightness_table.h"

#include <cfenv>

namespace {
struct Table {
  BrightnessTable rows;
  Table() {
    // The float rows are defined under round-to-nearest, whatever the caller's mode.
    int savedRounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    for (int a = 0; a < 256; a++) {
      for (int v = 0; v < 256; v++) {
        if (a < 128) {
          // Row 127 gives 127·v/127 = v, the identity, and row 0 is all black; row 128 (k = 0) is
          // the identity again.
          rows[a][v] = static_cast<uint8_t>(a * v / 127);
        } else {
          float k = static_cast<float>(a - 128);
          float value = 255.0f - (1.0f - k / 127.0f) * static_cast<float>(255 - v);
          rows[a][v] = static_cast<uint8_t>(static_cast<int>(value));
        }
      }
    }
    std::fesetround(savedRounding);
  }
};
}  // namespace

const BrightnessTable& brightnessTable() {
  static const Table table;
  return table.rows;
}
