#pragma once
// What the game asks of audio, for whoever wants to hear it (the headless
// runner prints it). The listeners are told of every request as the game
// makes it, device or not, sound setting on or off; they only read.

struct SoundRequest {
  int soundId;
  float loudness;      // the linear amplitude asked for, before clamping
  int gainHundredths;   // the volume applied, hundredths of a decibel: 0 = full, -10000 = silence
  float pitch;         // the frequency factor asked for (1 = the recording's own pitch)
  int channel;         // 0 = none
};

using SoundRequestListener = void (*)(const SoundRequest& request);
using MusicStartListener = void (*)(int order);

// Null switches a listener off.
void setAudioRequestListeners(SoundRequestListener sound, MusicStartListener music);

// Called by the sound effects and the music.
void reportSoundRequest(const SoundRequest& request);
void reportMusicStart(int order);
