#pragma once
// Joint motors: each turns a joint's bodies towards a target relative
// orientation, a little in every solver iteration. The step asks its caller
// for this step's motors (a MotorSource) once the poses are loaded.
#include "physics/joint.h"
#include "physics/physics_state.h"

constexpr int maxMotorRows = maxJoints;

// Adds the motors of this step; called by the step through the MotorSource
// it was given. Needs loadSolverBodies first.
using MotorSource = void (*)();

// The step's motor table: emptied, filled (rows past maxMotorRows are
// ignored), put in level order, then driven once per solver iteration on the
// solver's copy of the bodies' motion (solverBodies).
void clearMotorRows();
void addMotorRow(const Joint& joint, const JointTarget& target);
void orderMotorRows();
void driveMotorRows();
