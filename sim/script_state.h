#pragma once
// Script fields of the simulation: the box the arena text created last and the
// wrestlers' start spots an arena text records.
#include "math/vec3.h"

struct Box;

constexpr int maxStartSpots = 9;  // rows of the start-spot table

// Where a wrestler of a match starts (recorded by `man` outside the editor).
struct StartSpot {
  Vec3 position;  // world units
  float facing;   // radians; 0 faces +z, pi/2 faces +x
};

struct ScriptState {
  Box* lastBox = nullptr;                // box created last by addbox, or none
  StartSpot startSpots[maxStartSpots] = {};  // filled by man, read by placeMen
  int startSpotCount = 0;                // rows in use
};
