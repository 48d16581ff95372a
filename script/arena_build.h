#pragma once
// The steps of compileAndApply without the reporting, for the fuzz target
// and tests: empty the world and lay the ground; compile; finish the world.

// Resets the match fields, empties the tables and lays the static ground.
void beginArenaBuild();
// Compiles text into the world (null compiles nothing); returns the error message or null.
const char* compileArenaText(const char* text);
// Finishes the last box, pairs the editor's wrestlers and links the joints;
// after a failed compilation empties the world (start spots included) first.
void endArenaBuild(bool failed);
