#include "render/text.h"

// Placeholder until the renderer lands.
void beginText() {}
