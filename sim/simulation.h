#pragma once
// The simulation as one value: everything the next tick depends on and
// nothing else. Boxes with their polyhedra, joints and the contact impulses
// kept for warm starting; the wrestlers; the match flow and the menu; what the
// arena text recorded; the camera the clicks aim through; and the tick's
// input. Each subsystem owns the part declared in its own header.
//
// What a step only works with (contact points, solver rows, clip buffers)
// lives in physics/step_scratch.h, and what is drawn or heard in render/ and
// audio/: none of it is part of this value.
#include "physics/physics_state.h"
#include "sim/camera_state.h"
#include "sim/character_state.h"
#include "sim/game_flow_state.h"
#include "sim/input_state.h"
#include "sim/script_state.h"
#include "sim/simulation.h"

// How many matches and worlds the ticks so far began and built. No tick
// reads them: the replay recorder tells matches apart by them. Kept in the
// value, they go back with a snapshot, so that a tick run again (online)
// counts once and a confirmed tick is seen with its own match.
struct MatchCounts {
  int32_t matches = 0;      // matches begun
  int32_t worlds = 0;       // worlds built
  int32_t matchWorld = -1;  // the world the last match began in
};

struct Simulation : PhysicsState, CharacterState, ScriptState, GameFlowState {
  Camera camera;            // the automatic camera's motion
  InputState input;         // keys, clicks, pause, window, world.input.pads, other machines
  MatchCounts matchCounts;  // for the replay recorder
};

extern Simulation world;
