#pragma once
// The level editor window beside the game (editor configuration only).

// Sets the editor window's caption.
void setEditorCaption(const char* text);
// The text of the editor's edit control, NUL-terminated; never null.
const char* editorText();
