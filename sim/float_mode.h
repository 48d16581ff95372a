#pragma once
// The floating-point mode the simulation is defined in: rounding toward minus
// infinity, denormals kept, every exception masked. Set at every tick and
// before every world is built (a graphics or sound library may change it).
void setSimulationFloatMode();
