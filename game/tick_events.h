#pragma once
// What the simulation tells audio during a tick. The step and the wrestlers
// only queue sounds here; the queue is played after the tick's simulation,
// so nothing outside the simulation runs inside the step.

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

// Queues a sound for the end of the tick (a full queue drops it).
void queueSound(int soundId, float frequencyFactor, float volume, int channel);
// Plays the queued sounds in order and empties the queue.
void playQueuedSounds();
