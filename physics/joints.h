#pragma once
// Joints between boxes: the table, partner lists and the solver's joint rows.
#include "math/vec3.h"
#include "physics/joint.h"

// Appends a joint with these fields and all others zero. With the table full
// it writes a line to the debug log, counts the refusal in refusedJoints and
// returns a scratch joint outside the table, which the solver never sees.
Joint* addJoint(Box* bodyA, Box* bodyB, Vec3 anchorA, Vec3 anchorB, Vec3 axisA, Vec3 axisB,
                Vec3 twistAxisA, Vec3 twistAxisB, float hinge, float swingLimit, float twistLimit);
// Empties the joint table and the partner pool.
void clearJointTable();
// Builds each box's list of joint partners after a world is built.
void linkJoints();
// Once per step before the contacts are prepared: damping, inverse mass of the
// joint point, and the angular rows with their warm starts.
void prepareJoint(Joint& joint);
// After prepareJoint and loadSolverBodies: the joints of enabled boxes as the
// iterations use them.
void prepareJointRows();
// In every solver iteration, on solverBodies: pulls the anchors together and
// runs the one-way angular rows of each joint.
void solveJointRows();
// After the iterations: the angular rows' accumulators back into the joints.
void storeJointImpulses();
