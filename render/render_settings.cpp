/*
 * Render settings with their start values: no mode chosen, twelve lights, shadows on.
 */
#include "render/render_settings.h"

int modeWidth = 0;
int modeHeight = 0;
int lightCount = 12;
int shadowsOn = 1;
