#pragma once
// Arena texts: the built-in arenas and compiling a text into the world.
#include <cstddef>
#include <string>

// Index 0 is empty (the dojo is built by code); 1..5 are the built-in arena texts.
extern const char* const builtInArenaTexts[6];

// Adds the world commands to the compiler's functions; acts on the first call only.
void registerWorldCommands();
// In the editor configuration the text comes from the editor, and each
// build's outcome goes back to it: its caption (the error with its place, or
// the editor's name) and the place to mark (0, 0 for none). Set once by the
// editor window; without one an editor build reads `text` as given.
struct ArenaEditorLink {
  const char* (*text)();
  void (*built)(const char* caption, int errorLine, int errorColumn);
};
void setArenaEditorLink(const ArenaEditorLink& link);

// Empties the world, lays the ground and builds the arena the text describes
// (in the editor configuration the editor's text, whatever `text` is). An
// error is reported to the user and leaves an empty world.
void compileAndApply(const char* text);
// The error message of the last build, or null when it succeeded.
const char* lastArenaError();
// Where that error is in the text: 1-based line and column (in characters);
// 0 and 0 when the last build succeeded.
int lastArenaErrorLine();
int lastArenaErrorColumn();

// A message with its place, as the user sees it: "Value or ( expected — line 2, column 8".
std::string describeArenaError(const char* message, int line, int column);

// An arena file holds at most this many bytes.
constexpr size_t maxArenaFileSize = 65535;
// Checks the bytes of an arena file before it is compiled: a file longer than
// 65535 bytes or holding a NUL byte is refused (the compiler would silently
// miss its end). Answers the message, or null for a file that may be
// compiled; line and column tell where the problem starts.
const char* checkArenaFile(const char* data, size_t size, int& line, int& column);
