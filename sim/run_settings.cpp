/*
 * Defaults until the program sets them: full screen, aspect 1.333.
 */
#include "sim/run_settings.h"

uint8_t windowed = 0;
float aspectRatio = 1.333f;
