#pragma once
// The wrestlers.

// Empties the wrestler table, every slot back to zero (no wrestler of an
// earlier world stays readable through an opponent reference).
void clearWrestlerSlots();
// Places menCount wrestlers for a match (also resets standings and tickCount).
void placeMen();
// Per step, after integration: fall rule, commands, bout, stepping, balance.
void updateAllMen();
// Inside each solver iteration: the wrestlers' joint motors.
void driveMotors();
