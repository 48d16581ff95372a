/*
 * Plays the game's sound effects through the platform sound device. Each id keeps its decoded
 * original in slot 0 and duplicates in the other slots of soundEffects. initSoundEffects clears
 * the tables, opens the device and decodes every recording. playSound picks a free slot,
 * duplicates into it when it is empty, sets rate and volume, starts it, and numbers the play so
 * that stopPlayedSound can tell whether the slot still holds it. Duplicates are queued in creation
 * order and released oldest first when the device refuses more.
 */
#include "audio/sound_effects.h"

#include <cmath>
#include <vector>

#include "audio/audio_requests.h"
#include "audio/audio_settings.h"
#include "audio/sound_effects_state.h"
#include "audio/wave_reader.h"
#include "data/sound_recordings.h"
#include "platform/audio.h"
#include "sim/tick_events.h"

SoundEffectsState soundEffects;

int recordingOfSound(int soundId) {
  // Ids 0 and 2 share recording 0; any id outside 0..6 gives -1.
  static const int recordingOf[SoundIdCount] = {0, 1, 0, 2, 3, 4, 5};
  return soundId >= 0 && soundId < SoundIdCount ? recordingOf[soundId] : -1;
}

namespace {

void clearTables() {
  for (SoundRecord& r : soundEffects.records) {
    r.baseFrequency = 0;
    for (int& s : r.slots) s = NoSoundHandle;
    for (uint32_t& p : r.plays) p = 0;
  }
  soundEffects.playCount = 0;
  for (SlotReference& c : soundEffects.channels) c = SlotReference{-1, 0};
  soundEffects.insertIndex = 0;
  soundEffects.releaseIndex = 0;
  soundEffects.ready = false;
}

// Decodes one recording and makes its source; false leaves the id silent.
bool loadSound(int soundId) {
  const Recording& recording = recordings[recordingOfSound(soundId)];
  GsmWave wave;
  if (!readGsmWave(recording.bytes, recording.size, wave)) return false;
  // This holds whole blocks, blockCount x 320 samples. readGsmWave ensures sampleCount is no more
  // than that, so the copy below stays inside.
  std::vector<int16_t> mono(static_cast<size_t>(wave.blockCount) * GsmBlockSamples);
  if (!gsmDecodeWav49(wave.blocks, wave.blockCount, mono.data())) return false;
  // Stereo with both sides equal plays at full level, unpanned.
  std::vector<int16_t> stereo(static_cast<size_t>(wave.sampleCount) * 2);
  for (int i = 0; i < wave.sampleCount; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
  int handle = soundCreate(stereo.data(), wave.sampleCount, wave.sampleRate);
  if (handle == NoSoundHandle) return false;
  SoundRecord& record = soundEffects.records[soundId];
  record.slots[0] = handle;
  // A tickDivisor of zero or less divides by 1 instead.
  record.baseFrequency = wave.sampleRate / (tickDivisor > 0 ? tickDivisor : 1);
  return true;
}

int& slotHandle(SlotReference ref) { return soundEffects.records[ref.soundId].slots[ref.slot]; }

// Fills the empty `slot` with a duplicate of the original, releasing the
// oldest duplicates while the device refuses. False when nothing is left to
// release.
bool duplicateInto(int soundId, int slot) {
  SoundRecord& record = soundEffects.records[soundId];
  // Slot 0 always holds the original, so when slot 0 is chosen this loop does not run and the
  // original plays again.
  while (record.slots[slot] == NoSoundHandle) {
    int handle = soundDuplicate(record.slots[0]);
    if (handle != NoSoundHandle) {
      record.slots[slot] = handle;
      // Each live duplicate has one queue entry. At most 7 x 119 = 833 exist at once, fewer than
      // 1024, so insertIndex cannot overtake releaseIndex.
      soundEffects.releaseQueue[soundEffects.insertIndex] = SlotReference{static_cast<int16_t>(soundId), static_cast<int16_t>(slot)};
      soundEffects.insertIndex = (soundEffects.insertIndex + 1) % ReleaseQueueLength;
      continue;
    }
    // Equal indices mean no duplicate is left to release.
    if (soundEffects.releaseIndex == soundEffects.insertIndex) return false;
    int& oldest = slotHandle(soundEffects.releaseQueue[soundEffects.releaseIndex]);
    // The oldest duplicate is released whether or not it still plays, and its slot is emptied.
    soundRelease(oldest);
    oldest = NoSoundHandle;
    soundEffects.releaseIndex = (soundEffects.releaseIndex + 1) % ReleaseQueueLength;
  }
  return true;
}

}  // namespace

void initSoundEffects() {
  clearTables();
  if (!soundOn) return;
  // A device that failed to open once gets one more chance.
  if (!soundDeviceOpen() && !soundDeviceOpen()) return;
  // A failed load leaves that id's slot 0 empty, so that id is silent while the others play.
  for (int id = 0; id < SoundIdCount; ++id) loadSound(id);
  soundEffects.ready = true;
}

void shutdownSoundEffects() {
  if (soundEffects.ready) soundDeviceClose();
  clearTables();
}

int soundVolumeHundredths(float volume) {
  // The negated test also catches NaN. Example: 0.5 gives trunc(2000 x -0.30103) = -602. 2.0 gives
  // +602, clamped to 0. 0.000001 gives -12000, clamped to -10000.
  if (!(volume > 0.0f)) return SilentHundredths;
  float hundredths = std::trunc(2000.0f * std::log10(volume));
  if (hundredths > 0.0f) return 0;
  if (hundredths < static_cast<float>(SilentHundredths)) return SilentHundredths;
  return static_cast<int>(hundredths);
}

int soundFrequency(int baseFrequency, float factor) {
  if (std::isnan(factor)) return baseFrequency;
  // Example: 22050 x 1.5 = 33075. 22050 x 0.001 = 22.05, raised to 100. An infinite factor gives
  // 200000.
  double frequency = std::trunc(static_cast<double>(baseFrequency) * factor);
  return frequency < 100.0 ? 100 : frequency > 200000.0 ? 200000 : static_cast<int>(frequency);
}

PlayedSound playSound(int soundId, float frequencyFactor, float volume, int channel) {
  int hundredths = soundVolumeHundredths(volume);
  // Requests are reported for any valid id, even when the device is not ready.
  if (soundId >= 0 && soundId < SoundIdCount)
    reportSoundRequest(SoundRequest{soundId, volume, hundredths, frequencyFactor, channel});
  bool namedChannel = channel > 0 && channel < SoundChannelCount;
  // A named channel stops its previous sound first, even if the new sound then fails to play.
  if (namedChannel) {
    SlotReference previous = soundEffects.channels[channel];
    if (previous.soundId >= 0 && slotHandle(previous) != NoSoundHandle) soundStop(slotHandle(previous));
  }
  if (!soundEffects.ready || soundId < 0 || soundId >= SoundIdCount) return PlayedSound{};
  SoundRecord& record = soundEffects.records[soundId];
  if (record.slots[0] == NoSoundHandle) return PlayedSound{};
  int slot = 0;
  while (slot < SoundSlotCount && record.slots[slot] != NoSoundHandle && soundIsPlaying(record.slots[slot])) ++slot;
  if (slot == SoundSlotCount) slot = 0;
  if (!duplicateInto(soundId, slot)) return PlayedSound{};
  int handle = record.slots[slot];
  // Every play sets both, so no sound keeps what an earlier one left.
  soundSetFrequency(handle, soundFrequency(record.baseFrequency, frequencyFactor));
  soundSetVolume(handle, hundredths);
  soundPlay(handle);
  // Channel 0 is recorded too, but only channels 1..15 stop their previous sound.
  if (channel >= 0 && channel < SoundChannelCount)
    soundEffects.channels[channel] = SlotReference{static_cast<int16_t>(soundId), static_cast<int16_t>(slot)};
  soundEffects.playCount += 1;
  // Play numbers start at 1 and grow with each play.
  record.plays[slot] = soundEffects.playCount;
  return PlayedSound{static_cast<int16_t>(soundId), static_cast<int16_t>(slot), soundEffects.playCount};
}

void stopPlayedSound(PlayedSound played) {
  if (!soundEffects.ready || played.soundId < 0 || played.soundId >= SoundIdCount || played.slot < 0 ||
      played.slot >= SoundSlotCount)
    return;
  const SoundRecord& record = soundEffects.records[played.soundId];
  const int handle = record.slots[played.slot];
  // A different number means a later play took the slot, and that play is left sounding.
  if (handle == NoSoundHandle || record.plays[played.slot] != played.play) return;
  if (soundIsPlaying(handle)) soundStop(handle);
}

void playQueuedSounds() {
  for (int i = 0; i < tickEvents.soundCount; i++) {
    const SoundEvent& s = tickEvents.sounds[i];
    playSound(s.soundId, s.frequencyFactor, s.volume, s.channel);
  }
  // The PlayedSound results are dropped, so these plays cannot be stopped one by one.
  tickEvents.soundCount = 0;
}
