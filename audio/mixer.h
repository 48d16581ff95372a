#pragma once
// The software mixer: up to 64 voices played from 16-bit samples into a
// stereo float buffer, with linear interpolation, volume ramps and loops.
#include <cstdint>

#include "audio/sample.h"

constexpr int VoiceCount = 256;       // size of the voice table
constexpr int MixedVoiceCount = 64;   // voices the mixer plays
constexpr int DirectionForward = 1;
constexpr int DirectionBackward = 2;

struct Voice {
  int32_t index;           // the voice's own position in the table
  int32_t volume;          // 0 .. 127
  int32_t pan;             // 0 (left) .. 255 (right)
  uint32_t startOffset;    // frame at which the next trigger starts the sample
  const Sample* sample;    // null: silent
  int32_t leftVolume;      // volume * (255 - pan) / 255
  int32_t rightVolume;     // volume * pan / 255
  uint32_t position;       // play position, whole frames
  uint32_t fraction;       // play position, fraction of a frame in 1/2^32
  uint32_t stepFraction;   // frames advanced per output frame, fraction in 1/2^32
  uint32_t stepInteger;    // frames advanced per output frame, whole part
  int32_t direction;       // DirectionForward or DirectionBackward (inside a ping-pong loop)
  int32_t targetLeft;      // left volume the running ramp heads for
  int32_t targetRight;     // right volume the running ramp heads for
  int32_t rampLeft;        // current ramped left volume x 256
  int32_t rampRight;       // current ramped right volume x 256
  float rampDeltaLeft;     // per-frame change of the ramped left volume, 1.0 = full scale
  float rampDeltaRight;    // per-frame change of the ramped right volume
  int32_t rampFrames;      // frames left in the running ramp
};

struct MixerState {
  int mixRate;             // mixing rate R, frames per second
  float inverseRate;       // 1 / R
  int blockFrames;         // B: frames per block (884 at 44100)
  int ringFrames;          // N: frames in the output ring (100 blocks)
  int rampSteps;           // frames of a volume ramp (128 at 44100)
  float inverseRampSteps;  // 1 / rampSteps
  Voice voices[VoiceCount];
};

extern MixerState mixer;

// Sets the rate and the sizes derived from it and clears the voice table.
void resetMixer(int rate);
// Recomputes leftVolume and rightVolume from volume and pan.
void setVoiceVolumes(Voice& voice);
// Sets the voice's step for playing at `frequency` Hz (at least 100 Hz).
void setVoiceFrequency(Voice& voice, uint32_t frequency);
// Adds the voices 0..63 into `destination` (n interleaved stereo frames).
void mixVoices(float* destination, int n);
