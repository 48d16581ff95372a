/*
 * Shows a warning box through SDL; a null title or text becomes empty.
 */
#include <SDL.h>

#include "platform/message_box.h"

void platformShowWarning(const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title ? title : "", text ? text : "", nullptr);
}
