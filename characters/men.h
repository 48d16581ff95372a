#pragma once
// The wrestlers.

// Places menCount wrestlers for a match (also resets standings and tickCount).
void placeMen();
// Per step, after integration: fall rule, commands, bout, stepping, balance.
void updateAllMen();
// Inside each solver iteration: the wrestlers' joint motors.
void driveMotors();
