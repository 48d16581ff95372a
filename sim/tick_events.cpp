/*
 * The one queue of this tick's sounds; once it is full, further sounds are only counted as
 * dropped.
 */
#include "sim/tick_events.h"

TickEvents tickEvents;

void queueSound(int soundId, float frequencyFactor, float volume, int channel) {
  if (tickEvents.soundCount == maxTickSounds) {
    tickEvents.droppedSounds += 1;
    return;
  }
  tickEvents.sounds[tickEvents.soundCount++] = {soundId, frequencyFactor, volume, channel};
}
