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
// Online play, where a tick may run again: runFrame for tick `tick`'s first
// run, remembering its sounds.
void runFirstRun(int tick, bool draw);
// Tick `tick` run once more after a correction: the sounds both runs make are
// not heard twice, those only the first made are cut short, and those only
// this one makes start late while fresh; nothing is drawn.
void runTickAgain(int tick);
