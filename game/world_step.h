#pragma once
// One step of the simulated world, in the order the game defines: the
// physics step, then what it reported (its sounds into the tick's queue, a
// broken sign as the menu's choice), then the wrestlers.
void stepWorld();
