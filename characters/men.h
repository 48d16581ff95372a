#pragma once
// The wrestlers.

// Empties the wrestler table, every slot back to zero (no wrestler of an
// earlier world stays readable through an opponent reference).
void clearWrestlerSlots();
// Places menCount wrestlers for a match (also resets standings and tickCount).
void placeMen();
// Per step, after integration: fall rule, commands, bout, stepping, balance.
void updateAllMen();
// The step's motor source: one motor row for each joint of each wrestler,
// aiming at its target (the step works out each pose error once, before the
// iterations, which leave poses and targets alone).
void addWrestlerMotors();
// The motors once on the boxes themselves (a single motor pass on the
// current poses).
void driveMotors();
