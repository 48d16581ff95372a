#pragma once
// The working values of one wrestler's step, shared by balance, gait and
// routines. Made fresh for every updateMan call; nothing carries over.
#include <cstdint>

#include "math/vec3.h"
#include "sim/character_state.h"

// Command bits of a wrestler's step (keyboard or computer).
enum CommandBit : int32_t {
  CommandTurnPlus = 1,   // turn command towards +0.06
  CommandTurnMinus = 2,  // turn command towards -0.06
  CommandWalk = 4,       // walk forward
  CommandStart = 8,      // hands down at the line; collapse the legs while free
  CommandPushBoth = 16,  // two-hand shove
  CommandPushOne = 32    // one-hand thrust
};

struct ManStep {
  Vec3 com;             // mass centre of the 15 boxes (actions may shift it)
  Vec3 comVelocity;     // mass-weighted mean velocity, per step
  Vec3 spin;            // angular momentum about com
  Vec3 side;            // pelvis x axis made horizontal, unit
  Vec3 forward;         // side x up: the horizontal facing direction
  Vec3 support;         // point between the soles that balance refers to
  int32_t input = 0;    // command bits
  float turnCommand = 0;  // this step's smoothed turn command, radians per step
  float crouch = 0;     // how far the hips are lowered
  float bow = 0;        // extra forward tilt of the upper body, radians
  float lean = 0.1f;    // set-point of the pitch controller, radians
  float headTilt = 0;   // extra backward tilt of the head, radians
  float turnEnable = 0; // factor on this step's turning (0, 0.5 or 1)
  uint8_t holdStance = 0;  // 1 = the standing gait must not take a balance step
  uint8_t fixFeet = 0;     // 1 = the standing gait must re-place the feet
  float wristAngle[2] = {1.5f, 1.5f};  // wrist bend when reaching, radians
  float armBend[2] = {0.2f, 0.2f};     // shoulder swing and elbow bend, radians
  float armBlend[2] = {0, 0};          // 0 = balance pose, 1 = follow armAim
  Vec3 armAim[2] = {};                 // reach direction, chest frame
  Vec3 armGoal[2] = {};                // world point an arm pushes at
  int32_t cheerArg = 1;                // 2 when the opponent's slot is over one after ours
};
