#pragma once
// The physical menu scene.

void buildMenu();
// One tick in the menu state, after the physics step.
void menuTick(bool draw);
