#pragma once
// Joints between boxes.

// Builds each box's list of joint partners after a world is built.
void linkJoints();
