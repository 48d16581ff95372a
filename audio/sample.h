#pragma once
// One instrument sample as the mixer plays it.
#include <cstdint>

// Loop modes of a sample.
constexpr uint8_t LoopNone = 1;      // played once; the "loop" is the whole sample
constexpr uint8_t LoopForward = 2;   // loopStart .. loopStart + loopLength - 1 repeated
constexpr uint8_t LoopPingPong = 4;  // loop played forward, then backward, and so on

struct Sample {
  int16_t* data;          // frames, with one extra frame after the loop end for interpolation; null when empty
  uint32_t length;        // frames
  uint32_t loopStart;     // frames
  uint32_t loopLength;    // frames (the whole sample for LoopNone)
  uint8_t volume;         // 0 .. 64
  int8_t finetune;        // signed, 1/128 of a semitone
  int32_t pan;            // 0 (left) .. 255 (right)
  uint8_t bits;           // always 16 once loaded
  uint8_t loopMode;       // LoopNone, LoopForward or LoopPingPong
  int8_t relativeNote;    // semitones added to the played note
};
