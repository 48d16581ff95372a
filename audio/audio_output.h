#pragma once
// The music's output: the device, the ring of blocks, the music thread that
// keeps the ring filled, and the stop handshake.
#include <cstdint>

struct Song;

// Opens the device at `rate` (the mixing rate; the device runs at rate /
// tickDivisor) and clears the voices. False when no module reader is
// installed or no device opens.
bool openOutput(int rate);
// Stops playback, closes the device and frees the ring.
void closeOutput();
bool outputIsOpen();
// Mixes the first blocks of the ring from the current song, starts playback
// and the music thread, which mixes the rest.
void startOutput();
// Stops the music thread and playback and forgets the current song (the
// ring stays for the next start); false when no song was playing.
bool stopPlayback();
// Rounds to nearest (ties to even) and clamps to 16 bits, whatever the
// caller's rounding mode.
void floatToPcm16(const float* in, int16_t* out, int count);
// Mixes the next block into the ring.
void fillBlock();

// The song the music thread plays (set by playSong).
extern Song* currentSong;
// The ring of 16-bit stereo frames (mixer.ringFrames), and the next block to fill.
extern int16_t* pcmRing;
extern float* mixBuffer;
extern int fillPosition;
