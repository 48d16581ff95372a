#include <cstdio>

#include "platform/message_box.h"

// No window: the warning becomes one line on stderr.
void platformShowWarning(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
}
