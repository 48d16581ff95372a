// The sound effects: our recordings and their reader, GSM decoding against
// sox's, and playSound's slots, channels, duplicates and settings on the
// headless device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "audio/rerun_sounds.h"
#include "audio/sound_effects.h"
#include "audio/sound_effects_state.h"
#include "audio/wave_reader.h"
#include "data/sound_recordings.h"
#include "platform/audio.h"
#include "platform/headless/headless_audio.h"
#include "sim/tick_events.h"

namespace {

TEST(Recordings, MatchTheTableOfSounds) {
  struct Case {
    int soundId, rate, samples;
  } cases[] = {{0, 44100, 8205}, {1, 22050, 6166}, {2, 44100, 8205}, {3, 44100, 12530},
               {4, 44100, 6421}, {5, 11025, 8721}, {6, 44100, 7982}};
  for (const Case& c : cases) {
    const Recording& r = recordings[recordingOfSound(c.soundId)];
    GsmWave wave;
    const char* error = nullptr;
    ASSERT_TRUE(readGsmWave(r.bytes, r.size, wave, &error)) << c.soundId << ": " << error;
    EXPECT_EQ(wave.sampleRate, c.rate) << c.soundId;
    EXPECT_EQ(wave.sampleCount, c.samples) << c.soundId;
    EXPECT_EQ(wave.blockCount, (c.samples + 319) / 320) << c.soundId;
  }
  EXPECT_EQ(recordingOfSound(0), recordingOfSound(2));
}

TEST(WaveReader, RefusesAnythingOutsideTheLayout) {
  const Recording& r = recordings[0];
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"RIFF", 0, {'R', 'I', 'F', 'X'}},          {"format chunk size", 16, {18}},
      {"format tag", 20, {1}},                     {"stereo", 22, {2}},
      {"block align", 32, {64}},                   {"fact chunk", 40, {'f', 'a', 'c', 'e'}},
      {"data size past the end", 57, {0x40}},      {"more samples than blocks", 49, {0x7F}},
      {"no samples", 48, {0, 0, 0, 0}},            {"sample rate 0", 24, {0, 0, 0, 0}},
  };
  GsmWave wave;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(r.bytes, r.bytes + r.size);
    for (size_t i = 0; i < c.bytes.size(); ++i) bytes[c.offset + i] = c.bytes[i];
    EXPECT_FALSE(readGsmWave(bytes.data(), bytes.size(), wave)) << c.what;
  }
  // Every cut of the file short of its data is refused (and read within bounds).
  for (size_t cut = 0; cut < r.size; ++cut) {
    std::vector<uint8_t> part(r.bytes, r.bytes + cut);
    ASSERT_FALSE(readGsmWave(part.data(), part.size(), wave)) << cut;
  }
  EXPECT_FALSE(readGsmWave(nullptr, 0, wave));
}

TEST(GsmDecoding, MatchesSoxForEveryRecording) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  const char* names[] = {"thump", "wood_break", "heavy_step", "knock", "cheer", "box_hit"};
  for (int i = 0; i < RecordingCount; ++i) {
    std::string path = std::string(GRAPPLER_SOURCE_DIR) + "/data/sounds/" + names[i] + ".wav";
    std::vector<uint8_t> file;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) file.push_back(static_cast<uint8_t>(ch));
    std::fclose(f);
    ASSERT_EQ(file.size(), recordings[i].size) << names[i] << ": the embedded copy is stale";
    GsmWave wave;
    ASSERT_TRUE(readGsmWave(recordings[i].bytes, recordings[i].size, wave));
    std::vector<int16_t> ours(static_cast<size_t>(wave.blockCount) * GsmBlockSamples);
    ASSERT_TRUE(gsmDecodeWav49(wave.blocks, wave.blockCount, ours.data()));

    std::string command = "sox '" + path + "' -t raw -e signed-integer -b 16 -L - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<int16_t> theirs;
    uint8_t pair[2];
    while (std::fread(pair, 1, 2, pipe) == 2) theirs.push_back(static_cast<int16_t>(pair[0] | pair[1] << 8));
    pclose(pipe);
    ASSERT_GE(theirs.size(), static_cast<size_t>(wave.sampleCount)) << names[i];
    int differences = 0;
    for (int s = 0; s < wave.sampleCount; ++s) differences += ours[s] != theirs[s];
    EXPECT_EQ(differences, 0) << names[i];
  }
}

class SoundEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    setHeadlessAudioDevice(true);
    soundOn = 1;
  }
  void TearDown() override {
    setHeadlessAudioDevice(false);
    resetAppState();
    initSoundEffects();  // leaves the tables empty and not ready
  }
  static int slot(int id, int s) { return soundEffects.records[id].slots[s]; }
};

TEST_F(SoundEffects, SilentWithSoundOffOrNoDevice) {
  soundOn = 0;
  initSoundEffects();
  EXPECT_FALSE(soundEffects.ready);
  playSound(5, 1.0f, 0.75f, 2);
  soundOn = 1;
  setHeadlessAudioDevice(false);
  initSoundEffects();
  EXPECT_FALSE(soundEffects.ready);
  playSound(1, 1.0f, 0.25f, 0);
  EXPECT_EQ(slot(1, 0), NoSoundHandle);
}

TEST_F(SoundEffects, ShutdownReleasesEverySoundAndFallsSilent) {
  initSoundEffects();
  playSound(4, 1.0f, 1.0f, 0);
  int handle = slot(4, 0);
  ASSERT_TRUE(headlessSound(handle).exists);
  shutdownSoundEffects();
  EXPECT_FALSE(headlessSound(handle).exists);
  EXPECT_FALSE(soundEffects.ready);
  playSound(4, 1.0f, 1.0f, 0);
  EXPECT_EQ(slot(4, 0), NoSoundHandle);
}

TEST_F(SoundEffects, Ids0And2SoundTheSame) {
  initSoundEffects();
  ASSERT_TRUE(soundEffects.ready);
  HeadlessSound a = headlessSound(slot(0, 0)), b = headlessSound(slot(2, 0));
  ASSERT_TRUE(a.exists && b.exists);
  ASSERT_EQ(a.frameCount, 8205);
  EXPECT_EQ(b.frameCount, a.frameCount);
  EXPECT_EQ(b.rate, a.rate);
  const int16_t* fa = headlessSoundFrames(slot(0, 0));
  const int16_t* fb = headlessSoundFrames(slot(2, 0));
  int energy = 0;
  for (int i = 0; i < 2 * a.frameCount; ++i) {
    ASSERT_EQ(fa[i], fb[i]) << i;
    energy += std::abs(fa[i]) > 1000;
  }
  EXPECT_GT(energy, 100) << "not silence";
  for (int i = 0; i < a.frameCount; ++i) ASSERT_EQ(fa[2 * i], fa[2 * i + 1]) << "both sides equal";
}

TEST_F(SoundEffects, ACheerStopsThePreviousCheerOnItsChannel) {
  initSoundEffects();
  playSound(5, 1.0f, 0.75f, 2);
  playSound(5, 1.0f, 0.75f, 1);
  ASSERT_TRUE(headlessSound(slot(5, 0)).playing);
  ASSERT_TRUE(headlessSound(slot(5, 1)).playing) << "another channel leaves it alone";
  // Without the stop, a busy copy would make the cheer take a third copy;
  // stopped, its copy is free and starts again from the beginning.
  playSound(5, 1.0f, 0.75f, 2);
  EXPECT_EQ(headlessSound(slot(5, 0)).playCount, 2);
  EXPECT_EQ(slot(5, 2), NoSoundHandle);
  EXPECT_EQ(headlessSound(slot(5, 1)).playCount, 1);
  // Channel 0 is no channel: cheers there never stop each other.
  playSound(5, 1.0f, 0.75f, 0);
  playSound(5, 1.0f, 0.75f, 0);
  EXPECT_TRUE(headlessSound(slot(5, 2)).playing);
  EXPECT_TRUE(headlessSound(slot(5, 3)).playing);
}

TEST_F(SoundEffects, FreeCopiesAreReusedAndWith120BusyCopy0Restarts) {
  initSoundEffects();
  playSound(4, 1.0f, 1.0f, 0);
  finishHeadlessSound(slot(4, 0));
  playSound(4, 1.0f, 1.0f, 0);
  EXPECT_EQ(slot(4, 1), NoSoundHandle) << "a finished copy is reused before duplicating";
  EXPECT_EQ(headlessSound(slot(4, 0)).playCount, 2);
  for (int i = 1; i < SoundSlotCount; ++i) playSound(4, 1.0f, 1.0f, 0);
  for (int s = 0; s < SoundSlotCount; ++s) ASSERT_TRUE(headlessSound(slot(4, s)).playing) << s;
  playSound(4, 1.0f, 1.0f, 0);
  EXPECT_EQ(headlessSound(slot(4, 0)).playCount, 3);
  EXPECT_EQ(headlessSound(slot(4, 1)).playCount, 1);
}

TEST_F(SoundEffects, WhenTheDeviceRefusesTheOldestDuplicateIsReleased) {
  setHeadlessSoundSourceLimit(SoundIdCount + 2);
  initSoundEffects();
  for (int i = 0; i < 3; ++i) playSound(6, 1.0f, 1.0f, 0);
  int firstCopy = slot(6, 1);
  ASSERT_NE(firstCopy, NoSoundHandle);
  ASSERT_NE(slot(6, 2), NoSoundHandle);
  playSound(6, 1.0f, 1.0f, 0);
  EXPECT_EQ(slot(6, 1), NoSoundHandle) << "the oldest duplicate made room";
  EXPECT_NE(slot(6, 3), NoSoundHandle);
  EXPECT_TRUE(headlessSound(slot(6, 3)).playing);
}

TEST_F(SoundEffects, WithNothingToReleaseTheRequestEndsWithoutPlaying) {
  setHeadlessSoundSourceLimit(SoundIdCount);
  initSoundEffects();
  playSound(3, 1.0f, 1.0f, 0);
  playSound(3, 1.0f, 1.0f, 0);
  EXPECT_EQ(headlessSound(slot(3, 0)).playCount, 1);
  EXPECT_EQ(slot(3, 1), NoSoundHandle);
}

TEST_F(SoundEffects, EveryPlaySetsFrequencyAndVolumeWithinTheDevicesRange) {
  tickDivisor = 2;
  initSoundEffects();
  playSound(0, 1.0f, 1.0f, 0);
  HeadlessSound s = headlessSound(slot(0, 0));
  EXPECT_EQ(s.frequency, 22050) << "half the base frequency";
  EXPECT_EQ(s.volume, 0);
  tickDivisor = 1;
  initSoundEffects();
  // Each play sets both, clamped to what a device plays: a loud hit after a
  // soft one is at full volume, not at the soft one's.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float factor, volume;
    int frequency, hundredths;
  } cases[] = {
      {1.0f, 0.1f, 44100, -2000},
      {0.5f, 0.5f, 22050, -602},
      {1.0f, 2.0f, 44100, 0},
      {inf, inf, 200000, 0},
      {1.25f, 0.0f, 55125, SilentHundredths},
      {1.0f, 1.0f, 44100, 0},
      {std::nanf(""), -1.0f, 44100, SilentHundredths},
      {1e-6f, 1e-9f, 100, SilentHundredths},
      {1.0f, std::nanf(""), 44100, SilentHundredths},
  };
  for (const Case& c : cases) {
    finishHeadlessSound(slot(0, 0));
    playSound(0, c.factor, c.volume, 0);
    s = headlessSound(slot(0, 0));
    EXPECT_EQ(s.frequency, c.frequency) << c.factor;
    EXPECT_EQ(s.volume, c.hundredths) << c.volume;
  }
}

// A play is stopped only while its slot still holds it: once the slot has
// started another play, stopping the first leaves the second alone.
TEST_F(SoundEffects, StoppingAPlayLeavesALaterPlayInItsSlot) {
  initSoundEffects();
  const PlayedSound first = playSound(4, 1.0f, 1.0f, 0);
  ASSERT_EQ(first.slot, 0);
  finishHeadlessSound(slot(4, 0));
  const PlayedSound second = playSound(4, 1.0f, 1.0f, 0);
  ASSERT_EQ(second.slot, 0);
  stopPlayedSound(first);
  EXPECT_TRUE(headlessSound(slot(4, 0)).playing);
  stopPlayedSound(second);
  EXPECT_FALSE(headlessSound(slot(4, 0)).playing);
}

// Online, a tick first runs on a guess and may run again: the sounds both
// runs make are heard once, a sound only the guess made is cut short, and a
// sound only the new run makes starts late while it is fresh.
TEST_F(SoundEffects, ATickRunAgainSettlesItsSoundsWithTheFirstRun) {
  initSoundEffects();
  forgetRunSounds();
  queueSound(4, 1.0f, 1.0f, 0);  // a hit both runs make
  queueSound(6, 1.0f, 0.5f, 0);  // one only the guess made
  playFirstRunSounds(5);
  ASSERT_TRUE(headlessSound(slot(4, 0)).playing);
  ASSERT_TRUE(headlessSound(slot(6, 0)).playing);
  for (int tick = 6; tick <= 10; tick++) playFirstRunSounds(tick);

  queueSound(4, 1.0f, 1.0f, 0);
  queueSound(1, 1.0f, 0.25f, 0);  // one only the new run makes
  settleRerunSounds(5);
  EXPECT_EQ(headlessSound(slot(4, 0)).playCount, 1) << "not heard twice";
  EXPECT_TRUE(headlessSound(slot(4, 0)).playing);
  EXPECT_FALSE(headlessSound(slot(6, 0)).playing) << "the wrong guess's sound is cut";
  EXPECT_TRUE(headlessSound(slot(1, 0)).playing) << "the late one starts";
  EXPECT_EQ(rerunSoundCounts().cut, 1);
  EXPECT_EQ(rerunSoundCounts().playedLate, 1);

  // Run once more the same way: nothing changes. Far behind the present, a
  // new sound is no longer worth starting.
  queueSound(4, 1.0f, 1.0f, 0);
  queueSound(1, 1.0f, 0.25f, 0);
  settleRerunSounds(5);
  EXPECT_EQ(headlessSound(slot(4, 0)).playCount, 1);
  EXPECT_EQ(headlessSound(slot(1, 0)).playCount, 1);
  for (int tick = 11; tick <= 5 + freshSoundTicks + 1; tick++) playFirstRunSounds(tick);
  queueSound(3, 1.0f, 1.0f, 0);
  settleRerunSounds(5);
  EXPECT_EQ(headlessSound(slot(3, 0)).playCount, 0);
  EXPECT_FALSE(headlessSound(slot(4, 0)).playing) << "the hit no run makes now is cut too";
  EXPECT_EQ(rerunSoundCounts().cut, 3);
  EXPECT_EQ(tickEvents.soundCount, 0);
}

}  // namespace
