// The software mixer on rendered buffers: sizes, ramps, loops, pan and the
// conversion to 16 bits.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "audio/audio_output.h"
#include "audio/mixer.h"

namespace {

// A sample whose frames are given, with room for the extra frame after the loop.
struct TestSample {
  // sample.data points into this vector, so a TestSample must stay where it was built.
  std::vector<int16_t> frames;
  Sample sample{};
  TestSample(std::vector<int16_t> values, uint8_t mode, uint32_t loopStart, uint32_t loopLength) {
    frames = values;
    // Eight zero frames past the end let interpolation read the frame after the last one without
    // leaving the buffer.
    frames.resize(values.size() + 8, 0);
    sample.data = frames.data();
    sample.length = static_cast<uint32_t>(values.size());
    sample.loopMode = mode;
    // A one-shot sample is given a loop spanning the whole sample.
    sample.loopStart = mode == LoopNone ? 0 : loopStart;
    sample.loopLength = mode == LoopNone ? sample.length : loopLength;
    sample.bits = 16;
    uint32_t end = sample.loopStart + sample.loopLength;
    // The frame after a forward loop repeats the loop start, so the last loop frame blends toward
    // where play resumes. With ramp(8) and loop 4+4, frames[8] becomes 400.
    if (mode == LoopForward) frames[end] = frames[loopStart];
    // For ping-pong, the frame after the loop repeats the last loop frame, so the turn
    // interpolates flat.
    if (mode == LoopPingPong) frames[end] = frames[end - 1];
  }
};

// ramp(5) gives 0, 100, 200, 300, 400.
std::vector<int16_t> ramp(int n) {
  std::vector<int16_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<int16_t>(i * 100));
  return v;
}

// Voice 0 playing `s` at one frame per output frame, already at full
// volume (no fade-in) unless `fadeIn`.
Voice& startVoice(const Sample& s, int volume, int pan, bool fadeIn = false) {
  Voice& v = mixer.voices[0];
  v.sample = &s;
  v.volume = volume;
  v.pan = pan;
  // Derives leftVolume and rightVolume from volume and pan, as PanSplitsTheVolume checks.
  setVoiceVolumes(v);
  v.stepInteger = 1;
  v.stepFraction = 0;
  if (!fadeIn) {
    // The ramps hold volume * 256; setting them to their targets skips the fade from 0 that the
    // first test measures.
    v.rampLeft = v.leftVolume * 256;
    v.rampRight = v.rightVolume * 256;
  }
  return v;
}

std::vector<float> mix(int frames) {
  // Interleaved stereo: left at even indices, right at odd ones.
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  mixVoices(out.data(), frames);
  return out;
}

class Mixer : public ::testing::Test {
 protected:
  // Every fixture test starts from resetMixer(44100), so voice 0 carries nothing over from the
  // previous test.
  void SetUp() override { resetMixer(44100); }
};

TEST(MixerSizes, FollowTheRate) {
  struct Case {
    int rate, block, ring, rampSteps;
  } cases[] = {{44100, 884, 88400, 128}, {22050, 444, 44400, 64}, {48000, 960, 96000, 139}};
  for (const Case& c : cases) {
    resetMixer(c.rate);
    EXPECT_EQ(mixer.blockFrames, c.block) << c.rate;
    EXPECT_EQ(mixer.ringFrames, c.ring) << c.rate;
    EXPECT_EQ(mixer.ringFrames / mixer.blockFrames, 100) << c.rate;
    EXPECT_EQ(mixer.rampSteps, c.rampSteps) << c.rate;
  }
  // resetMixer numbers the voices by their index and starts them going forward.
  EXPECT_EQ(mixer.voices[255].index, 255);
  EXPECT_EQ(mixer.voices[7].direction, DirectionForward);
}

TEST_F(Mixer, TriggeredVoiceFadesInOver128FramesThenAVolumeChangeRamps) {
  // A constant 10000 loop, so the output traces only the volume envelope.
  TestSample dc(std::vector<int16_t>(16, 10000), LoopForward, 0, 16);
  Voice& v = startVoice(dc.sample, 127, 0, true);
  std::vector<float> out = mix(300);
  // Pan 0 gives leftVolume 127, so full level is 10000 * 127 / 255, about 4980.
  float full = 10000.0f * 127.0f / 255.0f;
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  // The fade-in is linear over 128 frames, so frame 64 would be at half level.
  for (int i : {32, 64, 96}) EXPECT_NEAR(out[2 * i], full * i / 128.0f, 1.0f) << i;
  EXPECT_NEAR(out[2 * 127], full * 127.0f / 128.0f, 1.0f);
  EXPECT_FLOAT_EQ(out[2 * 128], full);
  EXPECT_FLOAT_EQ(out[2 * 299], full);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(out[2 * i + 1], 0.0f) << "pan 0 leaks right at " << i;

  // A volume change while playing ramps from the old level to the new one over 128 frames. Frame
  // 64 lies midway.
  v.volume = 63;
  setVoiceVolumes(v);
  out = mix(200);
  float half = 10000.0f * 63.0f / 255.0f;
  EXPECT_NEAR(out[0], full, 1.0f);
  EXPECT_NEAR(out[2 * 64], (full + half) / 2, 2.0f);
  EXPECT_FLOAT_EQ(out[2 * 128], half);
}

TEST_F(Mixer, PanSplitsTheVolume) {
  struct Case {
    int pan, left, right;
  } cases[] = {{0, 127, 0}, {255, 0, 127}, {128, 127 * 127 / 255, 127 * 128 / 255}};
  // 25500 * v / 255 = 100 * v, so each output reads as 100 times the channel volume.
  TestSample dc(std::vector<int16_t>(16, 25500), LoopForward, 0, 16);
  for (const Case& c : cases) {
    resetMixer(44100);
    Voice& v = startVoice(dc.sample, 127, c.pan);
    EXPECT_EQ(v.leftVolume, c.left) << c.pan;
    EXPECT_EQ(v.rightVolume, c.right) << c.pan;
    std::vector<float> out = mix(4);
    EXPECT_FLOAT_EQ(out[0], 100.0f * c.left) << c.pan;
    EXPECT_FLOAT_EQ(out[1], 100.0f * c.right) << c.pan;
  }
}

TEST_F(Mixer, OneShotSampleStopsOnTheFrameAfterItsLast) {
  TestSample s(ramp(10), LoopNone, 0, 0);
  Voice& v = startVoice(s.sample, 127, 0);
  std::vector<float> out = mix(20);
  float scale = 127.0f / 255.0f;
  // Each frame i plays i * 100 scaled by 127 / 255; from frame 10 on, the voice is free and
  // silent.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(out[2 * i], i * 100 * scale) << i;
  for (int i = 10; i < 20; ++i) EXPECT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(v.sample, nullptr);
  EXPECT_EQ(v.position, 0u);
}

TEST_F(Mixer, ForwardLoopRepeatsItsFrames) {
  TestSample s(ramp(8), LoopForward, 4, 4);
  startVoice(s.sample, 127, 0);
  // A leftVolume of 255 with a matching ramp makes the gain exactly 1.
  mixer.voices[0].leftVolume = 255;  // unit gain keeps the frame values readable
  mixer.voices[0].rampLeft = 255 * 256;
  std::vector<float> out = mix(20);
  // The sample plays through once, then repeats frames 4..7.
  const int expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7};
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected[i] * 100.0f) << i;
}

// A position left a hair short of a forward loop's end (a fractional step
// can leave it there) crosses the end on the next frame and plays on.
TEST_F(Mixer, ForwardLoopPlaysOnFromAHairShortOfItsEnd) {
  struct Case {
    uint32_t loopStart, loopLength, fraction, stepInteger, stepFraction;
  } cases[] = {
      {3, 1, 0xFFFFFFFFu, 0, 0x1B000000u},   // a one-frame loop, a step shorter than a frame
      {4, 4, 0xFFFFFF01u, 1, 0},             // whole-frame steps
      {4, 4, 0xFFFFFFF0u, 5, 0x80000000u},  // steps longer than the loop
  };
  for (const Case& c : cases) {
    resetMixer(44100);
    TestSample s(ramp(8), LoopForward, c.loopStart, c.loopLength);
    Voice& v = startVoice(s.sample, 127, 0);
    v.position = c.loopStart + c.loopLength - 1;
    v.fraction = c.fraction;
    v.stepInteger = c.stepInteger;
    v.stepFraction = c.stepFraction;
    // Over 1000 frames the position must stay inside the loop, every value must be finite, and the
    // voice must still sound at the end.
    std::vector<float> out = mix(1000);
    ASSERT_EQ(v.sample, &s.sample) << c.loopLength;
    EXPECT_GE(v.position, c.loopStart) << c.loopLength;
    EXPECT_LT(v.position, c.loopStart + c.loopLength) << c.loopLength;
    for (float x : out) ASSERT_TRUE(std::isfinite(x)) << c.loopLength;
    EXPECT_NE(out[2 * 999], 0.0f) << c.loopLength;
  }
}

TEST_F(Mixer, PingPongLoopTurnsAtBothEnds) {
  // With whole-frame steps the position lands exactly on the loop start on
  // the way back; at loop start 0 a reflection below it would leave the sample.
  struct Case {
    uint32_t loopStart;
    float low, high;
  } cases[] = {{2, 200.0f, 500.0f}, {0, 0.0f, 300.0f}};
  for (const Case& c : cases) {
    resetMixer(44100);
    TestSample s(ramp(8), LoopPingPong, c.loopStart, 4);
    Voice& v = startVoice(s.sample, 127, 0);
    v.leftVolume = 255;
    v.rampLeft = 255 * 256;
    int turns = 0;
    int lastDirection = v.direction;
    float low = 1e9f, high = -1e9f;
    for (int frame = 0; frame < 40; ++frame) {
      std::vector<float> out = mix(1);
      // The first two frames are skipped, because with loop start 2 the voice starts at position
      // 0, below the loop.
      if (frame >= 2) {
        low = std::min(low, out[0]);
        high = std::max(high, out[0]);
        ASSERT_LT(v.position, c.loopStart + 4) << "frame " << frame;
        ASSERT_GE(v.position, c.loopStart) << "frame " << frame;
      }
      // Forty frames on a four-frame loop must show at least 8 direction changes.
      if (v.direction != lastDirection) ++turns;
      lastDirection = v.direction;
    }
    EXPECT_GE(turns, 8) << c.loopStart;
    EXPECT_NEAR(low, c.low, 1.0f) << c.loopStart;
    EXPECT_NEAR(high, c.high, 1.0f) << c.loopStart;
    ASSERT_NE(v.sample, nullptr);
  }
}

TEST_F(Mixer, InterpolatesBetweenFramesAtFractionalSteps) {
  TestSample s(ramp(64), LoopNone, 0, 0);
  Voice& v = startVoice(s.sample, 127, 0);
  v.leftVolume = 255;
  v.rampLeft = 255 * 256;
  v.stepInteger = 0;
  // 0x40000000 is 2^30, a quarter of 2^32. ramp(64) rises by 100 per frame, so the output rises by
  // 25 per output frame.
  v.stepFraction = 0x40000000;  // a quarter frame per output frame
  std::vector<float> out = mix(8);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[2 * i], 25.0f * i, 0.01f) << i;
}

// Voices at steady volumes, forward and backward, at whole and fractional
// steps, over a frame count that is no multiple of the mixer's lanes: every
// output value is the one-frame formula's, summed voice after voice, to the bit.
TEST_F(Mixer, SteadyVoicesSumToTheOneFrameFormulaExactly) {
  std::vector<int16_t> noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    // A linear congruential sequence gives the same noise every run; its high 16 bits become each
    // frame.
    seed = seed * 1664525u + 1013904223u;
    noise.push_back(static_cast<int16_t>(seed >> 16));
  }
  // The loop covers all 4000 frames, so none of the cases runs past the sample.
  TestSample s(noise, LoopForward, 0, 4000);
  struct Case {
    uint32_t stepInteger, stepFraction, position, fraction;
    int volume, pan, direction;
  };
  const Case cases[] = {{1, 0, 10, 0, 64, 128, DirectionForward},
                        {0, 0x9E3779B9u, 100, 0x12345678u, 127, 30, DirectionForward},
                        {2, 0x40000000u, 200, 0xFFFFFFFFu, 90, 255, DirectionForward},
                        {1, 0x7FFFFFFFu, 3000, 0x80000000u, 45, 0, DirectionBackward}};
  const int frames = 37;
  std::vector<float> expected(2 * frames, 0.0f);
  for (int k = 0; k < 4; ++k) {
    const Case& c = cases[k];
    Voice& v = mixer.voices[k];
    v.sample = &s.sample;
    v.volume = c.volume;
    v.pan = c.pan;
    setVoiceVolumes(v);
    v.rampLeft = v.leftVolume * 256;
    v.rampRight = v.rightVolume * 256;
    v.stepInteger = c.stepInteger;
    v.stepFraction = c.stepFraction;
    v.position = c.position;
    v.fraction = c.fraction;
    v.direction = c.direction;
    // The reference position is 32.32 fixed point: the frame in the high half and the fraction in
    // the low half.
    uint64_t pos = (uint64_t(c.position) << 32) | c.fraction;
    uint64_t step = (uint64_t(c.stepInteger) << 32) | c.stepFraction;
    // Going backward negates the step modulo 2^64, so pos += step walks down.
    if (c.direction == DirectionBackward) step = 0 - step;
    const float vl = static_cast<float>(v.leftVolume) * (1.0f / 255.0f);
    const float vr = static_cast<float>(v.rightVolume) * (1.0f / 255.0f);
    for (int i = 0; i < frames; ++i, pos += step) {
      // The weight drops the fraction's lowest bit and scales by 2^-31, so fraction 0x80000000
      // gives exactly 0.5. The exact comparison below needs these very floats.
      const float t = static_cast<float>(static_cast<uint32_t>(pos) >> 1) * (1.0f / 2147483648.0f);
      const float s0 = s.frames[pos >> 32], s1 = s.frames[(pos >> 32) + 1];
      const float a = s0 + t * (s1 - s0);
      expected[2 * i] += a * vl;
      expected[2 * i + 1] += a * vr;
    }
  }
  // Float sums depend on their order, so the expected values were added voice by voice in index
  // order 0..3.
  std::vector<float> out = mix(frames);
  for (int i = 0; i < 2 * frames; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(MixerOutput, RoundsToEvenAndClampsUnderAnyRoundingMode) {
  // Ties go to even: 0.5 becomes 0, 1.5 and 2.5 become 2, and -1.5 becomes -2. Values beyond the
  // 16-bit range clamp.
  const float in[] = {32767.6f, 40000.0f, -32768.4f, -50000.0f, 0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 3.49f};
  const int16_t expected[] = {32767, 32767, -32768, -32768, 0, 2, 2, 0, -2, 3};
  int16_t out[10];
  // Downward rounding is set to show that floatToPcm16 ignores the current mode and leaves it
  // unchanged.
  std::fesetround(FE_DOWNWARD);
  floatToPcm16(in, out, 10);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  // Restores the usual mode for the tests that follow.
  std::fesetround(FE_TONEAREST);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << in[i];
}

TEST(MixerFrequency, StepIsFrequencyOverRateWithAFloorOf100Hz) {
  resetMixer(44100);
  Voice v{};
  // The step is frequency / 44100 in 32.32 form: 88200 Hz gives 2.0, and 22050 Hz gives 0.5
  // (0x80000000).
  setVoiceFrequency(v, 88200);
  EXPECT_EQ(v.stepInteger, 2u);
  EXPECT_EQ(v.stepFraction, 0u);
  setVoiceFrequency(v, 22050);
  EXPECT_EQ(v.stepInteger, 0u);
  EXPECT_EQ(v.stepFraction, 0x80000000u);
  Voice floor{};
  // 3 Hz gives the same step as 100 Hz, so lower frequencies are raised to 100 Hz.
  setVoiceFrequency(floor, 3);
  setVoiceFrequency(v, 100);
  EXPECT_EQ(floor.stepFraction, v.stepFraction);
}

}  // namespace
