#pragma once
// The labels painted on the menu's signs: five blocks of six lines; block k
// is written into the textures of material 4 + k. Empty lines are empty texts.
extern const char menuSignLabels[5][6][24];
