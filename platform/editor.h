#pragma once
// The level editor's window: a multi-line text beside the game.
#include <string>

// Opens the window titled `title` at (x, y), `width` x `height`, holding
// `text` (UTF-8) in a monospace bold face that fills it but a 30-pixel strip
// on the right. Each edit calls onEditorTextChanged once and the close box
// calls onEditorCloseRequested (app/editor_window.h); setting the initial
// text calls neither. Returns false when no window can be shown.
bool platformCreateEditorWindow(const char* title, const char* text, int x, int y, int width, int height);

// The window's whole text.
void platformEditorText(std::string& text);

void platformSetEditorCaption(const char* caption);

// Marks the character at 1-based `line` and `column` (characters) of the text,
// where the compiler stopped; 0, 0 clears the mark. The text and the cursor
// stay as they are.
void platformMarkEditorError(int line, int column);

// A message the user must see, in a dialog over the editor (stderr as well).
void platformShowEditorWarning(const char* text);
