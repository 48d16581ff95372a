#include "render/notes.h"

#include <cerrno>
#include <cstdio>

namespace {

struct Note {
  std::string text;     // on the picture
  std::string said;     // note and detail, to say each only once
  bool shown;           // asked for at least once
  uint64_t shownSince;  // when it was first asked for
};

Note notes[maxNotes];
int noteCount = 0;
Note remark;  // text empty: none

}  // namespace

void reportProblem(const char* note, const std::string& detail) {
  const std::string said = std::string(note) + (detail.empty() ? "" : ": " + detail);
  for (int i = 0; i < noteCount; ++i)
    if (notes[i].said == said) return;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, said.c_str());
  if (noteCount < maxNotes) notes[noteCount++] = Note{note, said, false, 0};
}

void showRemark(const std::string& text) { remark = Note{text, "", false, 0}; }

int notesToShow(uint64_t now, const char* texts[], int capacity) {
  int n = 0;
  for (int i = 0; i <= noteCount && n < capacity; ++i) {
    Note& note = i < noteCount ? notes[i] : remark;
    if (note.text.empty()) continue;
    if (!note.shown) {
      note.shown = true;
      note.shownSince = now;
    }
    const uint64_t elapsed = now > note.shownSince ? now - note.shownSince : 0;
    if (elapsed < static_cast<uint64_t>(noteMilliseconds)) texts[n++] = note.text.c_str();
  }
  return n;
}

void clearNotes() {
  for (Note& note : notes) note = Note{};
  noteCount = 0;
  remark = Note{};
}
