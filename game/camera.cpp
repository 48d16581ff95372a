#include "game/camera.h"

// Placeholders until the camera lands.
void resetCamera() {}
void updateCamera() {}
