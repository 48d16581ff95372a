#pragma once
// What the simulation tells audio during a tick. The game's tick and the
// wrestlers only queue sounds here (the physics step's own sounds are handed
// over after it); the queue is played after the tick's simulation, so nothing
// outside the simulation runs inside it. Not a part of the simulation's value:
// it only carries the tick's sounds out.

constexpr int maxTickSounds = 256;

// The arguments of one playSound call.
struct SoundEvent {
  int soundId;
  float frequencyFactor;
  float volume;
  int channel;
};

struct TickEvents {
  SoundEvent sounds[maxTickSounds];  // this tick's sounds, in the order they happened
  int soundCount = 0;
  int droppedSounds = 0;  // sounds that did not fit, ever
};

extern TickEvents tickEvents;

// Queues a sound for the end of the tick (a full queue drops it).
void queueSound(int soundId, float frequencyFactor, float volume, int channel);
