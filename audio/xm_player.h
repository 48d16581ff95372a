#pragma once
// The XM module player: loading a module into a Song and playing it tick by
// tick into the mixer's voices.
#include "audio/xm_song.h"

// Order the next playSong starts at.
extern int startOrder;

// Loads the module `name` through the installed module reader; null when it
// is not a module this player can play (the reason in *error when given).
Song* loadSong(const char* name, const char** error = nullptr);
// Stops playback if it plays this song, then frees it.
void freeSong(Song* song);
// Sets up playback from startOrder and starts the output.
void playSong(Song* song);
// Sets up the playback state from startOrder without touching the output.
void resetSongPlayback(Song& song);
void setBpm(Song& song, int bpm);
// One tick of the song: a new row on tick 0, effects on the others.
void songTick(Song& song);

// Whether the player acts on all of effect `effect` with `parameter` (the
// volume slide of effect 5 is ignored, and so are the effects and E
// sub-effects processRow and processEffectTick do not handle).
bool effectIsPlayed(int effect, int parameter);

// Period of `realNote` (0-based, relative note applied) on the linear table,
// or on the Amiga table for modules without the linear flag.
int notePeriod(int realNote, int finetune, bool linear = true);
// Frequency in Hz of `period` + `frequencyDelta`; 0 when none can be given.
uint32_t periodFrequency(const Song& song, int period, int frequencyDelta);
