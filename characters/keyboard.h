#pragma once
// Keyboard players.
#include <cstdint>

// The command word of keyboard player `kind` (0 or 1) from the keys held now
// on the keyboard of input source `source` (0: this machine, or the host's).
int32_t keyboardCommands(int kind, int source = 0);
