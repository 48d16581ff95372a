#include "game/editor_window.h"

// Placeholders until the editor window lands.
void setEditorCaption(const char*) {}
const char* editorText() { return ""; }
