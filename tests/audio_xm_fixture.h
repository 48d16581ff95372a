/*
 * XmFixture keeps a module as plain fields: header settings, an order list, patterns of five-byte
 * cells and single-sample instruments. build() writes them out in the little-endian XM layout the
 * loader reads: the header, then each pattern, then each instrument with its sample headers and
 * delta-coded data. Tests change the fields or the built bytes, and loadFixture points the module
 * reader at those bytes before loading a song from them.
 */
#pragma once
// Builds small XM modules in memory for the player's tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/module_reader.h"
#include "audio/xm_player.h"

struct XmFixture {
  using Cell = std::array<uint8_t, 5>;  // note, instrument, volume, effect, parameter
  struct Pattern {
    int rows;
    // The constructor sizes this rows x 32. Any channel count up to 32 therefore fits, and build()
    // writes only the first rows x channels cells.
    std::vector<Cell> cells;  // rows x channels
  };
  struct Instrument {
    std::vector<int16_t> frames = std::vector<int16_t>(64, 8000);
    int loopType = 1;  // 0 none, 1 forward, 2 ping-pong
    int volume = 64;
    int pan = 128;
    int finetune = 0, relativeNote = 0;
    std::vector<std::array<int, 2>> envelope;  // volume envelope points; empty = off
    int sustainPoint = -1;
    int loopStartPoint = 0, loopEndPoint = 0;
    bool envelopeLoop = false;
    // When this is 0 or more, it is written as the point count in place of envelope.size(), so a
    // test can claim more points than the 12 that are written.
    int pointCountOverride = -1;
    int fadeOut = 0;
    int sampleCount = 1;  // header's count (samples beyond 1 are empty)
  };

  int channels = 2;
  int restart = 0;
  int speed = 6;
  int bpm = 125;
  bool linear = true;
  std::vector<int> orders = {0};
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments = {Instrument{}};

  XmFixture(int patternCount = 1, int rows = 16) {
    for (int i = 0; i < patternCount; ++i) patterns.push_back(Pattern{rows, std::vector<Cell>(rows * 32)});
  }
  // Cells are indexed row-major by the current channels value, so set channels before filling any
  // cells.
  Cell& cell(int pattern, int row, int channel) { return patterns[pattern].cells[row * channels + channel]; }

  std::vector<uint8_t> build() const {
    std::vector<uint8_t> out;
    auto u8 = [&](int v) { out.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](int v) { u8(v); u8(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(static_cast<int>(v & 0xFFFF)); u16(static_cast<int>(v >> 16)); };
    auto text = [&](const std::string& s, size_t n) { for (size_t i = 0; i < n; ++i) u8(i < s.size() ? s[i] : 0); };
    text("Extended Module: ", 17);
    text("fixture", 20);
    u8(0x1A);
    text("tests", 20);
    u16(0x104);
    // The header size counts from this field: 4 bytes for the field itself, eight 16-bit fields
    // and the 256-byte order table. That makes 276, which puts the first pattern at byte 336.
    u32(276);
    u16(static_cast<int>(orders.size()));
    u16(restart);
    u16(channels);
    u16(static_cast<int>(patterns.size()));
    u16(static_cast<int>(instruments.size()));
    u16(linear ? 1 : 0);
    u16(speed);
    u16(bpm);
    for (int i = 0; i < 256; ++i) u8(i < static_cast<int>(orders.size()) ? orders[i] : 0);
    for (const Pattern& p : patterns) {
      std::vector<uint8_t> packed;
      for (int i = 0; i < p.rows * channels; ++i) {
        // This packing byte has the high bit and all five field bits set, so every cell takes six
        // bytes. A 16-row, 2-channel pattern is therefore 192 bytes after its 9-byte header.
        packed.push_back(0x9F);
        for (uint8_t b : p.cells[i]) packed.push_back(b);
      }
      u32(9);
      u8(0);
      u16(p.rows);
      u16(static_cast<int>(packed.size()));
      out.insert(out.end(), packed.begin(), packed.end());
    }
    for (const Instrument& ins : instruments) {
      // The instrument header adds up to 263 bytes: 29 up to the sample count, 4 for the sample
      // header size, 96 for the all-zero key map, 96 for both envelopes, 16 for envelope settings,
      // vibrato and fade-out, and 22 reserved.
      u32(263);
      text("instrument", 22);
      u8(0);
      u16(ins.sampleCount);
      u32(40);
      for (int i = 0; i < 96; ++i) u8(0);
      for (int i = 0; i < 12; ++i) {
        bool has = i < static_cast<int>(ins.envelope.size());
        u16(has ? ins.envelope[i][0] : 0);
        u16(has ? ins.envelope[i][1] : 0);
      }
      for (int i = 0; i < 12; ++i) u32(0);
      u8(ins.pointCountOverride >= 0 ? ins.pointCountOverride : static_cast<int>(ins.envelope.size()));
      u8(0);
      u8(ins.sustainPoint < 0 ? 0 : ins.sustainPoint);
      u8(ins.loopStartPoint);
      u8(ins.loopEndPoint);
      u8(0); u8(0); u8(0);
      u8((ins.envelope.empty() ? 0 : 1) | (ins.sustainPoint >= 0 ? 2 : 0) | (ins.envelopeLoop ? 4 : 0));
      u8(0);
      u32(0);  // auto-vibrato off
      u16(ins.fadeOut);
      for (int i = 0; i < 22; ++i) u8(0);
      for (int s = 0; s < ins.sampleCount; ++s) {
        // Lengths are in bytes, two per frame. Only the first sample holds data, and when it loops
        // it loops over all of it.
        uint32_t bytes = s == 0 ? static_cast<uint32_t>(ins.frames.size() * 2) : 0;
        u32(bytes);
        u32(0);
        u32(ins.loopType ? bytes : 0);
        u8(ins.volume);
        u8(ins.finetune);
        u8(ins.loopType | 0x10);
        u8(ins.pan);
        u8(ins.relativeNote);
        u8(0);
        text("", 22);
      }
      int previous = 0;
      for (int16_t f : ins.frames) {
        // Each stored value is the difference from the previous frame, wrapped to 16 bits.
        u16((f - previous) & 0xFFFF);
        previous = f;
      }
    }
    return out;
  }
};

// Loads `bytes` as the module (they must outlive the song).
inline Song* loadFixture(const std::vector<uint8_t>& bytes, const char** error = nullptr) {
  installModuleReader(memoryModuleReader(bytes.data(), bytes.size()));
  return loadSong("fixture.xm", error);
}
