#include "render/menu_labels.h"

const char menuSignLabels[5][6][24] = {
    {"2 players duel", "2 players & 1 comp.", "2 player & 2 comp.", "4 computers", "", ""},
    {"You vs. Computer", "You and 2 comp.", "You & 3 comp.", "2 Computers", "", ""},
    {"Arena selection", "AI mode: walk", "AI mode: stand", "Quit", "", ""},
    {"Default dojo", "Kitchen party", "Roof dancers", "play seesaw", "", ""},
    {"Up on the stage", "I go downstairs", "", "", "", ""},
};
