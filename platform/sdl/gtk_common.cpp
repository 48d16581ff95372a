/*
 * Starts GTK once for the whole process and remembers whether it found a display; the SDL main
 * loop then drains GTK's pending events through it and adds screen-wide CSS.
 */
#include "platform/sdl/gtk_common.h"

namespace {
bool started = false;
bool available = false;
}  // namespace

bool startGtk() {
  if (!started) {
    // Set before the attempt, so a failed start is not retried and later calls keep returning
    // false.
    started = true;
    // Number parsing and printing must not follow a decimal-comma locale.
    gtk_disable_setlocale();
    available = gtk_init_check(nullptr, nullptr) != FALSE;
  }
  return available;
}

void pumpGtkEvents() {
  if (!available) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void addGtkStyle(const char* css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}
