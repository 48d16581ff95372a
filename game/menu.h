#pragma once
// The physical menu: columns of labelled signs hang on chains from a rack in
// the dojo; a thrown box breaks one, the picture fades out, and the broken
// sign's choice is carried out.
#include "math/vec3.h"

// Builds the scene of world.menuPage (the dojo, the rack and its signs).
void buildMenu();
// One tick in the menu state, after the physics step.
void menuTick();
// Direction in world space of the pending click (clickX, clickY).
Vec3 clickRay();

