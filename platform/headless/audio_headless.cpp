// The headless sound device: silent, and absent unless a test switches it on.
#include <atomic>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/headless_audio.h"

namespace {

// Set only by setHeadlessAudioDevice; while false, opening the stream or creating sources fails.
bool devicePresent = false;
bool streamOpen = false;
int streamRate = 0;
int streamBlocks = 0;
// Never advances by itself: only setHeadlessPlayedFrames moves it, and opening or starting the
// stream resets it to 0.
std::atomic<uint64_t> playedFrames{0};  // read by the music thread
std::atomic<int> queuedBlocks{0};
// Blocks queued by the last audioStreamStart, after clamping to the stream's block count.
int startedBlocks = 0;

// A duplicate's state.buffer names the original's slot, so only originals keep samples.
struct FakeSource {
  HeadlessSound state;
  std::vector<int16_t> frames;  // only on originals
};
// A handle is an index here. Released slots stay in place with exists false, so handles are never
// reused until the vector is cleared.
std::vector<FakeSource> sources;
int sourceLimit = 256;
float musicGain = 1, effectsGain = 1;

// Counts only existing sources, so a released source frees room under sourceLimit.
int liveSources() {
  int n = 0;
  for (const FakeSource& s : sources) n += s.state.exists ? 1 : 0;
  return n;
}

bool valid(int handle) {
  return handle >= 0 && handle < static_cast<int>(sources.size()) && sources[handle].state.exists;
}

// With sourceLimit 2 and two live sources, this returns NoSoundHandle even though the device is
// present.
int newSource() {
  if (!devicePresent || liveSources() >= sourceLimit) return NoSoundHandle;
  sources.push_back(FakeSource{});
  sources.back().state.exists = true;
  return static_cast<int>(sources.size()) - 1;
}

}  // namespace

// Switching the device off drops every source and closes the stream; either way the source limit
// returns to 256.
void setHeadlessAudioDevice(bool present) {
  devicePresent = present;
  if (!present) {
    sources.clear();
    streamOpen = false;
  }
  sourceLimit = 256;
}
void setHeadlessPlayedFrames(uint64_t frames) { playedFrames = frames; }
int headlessQueuedBlocks() { return queuedBlocks; }
int headlessStartedBlocks() { return startedBlocks; }
int headlessStreamRate() { return streamOpen ? streamRate : 0; }
void setHeadlessSoundSourceLimit(int limit) { sourceLimit = limit; }
HeadlessSound headlessSound(int handle) { return valid(handle) ? sources[handle].state : HeadlessSound{}; }
void finishHeadlessSound(int handle) {
  if (valid(handle)) sources[handle].state.playing = false;
}
const int16_t* headlessSoundFrames(int handle) {
  if (!valid(handle)) return nullptr;
  // Reads the samples through the buffer index, so a duplicate returns its original's frames.
  return sources[sources[handle].state.buffer].frames.data();
}

// The frames per block are ignored, because nothing here plays or times the blocks.
bool audioStreamOpen(int rate, int, int blockCount) {
  if (!devicePresent) return false;
  streamOpen = true;
  streamRate = rate;
  streamBlocks = blockCount;
  queuedBlocks = 0;
  playedFrames = 0;
  return true;
}
void audioStreamClose() { streamOpen = false; }
void audioStreamStart(const int16_t*, int filledBlocks) {
  if (!streamOpen) return;
  // With filledBlocks 5 and streamBlocks 4, four blocks are counted as queued.
  startedBlocks = filledBlocks < streamBlocks ? filledBlocks : streamBlocks;
  queuedBlocks += startedBlocks;
  playedFrames = 0;
}
void audioStreamStop() {}
uint64_t audioStreamPlayedFrames() { return playedFrames; }
void audioStreamQueueBlock(const int16_t*) {
  if (streamOpen) ++queuedBlocks;
}
void audioRaiseThreadPriority() {}

bool soundDeviceOpen() { return devicePresent; }
int soundCreate(const int16_t* frames, int frameCount, int rate) {
  int handle = newSource();
  if (handle == NoSoundHandle) return handle;
  FakeSource& s = sources[handle];
  s.state.buffer = handle;
  s.state.frameCount = frameCount;
  s.state.rate = rate;
  s.state.frequency = rate;
  // Frames are interleaved stereo, so 100 frames copy 200 samples.
  s.frames.assign(frames, frames + 2 * frameCount);
  return handle;
}
int soundDuplicate(int handle) {
  if (!valid(handle)) return NoSoundHandle;
  int copy = newSource();
  if (copy == NoSoundHandle) return copy;
  HeadlessSound original = sources[handle].state;
  HeadlessSound& s = sources[copy].state;
  s.buffer = original.buffer;
  s.frameCount = original.frameCount;
  s.rate = original.rate;
  // A duplicate starts at the buffer's rate, not at the original's current frequency.
  s.frequency = original.rate;
  return copy;
}
void soundRelease(int handle) {
  // Resetting the state clears exists, so the handle fails valid() from then on.
  if (valid(handle)) sources[handle].state = HeadlessSound{};
}
bool soundIsPlaying(int handle) { return valid(handle) && sources[handle].state.playing; }
void soundStop(int handle) {
  if (valid(handle)) sources[handle].state.playing = false;
}
void soundSetFrequency(int handle, int frequency) {
  if (valid(handle)) sources[handle].state.frequency = frequency;
}
bool soundSetVolume(int handle, int hundredthsDecibel) {
  if (!valid(handle) || hundredthsDecibel > 0 || hundredthsDecibel < -10000) return false;
  sources[handle].state.volume = hundredthsDecibel;
  return true;
}
void soundPlay(int handle) {
  if (!valid(handle)) return;
  sources[handle].state.playing = true;
  // playCount only grows, so tests can count plays after the sound has finished.
  sources[handle].state.playCount += 1;
}
void soundDeviceClose() { sources.clear(); }

// The gains are only stored for tests to read back; nothing here scales by them.
void audioSetGains(float music, float effects) { musicGain = music, effectsGain = effects; }
float headlessMusicGain() { return musicGain; }
float headlessEffectsGain() { return effectsGain; }
