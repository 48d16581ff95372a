#pragma once
// The sound device as the game sees it: a stream of 16-bit stereo blocks for
// the music, and sound buffers played by slots for the effects. platform/sdl
// implements it on OpenAL Soft, platform/headless with no device at all (tests
// can switch on a fake one). Every function is safe to call when no device
// could be opened: it does nothing and reports failure.
#include <cstdint>

// --- Music stream -------------------------------------------------------

// Opens the device for 16-bit stereo at `rate` frames per second with
// `blockCount` buffers of `blockFrames` frames each. False: no sound.
bool audioStreamOpen(int rate, int blockFrames, int blockCount);
// Stops playback and closes the stream (and the device when no sound
// buffer needs it).
void audioStreamClose();
// Queues the first `filledBlocks` blocks of `ring` (blockCount x blockFrames
// interleaved frames) in order and starts playing; the others follow through
// audioStreamQueueBlock.
void audioStreamStart(const int16_t* ring, int filledBlocks);
// Stops playing and forgets the queued blocks.
void audioStreamStop();
// Frames the device has played since audioStreamStart, counted in whole
// blocks. If it ran dry, the count stops one block short so the caller
// refills the rest.
uint64_t audioStreamPlayedFrames();
// Queues one refilled block of blockFrames frames behind the others, and
// restarts playback if the stream had run dry.
void audioStreamQueueBlock(const int16_t* frames);

// Best effort: give the calling thread the highest priority the system allows.
void audioRaiseThreadPriority();

// --- Sound effects ------------------------------------------------------

constexpr int NoSoundHandle = -1;

// Opens the device for sound effects. False: no sound.
bool soundDeviceOpen();
// A buffer of `frames` interleaved 16-bit stereo frames at `rate` Hz; returns
// a source handle playing it, or NoSoundHandle.
int soundCreate(const int16_t* frames, int frameCount, int rate);
// Another source on the same buffer as `handle`, or NoSoundHandle when the
// device refuses more.
int soundDuplicate(int handle);
// Frees a duplicate made by soundDuplicate.
void soundRelease(int handle);
bool soundIsPlaying(int handle);
void soundStop(int handle);
// Sets the play rate in Hz (the buffer's rate plays it unchanged).
void soundSetFrequency(int handle, int frequency);
// Sets the volume in hundredths of a decibel, -10000 .. 0; false (and the
// volume unchanged) outside that range.
bool soundSetVolume(int handle, int hundredthsDecibel);
// Plays once from the start.
void soundPlay(int handle);
// Frees every sound source and buffer (and the device when the music does
// not use it). The game never needs it; checks of the device do.
void soundDeviceClose();

// --- Volumes ------------------------------------------------------------

// The music stream's and every sound effect's loudness as factors, 0..1 (1
// plays them as mixed and as asked); kept for streams and sounds made later.
void audioSetGains(float music, float effects);

// --- GSM 6.10 -----------------------------------------------------------

// Decodes `blockCount` 65-byte blocks of GSM 6.10 in the WAVE (WAV49) layout,
// 320 samples each, into `samples`. False when a block does not decode.
bool gsmDecodeWav49(const uint8_t* blocks, int blockCount, int16_t* samples);
