#pragma once
// Finding overlapping boxes and turning each overlap into contact data.
#include "physics/box.h"

// Tests every pair with at least one awake movable box (sphere test first)
// and records contact points and penalty forces. The tables must be emptied first.
void findContacts();
// Narrow phase for one pair (A the higher table index): clips A by B's face
// planes; returns 0 for jointed partners or no intersection, 1 otherwise.
int collide(Box& boxA, Box& boxB);
// True when the two boxes' polyhedra intersect (jointed or not); records nothing.
bool boxesOverlap(Box& boxA, Box& boxB);
// Their intersection in A's local frame, as collide measures it, held in a
// clip buffer until the next clip; null when there is none or B has no faces.
const Box* overlapPolyhedron(Box& boxA, Box& boxB);
