#pragma once
// A modal warning for problems the user must see (an arena text with an
// error, outside the editor). Returns when the user has dismissed it.

void platformShowWarning(const char* title, const char* text);
