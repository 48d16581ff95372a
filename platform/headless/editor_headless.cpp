/*
 * Stands in for the editor window with file-scope strings. platformCreateEditorWindow resets the
 * caption, text, warnings and mark, and the platform calls then write them. Tests read them back
 * through the headlessEditor getters, or replace the text with headlessEditorType.
 */
#include <string>

#include "app/editor_window.h"
#include "platform/editor.h"
#include "platform/headless/headless_editor.h"

namespace {
bool available = true;
std::string windowText;
std::string windowCaption;
std::string warnings;
int markLine = 0, markColumn = 0;
}  // namespace

void setHeadlessEditorAvailable(bool isAvailable) { available = isAvailable; }

void headlessEditorType(const char* text) {
  // The text is stored before the change report, so a handler reading through platformEditorText
  // sees the new text.
  windowText = text;
  onEditorTextChanged();
}

const char* headlessEditorWindowText() { return windowText.c_str(); }
const char* headlessEditorWindowCaption() { return windowCaption.c_str(); }
const char* headlessEditorWarnings() { return warnings.c_str(); }
void headlessEditorWindowMark(int& line, int& column) {
  line = markLine;
  column = markColumn;
}

bool platformCreateEditorWindow(const char* title, const char* text, int, int, int, int) {
  // When the editor is switched off nothing is reset, so the previous window's text, caption and
  // warnings stay readable.
  if (!available) return false;
  windowCaption = title;
  windowText = text;
  warnings.clear();
  markLine = markColumn = 0;
  return true;
}

void platformEditorText(std::string& text) { text = windowText; }
void platformSetEditorCaption(const char* caption) { windowCaption = caption; }
void platformMarkEditorError(int line, int column) {
  markLine = line;
  markColumn = column;
}
void platformShowEditorWarning(const char* text) { warnings += std::string(text) + "\n"; }
