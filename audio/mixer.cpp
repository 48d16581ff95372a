#include "audio/mixer.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

MixerState mixer;

void resetMixer(int rate) {
  mixer.mixRate = rate;
  mixer.inverseRate = 1.0f / static_cast<float>(rate);
  mixer.blockFrames = (rate * 20 / 1000 + 3) & ~3;
  mixer.ringFrames = (1000 / 20) * mixer.blockFrames * 2;
  mixer.rampSteps = rate * 128 / 44100;
  if (mixer.rampSteps < 1) mixer.rampSteps = 1;
  mixer.inverseRampSteps = 1.0f / static_cast<float>(mixer.rampSteps);
  std::memset(mixer.voices, 0, sizeof mixer.voices);
  for (int i = 0; i < VoiceCount; ++i) {
    mixer.voices[i].index = i;
    mixer.voices[i].direction = DirectionForward;
  }
}

void setVoiceVolumes(Voice& voice) {
  voice.leftVolume = voice.volume * (255 - voice.pan) / 255;
  voice.rightVolume = voice.volume * voice.pan / 255;
}

void setVoiceFrequency(Voice& voice, uint32_t frequency) {
  uint32_t rate = static_cast<uint32_t>(mixer.mixRate);
  uint32_t f = frequency < 100 ? 100 : frequency;
  voice.stepInteger = f / rate;
  voice.stepFraction = static_cast<uint32_t>(((static_cast<uint64_t>(f % rate) << 32) + voice.stepInteger) / rate);
}

namespace {


// Starts a ramp toward the voice's current volumes unless one is already
// heading there.
void updateRamp(Voice& v) {
  if (v.rampFrames > 0 && v.leftVolume == v.targetLeft && v.rightVolume == v.targetRight) return;
  int frames = 0;
  v.targetLeft = v.leftVolume;
  v.targetRight = v.rightVolume;
  int dl = v.leftVolume - (v.rampLeft >> 8);
  int dr = v.rightVolume - (v.rampRight >> 8);
  v.rampDeltaLeft = 0.0f;
  v.rampDeltaRight = 0.0f;
  if (dl != 0) {
    v.rampDeltaLeft = static_cast<float>(dl) * (1.0f / 255.0f) * mixer.inverseRampSteps;
    frames = mixer.rampSteps;
  }
  if (dr != 0) {
    v.rampDeltaRight = static_cast<float>(dr) * (1.0f / 255.0f) * mixer.inverseRampSteps;
    frames = mixer.rampSteps;
  }
  v.rampFrames = frames;
}

// Interpolated sample at 32.32 position `pos`.
inline float sampleAt(const int16_t* data, uint64_t pos) {
  uint32_t index = static_cast<uint32_t>(pos >> 32);
  float t = static_cast<float>(static_cast<uint32_t>(pos) >> 1) * (1.0f / 2147483648.0f);
  float s0 = data[index];
  float s1 = data[index + 1];
  return s0 + t * (s1 - s0);
}

#if defined(__SSE2__)
// Lane k of the result holds k * step's fraction part (wrapping), which
// added to a position's fraction gives the fraction k steps on.
inline __m128i fractionSteps(uint64_t step) {
  const uint32_t f = static_cast<uint32_t>(step);
  return _mm_setr_epi32(0, static_cast<int32_t>(f), static_cast<int32_t>(2 * f), static_cast<int32_t>(3 * f));
}

// The frame at `q` and the one after it, as the low and high halves of 32 bits.
inline int32_t framePair(const int16_t* q) {
  int32_t pair;
  std::memcpy(&pair, q, sizeof pair);
  return pair;
}

// Four interpolated samples from `pos` on, `step` apart (lanes hold the very
// operations sampleAt does, so the sums are the same to the bit); advances
// `pos` past them. `steps` is fractionSteps(step).
inline __m128 fourSamplesAt(const int16_t* data, uint64_t& pos, uint64_t step, __m128i steps) {
  const uint64_t p0 = pos, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
  const __m128i fractions = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(p0))), steps);
  pos = p3 + step;
  const __m128i pairs =
      _mm_setr_epi32(framePair(data + static_cast<uint32_t>(p0 >> 32)), framePair(data + static_cast<uint32_t>(p1 >> 32)),
                     framePair(data + static_cast<uint32_t>(p2 >> 32)), framePair(data + static_cast<uint32_t>(p3 >> 32)));
  const __m128 s0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
  const __m128 s1 = _mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16));
  const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fractions, 1)), _mm_set1_ps(1.0f / 2147483648.0f));
  return _mm_add_ps(s0, _mm_mul_ps(t, _mm_sub_ps(s1, s0)));
}

// Adds four mono samples `a` at the gains (left, right, left, right) of
// frames 0 and 1 and of frames 2 and 3 into the stereo frames at `d`.
inline void addFour(float* d, __m128 a, __m128 gains01, __m128 gains23) {
  _mm_storeu_ps(d, _mm_add_ps(_mm_loadu_ps(d), _mm_mul_ps(_mm_unpacklo_ps(a, a), gains01)));
  _mm_storeu_ps(d + 4, _mm_add_ps(_mm_loadu_ps(d + 4), _mm_mul_ps(_mm_unpackhi_ps(a, a), gains23)));
}
#endif

// Mixes `count` frames of one voice at fixed volumes; returns the new position.
uint64_t mixSteady(float* d, int count, const int16_t* data, uint64_t pos, uint64_t step, bool forward,
                   float vl, float vr) {
  if (vl == 0.0f && vr == 0.0f) {
    uint64_t travel = step * static_cast<uint64_t>(count);
    return forward ? pos + travel : pos - travel;
  }
  if (!forward) step = 0 - step;  // wrapping subtraction
  int i = 0;
#if defined(__SSE2__)
  const __m128 gains = _mm_setr_ps(vl, vr, vl, vr);
  const __m128i steps = fractionSteps(step);
  for (; i + 4 <= count; i += 4) {
    addFour(d, fourSamplesAt(data, pos, step, steps), gains, gains);
    d += 8;
  }
#endif
  for (; i < count; ++i) {
    float a = sampleAt(data, pos);
    pos += step;
    d[0] += a * vl;
    d[1] += a * vr;
    d += 2;
  }
  return pos;
}

// Mixes `count` frames of one voice while its volumes ramp from `vl`, `vr`
// by `dl`, `dr` a frame; returns the new position, and the volumes reached
// in `vl`, `vr`.
uint64_t mixRamp(float* d, int count, const int16_t* data, uint64_t pos, uint64_t step, float& vl, float& vr,
                 float dl, float dr) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i steps = fractionSteps(step);
  for (; i + 4 <= count; i += 4) {
    // The volumes add up frame by frame, as in the one-frame loop below.
    const float l0 = vl, r0 = vr;
    const float l1 = l0 + dl, r1 = r0 + dr;
    const float l2 = l1 + dl, r2 = r1 + dr;
    const float l3 = l2 + dl, r3 = r2 + dr;
    vl = l3 + dl;
    vr = r3 + dr;
    addFour(d, fourSamplesAt(data, pos, step, steps), _mm_setr_ps(l0, r0, l1, r1), _mm_setr_ps(l2, r2, l3, r3));
    d += 8;
  }
#endif
  for (; i < count; ++i) {
    float a = sampleAt(data, pos);
    d[0] += a * vl;
    d[1] += a * vr;
    vl += dl;
    vr += dr;
    pos += step;
    d += 2;
  }
  return pos;
}

// Sends the position back inside the loop after it ran past an end.
// Returns false when the voice has stopped.
bool wrapPosition(Voice& v, const Sample& s, uint64_t& pos) {
  uint64_t begin = static_cast<uint64_t>(s.loopStart) << 32;
  uint64_t length = static_cast<uint64_t>(s.loopLength) << 32;
  uint64_t end = begin + length;
  if (s.loopMode == LoopForward) {
    if (pos >= end) pos = begin + (pos - begin) % length;
    return true;
  }
  if (s.loopMode == LoopPingPong) {
    // Mirror at the end crossed. Going backward the position may have
    // stepped below 0 and wrapped; the wrapping difference is still right.
    // A step longer than the loop lands on the far end.
    if (v.direction == DirectionForward) {
      uint64_t over = pos - end;
      pos = over < length ? end - 1 - over : begin;
      v.direction = DirectionBackward;
    } else {
      uint64_t under = begin - pos;
      pos = under < length ? begin + under : end - 1;
      v.direction = DirectionForward;
    }
    return true;
  }
  v.sample = nullptr;
  v.position = 0;
  v.fraction = 0;
  return false;
}

void mixVoice(Voice& v, float* destination, int n) {
  int done = 0;
  while (done < n) {
    const Sample& s = *v.sample;
    if (s.data == nullptr || s.loopLength == 0) {
      v.sample = nullptr;
      return;
    }
    int count = n - done;
    bool endReached = false;
    uint64_t pos = (static_cast<uint64_t>(v.position) << 32) | v.fraction;
    uint64_t step = (static_cast<uint64_t>(v.stepInteger) << 32) | v.stepFraction;
    bool forward = v.direction != DirectionBackward;
    uint64_t begin = static_cast<uint64_t>(s.loopStart) << 32;
    uint64_t end = begin + (static_cast<uint64_t>(s.loopLength) << 32);
    uint64_t distance = forward ? (pos < end ? end - pos : 0) : (pos > begin ? pos - begin : 0);
    if (distance < (uint64_t(1) << 56)) {
      uint64_t divisor = (static_cast<uint64_t>(v.stepInteger) << 24) | (v.stepFraction >> 8);
      if (divisor == 0) divisor = 1;
      uint64_t k = ((distance >> 8) + divisor - 1) / divisor;
      // Within 1/2^24 of a frame short of a forward loop's end the estimate
      // above is 0 frames, and the wrap below leaves a position short of the
      // end where it is: one more frame crosses the end.
      if (k == 0 && distance > 0 && forward && s.loopMode == LoopForward) k = 1;
      if (k <= static_cast<uint64_t>(count)) {
        count = static_cast<int>(k);
        endReached = true;
      }
    }
    updateRamp(v);
    float* d = destination + 2 * done;
    if (v.rampFrames > 0) {
      if (v.rampFrames < count) {
        count = v.rampFrames;
        endReached = false;
      }
      float vl = static_cast<float>(v.rampLeft) * (1.0f / (256.0f * 255.0f));
      float vr = static_cast<float>(v.rampRight) * (1.0f / (256.0f * 255.0f));
      uint64_t signedStep = forward ? step : 0 - step;
      pos = mixRamp(d, count, s.data, pos, signedStep, vl, vr, v.rampDeltaLeft, v.rampDeltaRight);
      v.rampLeft = static_cast<int32_t>(std::lround(vl * 255.0f * 256.0f));
      v.rampRight = static_cast<int32_t>(std::lround(vr * 255.0f * 256.0f));
      v.rampFrames -= count;
      if (v.rampFrames == 0) {
        v.rampDeltaLeft = 0.0f;
        v.rampDeltaRight = 0.0f;
        v.rampLeft = v.leftVolume * 256;
        v.rampRight = v.rightVolume * 256;
      }
    } else {
      pos = mixSteady(d, count, s.data, pos, step, forward, static_cast<float>(v.leftVolume) * (1.0f / 255.0f),
                      static_cast<float>(v.rightVolume) * (1.0f / 255.0f));
    }
    done += count;
    if (endReached && !wrapPosition(v, s, pos)) return;
    v.position = static_cast<uint32_t>(pos >> 32);
    v.fraction = static_cast<uint32_t>(pos);
  }
}

}  // namespace

void mixVoices(float* destination, int n) {
  for (int i = 0; i < MixedVoiceCount; ++i) {
    if (mixer.voices[i].sample != nullptr) mixVoice(mixer.voices[i], destination, n);
  }
}
