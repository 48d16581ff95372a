#pragma once
// Keyboard players.
#include <cstdint>

// The command word of keyboard player `kind` (0 or 1) from the keys held now.
int32_t keyboardCommands(int kind);
