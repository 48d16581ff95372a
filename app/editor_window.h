#pragma once
// The level editor window of the arena-editing configuration: the arena text
// beside the game, rebuilt into the world on every change, kept in
// "edited.txt" so that the work survives the run.
#include <cstddef>

// The editor buffer: at most 524287 bytes of text and a terminating zero.
constexpr size_t editorBufferSize = 524288;

// How "edited.txt" was found when the editor opened.
enum class EditedFileLoad {
  Loaded,      // read whole; saving replaces it
  Missing,     // no file: the editor starts with an example arena
  TooLarge,    // longer than the buffer: the start was loaded, the whole file kept aside
  NotText,     // zero bytes or invalid UTF-8 that the window cannot show: kept aside, loaded as shown
  Unreadable,  // exists but cannot be read: kept aside, the editor starts empty
};

// Fills the editor buffer from "edited.txt" (in the current directory). A
// file that cannot be shown exactly as it is (too large, unreadable, not
// UTF-8 text) is renamed to a free name "edited.txt.bak", "edited.txt.bak2",
// ... before anything can overwrite it; if that rename fails, saving stays off
// for the run. Answers how it went; editorLoadMessage says it to the user.
EditedFileLoad loadEditedFile();
// What the user must be told about the last load; empty when all went well.
const char* editorLoadMessage();

// Replaces each byte that does not start a valid UTF-8 sequence, and each
// zero byte, with '?', in place: the window can then show the text.
// Answers whether the text was valid already.
bool makeShowableText(char* text, size_t size);

// Once at start-up in the editor configuration: loads "edited.txt" and opens
// the window "Tumblefolk Editor" beside the game; load problems are shown.
void createEditorWindow();

// The editor's text as the arena compiler reads it: refreshed from the window
// after a change (cut to 524287 bytes) and then stored in "edited.txt"
// through a temporary file and a rename (the whole text, so nothing typed is
// lost). A failed save is noted in the caption; the text is returned anyway.
const char* editorText();

// The headless runner's --editor: `text` (cut to 524287 bytes) becomes the
// editor's text without any window and without touching "edited.txt".
void setEditorTextForRun(const char* text);

// Marks the place of the compiler's error in the text (1-based line and
// column in characters); 0, 0 clears the mark.
void markEditorError(int line, int column);
// The mark as last set: {line, column}, 0 and 0 for none.
struct EditorMark {
  int line, column;
};
EditorMark editorErrorMark();

// Where the editor window goes so that it does not cover the game window at
// (0, 0), gameWidth x gameHeight, on a desktop of desktopWidth x
// desktopHeight (0 x 0 when unknown): beside the game where there is room,
// else below it, else where the desktop has room at all.
struct WindowPlace {
  int x, y, width, height;
};
WindowPlace placeEditorWindow(int gameWidth, int gameHeight, int desktopWidth, int desktopHeight);

// The window's caption: the compiler's outcome ("Tumblefolk level editor" or
// the error message), followed by a note when "edited.txt" could not be saved.
void setEditorCaption(const char* text);
// The caption as last set (what the window shows).
const char* editorCaption();

// From the window: the text changed (one edit by the user) -> rebuild the world.
void onEditorTextChanged();
// From the window: its close box -> the game ends after this pass of the loop.
void onEditorCloseRequested();
