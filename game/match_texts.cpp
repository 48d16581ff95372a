#include "game/match_texts.h"

// Placeholders until the match texts land.
void queueTickTexts() {}
void queueHiddenPartTexts() {}
