// The XM player on small modules built in memory: timing, song position,
// key off, volume column, speed 0, retrigger, note changes, and the loader's
// limits.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "audio/mixer.h"
#include "audio/xm_player.h"
#include "audio/xm_song.h"
#include "data/music_module.h"
#include "tests/audio_xm_fixture.h"

namespace {

// XM notes count from 1, so C4 here is the note that notePeriod calls 48. 97 is the key-off note.
constexpr uint8_t C4 = 49, E4 = 53, KeyOff = 97;

class XmPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMixer(44100);
    // startOrder is global, and the position checks in these tests expect each song to begin at
    // order 0.
    startOrder = 0;
  }
  void TearDown() override { freeSong(song); }
  // The built bytes stay in the fixture so they outlive the song. A test that loads a second time
  // must free the earlier song first, as the looping tests do.
  Song& load(const XmFixture& f) {
    bytes = f.build();
    const char* error = nullptr;
    song = loadFixture(bytes, &error);
    EXPECT_NE(song, nullptr) << (error ? error : "");
    resetSongPlayback(*song);
    return *song;
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) songTick(*song);
  }
  std::vector<uint8_t> bytes;
  Song* song = nullptr;
};

TEST_F(XmPlayer, At160BpmATickIs689FramesAndSpeed8HoldsARowFor8Ticks) {
  XmFixture f;
  f.speed = 8;
  f.bpm = 160;
  Song& s = load(f);
  // 44100 x 2.5 / 160 = 689.06, which becomes 689 frames per tick.
  EXPECT_EQ(s.samplesPerTick, 689);
  ticks(8);
  EXPECT_EQ(s.row, 0);
  // The ninth tick is row 1's tick 0, after which tick reads 1.
  ticks(1);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.tick, 1);
}

TEST_F(XmPlayer, AfterTheLastRowOfTheLastOrderContinuesAtTheRestartPosition) {
  XmFixture f(2, 2);
  f.speed = 1;
  f.orders = {0, 1, 0};
  f.restart = 1;
  Song& s = load(f);
  // Speed 1 makes each tick a row. After order 2's last row, play continues at restart position 1,
  // not at order 0.
  const int expected[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {1, 0}, {1, 1}, {2, 0}};
  for (const auto& position : expected) {
    ticks(1);
    EXPECT_EQ(s.order, position[0]);
    EXPECT_EQ(s.row, position[1]);
  }
}

TEST_F(XmPlayer, KeyOffWithoutEnvelopeSilencesAtOnce) {
  XmFixture f;
  f.cell(0, 0, 0) = {C4, 1, 0, 0, 0};
  f.cell(0, 1, 0) = {KeyOff, 0, 0, 0, 0};
  Song& s = load(f);
  ticks(f.speed);
  // Instrument volume 64 shows as the mixer's 127.
  EXPECT_EQ(s.channels[0].voice->volume, 127);
  // This tick is row 1's tick 0, which takes the key off.
  ticks(1);
  EXPECT_EQ(s.channels[0].volumeEnvelope.value, 0);
  EXPECT_EQ(s.channels[0].voice->volume, 0);
}

TEST_F(XmPlayer, KeyOffWithEnvelopeLeavesTheSustainAndFadesOut) {
  XmFixture f;
  f.instruments[0].envelope = {{0, 64}, {4, 32}, {8, 16}, {12, 0}};
  f.instruments[0].sustainPoint = 1;
  f.instruments[0].fadeOut = 1024;
  f.cell(0, 0, 0) = {C4, 1, 0, 0, 0};
  f.cell(0, 4, 0) = {KeyOff, 0, 0, 0, 0};
  Song& s = load(f);
  Channel& ch = s.channels[0];
  ticks(4 * f.speed);
  EXPECT_EQ(ch.volumeEnvelope.value, 32) << "held at the sustain point";
  EXPECT_EQ(ch.fadeOutVolume, 65536);
  ticks(1);
  EXPECT_TRUE(ch.keyOff);
  // Fade-out removes twice the instrument's value each tick, 2048 here, starting on the key-off
  // tick itself. So 65536 reaches 0 after 32 ticks.
  EXPECT_EQ(ch.fadeOutVolume, 65536 - 2048);
  ticks(3);
  EXPECT_LT(ch.volumeEnvelope.value, 32) << "the envelope moves on";
  EXPECT_EQ(ch.fadeOutVolume, 65536 - 4 * 2048);
  ticks(40);
  EXPECT_EQ(ch.fadeOutVolume, 0);
  EXPECT_EQ(ch.voice->volume, 0);
}

TEST_F(XmPlayer, EnvelopeLoopsBetweenItsPoints) {
  XmFixture f;
  // Speed 32 keeps row 0 playing through all 12 ticks, so only the envelope moves.
  f.speed = 32;
  f.instruments[0].envelope = {{0, 0}, {2, 64}, {4, 0}};
  f.instruments[0].envelopeLoop = true;
  f.instruments[0].loopStartPoint = 0;
  f.instruments[0].loopEndPoint = 2;
  f.cell(0, 0, 0) = {C4, 1, 0, 0, 0};
  Song& s = load(f);
  std::vector<int> values;
  for (int i = 0; i < 12; ++i) {
    ticks(1);
    values.push_back(s.channels[0].volumeEnvelope.value);
  }
  // Points two ticks apart step 32 per tick, and looping from point 2 back to point 0 repeats the
  // shape every 4 ticks.
  EXPECT_EQ(values, (std::vector<int>{0, 32, 64, 32, 0, 32, 64, 32, 0, 32, 64, 32}));
}

TEST_F(XmPlayer, VolumeColumnSlideDownActsOnTickZeroToo) {
  XmFixture f;
  f.instruments[0].volume = 40;
  // 0x62 in the volume column slides the volume down by 2 per tick, starting from the instrument's
  // 40.
  f.cell(0, 0, 0) = {C4, 1, 0x62, 0, 0};
  Song& s = load(f);
  const int expected[] = {38, 36, 34, 32};
  for (int volume : expected) {
    ticks(1);
    EXPECT_EQ(s.channels[0].volume, volume);
  }
}

TEST_F(XmPlayer, SpeedZeroKeepsTheSongOnItsRow) {
  XmFixture f;
  f.cell(0, 1, 1) = {0, 0, 0, 0xF, 0x00};
  Song& s = load(f);
  ticks(f.speed + 1);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.speed, 0);
  // With speed 0 the tick count keeps climbing and never returns to 0, so row 1 is never left.
  for (int i = 0; i < 100; ++i) {
    ticks(1);
    ASSERT_NE(s.tick, 0);
    ASSERT_EQ(s.row, 1);
  }
}

TEST_F(XmPlayer, SpeedAndBpmEffect) {
  XmFixture f;
  // An F parameter below 0x20 sets the speed. Channel 1's 160 sets the bpm, and with it 689 frames
  // per tick.
  f.cell(0, 0, 0) = {0, 0, 0, 0xF, 3};
  f.cell(0, 0, 1) = {0, 0, 0, 0xF, 160};
  Song& s = load(f);
  ticks(1);
  EXPECT_EQ(s.speed, 3);
  EXPECT_EQ(s.samplesPerTick, 689);
}

TEST_F(XmPlayer, MultiRetriggerChangesTheVolumeByItsType) {
  struct Case {
    int type;
    std::vector<int> volumes;  // after each later tick of the row
  } cases[] = {{8, {40, 40, 40}}, {0, {40, 40, 40}}, {1, {39, 38, 37}}, {7, {20, 10, 5}}, {14, {60, 64, 64}}};
  for (const Case& c : cases) {
    XmFixture f;
    f.instruments[0].volume = 40;
    f.cell(0, 0, 0) = {C4, 1, 0, 0x1B, static_cast<uint8_t>(c.type << 4 | 1)};
    Song& s = load(f);
    // Tick 0 only starts the note; the retriggers come on ticks 1 to 3.
    ticks(1);
    for (int volume : c.volumes) {
      Voice* before = s.channels[0].voice;
      ticks(1);
      EXPECT_EQ(s.channels[0].volume, volume) << "type " << c.type;
      EXPECT_NE(s.channels[0].voice, before) << "retriggered on its twin, type " << c.type;
      EXPECT_EQ(s.channels[0].voice->position, 0u);
    }
    // The song is freed and nulled here so TearDown frees only the last one.
    freeSong(song);
    song = nullptr;
  }
}

TEST_F(XmPlayer, ANewNoteStartsOnTheTwinVoiceWhileTheOldOneRampsOut) {
  XmFixture f;
  f.cell(0, 0, 0) = {C4, 1, 0, 0, 0};
  f.cell(0, 1, 0) = {E4, 1, 0, 0, 0};
  Song& s = load(f);
  ticks(f.speed);
  EXPECT_EQ(s.channels[0].voice, &mixer.voices[0]);
  // C4 plays the sample at about 8363 Hz, below the 44100 output rate, so its step has no
  // whole-frame part.
  EXPECT_EQ(mixer.voices[0].stepInteger, 0u);
  uint32_t c4Step = mixer.voices[0].stepFraction;
  ticks(1);
  // Channel 0's new note moves to voice 32, while voice 0 keeps its sample so it can ramp down to
  // silence.
  EXPECT_EQ(s.channels[0].voice, &mixer.voices[32]);
  EXPECT_EQ(mixer.voices[32].index, 32);
  EXPECT_EQ(mixer.voices[32].volume, 127);
  EXPECT_EQ(mixer.voices[32].rampLeft, 0) << "the new note fades in";
  // 2^(4/12) = 1.2599, four semitones up.
  EXPECT_NEAR(static_cast<double>(mixer.voices[32].stepFraction) / c4Step, 1.2599, 0.001) << "a major third up";
  EXPECT_EQ(mixer.voices[0].volume, 0);
  EXPECT_NE(mixer.voices[0].sample, nullptr) << "the old note is still ramping out";
}

TEST_F(XmPlayer, TonePortamentoWithANoteGlidesToItWithoutRetrigger) {
  // Row 1 leaves a speed of 8 in the memory; row 2 brings E-4 over C-4.
  struct Case {
    const char* what;
    XmFixture::Cell cell;
    int speed;  // period units per tick / 4
  } cases[] = {
      {"effect 3", {E4, 0, 0, 3, 0x10}, 16},
      {"effect 5, speed from memory", {E4, 0, 0, 5, 0x23}, 8},
      {"volume column F1, 16 per x", {E4, 0, 0xF1, 0, 0}, 16},
      {"volume column F0, speed from memory", {E4, 0, 0xF0, 0, 0}, 8},
  };
  // Linear periods fall 64 per semitone, so C4 is 4608 and E4 is 4352, 256 apart.
  const int c4 = notePeriod(48, 0), e4 = notePeriod(52, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmFixture f;
    f.speed = 12;
    f.cell(0, 0, 0) = {C4, 1, 0, 0, 0};
    // Effect 3 with no note only stores the speed 8 for later rows.
    f.cell(0, 1, 0) = {0, 0, 0, 3, 0x08};
    f.cell(0, 2, 0) = c.cell;
    Song& s = load(f);
    Channel& ch = s.channels[0];
    ticks(2 * f.speed);
    const Voice* playing = ch.voice;
    ticks(1);
    EXPECT_EQ(ch.voice, playing) << "not retriggered";
    EXPECT_EQ(ch.period, c4) << "tick 0 keeps the old pitch";
    EXPECT_EQ(ch.portamentoTarget, e4);
    for (int t = 1; t < f.speed; ++t) {
      ticks(1);
      // A speed of s moves the period 4s per tick. At 16 the glide covers 64 a tick and reaches E4
      // on tick 4; at 8 it covers 32 and reaches it on tick 8, both within the row's 12 ticks.
      EXPECT_EQ(ch.period, std::max(e4, c4 - 4 * c.speed * t)) << "tick " << t;
    }
    EXPECT_EQ(ch.voice, playing);
    freeSong(song);
    song = nullptr;
  }
}

TEST_F(XmPlayer, ExtremeNotesPlayTheNearestNoteInRange) {
  struct Case {
    int note, relativeNote, finetune;
    bool linear;
    int realNote;
  } cases[] = {
      {96, 60, 127, true, 119},   {96, 60, 0, false, 119}, {1, -60, -128, true, 0},
      {1, -60, -128, false, 0},   {49, 70, 0, true, 118},  {96, 23, 127, true, 118},
  };
  // realNote is note - 1 + relativeNote, clamped to 0..119. For example, 96 - 1 + 60 = 155 becomes
  // 119, 1 - 1 - 60 becomes 0, and 49 - 1 + 70 = 118 stays as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "note " << c.note << " relative " << c.relativeNote << " finetune "
                                      << c.finetune << (c.linear ? " linear" : " Amiga"));
    XmFixture f;
    f.linear = c.linear;
    f.instruments[0].relativeNote = c.relativeNote;
    // u8 writes a negative finetune as its two's-complement byte.
    f.instruments[0].finetune = c.finetune;
    f.cell(0, 0, 0) = {static_cast<uint8_t>(c.note), 1, 0, 0, 0};
    Song& s = load(f);
    ticks(1);
    const Channel& ch = s.channels[0];
    EXPECT_EQ(ch.realNote, c.realNote);
    EXPECT_EQ(ch.period, notePeriod(c.realNote, c.finetune, c.linear));
    EXPECT_GT(ch.period, 0);
    EXPECT_GT(periodFrequency(s, ch.period, 0), 0u);
    EXPECT_TRUE(ch.voice->stepInteger != 0 || ch.voice->stepFraction != 0);
    freeSong(song);
    song = nullptr;
  }
}

TEST_F(XmPlayer, LinearPeriodsAndFrequencies) {
  XmFixture f;
  Song& s = load(f);
  EXPECT_EQ(notePeriod(48, 0), 4608);
  EXPECT_EQ(notePeriod(49, -3), 4545);
  EXPECT_EQ(periodFrequency(s, 4608, 0), 8363u);
  // 768 period units make an octave, so 768 less period doubles 8363 Hz to 16726 Hz.
  EXPECT_EQ(periodFrequency(s, 4608 - 768, 0), 16726u);
  EXPECT_EQ(periodFrequency(s, 4608, 768), 16726u);
  EXPECT_EQ(periodFrequency(s, 100, -100), 0u) << "no frequency for a zero period";
}

TEST_F(XmPlayer, AmigaPeriodsGiveTheSamePitchesAsLinearOnes) {
  XmFixture f;
  f.linear = false;
  Song& amiga = load(f);
  // C-4 plays the sample at its own rate on both tables, an octave doubles it.
  EXPECT_EQ(notePeriod(48, 0, false), 1712);
  // Amiga periods double for each octave down: 1712 at C-4 and 3424 an octave lower.
  EXPECT_EQ(notePeriod(36, 0, false), 3424);
  EXPECT_EQ(periodFrequency(amiga, notePeriod(48, 0, false), 0), 8362u);
  struct Case {
    int realNote, finetune;
  } cases[] = {{12, 0}, {48, 0}, {49, -3}, {60, 64}, {83, 127}, {30, -128}};
  for (const Case& c : cases) {
    double linearHz = 8363.0 * std::exp2((4608 - notePeriod(c.realNote, c.finetune)) / 768.0);
    double amigaHz = periodFrequency(amiga, notePeriod(c.realNote, c.finetune, false), 0);
    // 1200 x log2 of the frequency ratio is the difference in cents, and the two tables must agree
    // within 3 cents.
    EXPECT_NEAR(1200.0 * std::log2(amigaHz / linearHz), 0.0, 3.0) << c.realNote << " " << c.finetune;
  }
  EXPECT_GE(notePeriod(255, 127, false), 1) << "never a zero period";
}

// --- the loader ---

TEST_F(XmPlayer, LoaderRefusesWhatItCannotPlay) {
  // Byte 9 lies inside the ID text, and byte 68 is the channel count (60 + 4 for the header size +
  // 2 for the song length + 2 for the restart).
  struct Case {
    const char* what;
    void (*change)(XmFixture&, std::vector<uint8_t>&);
  } cases[] = {
      {"signature", [](XmFixture&, std::vector<uint8_t>& b) { b[9] = 'X'; }},
      {"33 channels", [](XmFixture&, std::vector<uint8_t>& b) { b[68] = 33; }},
      {"17 samples", [](XmFixture&, std::vector<uint8_t>& b) {
         // The instrument's sample count follows the pattern.
         size_t at = 60 + 276 + 9 + 16 * 2 * 6 + 27;
         // This offset is 60 header bytes, then 276, then the pattern's 9-byte header and its 16 x
         // 2 six-byte cells, then 27 bytes into the instrument, which lands on the low byte of its
         // sample count.
         b[at] = 17;
       }},
      {"empty", [](XmFixture&, std::vector<uint8_t>& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    XmFixture f;
    std::vector<uint8_t> b = f.build();
    c.change(f, b);
    EXPECT_EQ(loadFixture(b), nullptr) << c.what;
  }
}

TEST_F(XmPlayer, LoaderLimitsEnvelopesAndLoopsToWhatExists) {
  XmFixture f;
  f.instruments[0].envelope = {{0, 64}, {4, 0}};
  // The header has room for only 12 points, so the loader must cap the claimed 40 at 12 and pull
  // the loop points of 200 and 250 below that.
  f.instruments[0].pointCountOverride = 40;
  f.instruments[0].envelopeLoop = true;
  f.instruments[0].loopStartPoint = 200;
  f.instruments[0].loopEndPoint = 250;
  std::vector<uint8_t> b = f.build();
  // Loop start beyond the sample's end, loop length past it.
  size_t sampleHeader = 60 + 276 + 9 + 16 * 2 * 6 + 263;
  // These are the low two bytes of the first sample's loop start, making it 65535 bytes in a
  // 128-byte sample.
  b[sampleHeader + 4] = 0xFF;
  b[sampleHeader + 5] = 0xFF;
  song = loadFixture(b);
  ASSERT_NE(song, nullptr);
  const Envelope& e = song->instruments[0].volumeEnvelope;
  EXPECT_EQ(e.pointCount, 12);
  EXPECT_LT(e.loopStartPoint, 12);
  EXPECT_LT(e.loopEndPoint, 12);
  const Sample& s = *song->instruments[0].samples[0];
  EXPECT_LE(s.loopStart + s.loopLength, s.length);
  // A loop that cannot fit is turned off.
  EXPECT_EQ(s.loopMode, LoopNone);
  resetSongPlayback(*song);
  ticks(500);  // plays without reading outside anything (checked under the sanitizers)
}

TEST_F(XmPlayer, LoaderSurvivesEveryCutOfOurModule) {
  std::vector<uint8_t> module(musicModule, musicModule + musicModuleSize);
  Song* whole = loadFixture(module);
  ASSERT_NE(whole, nullptr);
  const Instrument& last = whole->instruments[whole->instrumentCount - 1];
  // The last sample's data ends the file at two bytes per frame, so its data begins here.
  size_t lastSampleStart = module.size() - last.samples[0]->length * 2;
  freeSong(whole);
  // A step of 211 bytes lands cuts inside the header, the patterns, the instruments and the sample
  // data.
  for (size_t cut = 0; cut < module.size(); cut += 211) {
    std::vector<uint8_t> part(module.begin(), module.begin() + static_cast<long>(cut));
    Song* s = loadFixture(part);
    // Only a cut inside the last sample's data keeps what it has.
    EXPECT_EQ(s != nullptr, cut > lastSampleStart) << cut;
    if (s == nullptr) continue;
    resetSongPlayback(*s);
    // Any partial song that does load must still play 64 ticks.
    for (int i = 0; i < 64; ++i) songTick(*s);
    freeSong(s);
  }
}

TEST(OurModule, HasTheShapeTheGameExpectsAndOnlyEffectsThePlayerKnows) {
  installModuleReader(memoryModuleReader(musicModule, musicModuleSize));
  resetMixer(44100);
  Song* s = loadSong("f.xm");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->channelCount, 16);
  EXPECT_EQ(s->songLength, 10);
  EXPECT_EQ(s->restartPosition, 0);
  EXPECT_EQ(s->patternCount, 9);
  EXPECT_EQ(s->instrumentCount, 15);
  // Bit 0 of the flags selects the linear frequency table.
  EXPECT_EQ(s->flags & 1, 1);
  EXPECT_EQ(s->defaultSpeed, 8);
  EXPECT_EQ(s->defaultBpm, 160);
  // These are effect numbers as stored: 0x0 to 0x4 are arpeggio, the portamentos and vibrato, 0xF
  // is speed or bpm, 0x14 is key off and 0x1B is multi retrigger.
  const std::set<int> known = {0x0, 0x1, 0x2, 0x3, 0x4, 0xF, 0x14, 0x1B};
  for (int p = 0; p < s->patternCount; ++p) {
    const Pattern& pattern = s->patterns[p];
    ASSERT_NE(pattern.cells, nullptr) << p;
    for (int i = 0; i < pattern.rows * s->channelCount; ++i) {
      // Cells are unpacked to five bytes. Byte 1 is the instrument number, 0 for none, and it must
      // not exceed the module's 15 instruments.
      const uint8_t* c = pattern.cells + i * 5;
      EXPECT_TRUE(known.count(c[3])) << "pattern " << p << " effect " << int(c[3]);
      EXPECT_LE(c[1], 15);
    }
  }
  freeSong(s);
}

}  // namespace
