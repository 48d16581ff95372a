#pragma once
// The wrestlers.

// Empties the wrestler table, every slot back to zero (no wrestler of an
// earlier world stays readable through an opponent reference).
void clearWrestlerSlots();
// Places menCount wrestlers for a match (also resets standings and tickCount).
void placeMen();
// Per step, after integration: fall rule, commands, bout, stepping, balance.
void updateAllMen();
// Once per step before the solver iterations, after loadSolverBodies: each
// motor's pose error, from the poses and targets, which the iterations leave alone.
void prepareMotors();
// Inside each solver iteration: the wrestlers' joint motors, as prepared,
// on the solver's copy of the bodies' motion (solverBodies).
void driveMotorRows();
// Both of the above once on the boxes themselves (a single motor pass on the
// current poses).
void driveMotors();
