// Reading an XM module into a Song. Every count and offset in the module is
// checked against the reader's size and the Song's fixed arrays, so no byte
// sequence can make the loader read or write outside its buffers.
#include <cstdlib>
#include <cstring>

#include "audio/audio_output.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"

// Every instrument slot without a loaded sample points at this shared silent sample, so no slot is
// null. It has no data, pan 128 and LoopNone.
Sample emptySample = {nullptr, 0, 0, 0, 0, 0, 128, 16, LoopNone, 0};

namespace {

constexpr int MaxPatterns = 256;
constexpr int MaxInstruments = 128;
constexpr int MaxRows = 256;

// One module's read state: the reader and its handle, the size found by seeking to the end, and
// the first error once ok turns false.
struct Input {
  const ModuleReader* reader;
  void* handle;
  long size;        // bytes in the module
  bool ok;          // false after any short read
  const char* error;
};

long position(Input& in) { return in.reader->tell(in.handle); }
void seekTo(Input& in, long offset) { in.reader->seek(in.handle, offset, 0); }
void skip(Input& in, long count) { in.reader->seek(in.handle, count, 1); }

bool readBytes(Input& in, void* buffer, size_t count) {
  // A short read zero-fills the whole buffer, so later parsing sees zeros rather than stale bytes.
  // ok stays false from then on, and only the first error text is kept.
  if (in.reader->read(in.handle, buffer, count) != count) {
    std::memset(buffer, 0, count);
    if (in.ok) in.error = "the module is truncated";
    in.ok = false;
  }
  return in.ok;
}
uint8_t read8(Input& in) {
  uint8_t b = 0;
  readBytes(in, &b, 1);
  return b;
}
uint16_t read16(Input& in) {
  uint8_t b[2];
  readBytes(in, b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}
uint32_t read32(Input& in) {
  uint8_t b[4];
  readBytes(in, b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// As in readBytes, only the first error text is kept.
bool fail(Input& in, const char* error) {
  if (in.ok) in.error = error;
  in.ok = false;
  return false;
}

// Unpacks `packed` into rows x channels cells of 5 bytes; missing bytes are 0.
void unpackPattern(const uint8_t* packed, size_t size, uint8_t* cells, int cellCount) {
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? packed[at++] : 0; };
  // Stops when the packed bytes run out; cells not reached keep calloc's zeros.
  for (int cell = 0; cell < cellCount && at < size; ++cell) {
    uint8_t* out = cells + cell * 5;
    uint8_t c = next();
    // With bit 7 set, bits 0..4 say which of the five fields follow, and the rest are 0. With bit
    // 7 clear, this byte is the note and all four other fields follow.
    if (c & 0x80) {
      for (int field = 0; field < 5; ++field) out[field] = (c & (1 << field)) ? next() : 0;
    } else {
      out[0] = c;
      for (int field = 1; field < 5; ++field) out[field] = next();
    }
    // Note 97 becomes NoteKeyOff and higher notes become empty; instruments above 128 become 0.
    if (out[0] == 97) out[0] = NoteKeyOff;
    else if (out[0] > 97) out[0] = 0;
    if (out[1] > 128) out[1] = 0;
  }
}

bool readPatterns(Input& in, Song& song, int stored) {
  for (int p = 0; p < stored; ++p) {
    read32(in);  // header length, always 9
    read8(in);   // packing type
    int rows = read16(in);
    size_t packedSize = read16(in);
    if (!in.ok) return false;
    if (rows < 1 || rows > MaxRows) return fail(in, "a pattern has a bad row count");
    Pattern& pattern = song.patterns[p];
    pattern.rows = rows;
    // A pattern with no packed data keeps null cells but its row count.
    if (packedSize == 0) continue;
    uint8_t* packed = static_cast<uint8_t*>(std::malloc(packedSize));
    bool ok = readBytes(in, packed, packedSize);
    if (ok) {
      // channelCount is already checked to be 1..MaxChannels and rows 1..256, so this product
      // stays small.
      int cellCount = rows * song.channelCount;
      pattern.cells = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(cellCount) * 5, 1));
      unpackPattern(packed, packedSize, pattern.cells, cellCount);
    }
    std::free(packed);
    if (!ok) return false;
  }
  // Patterns that orders name but the module does not store get 64 rows with null cells.
  for (int p = stored; p < song.patternCount; ++p) song.patterns[p].rows = 64;
  return true;
}

void readEnvelopePoints(Input& in, Envelope& e) {
  for (int i = 0; i < MaxEnvelopePoints; ++i) {
    e.x[i] = read16(in);
    uint16_t y = read16(in);
    e.y[i] = y > 64 ? 64 : y;
  }
}

// Keeps the point counts and the loop inside the 12 points; an envelope
// with fewer than two points is off.
void limitEnvelope(Envelope& e) {
  if (e.pointCount > MaxEnvelopePoints) e.pointCount = MaxEnvelopePoints;
  if (e.pointCount < 2) {
    // Type 0 turns the envelope off.
    e.type = 0;
    return;
  }
  // Loop points past the last point move onto it: with 5 points, a loop end of 9 becomes 4.
  if (e.loopStartPoint >= e.pointCount) e.loopStartPoint = static_cast<uint8_t>(e.pointCount - 1);
  if (e.loopEndPoint >= e.pointCount) e.loopEndPoint = static_cast<uint8_t>(e.pointCount - 1);
}

struct SampleHeader {
  uint32_t byteLength;  // data bytes in the module
  bool sixteenBit;
};

bool readInstrument(Input& in, Song& song, Instrument& ins) {
  long start = position(in);
  uint32_t headerSize = read32(in);
  skip(in, 23);
  int sampleCount = read16(in);
  if (!in.ok) return false;
  if (sampleCount > MaxInstrumentSamples) return fail(in, "an instrument has more than 16 samples");
  // All 16 slots start at emptySample, so the slots above sampleCount, and every slot after a
  // failure, still point at a sample.
  for (int i = 0; i < MaxInstrumentSamples; ++i) ins.samples[i] = &emptySample;
  ins.sampleCount = sampleCount;
  long headerEnd = start + static_cast<long>(headerSize);
  // A header size that wraps or runs past the module is cut to the module's end.
  if (headerEnd < start || headerEnd > in.size) headerEnd = in.size;
  if (sampleCount == 0) {
    seekTo(in, headerEnd);
    return true;
  }
  read32(in);  // sample header size
  readBytes(in, ins.noteMap, 96);
  readEnvelopePoints(in, ins.volumeEnvelope);
  readEnvelopePoints(in, ins.panningEnvelope);
  ins.volumeEnvelope.pointCount = read8(in);
  ins.panningEnvelope.pointCount = read8(in);
  ins.volumeEnvelope.sustainPoint = read8(in);
  ins.volumeEnvelope.loopStartPoint = read8(in);
  ins.volumeEnvelope.loopEndPoint = read8(in);
  ins.panningEnvelope.sustainPoint = read8(in);
  ins.panningEnvelope.loopStartPoint = read8(in);
  ins.panningEnvelope.loopEndPoint = read8(in);
  ins.volumeEnvelope.type = read8(in);
  ins.panningEnvelope.type = read8(in);
  ins.vibratoType = read8(in);
  ins.vibratoSweep = read8(in);
  ins.vibratoDepth = read8(in);
  ins.vibratoRate = read8(in);
  ins.fadeOut = static_cast<int32_t>(read16(in)) * 2;
  limitEnvelope(ins.volumeEnvelope);
  limitEnvelope(ins.panningEnvelope);
  seekTo(in, headerEnd);
  if (!in.ok) return false;

  SampleHeader headers[MaxInstrumentSamples];
  for (int s = 0; s < sampleCount; ++s) {
    // song.samples holds 16 entries per instrument plus one, and each instrument has at most 16
    // samples, so this index stays inside.
    Sample& sample = song.samples[song.sampleCount++];
    ins.samples[s] = &sample;
    uint32_t length = read32(in);
    uint32_t loopStart = read32(in);
    uint32_t loopLength = read32(in);
    uint8_t volume = read8(in);
    sample.volume = volume > 64 ? 64 : volume;
    sample.finetune = static_cast<int8_t>(read8(in));
    uint8_t type = read8(in);
    sample.pan = read8(in);
    sample.relativeNote = static_cast<int8_t>(read8(in));
    skip(in, 23);
    if (!in.ok) return false;
    sample.bits = 16;
    // Type bits 0..1 give the loop: 1 is forward, 2 is ping-pong, and 0 or 3 mean no loop. Bit 4
    // marks 16-bit data.
    sample.loopMode = (type & 3) == 1 ? LoopForward : (type & 3) == 2 ? LoopPingPong : LoopNone;
    headers[s].sixteenBit = (type & 0x10) != 0;
    headers[s].byteLength = length;
    if (headers[s].sixteenBit) {
      // For 16-bit data the lengths and loop points are stored in bytes: 1000 bytes become 500
      // frames.
      length /= 2;
      loopStart /= 2;
      loopLength /= 2;
    }
    sample.length = length;
    sample.loopStart = loopStart;
    sample.loopLength = loopLength;
  }
  for (int s = 0; s < sampleCount; ++s) {
    Sample& sample = *ins.samples[s];
    uint32_t bytesPerFrame = headers[s].sixteenBit ? 2 : 1;
    // Sample data follows all the headers, in the same order. Each sample is limited to the bytes
    // actually left in the module.
    long remaining = in.size - position(in);
    if (remaining < 0) remaining = 0;
    uint32_t stored = headers[s].byteLength;
    // A module cut short keeps what it has of its last samples.
    if (stored > static_cast<uint64_t>(remaining)) stored = static_cast<uint32_t>(remaining);
    uint32_t frames = stored / bytesPerFrame;
    // Example: 1000 bytes of 16-bit data with only 300 left give 150 frames, and length drops to
    // 150.
    if (frames < sample.length) sample.length = frames;
    if (sample.loopMode != LoopNone) {
      // A loop starting at or past the end becomes empty, and an empty loop means no loop.
      if (sample.loopStart >= sample.length) sample.loopLength = 0;
      else if (sample.loopLength > sample.length - sample.loopStart) sample.loopLength = sample.length - sample.loopStart;
      if (sample.loopLength == 0) sample.loopMode = LoopNone;
    }
    if (sample.loopMode == LoopNone) {
      sample.loopStart = 0;
      sample.loopLength = sample.length;
    }
    if (sample.length == 0) {
      skip(in, headers[s].byteLength);
      continue;
    }
    // Eight spare zeroed frames leave room for the guard frame written at the loop end, which is
    // at most length.
    sample.data = static_cast<int16_t*>(std::calloc(static_cast<size_t>(sample.length) + 8, sizeof(int16_t)));
    uint8_t* raw = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(sample.length) * bytesPerFrame));
    readBytes(in, raw, static_cast<size_t>(sample.length) * bytesPerFrame);
    // Moves past the stored bytes that were not decoded.
    skip(in, static_cast<long>(headers[s].byteLength - sample.length * bytesPerFrame));
    uint16_t sum = 0;
    for (uint32_t i = 0; i < sample.length; ++i) {
      uint16_t value = bytesPerFrame == 2 ? static_cast<uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8)
                                          : static_cast<uint16_t>(raw[i] << 8);
      // The stored values are deltas added to a wrapping 16-bit sum, with 8-bit values first
      // shifted into the high byte. For example, bytes 0x10 and 0xF0 give 4096, then (4096 +
      // 61440) mod 65536 = 0.
      sum = static_cast<uint16_t>(sum + value);
      sample.data[i] = static_cast<int16_t>(sum);
    }
    std::free(raw);
    uint32_t end = sample.loopStart + sample.loopLength;
    // The frame after the loop end repeats the frame that interpolation reaches next: the loop
    // start for a forward loop, and the last loop frame for ping-pong.
    if (sample.loopMode == LoopForward) sample.data[end] = sample.data[sample.loopStart];
    if (sample.loopMode == LoopPingPong) sample.data[end] = sample.data[end - 1];
    if (!in.ok) return false;
  }
  return true;
}

bool parse(Input& in, Song& song) {
  char signature[17];
  if (!readBytes(in, signature, 17) || std::memcmp(signature, "Extended Module: ", 17) != 0)
    return fail(in, "not an XM module");
  song.tickFunction = songTick;
  song.initialGlobalVolume = 64;
  // The header size counts from offset 60, where it is read, so the patterns start at 60 +
  // headerSize.
  seekTo(in, 60);
  uint32_t headerSize = read32(in);
  song.songLength = read16(in);
  song.restartPosition = read16(in);
  song.channelCount = read16(in);
  int storedPatterns = read16(in);
  song.instrumentCount = read16(in);
  song.flags = read16(in);
  song.defaultSpeed = read16(in);
  song.defaultBpm = read16(in);
  readBytes(in, song.orders, MaxOrders);
  if (!in.ok) return false;
  if (song.channelCount < 1 || song.channelCount > MaxChannels) return fail(in, "the module has more than 32 channels");
  if (storedPatterns > MaxPatterns) return fail(in, "the module has more than 256 patterns");
  if (song.instrumentCount > MaxInstruments) return fail(in, "the module has more than 128 instruments");
  if (song.songLength < 1) song.songLength = 1;
  if (song.songLength > MaxOrders) song.songLength = MaxOrders;
  if (song.restartPosition >= song.songLength) song.restartPosition = 0;
  long patternStart = 60 + static_cast<long>(headerSize);
  if (patternStart > in.size) return fail(in, "the module is truncated");
  seekTo(in, patternStart);

  int referenced = 0;
  // Only orders within songLength count. Example: 10 stored patterns and an order naming 12 give
  // 13 patterns, with 10..12 empty.
  for (int i = 0; i < song.songLength; ++i)
    if (song.orders[i] + 1 > referenced) referenced = song.orders[i] + 1;
  song.patternCount = storedPatterns > referenced ? storedPatterns : referenced;
  song.patterns = static_cast<Pattern*>(std::calloc(static_cast<size_t>(song.patternCount), sizeof(Pattern)));
  if (!readPatterns(in, song, storedPatterns)) return false;

  // calloc zeroes both arrays, so entries not read have null data, and releaseSong can free them
  // after a failure.
  song.instruments = static_cast<Instrument*>(std::calloc(static_cast<size_t>(song.instrumentCount) + 1, sizeof(Instrument)));
  song.samples = static_cast<Sample*>(
      std::calloc(static_cast<size_t>(song.instrumentCount) * MaxInstrumentSamples + 1, sizeof(Sample)));
  for (int i = 0; i < song.instrumentCount; ++i)
    if (!readInstrument(in, song, song.instruments[i])) return false;
  return true;
}

// Handles a partly loaded song: unset pointers are null, and freeing null does nothing.
void releaseSong(Song* song) {
  if (song->patterns)
    for (int p = 0; p < song->patternCount; ++p) std::free(song->patterns[p].cells);
  if (song->samples)
    for (int s = 0; s < song->sampleCount; ++s) std::free(song->samples[s].data);
  std::free(song->patterns);
  std::free(song->samples);
  std::free(song->instruments);
  std::free(song);
}

}  // namespace

Song* loadSong(const char* name, const char** error) {
  if (error) *error = nullptr;
  const ModuleReader* reader = installedModuleReader();
  if (reader == nullptr) {
    if (error) *error = "no module reader";
    return nullptr;
  }
  void* handle = reader->open(name);
  if (handle == nullptr) {
    if (error) *error = "the module cannot be opened";
    return nullptr;
  }
  Input in{reader, handle, 0, true, nullptr};
  // The size comes from seeking to the end and telling; the reader then seeks back to the start
  // before parsing.
  reader->seek(handle, 0, 2);
  in.size = reader->tell(handle);
  reader->seek(handle, 0, 0);
  // Zeroed, so every pointer releaseSong frees starts null.
  Song* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
  bool ok = parse(in, *song);
  reader->close(handle);
  if (!ok) {
    if (error) *error = in.error;
    releaseSong(song);
    return nullptr;
  }
  return song;
}

void freeSong(Song* song) {
  if (song == nullptr) return;
  // When this song is the one currently playing, playback stops before its memory is freed.
  if (currentSong == song) stopPlayback();
  releaseSong(song);
}
