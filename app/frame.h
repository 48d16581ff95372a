#pragma once
// One frame of the program: the game's tick, then what the player sees and
// hears of it (sounds, texts, the picture, a screenshot).

// Once, before the main loop: the game's hooks, seeds, textures, buffers,
// camera, then the menu.
void gameInit();
// Connects the game's hooks to the program (replays, music, the cursor);
// gameInit does it, and whoever builds worlds without it first.
void installGameHooks();
// One tick; `draw` says whether this tick is drawn (catch-up ticks are not).
void runFrame(bool draw);
// A tick run once more after a correction (online play): its sounds were
// heard the first time it ran, so they are dropped; nothing is drawn.
void runTickAgain();
