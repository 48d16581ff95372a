/*
 * The single simulation value; physics names its physics part.
 */
#include "sim/simulation.h"

Simulation world;
PhysicsState& physics = world;
