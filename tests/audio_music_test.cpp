// The game's music API over the headless device: nothing without sound or
// a device, the right start orders, the music thread refilling the ring as
// the device plays, and the stop handshake.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "audio/audio_output.h"
#include "audio/music.h"
#include "audio/xm_song.h"
#include "platform/headless/headless_audio.h"

namespace {

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    setHeadlessAudioDevice(true);
  }
  void TearDown() override {
    stopMusic();
    setHeadlessAudioDevice(false);
    resetAppState();
  }
};

bool waitFor(int blocks) {
  for (int i = 0; i < 400 && headlessQueuedBlocks() < blocks; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return headlessQueuedBlocks() >= blocks;
}

TEST_F(Music, StaysSilentWithSoundOffOrNoDevice) {
  soundOn = 0;
  startMusic();
  restartMusic(6);
  EXPECT_EQ(currentSong, nullptr);
  EXPECT_EQ(headlessStreamRate(), 0);
  soundOn = 1;
  setHeadlessAudioDevice(false);
  startMusic();
  restartMusic(6);
  EXPECT_EQ(currentSong, nullptr);
  stopMusic();
}

// The game thread mixes only the first blocks (a restart must not stall a
// tick); the music thread fills the rest of the ring at once, and no more
// while the device stands still.
TEST_F(Music, StartsAtOrder3AndRestartsWhereTheGameAsks) {
  soundOn = 1;
  startMusic();
  ASSERT_NE(currentSong, nullptr);
  EXPECT_EQ(headlessStreamRate(), 44100);
  EXPECT_GE(headlessStartedBlocks(), 1);
  EXPECT_LE(headlessStartedBlocks(), 10) << "a few blocks before playback starts";
  ASSERT_TRUE(waitFor(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(headlessQueuedBlocks(), 100) << "the thread fills the rest of the ring";
  EXPECT_EQ(currentSong->order, 3);
  EXPECT_EQ(fillPosition, 0);
  restartMusic(6);
  ASSERT_NE(currentSong, nullptr);
  EXPECT_LE(headlessStartedBlocks(), 10);
  ASSERT_TRUE(waitFor(200));
  EXPECT_EQ(currentSong->order, 6);
  restartMusic(3);
  ASSERT_TRUE(waitFor(300));
  EXPECT_EQ(currentSong->order, 3);
  stopMusic();
  EXPECT_EQ(currentSong, nullptr);
  EXPECT_EQ(headlessStreamRate(), 0);
}

TEST_F(Music, TheThreadRefillsEveryBlockTheDevicePlayed) {
  soundOn = 1;
  startMusic();
  ASSERT_NE(currentSong, nullptr);
  const int block = 884;
  setHeadlessPlayedFrames(3 * block + 10);
  ASSERT_TRUE(waitFor(103));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(headlessQueuedBlocks(), 103) << "no block is refilled before the device leaves it";
  // The position wraps around the ring: 250 blocks played in all.
  setHeadlessPlayedFrames(250 * block);
  ASSERT_TRUE(waitFor(150));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(headlessQueuedBlocks(), 150);
  EXPECT_TRUE(stopPlayback());
  EXPECT_FALSE(stopPlayback()) << "nothing left to stop";
}

// No playback state survives a restart: after playing on, a restart at the
// same order mixes the same ring as the first start there.
TEST_F(Music, ARestartSoundsLikeAFreshStart) {
  soundOn = 1;
  const int ringSamples = 100 * 884 * 2;
  // Each start queues 100 blocks once its thread has filled the ring.
  startMusic();
  ASSERT_TRUE(waitFor(100));
  restartMusic(6);
  ASSERT_TRUE(waitFor(200));
  std::vector<int16_t> first(pcmRing, pcmRing + ringSamples);
  setHeadlessPlayedFrames(170 * 884);
  ASSERT_TRUE(waitFor(270));
  restartMusic(3);
  ASSERT_TRUE(waitFor(370));
  restartMusic(6);
  ASSERT_TRUE(waitFor(470));
  std::vector<int16_t> again(pcmRing, pcmRing + ringSamples);
  EXPECT_TRUE(first == again);
  int loud = 0;
  for (int16_t s : first) loud += std::abs(s) > 1000;
  EXPECT_GT(loud, 1000) << "music, not silence";
}

TEST_F(Music, ASlowerTickClockSlowsTheDevice) {
  soundOn = 1;
  tickDivisor = 2;
  startMusic();
  EXPECT_EQ(headlessStreamRate(), 22050);
}

}  // namespace
