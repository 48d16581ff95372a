#pragma once
// Sound effects.
#include <cstdint>

void initSoundEffects();
// Releases every sound and the device, at the end of the game.
void shutdownSoundEffects();
// One play of a sound, to stop it later; soundId -1: nothing was played.
struct PlayedSound {
  int16_t soundId = -1;
  int16_t slot = -1;
  uint32_t play = 0;  // the play's number
};

// Plays sound `soundId` at its base frequency times `frequencyFactor` and
// linear amplitude `volume`, on `channel`.
PlayedSound playSound(int soundId, float frequencyFactor, float volume, int channel);
// Stops that play if it still sounds; a later play in the same slot goes on.
void stopPlayedSound(PlayedSound played);

// The device volume for linear amplitude `volume`, in hundredths of a
// decibel: trunc(2000 log10 volume), clamped to 0 (full) above; zero, less
// or not a number is silence (SilentHundredths), as is anything quieter.
constexpr int SilentHundredths = -10000;
int soundVolumeHundredths(float volume);
// The play rate in Hz for `factor` times `baseFrequency`, truncated and kept
// within the 100 .. 200000 Hz a device plays; a factor that is not a number
// plays the base frequency.
int soundFrequency(int baseFrequency, float factor);
// Plays the sounds the tick queued (sim/tick_events.h), in order, and empties the queue.
void playQueuedSounds();
