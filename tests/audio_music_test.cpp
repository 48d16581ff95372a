// The game's music API over the headless device: nothing without sound or
// a device, the right start orders, the music thread refilling the ring as
// the device plays, and the stop handshake.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST_F(Music, StartsAtOrder3AndRestartsWhereTheGameAsks) {
  soundOn = 1;
  startMusic();
  ASSERT_NE(currentSong, nullptr);
  EXPECT_EQ(headlessStreamRate(), 44100);
  EXPECT_EQ(headlessQueuedBlocks(), 100) << "the whole ring is prefilled";
  EXPECT_EQ(currentSong->order, 3);
  EXPECT_EQ(fillPosition, 0);
  restartMusic(6);
  ASSERT_NE(currentSong, nullptr);
  EXPECT_EQ(currentSong->order, 6);
  restartMusic(3);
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

TEST_F(Music, ASlowerTickClockSlowsTheDevice) {
  soundOn = 1;
  tickDivisor = 2;
  startMusic();
  EXPECT_EQ(headlessStreamRate(), 22050);
}

}  // namespace
