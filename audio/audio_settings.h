#pragma once
// How the game sounds, as the settings of this run chose it.
extern int soundOn;      // 0 silent, 1 sound (the stored configuration decides)
extern int tickDivisor;  // divides the tick clock, and so the mixer's rate
extern int musicVolume;    // percent, 0..100: the music's loudness
extern int effectsVolume;  // percent, 0..100: the sound effects' loudness

constexpr int maxVolume = 100;  // percent

// `volume` held to 0..maxVolume.
int heldVolume(int volume);
// Sets both volumes (each held to 0..100) and passes them to the sound
// device. The slider's percent is squared into the gain, so that equal steps
// of the slider sound like roughly equal steps of loudness.
void setVolumes(int music, int effects);
