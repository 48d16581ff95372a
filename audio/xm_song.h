#pragma once
// A loaded XM module and its playback state.
#include <cstdint>

#include "audio/mixer.h"
#include "audio/sample.h"

constexpr int MaxChannels = 32;
constexpr int MaxEnvelopePoints = 12;
constexpr int MaxInstrumentSamples = 16;
constexpr int MaxOrders = 256;

// Pending changes a channel sends to its voice.
constexpr uint8_t PendingFrequency = 1;
constexpr uint8_t PendingVolume = 2;
constexpr uint8_t PendingPan = 4;
constexpr uint8_t PendingTrigger = 8;
constexpr uint8_t PendingRestart = 0x20;

constexpr uint8_t NoteKeyOff = 255;  // a key-off cell as stored

// Envelope type bits.
constexpr uint8_t EnvelopeOn = 1;
constexpr uint8_t EnvelopeSustain = 2;
constexpr uint8_t EnvelopeLoop = 4;

struct Pattern {
  int rows;         // rows in the pattern
  uint8_t* cells;   // rows x channels x 5 bytes (note, instrument, volume, effect, parameter); null = empty
};

struct Envelope {
  uint16_t x[MaxEnvelopePoints];  // tick of each point
  uint16_t y[MaxEnvelopePoints];  // value of each point, 0 .. 64
  uint8_t pointCount;             // 0 .. 12
  uint8_t sustainPoint;
  uint8_t loopStartPoint;         // always below pointCount when the loop bit is set
  uint8_t loopEndPoint;
  uint8_t type;                   // EnvelopeOn | EnvelopeSustain | EnvelopeLoop
};

struct Instrument {
  int sampleCount;                            // samples of its own, 0 .. 16
  Sample* samples[MaxInstrumentSamples];      // the empty sample fills unused slots
  uint8_t noteMap[96];                        // sample slot for each note
  Envelope volumeEnvelope;                    // values 0 .. 64
  Envelope panningEnvelope;                   // values 0 .. 64, 32 = centre
  uint8_t vibratoType, vibratoSweep, vibratoDepth, vibratoRate;  // auto-vibrato
  int32_t fadeOut;                            // per-tick fade-out step after key off (already doubled)
};

// Where an envelope stands on one channel.
struct EnvelopeState {
  int32_t tick;     // ticks since the note
  int32_t index;    // next point
  int32_t value16;  // value, 16.16 fixed point
  int32_t value;    // value, 0 .. 64
  int32_t delta;    // per-tick change of value16
  bool stopped;     // reached the last point
};

struct Channel {
  int32_t note;                 // 0 .. 95, last note played
  uint8_t pending;              // Pending* bits for the voice
  Voice* voice;                 // the channel's current voice
  const Sample* sample;         // current sample
  int32_t period;               // current period
  int32_t volume;               // 0 .. 64
  int32_t pan;                  // 0 .. 255 (not limited until sent to the voice)
  int32_t volumeDelta;          // added to volume for this tick only
  int32_t frequencyDelta;       // added to the period for this tick only (vibrato, arpeggio)
  EnvelopeState volumeEnvelope;
  EnvelopeState panningEnvelope;
  int32_t fadeOutVolume;        // 0 .. 65536
  int32_t autoVibratoPosition;  // 0 .. 255
  int32_t autoVibratoSweep;     // ticks of sweep done
  bool keyOff;
  int32_t instrument;           // 0-based instrument number
  uint8_t realNote;             // note + relative note, within 0 .. 119
  int32_t notePeriod;           // period of the last note read
  int32_t sampleOffset;         // memory of the sample-offset effect, 256 frames
  int32_t portamentoDownSpeed;  // memory of portamento down
  int32_t portamentoUpSpeed;    // memory of portamento up
  int32_t retriggerType;        // memory of multi retrigger: volume change kind
  int32_t retriggerInterval;    // memory of multi retrigger: ticks
  int32_t portamentoTarget;     // tone portamento: period heading for
  int32_t portamentoSpeed;      // tone portamento: speed
  int8_t vibratoPosition;       // -32 .. 31
  int32_t vibratoSpeed;
  int32_t vibratoDepth;
  int32_t finePortamentoDown;   // memory of fine portamento down
};

struct Song;
using SongTickFunction = void (*)(Song& song);

struct Song {
  Pattern* patterns;            // patternCount entries
  int patternCount;
  Instrument* instruments;      // instrumentCount entries
  int instrumentCount;
  Sample* samples;              // every sample of every instrument, owned here
  int sampleCount;
  int songLength;               // orders used, 1 .. 256
  int restartPosition;          // order to continue at after the last one
  int channelCount;             // 1 .. 32
  int flags;                    // bit 0: linear frequency table
  int defaultSpeed;             // ticks per row
  int defaultBpm;
  uint8_t orders[MaxOrders];    // pattern of each order
  int initialGlobalVolume;      // 64
  // Playback.
  int globalVolume;             // 0 .. 64
  int samplesPerTick;           // frames mixed per tick
  int samplesLeft;              // frames still to mix before the next tick
  int tick;                     // tick within the row
  int speed;                    // ticks per row
  int bpm;                      // beats per minute
  int row, order;               // current position
  int nextRow, nextOrder;       // position taken at the next row, -1 = none
  SongTickFunction tickFunction;
  Channel channels[MaxChannels];
};

// The sample that fills every slot with no sample of its own.
extern Sample emptySample;
