#pragma once
// Problems the game meets and plays on past: settings that cannot be
// written, no sound device, a screenshot that was not saved. Each is said
// once: a line on stderr, and a short note on the picture for a few seconds.
#include <cstdint>
#include <string>

constexpr int noteMilliseconds = 6000;  // how long a note stays on the picture
constexpr int maxNotes = 8;             // notes kept; later ones are only printed

// Says that `note` happened (a few words for the picture) because of
// `detail` (the reason, for stderr). The same note with the same detail is
// said only the first time.
void reportProblem(const char* note, const std::string& detail);

// A passing remark for the picture alone (a screenshot saved), shown like a
// note after the problems; a new remark replaces the one before.
void showRemark(const std::string& text);

// The notes to show at `now` (platformMilliseconds), oldest first, at most
// `capacity`. A note's time starts the first time it is asked for, so a note
// made before the window opened is still seen. Returns the number written.
int notesToShow(uint64_t now, const char* texts[], int capacity);

// Forgets every note, the remark and what was said (tests run many games in one process).
void clearNotes();
