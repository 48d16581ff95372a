// Playing a Song: rows, effects, envelopes and the voices they drive.
#include "audio/xm_player.h"

#include <cmath>
#include <cstring>

#include "audio/audio_output.h"

// Default order for resetSongPlayback. A value outside 0 .. songLength-1 falls back to order 0.
int startOrder = 3;

namespace {

constexpr float Pi = 3.14159265358979f;

// Zero-filled, so no envelope or auto-vibrato is on and every note map entry points at slot 0,
// whose null sample makes sampleFor return emptySample.
const Instrument emptyInstrument = {};

// Real notes (note + relative note) span ten octaves, C-0 .. B-9, where every
// finetune gives a period above zero; a note beyond them plays the nearest.
constexpr int HighestRealNote = 119;

// Clamps to 0 .. 119. For example, -3 plays as 0 and 130 plays as 119.
int playableNote(int realNote) {
  return realNote < 0 ? 0 : realNote > HighestRealNote ? HighestRealNote : realNote;
}

// Tone portamento, from the effect (3, or 5 with its volume slide ignored) or
// from the volume column (0xFx): the note read sets only the target, so the
// instrument, sample and period stay and nothing is retriggered.
bool isTonePortamento(int effect, int volumeColumn) { return effect == 3 || effect == 5 || volumeColumn >= 0xF0; }

// Goes through the order table, so the pattern index comes from orders[order] and not from order
// itself.
const Pattern& patternOf(const Song& song, int order) { return song.patterns[song.orders[order]]; }

// An instrument number outside 0 .. instrumentCount-1 gets the zero instrument instead of indexing
// past the array.
const Instrument& instrumentOf(const Song& song, const Channel& ch) {
  if (ch.instrument >= 0 && ch.instrument < song.instrumentCount) return song.instruments[ch.instrument];
  return emptyInstrument;
}

// Never returns null. A note outside 0 .. 95, a slot number of 16 or more, or an empty slot all
// give emptySample.
const Sample* sampleFor(const Instrument& ins, int note) {
  if (note < 0 || note >= 96) return &emptySample;
  uint8_t slot = ins.noteMap[note];
  if (slot >= MaxInstrumentSamples || ins.samples[slot] == nullptr) return &emptySample;
  return ins.samples[slot];
}

// Envelopes restart at full volume (64) and centre pan (32), fade-out at full 65536, and both
// vibratos at position 0.
void resetFromSample(Channel& ch, const Sample& sample) {
  ch.volume = sample.volume;
  ch.pan = sample.pan;
  ch.volumeEnvelope = EnvelopeState{0, 0, 64 << 16, 64, 0, false};
  ch.panningEnvelope = EnvelopeState{0, 0, 32 << 16, 32, 0, false};
  ch.keyOff = false;
  ch.fadeOutVolume = 65536;
  ch.autoVibratoPosition = 0;
  ch.autoVibratoSweep = 0;
  ch.vibratoPosition = 0;
  ch.pending |= PendingVolume | PendingPan;
}

// On the tick of a point, this either loops back, holds at the last point, holds at the sustain
// point, or takes the 16.16 slope to the next point. Between points it adds the slope. For points
// (0,64) and (10,0): delta = -4194304/10 = -419430, so value16 falls to 4 by tick 10, and the last
// point then sets 0.
void advanceEnvelope(const Envelope& e, EnvelopeState& s, bool keyOff, uint8_t& pending, uint8_t bit) {
  if (s.index < e.pointCount) {
    if (s.tick == e.x[s.index]) {
      // The loop jump also rewinds tick to the loop start's x, so the segment after it is
      // interpolated from there.
      if ((e.type & EnvelopeLoop) && s.index == e.loopEndPoint) {
        s.index = e.loopStartPoint;
        s.tick = e.x[s.index];
      }
      int p = s.index;
      // The last point freezes the value and sets stopped, so advanceEnvelopes and processRow skip
      // this envelope until resetFromSample clears it.
      if (p == e.pointCount - 1) {
        s.value = e.y[p];
        s.stopped = true;
        pending |= bit;
        return;
      }
      // Returns before tick advances, so each later call lands on the same point again and holds
      // the value until keyOff is set.
      if ((e.type & EnvelopeSustain) && p == e.sustainPoint && !keyOff) {
        s.value = e.y[p];
        pending |= bit;
        return;
      }
      int dx = e.x[p + 1] - e.x[p];
      // Two points on the same tick give a flat step instead of a division by zero.
      s.delta = dx == 0 ? 0 : (e.y[p + 1] - e.y[p]) * 65536 / dx;
      s.value16 = e.y[p] * 65536;
      s.index += 1;
    } else {
      s.value16 += s.delta;
      // Points out of order never reach their tick; keep the value in range.
      if (s.value16 < 0) s.value16 = 0;
      if (s.value16 > (64 << 16)) s.value16 = 64 << 16;
    }
  }
  s.value = s.value16 >> 16;
  s.tick += 1;
  pending |= bit;
}

void advanceEnvelopes(const Instrument& ins, Channel& ch) {
  if ((ins.volumeEnvelope.type & EnvelopeOn) && !ch.volumeEnvelope.stopped)
    advanceEnvelope(ins.volumeEnvelope, ch.volumeEnvelope, ch.keyOff, ch.pending, PendingVolume);
  if ((ins.panningEnvelope.type & EnvelopeOn) && !ch.panningEnvelope.stopped)
    advanceEnvelope(ins.panningEnvelope, ch.panningEnvelope, ch.keyOff, ch.pending, PendingPan);
}

// Lowers fadeOutVolume by the instrument's step each call after key off, stopping at 0.
// updateVoice multiplies it into the level.
void fadeOut(const Instrument& ins, Channel& ch) {
  ch.fadeOutVolume -= ins.fadeOut;
  if (ch.fadeOutVolume < 0) ch.fadeOutVolume = 0;
  ch.pending |= PendingVolume;
}

// Position -32 .. 31 covers one period. |sin| gives a half-wave of 0 .. 256, and the sign comes
// from the half. Example: depth 8 at position 16 gives w = 256, (8*256)>>5 = 64, and
// frequencyDelta = -64. The &~3 keeps the delta a multiple of 4.
void vibrato(Channel& ch) {
  int p = ch.vibratoPosition;
  int w = static_cast<int>(std::fabs(std::sin(static_cast<float>(p) * Pi / 32.0f)) * 256.0f);
  int delta = ((ch.vibratoDepth * w) >> 5) & ~3;
  ch.frequencyDelta = p >= 0 ? -delta : delta;
  ch.pending |= PendingFrequency;
}

// Wraps into -32 .. 31. For example, position 30 with speed 4 gives 34, which becomes -30.
void advanceVibrato(Channel& ch) {
  int p = ch.vibratoPosition + ch.vibratoSpeed;
  if (p > 31) p -= 64;
  ch.vibratoPosition = static_cast<int8_t>(p);
}

// Moves the period 4*speed toward the target and stops on it rather than passing it.
void tonePortamento(Channel& ch) {
  int step = 4 * ch.portamentoSpeed;
  if (ch.period < ch.portamentoTarget) {
    ch.period += step;
    if (ch.period > ch.portamentoTarget) ch.period = ch.portamentoTarget;
  } else if (ch.period > ch.portamentoTarget) {
    ch.period -= step;
    if (ch.period < ch.portamentoTarget) ch.period = ch.portamentoTarget;
  }
  ch.pending |= PendingFrequency;
}

// Four waveforms over positions 0 .. 255, all with amplitude about 64: sine, square, and two
// ramps. Type 2 gives -32 at q = 64, and type 3 gives +32 there. While sweeping, the depth grows
// linearly over vibratoSweep ticks. The >>6 scales the result back to the depth, and it is added
// on top of any vibrato or arpeggio delta.
void autoVibrato(const Instrument& ins, Channel& ch) {
  int q = ch.autoVibratoPosition;
  int w = 0;
  switch (ins.vibratoType) {
    case 0: w = static_cast<int>(std::sin(static_cast<float>(q) * 2.0f * Pi / 256.0f) * 64.0f); break;
    case 1: w = q <= 127 ? 64 : -64; break;
    case 2: w = (128 - ((q + 128) % 256)) >> 1; break;
    case 3: w = (128 - ((384 - q) % 256)) >> 1; break;
    default: break;
  }
  int v = ins.vibratoDepth * w;
  if (ins.vibratoSweep != 0) v = ch.autoVibratoSweep * v / ins.vibratoSweep;
  ch.frequencyDelta += v >> 6;
  if (ch.autoVibratoSweep < ins.vibratoSweep) ch.autoVibratoSweep += 1;
  q += ins.vibratoRate;
  if (q > 255) q -= 256;
  ch.autoVibratoPosition = q;
  ch.pending |= PendingFrequency;
}

void clampVolume(Channel& ch) {
  if (ch.volume < 0) ch.volume = 0;
  if (ch.volume > 64) ch.volume = 64;
}

// Volume column on the row's tick. 0x10 .. 0x50 sets volume 0 .. 64, and higher values up to 0x5F
// clip to 64. 6/8 slide down and 7/9 slide up. A and B only store the vibrato settings. C sets pan
// 16*b. D and E slide pan without a limit. F sets up a tone portamento with speed 16*b toward the
// note's period and cancels the retrigger.
void volumeColumnFirstTick(Channel& ch, int v) {
  int b = v & 15;
  switch (v >> 4) {
    case 1: case 2: case 3: case 4: case 5:
      ch.volume = v - 16;
      if (ch.volume > 64) ch.volume = 64;
      ch.pending |= PendingVolume;
      break;
    case 6: case 8: ch.volume -= b; clampVolume(ch); ch.pending |= PendingVolume; break;
    case 7: case 9: ch.volume += b; clampVolume(ch); ch.pending |= PendingVolume; break;
    case 0xA: ch.vibratoSpeed = b; break;
    case 0xB: ch.vibratoDepth = b; break;
    case 0xC: ch.pan = 16 * b; ch.pending |= PendingPan; break;
    case 0xD: ch.pan -= b; ch.pending |= PendingPan; break;
    case 0xE: ch.pan += b; ch.pending |= PendingPan; break;
    case 0xF:
      if (b != 0) ch.portamentoSpeed = 16 * b;
      ch.portamentoTarget = ch.notePeriod;
      ch.pending &= static_cast<uint8_t>(~PendingTrigger);
      break;
    default: break;
  }
}

// On the other ticks, only 6/7 slide the volume again. B also runs vibrato, D/E keep sliding pan,
// and F steps the portamento.
void volumeColumnLaterTick(Channel& ch, int v) {
  int b = v & 15;
  switch (v >> 4) {
    case 6: ch.volume -= b; clampVolume(ch); ch.pending |= PendingVolume; break;
    case 7: ch.volume += b; clampVolume(ch); ch.pending |= PendingVolume; break;
    case 0xB: ch.vibratoDepth = b; vibrato(ch); advanceVibrato(ch); break;
    case 0xD: ch.pan -= b; ch.pending |= PendingPan; break;
    case 0xE: ch.pan += b; ch.pending |= PendingPan; break;
    case 0xF: tonePortamento(ch); break;
    default: break;
  }
}

// Volume change for multi retrigger, chosen by the stored type. For example, type 6 takes 48 to
// 32, and type 14 takes 48 to 72, which clamps to 64. Types 0 and 8 leave the volume and send
// nothing.
void retriggerVolume(Channel& ch) {
  switch (ch.retriggerType) {
    case 0: case 8: return;
    case 1: ch.volume -= 1; break;
    case 2: ch.volume -= 2; break;
    case 3: ch.volume -= 4; break;
    case 4: ch.volume -= 8; break;
    case 5: ch.volume -= 16; break;
    case 6: ch.volume = ch.volume * 2 / 3; break;
    case 7: ch.volume >>= 1; break;
    case 9: ch.volume += 1; break;
    case 10: ch.volume += 2; break;
    case 11: ch.volume += 4; break;
    case 12: ch.volume += 8; break;
    case 13: ch.volume += 16; break;
    case 14: ch.volume = ch.volume * 3 / 2; break;
    case 15: ch.volume *= 2; break;
    default: break;
  }
  clampVolume(ch);
  ch.pending |= PendingVolume;
}

// Sends the channel's pending bits to its voice: trigger first, then volume, pan, frequency and
// restart, so a new voice gets the values of this tick.
void updateVoice(Channel& ch, const Song& song) {
  if (ch.period + ch.frequencyDelta == 0) ch.pending &= static_cast<uint8_t>(~PendingFrequency);
  Voice* v = ch.voice;
  if (ch.pending & PendingTrigger) {
    if (v->sample != nullptr) {
      // The old note ramps out on this voice while the new one starts on its twin.
      int twinIndex = v->index < 32 ? v->index + 32 : v->index - 32;
      Voice& twin = mixer.voices[twinIndex];
      twin = *v;
      twin.index = twinIndex;
      v->volume = 0;
      v->leftVolume = 0;
      v->rightVolume = 0;
      v = &twin;
      ch.voice = v;
    }
    const Sample* sample = ch.sample;
    v->sample = (sample != nullptr && sample->data != nullptr) ? sample : nullptr;
    // A start offset at or past the sample's loop end starts the note at frame 0. The offset is
    // then cleared, so it applies to this trigger only.
    uint32_t end = sample ? sample->loopStart + sample->loopLength : 0;
    if (v->startOffset >= end) v->startOffset = 0;
    v->position = v->startOffset;
    v->fraction = 0;
    v->direction = DirectionForward;
    v->startOffset = 0;
    v->rampLeft = 0;
    v->rampRight = 0;
    v->rampFrames = 0;
    v->rampDeltaLeft = 0.0f;
    v->rampDeltaRight = 0.0f;
    v->targetLeft = 0;
    v->targetRight = 0;
  }
  if (ch.pending & PendingVolume) {
    // Full volume 64 × envelope 64 × fade 65536 × global 64 is 2^34. Dividing by 2^35 and
    // multiplying by 255 gives 127.5, which truncates to the top voice volume of 127.
    const float k = 255.0f / 34359738368.0f;
    float level = static_cast<float>(ch.volume + ch.volumeDelta) * static_cast<float>(ch.volumeEnvelope.value) *
                  static_cast<float>(ch.fadeOutVolume) * static_cast<float>(song.globalVolume) * k;
    int volume = static_cast<int>(level);
    v->volume = volume < 0 ? 0 : volume > 127 ? 127 : volume;
    setVoiceVolumes(*v);
  }
  if (ch.pending & PendingPan) {
    // The envelope's swing is scaled by the distance to the nearer edge: (128 - |pan-128|)/32 is 0
    // .. 4. At pan 128 with envelope 64 this gives 128 + 4*32 = 256, clipped to 255. At pan 0 the
    // envelope does nothing.
    int pan = ch.pan + ((128 - std::abs(ch.pan - 128)) / 32) * (ch.panningEnvelope.value - 32);
    v->pan = pan < 0 ? 0 : pan > 255 ? 255 : pan;
    setVoiceVolumes(*v);
  }
  if (ch.pending & PendingFrequency) {
    uint32_t f = periodFrequency(song, ch.period, ch.frequencyDelta);
    // A zero frequency (period + delta 0, or negative on the Amiga table) leaves the voice's
    // frequency as it was.
    if (f != 0) setVoiceFrequency(*v, f);
  }
  // Set when the sample offset lies past the end. The voice then plays from frame 0 without a
  // trigger.
  if (ch.pending & PendingRestart) {
    v->position = 0;
    v->fraction = 0;
    v->startOffset = 0;
  }
}

// Cells are row-major, rows × channels × 5 bytes. Null for an empty pattern or a row past its end.
const uint8_t* cellOf(const Song& song, int channel) {
  const Pattern& pattern = patternOf(song, song.order);
  if (pattern.cells == nullptr || song.row >= pattern.rows) return nullptr;
  return pattern.cells + (static_cast<size_t>(song.row) * song.channelCount + channel) * 5;
}

// Tick 0 of a row. An empty cell ends the loop, so later channels are not processed on that row.
// nextRow/nextOrder stay -1 unless the row sets them, and songTick then steps to the next row.
void processRow(Song& song) {
  song.nextRow = -1;
  song.nextOrder = -1;
  for (int c = 0; c < song.channelCount; ++c) {
    const uint8_t* cell = cellOf(song, c);
    if (cell == nullptr) return;
    Channel& ch = song.channels[c];
    int n = cell[0], i = cell[1], v = cell[2], e = cell[3], p = cell[4];
    int x = p >> 4, y = p & 15;
    bool hasNote = n != 0 && n != NoteKeyOff;
    bool portamento = isTonePortamento(e, v);
    // Under tone portamento the instrument and note stay, and only the target changes further
    // down.
    if (i != 0 && !portamento) ch.instrument = i - 1;
    if (hasNote && !portamento) ch.note = n - 1;
    const Instrument& ins = instrumentOf(song, ch);
    const Sample* sample = sampleFor(ins, ch.note);
    if (!portamento) ch.sample = sample;
    // Kept for note delay (ED), which undoes this row's changes on tick 0.
    int savedPeriod = ch.period, savedVolume = ch.volume, savedPan = ch.pan;
    ch.volumeDelta = 0;
    ch.pending = 0;
    if (hasNote) {
      const Sample& s = ch.sample ? *ch.sample : emptySample;
      // Adds the sample's relative note to the 0-based note. For example, cell note 49 with
      // relative note -12 gives real note 36.
      ch.realNote = static_cast<uint8_t>(playableNote(s.relativeNote + n - 1));
      ch.notePeriod = notePeriod(ch.realNote, s.finetune, song.flags & 1);
      if (!portamento) ch.period = ch.notePeriod;
      ch.pending = PendingTrigger;
    }
    ch.frequencyDelta = 0;
    ch.pending |= PendingFrequency | PendingVolume;
    // Any instrument number resets the volume, pan, envelopes and fade from the sample just looked
    // up, even when portamento keeps ch.sample.
    if (i != 0) resetFromSample(ch, *sample);
    if (v != 0) volumeColumnFirstTick(ch, v);
    if (n == NoteKeyOff || e == 0x14) ch.keyOff = true;
    if ((ins.volumeEnvelope.type & EnvelopeOn) && !ch.volumeEnvelope.stopped)
      advanceEnvelope(ins.volumeEnvelope, ch.volumeEnvelope, ch.keyOff, ch.pending, PendingVolume);
    // Without a volume envelope, key off silences the note at once, because the level is
    // multiplied by an envelope value of 0.
    if (!(ins.volumeEnvelope.type & EnvelopeOn) && ch.keyOff) ch.volumeEnvelope.value = 0;
    if ((ins.panningEnvelope.type & EnvelopeOn) && !ch.panningEnvelope.stopped)
      advanceEnvelope(ins.panningEnvelope, ch.panningEnvelope, ch.keyOff, ch.pending, PendingPan);
    if (ch.keyOff) fadeOut(ins, ch);

    switch (e) {
      case 1: if (p != 0) ch.portamentoUpSpeed = p; break;
      case 2: if (p != 0) ch.portamentoDownSpeed = p; break;
      case 3:
      case 5:  // its parameter is the (ignored) volume slide; the speed is the last one set
        if (e == 3 && p != 0) ch.portamentoSpeed = p;
        ch.portamentoTarget = ch.notePeriod;
        // Trigger and frequency are both dropped, so tick 0 keeps the current pitch and the slide
        // starts on tick 1.
        ch.pending &= static_cast<uint8_t>(~(PendingTrigger | PendingFrequency));
        break;
      case 4:
        if (x != 0) ch.vibratoSpeed = x;
        if (y != 0) ch.vibratoDepth = y;
        vibrato(ch);
        break;
      case 9:
        // The offset is in units of 256 frames, so parameter 0x10 starts at frame 4096. An offset
        // at or past the loop end restarts at frame 0 instead of triggering.
        if (p != 0) ch.sampleOffset = p;
        if (ch.voice != nullptr) {
          const Sample& s = ch.sample ? *ch.sample : emptySample;
          uint32_t offset = 256u * static_cast<uint32_t>(ch.sampleOffset);
          if (offset < s.loopStart + s.loopLength) {
            ch.voice->startOffset = offset;
          } else {
            ch.pending &= static_cast<uint8_t>(~PendingTrigger);
            ch.pending |= PendingRestart;
          }
        }
        break;
      case 0xE:
        // Fine portamento down acts once, on tick 0, lowering the pitch by 4 × the remembered
        // parameter.
        if (x == 2) {
          if (y != 0) ch.finePortamentoDown = y;
          ch.period += 4 * ch.finePortamentoDown;
        } else if (x == 0xD) {
          ch.period = savedPeriod;
          ch.volume = savedVolume;
          ch.pan = savedPan;
          ch.pending = 0;
        }
        break;
      case 0xF:
        // Parameters below 32 set ticks per row, and 32 and above set the BPM.
        if (p < 32) song.speed = p;
        else setBpm(song, p);
        break;
      case 0x1B:
        if (p != 0) {
          ch.retriggerType = x;
          ch.retriggerInterval = y;
        }
        break;
      default: break;
    }
    autoVibrato(ins, ch);
    updateVoice(ch, song);
  }
}

// The other ticks of the row re-read the same cells. Per-tick deltas and pending bits start from
// zero each tick.
void processEffectTick(Song& song) {
  for (int c = 0; c < song.channelCount; ++c) {
    const uint8_t* cell = cellOf(song, c);
    if (cell == nullptr) return;
    Channel& ch = song.channels[c];
    int v = cell[2], e = cell[3], p = cell[4];
    int x = p >> 4, y = p & 15;
    const Instrument& ins = instrumentOf(song, ch);
    ch.volumeDelta = 0;
    ch.frequencyDelta = 0;
    ch.pending = 0;
    advanceEnvelopes(ins, ch);
    if (ch.keyOff) fadeOut(ins, ch);
    volumeColumnLaterTick(ch, v);
    switch (e) {
      case 0:
        // Arpeggio only on the linear table, where 64 period units make a semitone. Parameter 0x37
        // gives +0, +192 and +448 on ticks that leave remainders 0, 1 and 2 when divided by 3.
        if (p != 0 && (song.flags & 1)) {
          int phase = song.tick % 3;
          ch.frequencyDelta = phase == 1 ? 64 * x : phase == 2 ? 64 * y : 0;
          ch.pending |= PendingFrequency;
        }
        break;
      case 1:
        ch.period -= 4 * ch.portamentoUpSpeed;
        // The slide stops at period 56 going up and at 1<<20 going down.
        if (ch.period < 56) ch.period = 56;
        ch.pending |= PendingFrequency;
        break;
      case 2:
        ch.period += 4 * ch.portamentoDownSpeed;
        if (ch.period > 1 << 20) ch.period = 1 << 20;
        ch.pending |= PendingFrequency;
        break;
      case 3:
      case 5: tonePortamento(ch); break;
      case 4: vibrato(ch); advanceVibrato(ch); break;
      case 0xE:
        // EC cuts the volume on tick y. ED restarts the note on tick y with the volume column read
        // again. On its other ticks, pending is cleared, so nothing reaches the voice before the
        // note.
        if (x == 0xC && song.tick == y) {
          ch.volume = 0;
          ch.pending |= PendingVolume;
        } else if (x == 0xD) {
          if (song.tick == y) {
            resetFromSample(ch, ch.sample ? *ch.sample : emptySample);
            ch.period = ch.notePeriod;
            if (v != 0) volumeColumnFirstTick(ch, v);
            ch.pending |= PendingTrigger | PendingFrequency;
          } else {
            ch.pending = 0;
          }
        }
        break;
      case 0x1B:
        // Retriggers on every tick that is a multiple of the interval, except tick 0, which this
        // loop never sees. With interval 3 and speed 6 that is only tick 3.
        if (ch.retriggerInterval != 0 && song.tick % ch.retriggerInterval == 0) {
          retriggerVolume(ch);
          ch.pending |= PendingTrigger;
        }
        break;
      default: break;
    }
    autoVibrato(ins, ch);
    updateVoice(ch, song);
  }
}

}  // namespace

// Effect 5 counts only with parameter 0, because its volume slide is not played. From E, only
// sub-effects 2, C and D count.
bool effectIsPlayed(int effect, int parameter) {
  switch (effect) {
    case 0: case 1: case 2: case 3: case 4: case 9: case 0xF: case 0x14: case 0x1B: return true;
    case 5: return parameter == 0;
    case 0xE: {
      int x = parameter >> 4;
      return x == 2 || x == 0xC || x == 0xD;
    }
    default: return false;
  }
}

int notePeriod(int realNote, int finetune, bool linear) {
  // Linear table: 64 units per semitone, and finetune moves the period by half its value. Real
  // note 48 with finetune 0 gives 4608.
  if (linear) return 7680 - realNote * 64 - finetune / 2;
  // Amiga periods, four times the hardware's so that slides move them in the
  // same steps as on the linear table: 1712 for C-4, twice as long an octave
  // down; finetune in 128ths of a semitone.
  double period = 1712.0 * std::exp2((48.0 - realNote - finetune / 128.0) / 12.0);
  // Real note 36 gives 3424. Very high notes are kept at period 1 or more.
  return period < 1.0 ? 1 : static_cast<int>(std::lround(period));
}

uint32_t periodFrequency(const Song& song, int period, int frequencyDelta) {
  int64_t p = static_cast<int64_t>(period) + frequencyDelta;
  if (p == 0) return 0;
  // Linear: 8363 × 2^((4608 - period + delta)/768). Period 4608 gives 8363 Hz and 3840 gives 16726
  // Hz. The !(f < 4e9) test also catches infinity and NaN.
  if (song.flags & 1) {
    const float k = 1.0f / 768.0f;
    float exponent = static_cast<float>((4608 - static_cast<int64_t>(period)) + frequencyDelta) * k;
    float f = 8363.0f * std::exp2(exponent);
    if (!(f < 4.0e9f)) return 4000000000u;
    return static_cast<uint32_t>(f);
  }
  if (p < 0) return 0;
  // Amiga: 14317056 / period. Period 1712 gives 8362 Hz.
  return static_cast<uint32_t>(14317056 / p);
}

void setBpm(Song& song, int bpm) {
  if (bpm < 1) bpm = 1;
  song.bpm = bpm;
  // 2.5 × mixRate / bpm frames per tick. For example, 125 BPM at 44100 Hz gives 20 ms, which is
  // 882 frames.
  song.samplesPerTick = static_cast<int>(1000.0f / (static_cast<float>(bpm) * 0.4f) *
                                         static_cast<float>(mixer.mixRate) * 0.001f);
  if (song.samplesPerTick < 1) song.samplesPerTick = 1;
}

void songTick(Song& song) {
  // The position chosen on the previous row is applied before the row is read. The next position
  // is then worked out, wrapping to restartPosition after songLength orders.
  if (song.tick == 0) {
    if (song.nextOrder >= 0) song.order = song.nextOrder;
    if (song.nextRow >= 0) song.row = song.nextRow;
    processRow(song);
    if (song.nextRow == -1) {
      song.nextRow = song.row + 1;
      if (song.nextRow >= patternOf(song, song.order).rows) {
        song.nextOrder = song.order + 1;
        if (song.nextOrder >= song.songLength) song.nextOrder = song.restartPosition;
        song.nextRow = 0;
      }
    }
  } else {
    processEffectTick(song);
  }
  song.tick += 1;
  // Tick counts 0 .. speed-1, so every speed-th call reads a new row.
  if (song.tick >= song.speed) song.tick -= song.speed;
}

void resetSongPlayback(Song& song) {
  song.globalVolume = song.initialGlobalVolume;
  song.speed = song.defaultSpeed;
  song.row = 0;
  song.nextRow = -1;
  song.nextOrder = -1;
  song.order = startOrder >= 0 && startOrder < song.songLength ? startOrder : 0;
  song.tick = 0;
  song.samplesLeft = 0;
  setBpm(song, song.defaultBpm);
  std::memset(song.channels, 0, sizeof song.channels);
  // Channel i starts on voice i, the lower voice of its twin pair. The memset zeroes every channel
  // field first.
  for (int i = 0; i < MaxChannels; ++i) song.channels[i].voice = &mixer.voices[i];
}

void playSong(Song* song) {
  if (song == nullptr) return;
  stopPlayback();
  resetSongPlayback(*song);
  // currentSong is set only after the song has been reset, and output starts last.
  currentSong = song;
  startOutput();
}
