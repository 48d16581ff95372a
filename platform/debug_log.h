#pragma once
// The developer's log: appends "text value\n" to "debug.!"; the first call of
// a process empties the file. For rare refusals (a full table), never per step.
void debugLog(const char* text, int value);
