#include "script/arena.h"

// Placeholders until the arena language lands.
const char* const builtInArenaTexts[6] = {"", "", "", "", "", ""};
void registerWorldCommands() {}
void compileAndApply(const char*) {}
