#include "script/arena.h"

// Placeholders until the world commands can build into the box table.
void registerWorldCommands() {}
void compileAndApply(const char*) {}
const char* lastArenaError() { return nullptr; }
