#pragma once
// Character fields of the World: the wrestlers and their start spots.

struct CharacterState {};
