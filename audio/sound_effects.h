#pragma once
// Sound effects.

void initSoundEffects();
// Plays sound `soundId` at its base frequency times `frequencyFactor` and
// linear amplitude `volume`, on `channel`.
void playSound(int soundId, float frequencyFactor, float volume, int channel);
