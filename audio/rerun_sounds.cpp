/*
 * Keeps a ring of the sounds heard over the last 128 ticks, so that a tick run again can be
 * compared with its first run. playFirstRunSounds plays a tick's queued sounds and records them.
 * settleRerunSounds keeps matching plays going, starts new sounds only while they are fresh, stops
 * recorded plays left unmatched, and then replaces the record.
 */
#include "audio/rerun_sounds.h"

#include <cstring>

#include "audio/sound_effects.h"
#include "sim/tick_events.h"

namespace {

// More than a rollback reaches back (100 ticks ahead of the last final one).
constexpr int rememberedTicks = 128;
// Sounds of one tick it can settle; the rest of a very loud tick are heard
// but never cut.
constexpr int rememberedSounds = 32;

struct HeardTick {
  // -1 marks an empty slot; a tick is known only when this field equals it.
  int tick = -1;
  int count = 0;
  SoundEvent sounds[rememberedSounds];
  PlayedSound plays[rememberedSounds];
};

HeardTick heard[rememberedTicks];
int newestFirstRun = -1;
RerunSoundCounts counts;

bool sameSound(const SoundEvent& a, const SoundEvent& b) {
  // A run again from the same world makes the very same bits.
  return a.soundId == b.soundId && a.channel == b.channel &&
         std::memcmp(&a.frequencyFactor, &b.frequencyFactor, sizeof a.frequencyFactor) == 0 &&
         std::memcmp(&a.volume, &b.volume, sizeof a.volume) == 0;
}

// The unsigned cast keeps the index in 0..127 even for a negative tick.
HeardTick& slotOf(int tick) { return heard[static_cast<unsigned>(tick) % rememberedTicks]; }

}  // namespace

void playFirstRunSounds(int tick) {
  if (tick > newestFirstRun) newestFirstRun = tick;
  HeardTick& h = slotOf(tick);
  h.tick = tick;
  h.count = 0;
  for (int i = 0; i < tickEvents.soundCount; i++) {
    const SoundEvent& s = tickEvents.sounds[i];
    const PlayedSound played = playSound(s.soundId, s.frequencyFactor, s.volume, s.channel);
    if (h.count < rememberedSounds) {
      h.sounds[h.count] = s;
      h.plays[h.count] = played;
      h.count += 1;
    }
  }
  tickEvents.soundCount = 0;
}

void settleRerunSounds(int tick) {
  HeardTick& h = slotOf(tick);
  const bool known = h.tick == tick;
  bool kept[rememberedSounds] = {};
  HeardTick now;
  now.tick = tick;
  // Sounds past the 32nd of a rerun are neither played nor remembered.
  for (int i = 0; i < tickEvents.soundCount && now.count < rememberedSounds; i++) {
    const SoundEvent& s = tickEvents.sounds[i];
    int match = -1;
    // Each recorded sound matches at most one new sound, the first identical unmatched one. When
    // the tick is unknown, nothing matches and nothing is cut.
    for (int k = 0; known && k < h.count && match < 0; k++)
      if (!kept[k] && sameSound(h.sounds[k], s)) match = k;
    PlayedSound played;
    if (match >= 0) {
      kept[match] = true;
      played = h.plays[match];
    } else if (newestFirstRun - tick <= freshSoundTicks) {
      played = playSound(s.soundId, s.frequencyFactor, s.volume, s.channel);
      counts.playedLate += 1;
    }
    now.sounds[now.count] = s;
    now.plays[now.count] = played;
    now.count += 1;
  }
  for (int k = 0; known && k < h.count; k++) {
    // soundId -1 means that recorded sound never played.
    if (kept[k] || h.plays[k].soundId < 0) continue;
    stopPlayedSound(h.plays[k]);
    counts.cut += 1;
  }
  h = now;
  tickEvents.soundCount = 0;
}

void forgetRunSounds() {
  for (HeardTick& h : heard) h.tick = -1;
  newestFirstRun = -1;
  counts = RerunSoundCounts{};
}

RerunSoundCounts rerunSoundCounts() { return counts; }
