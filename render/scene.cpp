#include "render/scene.h"

#include "platform/platform.h"

// Placeholders until the renderer lands: a drawn tick shows the clear colour.
void buildTextures() {}
void createVertexBuffers() {}
void drawScene() { platformClearAndPresent(0xFF404850); }
