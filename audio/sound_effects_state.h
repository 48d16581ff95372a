#pragma once
// The sound effects' tables: the recordings' sources by id and slot, the
// channels, and the queue of duplicates in creation order.
#include <cstdint>

constexpr int SoundIdCount = 7;       // ids 0 .. 6 (2 plays the same recording as 0)
constexpr int SoundSlotCount = 120;   // slot 0: the original; 1 .. 119: duplicates
constexpr int SoundChannelCount = 16; // channels a caller may name (0 = none)
constexpr int ReleaseQueueLength = 1024;

struct SoundRecord {
  int baseFrequency;             // Hz: the recording's rate / tickDivisor
  int slots[SoundSlotCount];     // device handles, NoSoundHandle = empty
  uint32_t plays[SoundSlotCount];  // the number of the last play started in each slot
};

struct SlotReference {
  int16_t soundId;  // record
  int16_t slot;     // slot in the record
};

struct SoundEffectsState {
  SoundRecord records[SoundIdCount];
  SlotReference channels[SoundChannelCount];       // last sound started on each channel; soundId -1 = none
  SlotReference releaseQueue[ReleaseQueueLength];  // every duplicate, oldest first
  int insertIndex;                                 // next queue entry to write (wraps)
  int releaseIndex;                                // oldest unreleased entry (wraps)
  bool ready;                                      // the device is open
  uint32_t playCount;                              // plays started, which numbers them
};

extern SoundEffectsState soundEffects;

// Which stored recording each sound id plays.
int recordingOfSound(int soundId);
