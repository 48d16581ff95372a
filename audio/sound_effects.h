#pragma once
// Sound effects.

void initSoundEffects();
// Releases every sound and the device, at the end of the game.
void shutdownSoundEffects();
// Plays sound `soundId` at its base frequency times `frequencyFactor` and
// linear amplitude `volume`, on `channel`.
void playSound(int soundId, float frequencyFactor, float volume, int channel);
