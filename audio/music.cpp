#include "audio/music.h"

// Placeholders until the music lands.
void startMusic() {}
void restartMusic(int) {}
void stopMusic() {}
