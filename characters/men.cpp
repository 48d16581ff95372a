#include "characters/men.h"

// Placeholders until the wrestlers land.
void placeMen() {}
void updateAllMen() {}
void driveMotors() {}
