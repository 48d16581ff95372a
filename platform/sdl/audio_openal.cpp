// The sound device on OpenAL Soft: one streaming source for the music (a
// queue of block buffers standing in for a looping ring) and one source per
// sound-effect slot. With no device, every call does nothing.
#include <AL/al.h>
#include <AL/alc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "render/notes.h"

namespace {

// Opened lazily by ensureDevice and shared by the music stream and the effects;
// closeDeviceIfUnused closes it only when neither in-use flag is set.
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
bool streamInUse = false;
bool effectsInUse = false;

// Music stream.
ALuint streamSource = 0;
// Allocated with blockCount entries at each audioStreamOpen and deleted only by audioStreamClose.
std::vector<ALuint> streamBuffers;   // every buffer of the stream
std::vector<ALuint> freeBuffers;     // unqueued, waiting for a refill
int streamRate = 0;
int streamBlockFrames = 0;
// Blocks unqueued since the last start; audioStreamPlayedFrames multiplies it by
// streamBlockFrames.
std::atomic<uint64_t> playedBlocks{0};  // blocks unqueued after playing
uint64_t startedBlocks = 0;             // blocks queued by audioStreamStart
uint64_t refilledBlocks = 0;            // blocks queued since, one by one

// The player's volumes (audioSetGains).
float musicGain = 1;
float effectsGain = 1;

// Sound effects: handle = index into these.
struct EffectSource {
  ALuint source;  // 0 = released
  ALuint buffer;
  int rate;       // the buffer's rate
};
// Indexed by sound handle; a released entry keeps its place with source 0, so other handles keep
// their indices.
std::vector<EffectSource> effects;
// Every buffer soundCreate made; duplicates share these, and only soundDeviceClose deletes them.
std::vector<ALuint> effectBuffers;

// Returns at once when a context exists. Otherwise it opens the default device and makes a context
// current, undoing both if either step fails, so device and context are set together or both null.
bool ensureDevice() {
  if (context != nullptr) return true;
  device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    reportProblem("No sound device", "playing silent");
    return false;
  }
  context = alcCreateContext(device, nullptr);
  if (context == nullptr || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
    return false;
  }
  return true;
}

void closeDeviceIfUnused() {
  if (streamInUse || effectsInUse || context == nullptr) return;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  context = nullptr;
  device = nullptr;
}

bool validEffect(int handle) {
  return handle >= 0 && handle < static_cast<int>(effects.size()) && effects[handle].source != 0;
}

}  // namespace

bool audioStreamOpen(int rate, int blockFrames, int blockCount) {
  if (streamInUse) audioStreamClose();
  if (!ensureDevice()) return false;
  // Clears any earlier error, so the check below sees only errors from generating this source and
  // these buffers.
  alGetError();
  alGenSources(1, &streamSource);
  streamBuffers.assign(static_cast<size_t>(blockCount), 0);
  alGenBuffers(blockCount, streamBuffers.data());
  if (alGetError() != AL_NO_ERROR) {
    if (alIsSource(streamSource)) alDeleteSources(1, &streamSource);
    streamSource = 0;
    closeDeviceIfUnused();
    return false;
  }
  alSourcei(streamSource, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(streamSource, AL_GAIN, musicGain);
  streamRate = rate;
  streamBlockFrames = blockFrames;
  streamInUse = true;
  return true;
}

void audioStreamClose() {
  if (!streamInUse) return;
  audioStreamStop();
  alDeleteSources(1, &streamSource);
  alDeleteBuffers(static_cast<ALsizei>(streamBuffers.size()), streamBuffers.data());
  streamSource = 0;
  streamBuffers.clear();
  freeBuffers.clear();
  streamInUse = false;
  closeDeviceIfUnused();
}

void audioStreamStart(const int16_t* ring, int filledBlocks) {
  if (!streamInUse) return;
  // At least one block is queued even for a filledBlocks of 0 or less, and never more than the
  // stream has buffers. With 8 buffers and filledBlocks 3, buffers 0 to 2 are filled from the ring
  // and 3 to 7 become free.
  size_t filled = filledBlocks < 1 ? 1 : std::min(static_cast<size_t>(filledBlocks), streamBuffers.size());
  // Two samples a frame, as the data is stereo.
  size_t blockSamples = static_cast<size_t>(streamBlockFrames) * 2;
  for (size_t i = 0; i < filled; ++i)
    alBufferData(streamBuffers[i], AL_FORMAT_STEREO16, ring + i * blockSamples,
                 static_cast<ALsizei>(blockSamples * sizeof(int16_t)), streamRate);
  alSourceQueueBuffers(streamSource, static_cast<ALsizei>(filled), streamBuffers.data());
  // The unqueued buffers wait here, in order, for audioStreamQueueBlock.
  freeBuffers.assign(streamBuffers.begin() + static_cast<long>(filled), streamBuffers.end());
  // Counts restart at every start, so the reported play position counts from this start.
  playedBlocks = 0;
  startedBlocks = filled;
  refilledBlocks = 0;
  alSourcePlay(streamSource);
}

void audioStreamStop() {
  if (!streamInUse) return;
  alSourceStop(streamSource);
  // Detaching the buffer unqueues everything from the stopped source, so the next start can queue
  // from the first buffer again.
  alSourcei(streamSource, AL_BUFFER, 0);
  freeBuffers.clear();
  // With startedBlocks at 0, the dry-run clamp in audioStreamPlayedFrames stays off until the next
  // start.
  startedBlocks = 0;
}

uint64_t audioStreamPlayedFrames() {
  if (!streamInUse) return 0;
  ALint processed = 0;
  alGetSourcei(streamSource, AL_BUFFERS_PROCESSED, &processed);
  // Each processed buffer becomes free for a refill and adds one block to the play count.
  while (processed-- > 0) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(streamSource, 1, &buffer);
    freeBuffers.push_back(buffer);
    playedBlocks += 1;
  }
  // Ran dry: every queued block played. Report one block less, so the caller
  // (whose fill position equals the play position) refills all but one; that
  // buffer stays spare and the count stays consistent.
  if (startedBlocks > 0 && playedBlocks >= startedBlocks + refilledBlocks) playedBlocks = startedBlocks + refilledBlocks - 1;
  // After the clamp, with 4 blocks started, 2 refilled and all 6 played, this returns 5 blocks'
  // worth of frames.
  return playedBlocks * static_cast<uint64_t>(streamBlockFrames);
}

void audioStreamQueueBlock(const int16_t* frames) {
  // Without a free buffer the block is dropped.
  if (!streamInUse || freeBuffers.empty()) return;
  ALuint buffer = freeBuffers.front();
  // Taking from the front refills the oldest freed buffer first.
  freeBuffers.erase(freeBuffers.begin());
  alBufferData(buffer, AL_FORMAT_STEREO16, frames,
               static_cast<ALsizei>(static_cast<size_t>(streamBlockFrames) * 2 * sizeof(int16_t)), streamRate);
  alSourceQueueBuffers(streamSource, 1, &buffer);
  refilledBlocks += 1;
  ALint state = 0;
  alGetSourcei(streamSource, AL_SOURCE_STATE, &state);
  // A source that ran dry has stopped by itself; playing it again resumes the stream with the
  // block just queued.
  if (state != AL_PLAYING) alSourcePlay(streamSource);
}

void audioRaiseThreadPriority() {
  sched_param param{};
  // First tries the highest SCHED_FIFO priority for the calling thread.
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return;
  // Without real-time rights, the best nice value we are allowed.
  for (int nice = -20; nice < 0; ++nice)
    if (setpriority(PRIO_PROCESS, 0, nice) == 0) return;
}

bool soundDeviceOpen() {
  if (!ensureDevice()) return false;
  // Marks the effects as a user of the device, so closing the stream leaves it open.
  effectsInUse = true;
  return true;
}

int soundCreate(const int16_t* frames, int frameCount, int rate) {
  // Fails with NoSoundHandle until soundDeviceOpen has succeeded.
  if (!effectsInUse) return NoSoundHandle;
  alGetError();
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return NoSoundHandle;
  // frameCount * 4 bytes: two 16-bit samples per stereo frame.
  alBufferData(buffer, AL_FORMAT_STEREO16, frames, frameCount * 4, rate);
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return NoSoundHandle;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  effectBuffers.push_back(buffer);
  effects.push_back(EffectSource{source, buffer, rate});
  // New sounds always append, so the handle is the last index; only soundDuplicate reuses released
  // slots.
  return static_cast<int>(effects.size()) - 1;
}

// Makes a second source on the same buffer, so a sound can play over itself; the new entry keeps
// the original's rate for pitch.
int soundDuplicate(int handle) {
  if (!validEffect(handle)) return NoSoundHandle;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR || source == 0) return NoSoundHandle;
  alSourcei(source, AL_BUFFER, static_cast<ALint>(effects[handle].buffer));
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  // Reuse a released handle before growing the table.
  for (size_t i = 0; i < effects.size(); ++i)
    if (effects[i].source == 0) {
      effects[i] = EffectSource{source, effects[handle].buffer, effects[handle].rate};
      return static_cast<int>(i);
    }
  effects.push_back(EffectSource{source, effects[handle].buffer, effects[handle].rate});
  return static_cast<int>(effects.size()) - 1;
}

void soundRelease(int handle) {
  if (!validEffect(handle)) return;
  alSourceStop(effects[handle].source);
  // The buffer stays because other handles may share it; the slot's source 0 marks it for reuse by
  // soundDuplicate.
  alDeleteSources(1, &effects[handle].source);
  effects[handle].source = 0;
}

bool soundIsPlaying(int handle) {
  if (!validEffect(handle)) return false;
  ALint state = 0;
  alGetSourcei(effects[handle].source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void soundStop(int handle) {
  if (validEffect(handle)) alSourceStop(effects[handle].source);
}

void soundSetFrequency(int handle, int frequency) {
  if (!validEffect(handle) || frequency <= 0) return;
  // Pitch is the wanted rate over the buffer's: a 22050 Hz buffer at frequency 44100 plays at
  // pitch 2. Frequencies of 0 or less are ignored.
  alSourcef(effects[handle].source, AL_PITCH,
            static_cast<float>(frequency) / static_cast<float>(effects[handle].rate));
}

bool soundSetVolume(int handle, int hundredthsDecibel) {
  // Only -10000 to 0 is accepted; other values return false and leave the gain as it was.
  if (!validEffect(handle) || hundredthsDecibel > 0 || hundredthsDecibel < -10000) return false;
  // -600 gives 10^(-0.3), about 0.5, and -10000 is silence.
  float gain = hundredthsDecibel <= -10000 ? 0.0f : std::pow(10.0f, static_cast<float>(hundredthsDecibel) / 2000.0f);
  // The effects factor is applied here, when the volume is set.
  alSourcef(effects[handle].source, AL_GAIN, gain * effectsGain);
  return true;
}

void soundPlay(int handle) {
  if (!validEffect(handle)) return;
  // Rewinding first makes a sound that is already playing restart from its beginning.
  alSourceRewind(effects[handle].source);
  alSourcePlay(effects[handle].source);
}

void soundDeviceClose() {
  if (!effectsInUse) return;
  for (EffectSource& e : effects)
    if (e.source != 0) alDeleteSources(1, &e.source);
  // The buffers are deleted only after every source that used them is gone.
  alDeleteBuffers(static_cast<ALsizei>(effectBuffers.size()), effectBuffers.data());
  effects.clear();
  effectBuffers.clear();
  effectsInUse = false;
  closeDeviceIfUnused();
}

void audioSetGains(float music, float effects) {
  musicGain = std::clamp(music, 0.0f, 1.0f);
  effectsGain = std::clamp(effects, 0.0f, 1.0f);
  // Only the stream's gain changes now; effect sources take the new factor at their next
  // soundSetVolume.
  if (streamInUse) alSourcef(streamSource, AL_GAIN, musicGain);
}
