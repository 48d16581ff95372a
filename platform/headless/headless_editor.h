#pragma once
// Controls of the headless editor window, for tests.

// Whether the headless editor "opens" (it does at first).
void setHeadlessEditorAvailable(bool available);
// The user replaces the whole text with `text`: one edit, one change report.
void headlessEditorType(const char* text);
// What the window holds and shows.
const char* headlessEditorWindowText();
const char* headlessEditorWindowCaption();
// The place the window marks as the error's (0, 0 for none).
void headlessEditorWindowMark(int& line, int& column);
// Warnings shown so far, one per line.
const char* headlessEditorWarnings();
