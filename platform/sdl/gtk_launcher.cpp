// The settings launcher on GTK: a fixed 600 x 460 layout of three lists under
// their headings, two volume sliders and four buttons, and the small dialog of its "PLAY ONLINE" button.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/launcher.h"
#include "app/online_choice.h"
#include "platform/launcher.h"
#include "platform/sdl/gtk_common.h"

namespace {

// The launcher's widgets while it is open.
struct LauncherWindow {
  GtkWidget* window = nullptr;
  GtkWidget* displayList = nullptr;
  GtkWidget* shadowList = nullptr;
  GtkWidget* soundList = nullptr;
  GtkWidget* musicVolume = nullptr;
  GtkWidget* effectsVolume = nullptr;
};
// The open launcher's widgets. They are all null when no launcher is open, and the dialogs below
// then get no parent window.
LauncherWindow shown;

// The rules match the window's widget name. They drop the theme's minimum heights and most padding
// so the 20-pixel buttons fit the fixed layout.
const char* const launcherStyle =
    "#tumblefolk-launcher { background-color: #c0c0d0; }"
    "#tumblefolk-launcher entry { min-height: 0; padding: 0 4px; }"
    "#tumblefolk-launcher button { min-height: 0; padding: 0 4px; }"
    "#tumblefolk-launcher treeview { padding: 0; }";

// A single-choice list of `texts` at (x, y), `width` x `height`, with `selected` chosen.
GtkWidget* addList(GtkFixed* fixed, const std::vector<const char*>& texts, int selected, int x, int y,
                   int width, int height) {
  // The store copies each string, so `texts` may point at storage that does not outlive this call.
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  for (const char* text : texts) gtk_list_store_insert_with_values(store, nullptr, -1, 0, text, -1);
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference to the model, so this drops only the creation reference.
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "", gtk_cell_renderer_text_new(),
                                              "text", 0, nullptr);
  // Browse mode: exactly one entry is always chosen.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_BROWSE);
  // An index outside the list sets no cursor.
  if (selected >= 0 && selected < static_cast<int>(texts.size())) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(selected, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
  }
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  gtk_widget_set_size_request(scroller, width, height);
  gtk_fixed_put(fixed, scroller, x, y);
  return view;
}

// The chosen entry of a list, 0 if none.
int selectedEntry(GtkWidget* view) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  // With nothing selected the first entry is reported, so callers always get a usable index.
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return 0;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  int entry = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return entry;
}

int sliderValue(GtkWidget* scale) { return static_cast<int>(gtk_range_get_value(GTK_RANGE(scale)) + 0.5); }

LauncherSelection currentSelection() {
  // This is read at the moment a button is clicked, so it reflects the lists and sliders as they
  // stand then.
  return LauncherSelection{selectedEntry(shown.displayList), selectedEntry(shown.shadowList),
                           selectedEntry(shown.soundList), sliderValue(shown.musicVolume),
                           sliderValue(shown.effectsVolume)};
}

// A volume slider, 0..100 percent, under a mnemonic `label` at (x, y).
GtkWidget* addVolumeSlider(GtkFixed* fixed, const char* label, int value, int x, int y) {
  // The step of 5 is the amount the arrow keys move the slider.
  GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, maxVolume, 5);
  gtk_range_set_value(GTK_RANGE(scale), value);
  gtk_scale_set_digits(GTK_SCALE(scale), 0);
  gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_RIGHT);
  gtk_widget_set_size_request(scale, 180, -1);
  GtkWidget* name = gtk_label_new_with_mnemonic(label);
  gtk_label_set_mnemonic_widget(GTK_LABEL(name), scale);
  gtk_fixed_put(fixed, name, x, y);
  // The slider sits 70 pixels to the right of its label and 8 pixels higher, so the two line up on
  // one row.
  gtk_fixed_put(fixed, scale, x + 70, y - 8);
  return scale;
}

void onButton(GtkButton*, gpointer button) {
  // The button's identity travels in the signal's user-data pointer, packed by addButton.
  pressLauncherButton(static_cast<LauncherButton>(GPOINTER_TO_INT(button)), currentSelection());
}

// A bold heading at (x, y) naming the list `view`; Alt and its underlined
// letter move to the list.
void addHeading(GtkFixed* fixed, const char* markup, GtkWidget* view, int x, int y) {
  GtkWidget* heading = gtk_label_new(nullptr);
  gtk_label_set_markup_with_mnemonic(GTK_LABEL(heading), markup);
  gtk_label_set_mnemonic_widget(GTK_LABEL(heading), view);
  gtk_fixed_put(fixed, heading, x, y);
}

void addButton(GtkFixed* fixed, const char* label, LauncherButton button, int x, int y, int width, int height) {
  GtkWidget* widget = gtk_button_new_with_label(label);
  gtk_widget_set_size_request(widget, width, height);
  g_signal_connect(widget, "clicked", G_CALLBACK(onButton), GINT_TO_POINTER(static_cast<int>(button)));
  gtk_fixed_put(fixed, widget, x, y);
}

// Returning TRUE stops GTK's own destruction, so the widgets in `shown` stay valid until
// platformRunLauncher destroys the window after its loop.
gboolean onCloseRequest(GtkWidget*, GdkEvent*, gpointer) {
  closeLauncher();
  return TRUE;  // the loop below destroys the window
}

void onDestroyed(GtkWidget*, gpointer) {
  // Cleared so that platformRunLauncher and the dialogs never use a destroyed window.
  shown.window = nullptr;
  // A window destroyed before any result was set still ends the launcher through closeLauncher.
  if (launcher.result == 0) closeLauncher();
}

// The pointer stays hidden over the launcher until it moves.
gboolean onPointerMoved(GtkWidget* widget, GdkEvent*, gpointer) {
  // A null cursor goes back to the window's normal pointer. Returning FALSE lets the motion event
  // carry on.
  gdk_window_set_cursor(gtk_widget_get_window(widget), nullptr);
  return FALSE;
}

void hidePointerUntilMoved(GtkWidget* window) {
  // This needs the realized GdkWindow, which is why buildWindow calls it only after showing the
  // window.
  GdkCursor* blank = gdk_cursor_new_for_display(gtk_widget_get_display(window), GDK_BLANK_CURSOR);
  gdk_window_set_cursor(gtk_widget_get_window(window), blank);
  g_object_unref(blank);
  // Without this mask the window receives no motion-notify events, and the pointer would stay
  // blank.
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK);
  g_signal_connect(window, "motion-notify-event", G_CALLBACK(onPointerMoved), nullptr);
}

// GtkFixed places every widget at absolute pixels. The list on the right is at x 400, and the
// shadow and sound lists are on the left. Each heading sits 22 pixels above its list.
void buildWindow(const char* title, const LauncherLists& lists) {
  // The CSS reaches the window only through the name "tumblefolk-launcher", which is set just
  // below.
  addGtkStyle(launcherStyle);
  shown.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(shown.window, "tumblefolk-launcher");
  gtk_window_set_title(GTK_WINDOW(shown.window), title);
  gtk_window_set_default_size(GTK_WINDOW(shown.window), 600, 460);
  gtk_window_set_resizable(GTK_WINDOW(shown.window), FALSE);
  g_signal_connect(shown.window, "delete-event", G_CALLBACK(onCloseRequest), nullptr);
  g_signal_connect(shown.window, "destroy", G_CALLBACK(onDestroyed), nullptr);

  GtkWidget* fixedWidget = gtk_fixed_new();
  gtk_widget_set_size_request(fixedWidget, 600, 460);
  gtk_container_add(GTK_CONTAINER(shown.window), fixedWidget);
  GtkFixed* fixed = GTK_FIXED(fixedWidget);

  // These vectors hold only pointers; addList copies the texts into each list's store.
  std::vector<const char*> displayTexts, shadowTexts, soundTexts;
  for (int i = 0; i < lists.displayEntryCount; ++i) displayTexts.push_back(lists.displayEntries[i]);
  for (const ShadowChoice& choice : shadowChoices) shadowTexts.push_back(choice.text);
  for (const char* text : soundChoiceTexts) soundTexts.push_back(text);
  shown.displayList = addList(fixed, displayTexts, lists.displaySelection, 400, 30, 180, 280);
  shown.shadowList = addList(fixed, shadowTexts, lists.shadowSelection, 10, 30, 380, 120);
  shown.soundList = addList(fixed, soundTexts, lists.soundSelection, 10, 190, 180, 60);
  addHeading(fixed, "<b>_Display</b>", shown.displayList, 400, 8);
  addHeading(fixed, "<b>_Lights and shadows</b>", shown.shadowList, 10, 8);
  addHeading(fixed, "<b>_Sound</b>", shown.soundList, 10, 168);
  shown.musicVolume = addVolumeSlider(fixed, "_Music", lists.musicVolume, 10, 272);
  shown.effectsVolume = addVolumeSlider(fixed, "_Effects", lists.effectsVolume, 10, 312);

  addButton(fixed, "PLAY ONLINE", LauncherButton::PlayOnline, 330, 370, 120, 20);
  addButton(fixed, "PLAY MOD", LauncherButton::PlayMod, 460, 370, 120, 20);
  addButton(fixed, "PLAY GAME", LauncherButton::PlayGame, 300, 410, 180, 20);
  addButton(fixed, "QUIT", LauncherButton::Quit, 500, 410, 80, 20);

  gtk_widget_show_all(shown.window);
  hidePointerUntilMoved(shown.window);
}

}  // namespace

// Returns false without building anything when GTK cannot start. Otherwise it blocks, dispatching
// GTK events one at a time, until launcher.result becomes nonzero.
bool platformRunLauncher(const char* title, const LauncherLists& lists) {
  if (!startGtk()) return false;
  buildWindow(title, lists);
  while (launcher.result == 0) gtk_main_iteration();
  // The window may already be gone, and onDestroyed would then have cleared the pointer.
  if (shown.window) gtk_widget_destroy(shown.window);
  // Resetting `shown` means a warning or online dialog shown afterwards has no parent window.
  shown = LauncherWindow{};
  // Pumping the events lets the destruction finish before control returns to the caller.
  pumpGtkEvents();
  return true;
}

void platformShowLauncherWarning(const char* title, const char* text) {
  // Without GTK the warning goes to standard error instead of a dialog.
  if (!startGtk()) {
    std::fprintf(stderr, "%s: %s\n", title, text);
    return;
  }
  // The dialog is modal over the launcher when one is open. The "%s" keeps any percent signs in
  // the text from being read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(shown.window ? GTK_WINDOW(shown.window) : nullptr, GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  pumpGtkEvents();
}

// Copies the chosen path, with its terminator, into `path`. It does so only when the whole path
// fits: with a capacity of 256, a path of 255 characters fits and one of 256 returns false. On
// cancel or when the path does not fit, `path` is left untouched.
bool platformChooseArenaFile(char* path, size_t capacity) {
  if (!startGtk()) return false;
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Open", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  GtkFileFilter* mods = gtk_file_filter_new();
  gtk_file_filter_set_name(mods, "Tumblefolk Mods (*.tbm)");
  gtk_file_filter_add_pattern(mods, "*.tbm");
  gtk_file_chooser_add_filter(chooser, mods);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All Files (*.*)");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  // The mod filter is chosen at the start; the other filter can be picked to show every file.
  gtk_file_chooser_set_filter(chooser, mods);
  // The folder string is newly allocated and is freed here once it has been handed over.
  if (char* folder = g_get_current_dir()) {
    gtk_file_chooser_set_current_folder(chooser, folder);
    g_free(folder);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  bool chosen = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* file = gtk_file_chooser_get_filename(chooser)) {
      size_t length = std::strlen(file);
      chosen = length < capacity;
      if (chosen) std::memcpy(path, file, length + 1);
      g_free(file);
    }
  }
  gtk_widget_destroy(dialog);
  pumpGtkEvents();
  return chosen;
}

namespace {

// The online dialog's widgets while it is open.
struct OnlineDialog {
  // Only the host button is kept. Its active state alone tells hosting from joining, because the
  // two buttons share a radio group.
  GtkWidget* host = nullptr;  // the "Host a game" radio button
  // The address entry is made insensitive while hosting.
  GtkWidget* address = nullptr;
  GtkWidget* port = nullptr;
  GtkWidget* message = nullptr;  // what is wrong with the last OK, if anything
};

// The red colour reaches the message label through the name it is given in
// platformRunOnlineDialog.
const char* const onlineDialogStyle = "#tumblefolk-online-message { color: #b00000; }";

// The address only matters when joining.
void onModeToggled(GtkToggleButton* host, gpointer address) {
  // The host button raises "toggled" both when it turns on and when it turns off, so this one
  // handler covers both modes.
  gtk_widget_set_sensitive(GTK_WIDGET(address), !gtk_toggle_button_get_active(host));
}

// Adds a label and an entry on one grid row. Pressing Enter in the entry triggers the dialog's
// default response, OK. `width` is in characters, and the label's mnemonic moves focus to the
// entry.
GtkWidget* addLabelledEntry(GtkGrid* grid, int row, const char* label, const std::string& text, int width) {
  GtkWidget* name = gtk_label_new_with_mnemonic(label);
  gtk_widget_set_halign(name, GTK_ALIGN_START);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry), width);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(name), entry);
  gtk_grid_attach(grid, name, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

// Gathers the fields that checkOnlineDialog judges. The entry texts are copied into the fields, so
// the result stays valid after the dialog is destroyed.
OnlineDialogFields fieldsOf(const OnlineDialog& widgets) {
  OnlineDialogFields fields;
  fields.host = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widgets.host));
  fields.address = gtk_entry_get_text(GTK_ENTRY(widgets.address));
  fields.port = gtk_entry_get_text(GTK_ENTRY(widgets.port));
  return fields;
}

}  // namespace

// On a valid OK it writes the answer back to `fields` and `launch` and returns true. Cancel,
// closing the window or GTK failing to start all return false, leaving `fields` as it was.
bool platformRunOnlineDialog(OnlineDialogFields& fields, OnlineLaunch& launch) {
  if (!startGtk()) return false;
  addGtkStyle(onlineDialogStyle);
  // The dialog is modal over the launcher window when one is open.
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Play online", shown.window ? GTK_WINDOW(shown.window) : nullptr,
                                                  GTK_DIALOG_MODAL, "_Cancel", GTK_RESPONSE_CANCEL, "_OK",
                                                  GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

  GtkWidget* gridWidget = gtk_grid_new();
  GtkGrid* grid = GTK_GRID(gridWidget);
  gtk_grid_set_row_spacing(grid, 6);
  gtk_grid_set_column_spacing(grid, 8);
  gtk_container_set_border_width(GTK_CONTAINER(gridWidget), 10);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), gridWidget);

  OnlineDialog widgets;
  widgets.host = gtk_radio_button_new_with_mnemonic(nullptr, "_Host a game");
  GtkWidget* join = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(widgets.host), "_Join a game");
  gtk_grid_attach(grid, widgets.host, 0, 0, 2, 1);
  gtk_grid_attach(grid, join, 0, 1, 2, 1);
  widgets.address = addLabelledEntry(grid, 2, "_Address:", fields.address, 32);
  widgets.port = addLabelledEntry(grid, 3, "_Port:", fields.port, 6);
  gtk_widget_set_halign(widgets.port, GTK_ALIGN_START);
  widgets.message = gtk_label_new("");
  gtk_widget_set_name(widgets.message, "tumblefolk-online-message");
  gtk_label_set_line_wrap(GTK_LABEL(widgets.message), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(widgets.message), 44);
  gtk_label_set_xalign(GTK_LABEL(widgets.message), 0);
  gtk_grid_attach(grid, widgets.message, 0, 4, 2, 1);

  // The handler is connected before the initial choice is set, so choosing "Join" already updates
  // the address.
  g_signal_connect(widgets.host, "toggled", G_CALLBACK(onModeToggled), widgets.address);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(fields.host ? widgets.host : join), TRUE);
  // Needed for the host case: the first radio button of a group starts active, so selecting it
  // again fires no "toggled".
  gtk_widget_set_sensitive(widgets.address, !fields.host);
  gtk_widget_show_all(dialog);
  // While hosting the address is disabled, so focus starts on the port.
  gtk_widget_grab_focus(fields.host ? widgets.port : widgets.address);

  bool accepted = false;
  // gtk_dialog_run is called again after each rejected OK, with the dialog still shown and the
  // message updated. Cancel, close and a valid OK all end the loop.
  while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const OnlineDialogFields answer = fieldsOf(widgets);
    std::string error;
    if (checkOnlineDialog(answer, launch, error)) {
      // Only an accepted answer overwrites the caller's fields.
      fields = answer;
      accepted = true;
      break;
    }
    // Say what is wrong and put the cursor where it is.
    gtk_label_set_text(GTK_LABEL(widgets.message), error.c_str());
    OnlineDialogFields addressOnly = answer;
    // With a port that passes, a second check fails only if the address is at fault. That decides
    // where focus goes: the port if the address passes, the address if it does not.
    addressOnly.port = "1";
    // A throwaway launch keeps this probe from overwriting the caller's `launch`.
    OnlineLaunch unused;
    gtk_widget_grab_focus(checkOnlineDialog(addressOnly, unused, error) ? widgets.port : widgets.address);
  }
  gtk_widget_destroy(dialog);
  pumpGtkEvents();
  return accepted;
}
