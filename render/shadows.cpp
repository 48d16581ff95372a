#include "render/shadows.h"

float shadowLength = 150;
