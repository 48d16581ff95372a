/*
 * Holds the sign texts as fixed 24-byte strings, so each label fits at most 23 characters.
 * Painting a block stops at its first empty line.
 */
#include "render/menu_labels.h"

const char menuSignLabels[5][6][24] = {
    {"2 players duel", "2 players & 1 comp.", "2 players & 2 comp.", "4 computers", "", ""},
    {"You vs. computer", "You & 2 comp.", "You & 3 comp.", "2 computers", "", ""},
    {"Arena selection", "AI mode: walk", "AI mode: stand", "How to play", "Quit", ""},
    {"Default dojo", "Kitchen party", "Roof dancers", "Play seesaw", "", ""},
    {"Up on the stage", "I go downstairs", "Back", "", "", ""},
};
