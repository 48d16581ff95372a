#pragma once
// Controls of the headless sound device, for tests. By default there is no
// device: every stream and sound call reports failure, as on a machine
// without a sound card.
#include <cstdint>

// Switches the fake device on or off; off also forgets every sound.
void setHeadlessAudioDevice(bool present);
// The music stream's play position reported to the music thread (0 again
// at every start of the stream).
void setHeadlessPlayedFrames(uint64_t frames);
// Blocks queued since the stream opened (the prefill counts as its blocks).
int headlessQueuedBlocks();
// Blocks the last start of the stream queued at once (the prefill).
int headlessStartedBlocks();
// Rate the stream was opened at (0 when closed).
int headlessStreamRate();

// The factors of the last audioSetGains (1 and 1 before any).
float headlessMusicGain();
float headlessEffectsGain();

// How many sources the fake device allows at once.
void setHeadlessSoundSourceLimit(int limit);
struct HeadlessSound {
  bool exists;        // the handle names a source
  int buffer;         // the buffer it plays (the handle of the original)
  bool playing;
  int frequency;      // Hz
  int volume;         // hundredths of a decibel
  int playCount;      // times started
  int frameCount;     // frames in its buffer
  int rate;           // the buffer's rate
};
HeadlessSound headlessSound(int handle);
// Marks a source as finished (as if it had played to its end).
void finishHeadlessSound(int handle);
// Frames of the buffer behind `handle` (stereo interleaved), or null.
const int16_t* headlessSoundFrames(int handle);
