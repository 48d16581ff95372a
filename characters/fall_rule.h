#pragma once
// The match rule: touching the ground with anything but feet and shins loses.
#include "sim/character_state.h"

// Records a fall of `man` in the standings, decides the bout for the pair and
// counts overTicks. Called once per wrestler per tick.
void evaluateFall(Man& man, Man& opponent);
