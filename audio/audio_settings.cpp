#include "audio/audio_settings.h"

int soundOn = 0;
int tickDivisor = 1;
