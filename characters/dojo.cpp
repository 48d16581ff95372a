#include "characters/dojo.h"

// Placeholder until the dojo lands.
void buildDojo() {}
