#pragma once
// Character fields of the simulation: the wrestler table.
#include <cstdint>

#include "math/vec3.h"
#include "physics/joint.h"

struct Box;
struct Joint;

constexpr int maxWrestlers = 4;  // slots of the wrestler table
constexpr int manBodyCount = 15; // boxes of one wrestler
constexpr int manJointCount = 14;

// One wrestler: its parts live in the world's box and joint tables.
struct Man {
  Box* bodies[manBodyCount];     // body parts by number (pelvis 0 ... hand 14)
  Joint* joints[manJointCount];  // joints by number (waist 0 ... wrist 13)
  float thighLength;             // hip anchor to knee anchor, world units
  float shinLength;              // knee anchor to ankle anchor, world units
  Vec3 footOffset[2];            // wanted ankle of each leg relative to its hip, pelvis frame
  int32_t stepLeg;               // leg that steps next (0 or 1)
  int32_t gaitTimer;             // ticks in the current gait state
  int32_t gait;                  // 0 standing, 3 down, 8 lifting, 9 swinging, 12 up, 13 rolling, 14 swimming
  float stepHeight;              // lift of the swinging foot, world units
  Vec3 stepVector;               // displacement of the current step, pelvis frame
  Vec3 centreOfMass;             // mass centre of the 15 parts, stored every step
  float bowPitch;                // extra forward pitch of the arms (bows, cheering), radians
  float pitch;                   // forward lean of the balance controller, radians
  float pitchRate;               // smoothed change of pitch
  float pitchBias;               // slow integral term of the pitch controller
  float roll;                    // sideways lean of the balance controller, radians
  float weightShift;             // share of the weight on foot 0 (0.5 = even)
  float standHeight;             // y of footOffset while a foot stands
  Vec3 drift;                    // wanted velocity (walking intent), per step
  float liftSpeed;               // getting-up state
  float liftLevel;               // getting-up, rolling and swimming state
  float lastSway;                // getting-up state: forward sway of the last step
  int32_t rollSide;              // side to roll over to
  float balanceGain;             // ramps 0 -> 1; scales the balance corrections
  float turnRate;                // yaw applied to the stance this step, radians
  Vec3 balanceOffset;            // predicted mass centre minus support point, horizontal
  int32_t push;                  // 0 none, 1 two hands, 2 one hand, 3 held at the line
  int32_t pushTimer;             // ticks in the push action
  int32_t pushSide;              // arm of a one-hand push
  int32_t pushCombo;             // repeat counter of one-hand pushes
  int32_t action;                // routine state 0..8
  int32_t actionTimer;           // ticks in the routine state
  float readyBlend;              // smoothed hands-down signal at the line
  JointTarget targets[manJointCount];      // motor targets, rewritten every step
  JointTarget restTargets[manJointCount];  // the build pose, never changed
  int32_t controllerKind;        // 0 first keyboard player, 1 second, 2 computer, 4 + k pad k
  Man* opponent;                 // the wrestler this one fights, or null
  float turnInput;               // smoothed turn command, radians per step
  int32_t lost;                  // set by the fall rule
  int32_t aiPushHeat;            // computer: grows while pushing
  int32_t aiReadyTick;           // computer: start bit held after this tick
  int32_t aiTapTick;             // computer: start bit tapped for 7 ticks after this
  int32_t aiOneHanded;           // computer: 1 = every push is one-handed
  int32_t aiWalkDelay;           // computer: fight ticks before the first walk
  int32_t aiTurnTicks;           // computer: fight ticks spent turning instead of walking
  int32_t aiHeadingHome;         // computer, after the bout: turning back from the end of the floor
};

struct CharacterState {
  Man wrestlers[maxWrestlers] = {};  // slots used from the first on, without gaps
  int wrestlerCount = 0;             // slots in use
};
