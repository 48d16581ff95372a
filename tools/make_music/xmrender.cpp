// Plays an XM module through the game's player and mixer into a 16-bit
// stereo 44.1 kHz WAVE file.
//
//   xmrender MODULE.xm OUT.wav [--seconds S] [--ticks]
//
// With --ticks, prints one JSON line per player tick: the position and each
// channel's note, instrument, period (less this tick's vibrato or arpeggio shift),
// volume (0 .. 127, 0 once its sample has ended) and pan after the tick.
// Effects the player ignores are named on stderr; the module plays on
// without them.
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"
#include "tools/make_music/embed.h"

int editorMode = 0;

namespace {

// Writes v as `bytes` bytes, low byte first, as the WAVE header needs: v = 0x12345678 with 4 bytes
// gives 78 56 34 12.
void writeLe(FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// The position printed is the one passed in, taken before songTick moved it, while the channel
// state is read after the tick; a channel with no voice shows volume 0 and pan 128, and the
// instrument is printed one above its stored index.
void printTick(const Song& song, int order, int row, int tick) {
  std::printf("{\"order\":%d,\"row\":%d,\"tick\":%d,\"speed\":%d,\"bpm\":%d,\"channels\":[", order, row, tick,
              song.speed, song.bpm);
  for (int c = 0; c < song.channelCount; ++c) {
    const Channel& ch = song.channels[c];
    const Voice* v = ch.voice;
    std::printf("%s{\"note\":%d,\"instrument\":%d,\"period\":%d,\"volume\":%d,\"pan\":%d}", c ? "," : "", ch.note,
                ch.instrument + 1, ch.period - ch.frequencyDelta, v && v->sample ? v->volume : 0, v ? v->pan : 128);
  }
  std::printf("]}\n");
}

// The effects of the played orders that the player ignores, in whole or in
// part, as XM names them ("A", "B", "E9", ...), each once.
std::string ignoredEffects(const Song& song) {
  // Slots 0 to 0xFF hold plain effect numbers and slots 0x100 to 0x10F the sixteen E sub-effects,
  // keyed by the parameter's high nibble, so E9 and EC are named apart while any other effect is
  // named once whatever its parameter.
  bool seen[0x100 + 16] = {};
  std::string names;
  for (int o = 0; o < song.songLength; ++o) {
    const Pattern& pattern = song.patterns[song.orders[o]];
    if (pattern.cells == nullptr) continue;
    for (int k = 0; k < pattern.rows * song.channelCount; ++k) {
      // Each cell is five bytes, of which bytes 3 and 4 are the effect and its parameter.
      int e = pattern.cells[5 * k + 3], p = pattern.cells[5 * k + 4];
      if (effectIsPlayed(e, p)) continue;
      int key = e == 0xE ? 0x100 + (p >> 4) : e;
      if (seen[key]) continue;
      seen[key] = true;
      const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
      if (!names.empty()) names += ", ";
      // Numbers below 36 are named by one character, so 10 gives "A" and 15 gives "F"; larger ones
      // become "effect N".
      if (e == 0xE) names += std::string("E") + digits[p >> 4];
      else if (e < 36) names += digits[e];
      else names += "effect " + std::to_string(e);
    }
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xmrender MODULE.xm OUT.wav [--seconds S] [--ticks]\n");
    return 2;
  }
  double seconds = 60.0;
  bool ticks = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ticks") == 0) {
      ticks = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      // Refuses trailing text, zero, negative values, NaN (which fails seconds > 0) and anything
      // above 86400.
      if (*end != 0 || !(seconds > 0) || seconds > 86400) {
        std::fprintf(stderr, "xmrender: bad --seconds\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "xmrender: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::vector<uint8_t> bytes;
  if (!readWholeFile(argv[1], bytes)) {
    std::fprintf(stderr, "xmrender: cannot read %s\n", argv[1]);
    return 2;
  }
  const int rate = 44100;
  resetMixer(rate);
  installModuleReader(memoryModuleReader(bytes.data(), bytes.size()));
  const char* error = nullptr;
  Song* song = loadSong(argv[1], &error);
  if (song == nullptr) {
    std::fprintf(stderr, "xmrender: %s: %s\n", argv[1], error ? error : "cannot load");
    return 1;
  }
  startOrder = 0;
  resetSongPlayback(*song);
  std::string ignored = ignoredEffects(*song);
  if (!ignored.empty())
    std::fprintf(stderr, "xmrender: %s uses effects this player ignores (it plays on without them): %s\n", argv[1],
                 ignored.c_str());

  FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "xmrender: cannot write %s\n", argv[2]);
    return 1;
  }
  // The frame count is truncated, at 4 bytes per stereo 16-bit frame: 60 s gives 2,646,000 frames
  // and 10,584,000 data bytes.
  uint32_t frames = static_cast<uint32_t>(seconds * rate);
  uint32_t dataBytes = frames * 4;
  std::fwrite("RIFF", 1, 4, out);
  writeLe(out, 36 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, out);
  writeLe(out, 16, 4);
  // The fields are PCM format 1, two channels, the rate, 176400 bytes per second, 4-byte frames
  // and 16 bits.
  writeLe(out, 1, 2);
  writeLe(out, 2, 2);
  writeLe(out, rate, 4);
  writeLe(out, rate * 4, 4);
  writeLe(out, 4, 2);
  writeLe(out, 16, 2);
  std::fwrite("data", 1, 4, out);
  writeLe(out, dataBytes, 4);

  // Sets round-to-nearest as the floating-point rounding mode before any mixing or conversion
  // runs.
  std::fesetround(FE_TONEAREST);
  std::vector<float> mix;
  std::vector<int16_t> pcm;
  uint32_t done = 0;
  while (done < frames) {
    // A new player tick runs only once every sample of the last one is written. At tick 0 a
    // pending jump names the position the coming tick plays, so that position is what gets
    // printed.
    if (song->samplesLeft == 0) {
      int order = song->nextOrder >= 0 && song->tick == 0 ? song->nextOrder : song->order;
      int row = song->nextRow >= 0 && song->tick == 0 ? song->nextRow : song->row;
      int tick = song->tick;
      songTick(*song);
      song->samplesLeft = song->samplesPerTick;
      if (ticks) printTick(*song, order, row, tick);
    }
    // Mixes no more than the rest of this tick or of the file: with 882 samples per tick and 500
    // frames left, 500 are written.
    uint32_t n = static_cast<uint32_t>(song->samplesLeft);
    if (n > frames - done) n = frames - done;
    // Zeroed buffer of n interleaved stereo frames, 2n floats.
    mix.assign(static_cast<size_t>(n) * 2, 0.0f);
    mixVoices(mix.data(), static_cast<int>(n));
    pcm.resize(mix.size());
    floatToPcm16(mix.data(), pcm.data(), static_cast<int>(mix.size()));
    std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), out);
    song->samplesLeft -= static_cast<int>(n);
    done += n;
  }
  freeSong(song);
  // Buffered writes can fail only at close, so its result decides the exit status.
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "xmrender: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
