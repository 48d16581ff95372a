#include "audio/sound_effects.h"

// Placeholders until the sound effects land.
void initSoundEffects() {}
void playSound(int, float, float, int) {}
