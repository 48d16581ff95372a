// The level editor's window on GTK: a text view over the window but a
// 30-pixel strip on the right.
#include <cstdio>

#include "app/editor_window.h"
#include "platform/editor.h"
#include "platform/sdl/gtk_common.h"

namespace {

GtkWidget* editorWindow = nullptr;
GtkTextBuffer* textBuffer = nullptr;
GtkTextTag* errorTag = nullptr;   // marks where the compiler stopped
int userActionDepth = 0;          // nesting of the edit the user is making
bool changedInUserAction = false; // that edit changed the text

const char* const editorStyle =
    "#tumblefolk-editor { background-color: #304050; }"
    "#tumblefolk-editor textview { font-family: \"Lucida Console\", \"DejaVu Sans Mono\", monospace;"
    " font-weight: bold; font-size: 11px; }";

// One edit of the user (a key, a paste, a cut, a drop) may change the buffer
// several times (a replaced selection is a deletion and an insertion): it
// rebuilds once, when the edit ends. Changes outside an edit rebuild at once.
void onChanged(GtkTextBuffer*, gpointer) {
  if (userActionDepth > 0) {
    changedInUserAction = true;
    return;
  }
  onEditorTextChanged();
}

void onUserActionBegins(GtkTextBuffer*, gpointer) { ++userActionDepth; }

void onUserActionEnds(GtkTextBuffer*, gpointer) {
  if (--userActionDepth > 0 || !changedInUserAction) return;
  changedInUserAction = false;
  onEditorTextChanged();
}

gboolean onCloseRequest(GtkWidget*, GdkEvent*, gpointer) {
  onEditorCloseRequested();
  return TRUE;  // the window stays until the game ends
}

}  // namespace

bool platformCreateEditorWindow(const char* title, const char* text, int x, int y, int width, int height) {
  if (!startGtk()) return false;
  addGtkStyle(editorStyle);
  editorWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(editorWindow, "tumblefolk-editor");
  gtk_window_set_title(GTK_WINDOW(editorWindow), title);
  gtk_window_set_default_size(GTK_WINDOW(editorWindow), width, height);
  gtk_window_move(GTK_WINDOW(editorWindow), x, y);
  g_signal_connect(editorWindow, "delete-event", G_CALLBACK(onCloseRequest), nullptr);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_container_add(GTK_CONTAINER(editorWindow), row);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_box_pack_start(GTK_BOX(row), scroller, TRUE, TRUE, 0);
  GtkWidget* strip = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(strip, 30, -1);
  gtk_box_pack_start(GTK_BOX(row), strip, FALSE, FALSE, 0);

  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_NONE);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  textBuffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  errorTag = gtk_text_buffer_create_tag(textBuffer, "compile-error", "background", "#d04040", "foreground",
                                        "#ffffff", "underline", PANGO_UNDERLINE_ERROR, nullptr);
  gtk_text_buffer_set_text(textBuffer, text, -1);  // before the signals: no rebuild
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(textBuffer, &start);
  gtk_text_buffer_place_cursor(textBuffer, &start);
  g_signal_connect(textBuffer, "changed", G_CALLBACK(onChanged), nullptr);
  g_signal_connect(textBuffer, "begin-user-action", G_CALLBACK(onUserActionBegins), nullptr);
  g_signal_connect(textBuffer, "end-user-action", G_CALLBACK(onUserActionEnds), nullptr);

  gtk_widget_show_all(editorWindow);
  gtk_widget_grab_focus(view);
  pumpGtkEvents();
  return true;
}

void platformEditorText(std::string& text) {
  if (!textBuffer) {
    text.clear();
    return;
  }
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(textBuffer, &start, &end);
  char* all = gtk_text_buffer_get_text(textBuffer, &start, &end, TRUE);
  text = all;
  g_free(all);
}

void platformSetEditorCaption(const char* caption) {
  if (!editorWindow) return;
  // A title must be UTF-8; compiler messages are, but nothing else is trusted.
  char* valid = g_utf8_make_valid(caption, -1);
  gtk_window_set_title(GTK_WINDOW(editorWindow), valid);
  g_free(valid);
}

void platformMarkEditorError(int line, int column) {
  if (!textBuffer) return;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(textBuffer, &start, &end);
  gtk_text_buffer_remove_tag(textBuffer, errorTag, &start, &end);
  if (line <= 0 || column <= 0 || line > gtk_text_buffer_get_line_count(textBuffer)) return;
  // Clamped to the line's end by GTK.
  gtk_text_buffer_get_iter_at_line_offset(textBuffer, &start, line - 1, column - 1);
  // At a line's end or the text's end there is no character: mark the one before.
  if (gtk_text_iter_ends_line(&start) && !gtk_text_iter_starts_line(&start)) gtk_text_iter_backward_char(&start);
  end = start;
  if (!gtk_text_iter_forward_char(&end)) return;
  // Marked only: neither the cursor nor the view moves while the user types.
  gtk_text_buffer_apply_tag(textBuffer, errorTag, &start, &end);
}

void platformShowEditorWarning(const char* text) {
  std::fprintf(stderr, "grappler-editor: %s\n", text);
  if (!startGtk()) return;
  GtkWidget* dialog = gtk_message_dialog_new(editorWindow ? GTK_WINDOW(editorWindow) : nullptr, GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), "Tumblefolk Editor");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  pumpGtkEvents();
}
