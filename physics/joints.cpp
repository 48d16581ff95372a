#include "physics/joints.h"

// Placeholder until the joints land.
void linkJoints() {}
