#pragma once
// Arena texts: the built-in arenas and compiling a text into the world.

// Index 0 is empty (the dojo is built by code); 1..5 are the built-in arena texts.
extern const char* const builtInArenaTexts[6];

// Adds the world commands to the compiler's functions; acts on the first call only.
void registerWorldCommands();
// Empties the world, lays the ground and builds the arena the text describes
// (in the editor configuration the editor's text, whatever `text` is). An
// error is reported to the user and leaves an empty world.
void compileAndApply(const char* text);
// The error message of the last build, or null when it succeeded.
const char* lastArenaError();
