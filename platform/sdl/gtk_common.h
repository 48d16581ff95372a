#pragma once
// GTK in the same process as SDL: the launcher and the editor window.
#include <gtk/gtk.h>

// Starts GTK once (numbers keep the C locale). False when there is no display.
bool startGtk();
// Handles every pending GTK event without waiting; nothing before startGtk.
void pumpGtkEvents();
// Applies `css` to every window of the screen (our windows are named in it).
void addGtkStyle(const char* css);
