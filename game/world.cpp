/*
 * Defines the one global World record declared in the header.
 */
#include "game/world.h"

World world;
