/*
 * Holds a tick's sound requests in the world's fixed queue, then plays them in order.
 */
#include "game/tick_events.h"

#include "audio/sound_effects.h"
#include "game/world.h"

void queueSound(int soundId, float frequencyFactor, float volume, int channel) {
  // A full queue drops the sound and counts it instead of overrunning the array.
  if (world.soundCount == maxTickSounds) {
    world.droppedSounds += 1;
    return;
  }
  world.sounds[world.soundCount++] = {soundId, frequencyFactor, volume, channel};
}

void playQueuedSounds() {
  for (int i = 0; i < world.soundCount; i++) {
    const SoundEvent& s = world.sounds[i];
    playSound(s.soundId, s.frequencyFactor, s.volume, s.channel);
  }
  world.soundCount = 0;
}
