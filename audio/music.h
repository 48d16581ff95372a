#pragma once
// The music.

// Starts the module at song order 3 (unless sound is off).
void startMusic();
// Restarts the module at the given song order.
void restartMusic(int order);
void stopMusic();
