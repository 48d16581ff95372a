/*
 * Reads and writes replay files and records and plays back matches. A replay holds a ReplayStart
 * (the match's setup and the world when recording began), each tick's events indexed by
 * firstEvent, periodic world hashes and a final hash. encodeReplay writes it little-endian after
 * an eight-byte mark and appends a CRC-32; decodeReplay range-checks every field. The recorder,
 * fed by noteNewMatch, recordBeforeTick and recordAfterTick, saves each finished match and prunes
 * the library. Playback rebuilds the match, applies each tick's events, compares hashes and keeps
 * thinning snapshots for seeking.
 */
#include "app/replay.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "app/frame.h"
#include "app/user_paths.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "game/world_hash.h"
#include "render/projection.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "sim/snapshot.h"
#include "sim/tick_events.h"

namespace {

// Every replay file begins with these eight bytes; decodeReplay refuses anything else before
// reading further.
const char magic[8] = {'T', 'B', 'R', 'E', 'P', 'L', 'A', 'Y'};
// The largest file accepted, 256 MiB (256 shifted left by 20 bits). readReplayFile stops
// collecting bytes past it, and decodeReplay refuses it.
constexpr size_t maxReplayBytes = 256u << 20;
// The longest arena text a replay may carry, the largest value a uint16_t holds.
constexpr uint32_t maxArenaText = 65535;

// The common reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverted at
// the end, done bit by bit. The mask 0u - (c & 1u) is all ones when the low bit is set and zero
// otherwise, so no branch is needed.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) {
    c ^= p[i];
    for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Appends values least significant byte first, building each wider write from two narrower ones:
// u32 0x11223344 gives bytes 44 33 22 11. Floats go out as their raw IEEE bits.
struct Writer {
  std::vector<uint8_t> b;
  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint16_t v) { u8(uint8_t(v)), u8(uint8_t(v >> 8)); }
  void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
  void u64(uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  void v3(Vec3 v) { f(v.x), f(v.y), f(v.z); }
  void m3(const Mat3& m) {
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) f(m.m[r][c]);
  }
};

// Reads fields in order; the first field that is missing or out of its range
// stops the reading with a message naming it.
struct Reader {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  // Stays empty while reading succeeds and otherwise holds the first failure's message. After that
  // every read returns zero and later failures are ignored, so a caller can read many fields and
  // test once.
  std::string error;

  bool fail(const std::string& what) {
    if (error.empty()) error = "damaged: " + what + " (byte " + std::to_string(at) + ")";
    return false;
  }
  bool take(size_t n, const char* what) {
    if (!error.empty()) return false;
    // `at` never passes `size`, so size - at cannot wrap and gives the bytes left.
    if (size - at < n) return fail(std::string("ends inside ") + what);
    return true;
  }
  // Assembles n bytes little-endian; on failure it returns 0 without moving `at`.
  uint64_t raw(int n, const char* what) {
    if (!take(size_t(n), what)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; i++) v |= uint64_t(p[at + size_t(i)]) << (8 * i);
    at += size_t(n);
    return v;
  }
  uint8_t u8(const char* what) { return uint8_t(raw(1, what)); }
  uint16_t u16(const char* what) { return uint16_t(raw(2, what)); }
  uint32_t u32(const char* what) { return uint32_t(raw(4, what)); }
  uint64_t u64(const char* what) { return raw(8, what); }
  // The bounds are int64_t so that the full int32 range can be given. An out-of-range value is
  // still returned, with the error set.
  int32_t i32(const char* what, int64_t lo, int64_t hi) {
    int32_t v = static_cast<int32_t>(u32(what));
    if (error.empty() && (v < lo || v > hi)) fail(std::string(what) + " out of range");
    return v;
  }
  uint8_t flag(const char* what) {
    uint8_t v = u8(what);
    if (error.empty() && v > 1) fail(std::string(what) + " is neither 0 nor 1");
    return v;
  }
  // Only finite floats pass: a NaN or infinity stored in a file is refused here, so later range
  // checks never see one.
  float f(const char* what) {
    uint32_t bits = u32(what);
    float v;
    std::memcpy(&v, &bits, 4);
    if (error.empty() && !std::isfinite(v)) fail(std::string(what) + " is not a finite number");
    return v;
  }
  Vec3 v3(const char* what) {
    Vec3 v;
    v.x = f(what), v.y = f(what), v.z = f(what);
    return v;
  }
  Mat3 m3(const char* what) {
    Mat3 m;
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) m.m[r][c] = f(what);
    return m;
  }
};

// The field order must match readCamera exactly, as the file holds no field names.
void writeCamera(Writer& w, const ReplayCamera& c) {
  w.v3(c.camPos), w.v3(c.camVel), w.v3(c.prevTarget);
  for (float v : {c.camPitch, c.camYaw, c.camRoll, c.camPitchRate, c.camYawRate, c.camRollRate, c.viewYaw,
                  c.viewYawOffset, c.orbitAngle, c.zoom, c.zoomRate})
    w.f(v);
  w.v3(c.groupCentre);
}

void readCamera(Reader& r, ReplayCamera& c) {
  c.camPos = r.v3("camera"), c.camVel = r.v3("camera"), c.prevTarget = r.v3("camera");
  for (float* v : {&c.camPitch, &c.camYaw, &c.camRoll, &c.camPitchRate, &c.camYawRate, &c.camRollRate,
                   &c.viewYaw, &c.viewYawOffset, &c.orbitAngle, &c.zoom, &c.zoomRate})
    *v = r.f("camera");
  c.groupCentre = r.v3("camera");
}

// Payload bytes of each kind this version knows.
int payloadSize(uint8_t kind) {
  switch (kind) {
    case InputKeyDown:
    case InputKeyUp:
    case InputPause: return 1;
    case InputClick:
    case InputWindow: return 8;
    case InputPadAttach:
    case InputPadDetach: return 1;
    case InputPadButton: return 3;
    case InputPadAxis: return 4;
    case InputSlotDriver: return 3;
    default: return -1;
  }
}

}  // namespace

std::vector<uint8_t> encodeReplay(const Replay& replay) {
  Writer w;
  const ReplayStart& s = replay.start;
  for (char c : magic) w.u8(uint8_t(c));
  const bool online = s.playedOnline();
  // Version 2, which carries slot drivers and other sources' held keys, is written only when the
  // start shows an online match; otherwise version 1 leaves them out. Flags are 0 and the tick
  // rate is 120, both of which decodeReplay insists on.
  w.u16(online ? 2 : 1), w.u16(0), w.u32(120), w.u32(replayHashInterval);
  w.i32(s.arenaIndex), w.i32(s.menCount), w.i32(s.humanCount), w.i32(s.aiStand);
  w.u32(uint32_t(s.arenaText.size()));
  for (char c : s.arenaText) w.u8(uint8_t(c));
  for (float u : s.variationRandom.u) w.f(u);
  w.f(s.variationRandom.c), w.f(s.variationRandom.cd), w.f(s.variationRandom.cm);
  w.i32(s.variationRandom.i97), w.i32(s.variationRandom.j97);
  w.u8(s.fragmentsHarden);
  if (online) {
    for (const SlotDriver& d : s.slots) w.u8(uint8_t(d.kind)), w.u8(d.source);
    for (int source = 1; source < maxInputSources; source++)
      for (uint8_t k : s.peerKeyDown[source]) w.u8(k);
  }

  w.i32(s.gameState), w.i32(s.tickCount), w.i32(s.matchStartTick);
  for (int p : s.placeOf) w.i32(p);
  w.i32(s.menRemaining), w.i32(s.overTicks), w.i32(s.menuPage), w.i32(s.selectedMenuItem), w.i32(s.menuFade);
  w.u8(s.menuEnteredOnce), w.i32(s.throwCooldown);
  writeCamera(w, s.camera);
  w.v3(s.cameraPosition), w.m3(s.cameraOrientation);
  w.f(s.pickOriginX), w.f(s.pickOriginY), w.f(s.pickScaleX), w.f(s.pickScaleY);
  for (uint8_t k : s.keyDown) w.u8(k);
  for (uint8_t k : s.keyPressed) w.u8(k);
  w.u8(s.escapePressed), w.i32(s.clickX), w.i32(s.clickY), w.u8(s.paused);
  w.i32(s.windowWidth), w.i32(s.windowHeight);
  for (const PadState& p : s.pads) {
    w.u8(p.attached);
    for (uint8_t b : p.buttonDown) w.u8(b);
    for (int16_t a : p.axis) w.u16(uint16_t(a));
    w.u8(p.startPressed), w.u8(p.aPressed), w.u8(p.seated);
  }
  w.i32(s.padCrossX), w.i32(s.padCrossY);
  w.u64(s.startHash);

  w.u32(replay.tickCount);
  for (uint32_t t = 0; t < replay.tickCount; t++) {
    // firstEvent holds tickCount + 1 offsets, so tick t's events run from firstEvent[t] up to
    // firstEvent[t + 1]; an empty tick writes only a zero count.
    uint32_t first = replay.firstEvent[t], end = replay.firstEvent[t + 1];
    w.u16(uint16_t(end - first));
    for (uint32_t i = first; i < end; i++) {
      const InputEvent& e = replay.events[i];
      // Each event carries its payload length so that a reader can check it against payloadSize.
      w.u8(e.kind), w.u8(e.source), w.u16(uint16_t(payloadSize(e.kind)));
      switch (e.kind) {
        case InputClick:
        case InputWindow: w.i32(e.x), w.i32(e.y); break;
        // The code packs the pad in its high byte and the button or axis in its low byte; they are
        // written as two bytes, high first.
        case InputPadButton: w.u8(uint8_t(e.code >> 8)), w.u8(uint8_t(e.code)), w.u8(uint8_t(e.x)); break;
        case InputPadAxis: w.u8(uint8_t(e.code >> 8)), w.u8(uint8_t(e.code)), w.u16(uint16_t(int16_t(e.x))); break;
        case InputSlotDriver: w.u8(uint8_t(e.code)), w.u8(uint8_t(int8_t(e.x))), w.u8(uint8_t(e.y)); break;
        default: w.u8(uint8_t(e.code)); break;
      }
    }
  }
  w.u32(uint32_t(replay.hashes.size()));
  for (const ReplayHash& h : replay.hashes) w.u32(h.tick), w.u64(h.hash);
  w.u64(replay.finalHash);
  // The checksum covers every byte before it, the mark included.
  w.u32(crc32(w.b.data(), w.b.size()));
  return w.b;
}

// Fills `replay` only when the whole file passes. On any failure `replay` is left empty and
// `error` names the first problem, with "damaged:" before broken contents. The checks run in this
// order: mark, version, size bounds, checksum, then the fields in encodeReplay's order.
bool decodeReplay(const uint8_t* data, size_t size, Replay& replay, std::string& error) {
  replay = Replay{};
  if (size < sizeof magic || std::memcmp(data, magic, sizeof magic) != 0) {
    error = "not a replay file";
    return false;
  }
  Reader r{data, size, 0, {}};
  r.at = sizeof magic;
  uint16_t version = r.u16("version");
  // A version read from a truncated file sets r.error and skips this message; the size check below
  // then reports the file as too short.
  if (r.error.empty() && (version < 1 || version > replayVersion)) {
    error = "made by another version of the game (replay format " + std::to_string(version) + ", this game reads " +
            std::to_string(replayVersion) + ")";
    return false;
  }
  // The mark, the two-byte version and the four-byte checksum make fourteen bytes, the least a
  // file can hold.
  if (size < sizeof magic + 6 || size > maxReplayBytes) {
    error = size > maxReplayBytes ? "damaged: too large" : "damaged: too short";
    return false;
  }
  // The last four bytes are the CRC, little-endian, as encodeReplay appended it.
  uint32_t stored = uint32_t(data[size - 4]) | uint32_t(data[size - 3]) << 8 | uint32_t(data[size - 2]) << 16 |
                    uint32_t(data[size - 1]) << 24;
  if (crc32(data, size - 4) != stored) {
    error = "damaged: checksum does not match";
    return false;
  }
  // Shortening the readable size keeps the checksum from being read as fields, and the
  // trailing-bytes check then stops just before it.
  r.size = size - 4;

  ReplayStart& s = replay.start;
  if (r.u16("flags") != 0) r.fail("unknown flags");
  if (r.u32("tick rate") != 120) r.fail("tick rate is not 120");
  if (r.u32("hash interval") != uint32_t(replayHashInterval)) r.fail("hash interval is not 120");
  // The arena runs from -1 (an arena carried as text) to 5, with one to four wrestlers, up to two
  // keyboard players and a stance of 0 or 1.
  s.arenaIndex = r.i32("arena", -1, 5);
  s.menCount = r.i32("wrestler count", 1, 4);
  s.humanCount = r.i32("player count", 0, 2);
  s.aiStand = r.i32("computer stance", 0, 1);
  if (r.error.empty() && s.humanCount > s.menCount) r.fail("more players than wrestlers");
  uint32_t textLength = r.u32("arena text length");
  if (r.error.empty() && textLength > maxArenaText) r.fail("arena text too long");
  // take fails when the announced length runs past the data, so assign never reads beyond the
  // buffer.
  if (r.take(textLength, "arena text")) {
    s.arenaText.assign(reinterpret_cast<const char*>(data + r.at), textLength);
    // The text is later passed on as a C string, where a zero byte would cut it short.
    if (s.arenaText.find('\0') != std::string::npos) r.fail("arena text holds a zero byte");
    r.at += textLength;
  }
  RandomGenerator& g = s.variationRandom;
  for (float& u : g.u) {
    u = r.f("generator");
    // Each of the generator's values must lie in [0, 1).
    if (r.error.empty() && !(u >= 0.0f && u < 1.0f)) r.fail("generator value outside 0..1");
  }
  g.c = r.f("generator"), g.cd = r.f("generator"), g.cm = r.f("generator");
  // Both indices run from 1 to 97.
  g.i97 = r.i32("generator index", 1, 97), g.j97 = r.i32("generator index", 1, 97);
  s.fragmentsHarden = r.flag("fragment hardening");
  // Version 1 files leave slot drivers and peer keys as the reset Replay holds them.
  if (version >= 2) {
    for (SlotDriver& d : s.slots) {
      d.kind = int8_t(r.u8("slot driver"));
      d.source = r.u8("slot driver");
      // A kind from -1 to 2 and a source below maxInputSources.
      if (r.error.empty() && (d.kind < -1 || d.kind > 2 || d.source >= maxInputSources)) r.fail("slot driver out of range");
    }
    for (int source = 1; source < maxInputSources; source++)
      for (uint8_t& k : s.peerKeyDown[source]) k = r.flag("keyboard");
    // Version 2 is written only for a match played online.
    if (r.error.empty() && !s.playedOnline()) r.fail("no online match in an online replay");
  }

  s.gameState = r.i32("game state", 0, 11);
  // Only 0, 1, 2 and 11 pass, the states this format counts as a match's.
  if (r.error.empty() && s.gameState > 2 && s.gameState != 11) r.fail("game state is not a match state");
  s.tickCount = r.i32("tick count", 0, 0x7FFFFFFF);
  s.matchStartTick = r.i32("match start tick", -0x7FFFFFFF, 0x7FFFFFFF);
  for (int& p : s.placeOf) p = r.i32("standings", -1, 3);
  s.menRemaining = r.i32("wrestlers standing", 0, 4);
  s.overTicks = r.i32("ticks since the end", 0, 0x7FFFFFFF);
  s.menuPage = r.i32("menu page", 0, 1);
  s.selectedMenuItem = r.i32("menu item", 0, 255);
  s.menuFade = r.i32("menu fade", -255, 255);
  s.menuEnteredOnce = r.flag("menu entered");
  // The cool-down may be any negative value, but not above 60.
  s.throwCooldown = r.i32("throw cool-down", -0x7FFFFFFF, 60);
  readCamera(r, s.camera);
  s.cameraPosition = r.v3("camera position");
  s.cameraOrientation = r.m3("camera orientation");
  s.pickOriginX = r.f("click aiming"), s.pickOriginY = r.f("click aiming");
  s.pickScaleX = r.f("click aiming"), s.pickScaleY = r.f("click aiming");
  for (uint8_t& k : s.keyDown) k = r.flag("keyboard");
  for (uint8_t& k : s.keyPressed) k = r.flag("keyboard");
  s.escapePressed = r.flag("Esc latch");
  s.clickX = r.i32("click", -1, 65535), s.clickY = r.i32("click", 0, 65535);
  s.paused = r.flag("pause");
  s.windowWidth = r.i32("window size", 1, 65535), s.windowHeight = r.i32("window size", 1, 65535);
  for (PadState& p : s.pads) {
    p.attached = r.flag("pad");
    for (uint8_t& b : p.buttonDown) b = r.flag("pad button");
    // Axes are stored as raw 16-bit patterns and read back as signed, so every value is accepted.
    for (int16_t& a : p.axis) a = int16_t(r.u16("pad axis"));
    p.startPressed = r.flag("pad"), p.aPressed = r.flag("pad"), p.seated = r.flag("pad");
  }
  // The aiming cross may reach 65535 * 4096, that is 268431360.
  s.padCrossX = r.i32("aiming cross", -1, 65535 * 4096), s.padCrossY = r.i32("aiming cross", -1, 65535 * 4096);
  s.startHash = r.u64("start hash");

  replay.tickCount = r.u32("tick count");
  if (r.error.empty() && replay.tickCount > maxReplayTicks) r.fail("too many ticks");
  // Every tick takes at least its two-byte count: a cheap bound before reserving.
  if (r.error.empty() && replay.tickCount > (r.size - r.at) / 2) r.fail("fewer ticks than announced");
  if (r.error.empty()) replay.firstEvent.reserve(replay.tickCount + 1u);
  // Each tick records where its events begin before reading them; this loop and the one inside it
  // stop at the first error.
  for (uint32_t t = 0; t < replay.tickCount && r.error.empty(); t++) {
    replay.firstEvent.push_back(uint32_t(replay.events.size()));
    uint16_t count = r.u16("event count");
    if (r.error.empty() && count > maxTickInputs) r.fail("too many events in a tick");
    for (int i = 0; i < count && r.error.empty(); i++) {
      InputEvent e{};
      e.kind = r.u8("event kind");
      e.source = r.u8("event source");
      uint16_t length = r.u16("event length");
      // When the header is truncated, the kind and length cannot be trusted, so the tick stops.
      if (!r.error.empty()) break;
      if (payloadSize(e.kind) < 0) {
        r.fail("unknown event kind " + std::to_string(e.kind));
        break;
      }
      // Online, the joining machines' keys come with their source.
      if (e.source >= maxInputSources || (e.source != 0 && e.kind != InputKeyDown && e.kind != InputKeyUp) ||
          (e.source != 0 && version < 2))
        r.fail("unknown event source");
      // The stored length must equal payloadSize for the kind; the payload is then read by kind,
      // not skipped by length.
      if (length != payloadSize(e.kind)) r.fail("event length");
      switch (e.kind) {
        case InputClick: e.x = r.i32("click", 0, 65535), e.y = r.i32("click", 0, 65535); break;
        case InputWindow: e.x = r.i32("window size", 1, 65535), e.y = r.i32("window size", 1, 65535); break;
        case InputPadButton: {
          int pad = r.u8("pad"), button = r.u8("pad button");
          e.x = r.flag("pad button state");
          if (r.error.empty() && (pad >= maxPads || button >= PadButtonCount)) r.fail("pad button out of range");
          // The code is packed as encodeReplay does it: pad 1, button 3 gives 0x0103.
          e.code = uint16_t(pad << 8 | button);
          break;
        }
        case InputPadAxis: {
          int pad = r.u8("pad"), axis = r.u8("pad axis");
          e.x = int16_t(r.u16("pad axis value"));
          if (r.error.empty() && (pad >= maxPads || axis >= PadAxisCount)) r.fail("pad axis out of range");
          e.code = uint16_t(pad << 8 | axis);
          break;
        }
        case InputSlotDriver:
          e.code = r.u8("slot");
          e.x = int8_t(r.u8("slot driver"));
          e.y = r.u8("slot driver");
          // The slot must be below maxWrestlers, the kind from -1 to 2 and the source below
          // maxInputSources.
          if (r.error.empty() && (e.code >= maxWrestlers || e.x < -1 || e.x > 2 || e.y >= maxInputSources))
            r.fail("slot driver out of range");
          break;
        case InputPadAttach:
        case InputPadDetach:
          e.code = r.u8("pad");
          if (r.error.empty() && e.code >= maxPads) r.fail("pad out of range");
          break;
        default:
          e.code = r.u8("event code");
          if (r.error.empty() && e.kind == InputPause && e.code > 1) r.fail("pause is neither 0 nor 1");
          // Key events may not carry code 0, and pause events carry only 0 or 1.
          if (r.error.empty() && e.kind != InputPause && e.code == 0) r.fail("key code 0");
          break;
      }
      // An event read with an error is still appended; the whole replay is cleared at the end
      // whenever the error is set.
      replay.events.push_back(e);
    }
  }
  // The closing offset, so even a replay of zero ticks has tickCount + 1 entries in firstEvent.
  replay.firstEvent.push_back(uint32_t(replay.events.size()));

  uint32_t hashCount = r.u32("hash count");
  // There is one hash per full interval: with an interval of 120, 250 ticks hold hashes for ticks
  // 120 and 240, so the count must be 2.
  if (r.error.empty() && hashCount != replay.tickCount / replayHashInterval) r.fail("hash count");
  for (uint32_t i = 0; i < hashCount && r.error.empty(); i++) {
    ReplayHash h;
    h.tick = r.u32("hash tick");
    h.hash = r.u64("hash");
    // Hash i must belong to tick (i + 1) times the interval, in order.
    if (r.error.empty() && h.tick != (i + 1) * uint32_t(replayHashInterval)) r.fail("hash tick");
    replay.hashes.push_back(h);
  }
  replay.finalHash = r.u64("final hash");
  // The fields must end exactly where the checksum begins.
  if (r.error.empty() && r.at != r.size) r.fail("bytes after the end");
  if (!r.error.empty()) {
    error = r.error;
    replay = Replay{};
    return false;
  }
  return true;
}

uint32_t replayChecksum(const uint8_t* data, size_t size) { return crc32(data, size); }

// Reads the whole file in 64 KiB pieces and stops once more than maxReplayBytes are held, which
// bounds memory; decodeReplay then refuses such data.
bool readReplayFile(const std::string& path, Replay& replay, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > maxReplayBytes) break;
  }
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    error = "cannot read '" + path + "'";
    return false;
  }
  if (!decodeReplay(bytes.data(), bytes.size(), replay, error)) {
    // The path goes in front of decodeReplay's reason, for example "'x.tbr' is damaged: ...".
    error = "'" + path + "' is " + error;
    return false;
  }
  return true;
}

bool writeReplayFile(const std::string& path, const Replay& replay) {
  std::vector<uint8_t> bytes = encodeReplay(replay);
  // The file is written atomically, so a failed write leaves no half file under `path`.
  return writeFileAtomically(path.c_str(), bytes.data(), bytes.size());
}

std::string replayDirectory() {
  const std::string data = userDataFolder();
  // Empty when there is no user data folder; saving into an empty directory then fails.
  return data.empty() ? "" : data + "/replays";
}

namespace {

// Names the game gives its replays: "YYYY-MM-DD_HH-MM-SS[-N].tbr".
bool isLibraryName(const std::string& name) {
  // The 19-character time stamp plus ".tbr" make 23 characters. Only the stamp and the suffix are
  // checked, so anything between them, such as the "-N" counter, passes.
  if (name.size() < 23 || name.compare(name.size() - 4, 4, ".tbr") != 0) return false;
  const char* pattern = "dddd-dd-dd_dd-dd-dd";
  for (int i = 0; pattern[i]; i++) {
    char c = name[size_t(i)];
    if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return false;
  }
  return true;
}

// Newest first: by time, then by the number that separates replays of one second.
bool newer(const std::string& a, const std::string& b) {
  // For equal stamps the longer name is newer, so "...-10.tbr" beats "...-9.tbr" and the first
  // replay of a second, which has no counter, is the oldest. Names of equal length compare as
  // text.
  if (a.compare(0, 19, b, 0, 19) != 0) return a.compare(0, 19, b, 0, 19) > 0;
  if (a.size() != b.size()) return a.size() > b.size();
  return a > b;
}

// Only files named like library replays are counted or removed; other files in the folder are left
// alone. A folder that cannot be opened is skipped without a report.
void pruneLibrary(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (isLibraryName(name)) names.push_back(name);
  }
  closedir(d);
  if (names.size() <= size_t(maxKeptReplays)) return;
  std::sort(names.begin(), names.end(), newer);
  // After sorting newest first, every file past the first maxKeptReplays is deleted; a failed
  // removal is ignored.
  for (size_t i = size_t(maxKeptReplays); i < names.size(); i++) std::remove((dir + "/" + names[i]).c_str());
}

}  // namespace

std::string saveReplayToLibrary(const Replay& replay) { return saveReplayToDirectory(replayDirectory(), replay); }

// Returns the path written, or empty when the folder is missing or cannot be made, or the write
// fails. The name comes from local time, and when a file of that second exists, "-2", "-3" and so
// on up to "-999" are tried.
std::string saveReplayToDirectory(const std::string& dir, const Replay& replay) {
  if (dir.empty() || !makeDirectories(dir, 0700)) return "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string path = dir + "/" + stamp + ".tbr";
  for (int n = 2; n < 1000; n++) {
    FILE* existing = std::fopen(path.c_str(), "rb");
    if (!existing) break;
    std::fclose(existing);
    path = dir + "/" + stamp + "-" + std::to_string(n) + ".tbr";
  }
  if (!writeReplayFile(path, replay)) return "";
  // Pruning after the write lets the new file count among those kept.
  pruneLibrary(dir);
  return path;
}

// ---- Hooks, recording, playing ----

namespace {

// What the last few matches were built from, by their number
// (world.matchCounts.matches when they began): online, the match a
// confirmed tick belongs to may be a few behind the newest.
constexpr int keptSetUps = 4;
struct SetUpNote {
  int match = -1;
  ReplayStart start;
};
SetUpNote setUps[keptSetUps];

// setUps is a ring indexed by the match number modulo keptSetUps: match 6 lands in entry 2 and
// replaces match 2. A number whose entry another match has taken gets an empty ReplayStart.
const ReplayStart& setUpOfMatch(int match) {
  static const ReplayStart none{};
  const SetUpNote& note = setUps[static_cast<unsigned>(match) % keptSetUps];
  return note.match == match ? note.start : none;
}

struct Recorder {
  bool on = false;
  std::string path;       // one match into this file; empty: every match into `directory`
  std::string directory;  // empty: the library
  int seenMatch = 0;      // world.matchCounts.matches already looked at
  bool recording = false;
  int worldOfMatch = -1;  // the world serial of the match being recorded
  Replay replay;
  // The inputs recordBeforeTick gathered for the running tick, added to the replay only if that
  // tick stays in the recorded match.
  TickInput pending;
  // world.input.paused as last seen, so that a change made between ticks becomes a pause event.
  int lastPaused = 0;
  // The world hash after the last recorded tick, stored as the final hash when recording ends.
  uint64_t lastHash = 0;
  // Path of the last replay written successfully.
  std::string written;
  // Recordings finished with at least one tick, counted before writing, so a failed write still
  // counts.
  int finished = 0;
};
Recorder recorder;

// Copies what building a match depends on, taken when the match is numbered so that a later match
// cannot change it. Arena index 0 stores empty text.
void captureSetUp(ReplayStart& s) {
  s.arenaIndex = world.arenaIndex;
  s.menCount = world.menCount;
  s.humanCount = world.humanCount;
  s.aiStand = world.aiStand;
  s.arenaText = world.arenaIndex != 0 ? arenaText(world.arenaIndex) : "";
  s.variationRandom = world.variationRandom;
  s.fragmentsHarden = world.fragmentsHarden;
  std::memcpy(s.slots, world.input.slotDrivers, sizeof s.slots);
  std::memcpy(s.peerKeyDown, world.input.peerKeyDown, sizeof s.peerKeyDown);
}

// The world hash is taken last, over the world exactly as recording finds it; beginReplay compares
// against it after restoreState.
void captureState(ReplayStart& s) {
  s.gameState = world.gameState, s.tickCount = world.tickCount, s.matchStartTick = world.matchStartTick;
  std::memcpy(s.placeOf, world.placeOf, sizeof s.placeOf);
  s.menRemaining = world.menRemaining, s.overTicks = world.overTicks, s.menuPage = world.menuPage;
  s.selectedMenuItem = world.selectedMenuItem, s.menuFade = world.menuFade;
  s.menuEnteredOnce = world.menuEnteredOnce, s.throwCooldown = world.throwCooldown;
  ReplayCamera& c = s.camera;
  c = {world.camera.camPos,       world.camera.camVel,  world.camera.prevTarget,    world.camera.camPitch,   world.camera.camYaw,
       world.camera.camRoll,      world.camera.camPitchRate, world.camera.camYawRate, world.camera.camRollRate, world.camera.viewYaw,
       world.camera.viewYawOffset, world.camera.orbitAngle, world.camera.zoom,       world.camera.zoomRate,   world.camera.groupCentre};
  s.cameraPosition = world.cameraPosition, s.cameraOrientation = world.cameraOrientation;
  s.pickOriginX = world.input.pickOriginX, s.pickOriginY = world.input.pickOriginY, s.pickScaleX = world.input.pickScaleX, s.pickScaleY = world.input.pickScaleY;
  std::memcpy(s.keyDown, world.input.keyDown, sizeof s.keyDown);
  std::memcpy(s.keyPressed, world.input.keyPressed, sizeof s.keyPressed);
  s.escapePressed = world.input.escapePressed ? 1 : 0;
  s.clickX = world.input.clickX, s.clickY = world.input.clickY;
  s.paused = world.input.paused ? 1 : 0;
  s.windowWidth = world.input.windowWidth, s.windowHeight = world.input.windowHeight;
  std::memcpy(s.pads, world.input.pads, sizeof s.pads);
  s.padCrossX = world.input.padCrossX, s.padCrossY = world.input.padCrossY;
  s.startHash = worldHash();
}

// Mirrors captureState field for field; any field copied by one and not the other would make the
// start hash differ on playback.
void restoreState(const ReplayStart& s) {
  world.gameState = s.gameState, world.tickCount = s.tickCount, world.matchStartTick = s.matchStartTick;
  std::memcpy(world.placeOf, s.placeOf, sizeof s.placeOf);
  world.menRemaining = s.menRemaining, world.overTicks = s.overTicks, world.menuPage = s.menuPage;
  world.selectedMenuItem = s.selectedMenuItem, world.menuFade = s.menuFade;
  world.menuEnteredOnce = s.menuEnteredOnce, world.throwCooldown = s.throwCooldown;
  const ReplayCamera& c = s.camera;
  world.camera.camPos = c.camPos, world.camera.camVel = c.camVel, world.camera.prevTarget = c.prevTarget;
  world.camera.camPitch = c.camPitch, world.camera.camYaw = c.camYaw, world.camera.camRoll = c.camRoll;
  world.camera.camPitchRate = c.camPitchRate, world.camera.camYawRate = c.camYawRate, world.camera.camRollRate = c.camRollRate;
  world.camera.viewYaw = c.viewYaw, world.camera.viewYawOffset = c.viewYawOffset, world.camera.orbitAngle = c.orbitAngle;
  world.camera.zoom = c.zoom, world.camera.zoomRate = c.zoomRate, world.camera.groupCentre = c.groupCentre;
  world.cameraPosition = s.cameraPosition, world.cameraOrientation = s.cameraOrientation;
  world.input.pickOriginX = s.pickOriginX, world.input.pickOriginY = s.pickOriginY, world.input.pickScaleX = s.pickScaleX, world.input.pickScaleY = s.pickScaleY;
  std::memcpy(world.input.keyDown, s.keyDown, sizeof s.keyDown);
  std::memcpy(world.input.keyPressed, s.keyPressed, sizeof s.keyPressed);
  world.input.escapePressed = s.escapePressed;
  world.input.clickX = s.clickX, world.input.clickY = s.clickY;
  world.input.paused = s.paused;
  world.input.windowWidth = s.windowWidth, world.input.windowHeight = s.windowHeight;
  std::memcpy(world.input.pads, s.pads, sizeof world.input.pads);
  world.input.padCrossX = s.padCrossX, world.input.padCrossY = s.padCrossY;
}

// Ends the recording in progress. A replay with ticks is written to its file or folder, and its
// final hash is the one taken after its last tick. A replay of zero ticks is dropped without a
// file.
void finishRecording() {
  Recorder& r = recorder;
  if (!r.recording) return;
  r.recording = false;
  r.replay.finalHash = r.lastHash;
  if (r.replay.tickCount == 0) return;  // a match left in the tick it began
  r.finished += 1;
  if (r.path.empty()) {
    r.written = r.directory.empty() ? saveReplayToLibrary(r.replay) : saveReplayToDirectory(r.directory, r.replay);
  } else {
    if (writeReplayFile(r.path, r.replay)) r.written = r.path;
    r.on = false;  // an explicit file holds one match
  }
  r.replay = Replay{};
}

}  // namespace

// Numbers the new match and keeps its setup in the ring under that number, for recordAfterTick to
// fetch once the match's world is built.
void noteNewMatch() {
  MatchCounts& c = world.matchCounts;
  c.matches += 1;
  SetUpNote& note = setUps[static_cast<unsigned>(c.matches) % keptSetUps];
  note.match = c.matches;
  captureSetUp(note.start);
}

// Marks the current world as holding the newest match; a recording starts only while matchWorld
// equals worlds.
void noteMatchBuilt() { world.matchCounts.matchWorld = world.matchCounts.worlds; }

void noteWorldRebuilt() { world.matchCounts.worlds += 1; }

void startRecordingMatches(const std::string& path) {
  recorder = Recorder{};
  recorder.on = true;
  recorder.path = path;
  // A match whose world is still standing (the runner builds it before
  // recording starts) is taken by the next recordAfterTick.
  const MatchCounts& c = world.matchCounts;
  // When the current match's world still stands, the match is left unseen so that the next
  // recordAfterTick picks it up: with 3 matches and matchWorld equal to worlds, seenMatch becomes
  // 2.
  recorder.seenMatch = c.matchWorld == c.worlds ? c.matches - 1 : c.matches;
  // Taking the pause state now keeps a pause that predates recording from becoming a pause event.
  recorder.lastPaused = world.input.paused;
}

void startRecordingMatchesIn(const std::string& directory) {
  startRecordingMatches("");
  // startRecordingMatches resets the recorder, so the folder must be set after it.
  recorder.directory = directory;
}

void stopRecordingMatches() {
  finishRecording();
  // finishRecording runs first, so the match in progress is saved rather than lost.
  recorder.on = false;
}

// Gathers this tick's inputs before the tick runs; recordAfterTick decides whether they belong to
// the recorded match.
void recordBeforeTick(const TickInput& input) {
  Recorder& r = recorder;
  if (!r.on) return;
  r.pending.count = 0;
  // A pause toggled by the main loop between ticks is an input like any other.
  if (world.input.paused != r.lastPaused) r.pending.add(pauseEvent(world.input.paused));
  r.lastPaused = world.input.paused;
  for (int i = 0; i < input.count; i++) r.pending.add(input.events[i]);
}

void recordAfterTick() {
  Recorder& r = recorder;
  if (!r.on) return;
  r.lastPaused = world.input.paused;
  // A match built in this tick (a rematch rebuilds the dojo in the world it
  // stands in) ends the one being recorded as leaving its world does.
  const MatchCounts& c = world.matchCounts;
  // The match counts as the same one only while recording, with the world serial unchanged and no
  // new match numbered.
  bool sameMatch = r.recording && c.worlds == r.worldOfMatch && c.matches == r.seenMatch;
  if (sameMatch) {
    Replay& p = r.replay;
    for (int i = 0; i < r.pending.count; i++) p.events.push_back(r.pending.events[i]);
    p.tickCount += 1;
    p.firstEvent.push_back(uint32_t(p.events.size()));
    r.lastHash = worldHash();
    // A hash every replayHashInterval ticks, taken after the tick, at the same points where
    // advance checks them on playback.
    if (p.tickCount % replayHashInterval == 0) p.hashes.push_back({p.tickCount, r.lastHash});
  } else {
    // The match ended in this tick (Esc, a rematch, another world): the
    // recording stops at the end of the last tick it was still on.
    finishRecording();
  }
  r.pending.count = 0;
  if (!r.on) return;
  // A recording begins only when a new match was numbered, its world already stands and the game
  // is not in the menu. Its start is the setup kept at numbering plus the state at this moment.
  if (c.matches != r.seenMatch && c.matchWorld == c.worlds && world.gameState != StateMenu) {
    r.seenMatch = c.matches;
    r.recording = true;
    r.worldOfMatch = c.worlds;
    r.replay = Replay{};
    r.replay.start = setUpOfMatch(c.matches);
    captureState(r.replay.start);
    // Room for ten minutes at 120 ticks a second, 72,000 offsets.
    r.replay.firstEvent.reserve(120u * 600u);
    r.replay.firstEvent.push_back(0);
    r.lastHash = r.replay.start.startHash;
  }
  // Every numbered match is marked seen here whether or not recording began, so it is considered
  // only in the tick it appears.
  r.seenMatch = c.matches;
}

const std::string& lastWrittenReplay() { return recorder.written; }

int finishedRecordings() { return recorder.finished; }

namespace {
// Snapshots for seeking: one every `interval` ticks as the replay plays,
// starting with every five seconds; a long replay keeps every other one and
// doubles the interval whenever maxKeptSnapshots would be passed, so the
// memory they take stays bounded (a few hundred kilobytes each).
constexpr uint32_t firstSnapshotInterval = 600;
constexpr size_t maxKeptSnapshots = 256;

struct Playback {
  const Replay* replay = nullptr;
  // The number of ticks played, which is also the index of the next tick to run.
  uint32_t next = 0;
  // The first tick whose hash differed, or -1 while all have matched.
  int firstBad = -1;
  uint32_t interval = firstSnapshotInterval;
  std::vector<Snapshot> kept;  // kept[k]: the world after k * interval ticks
};
Playback playback;

// Keeps the world of a tick on the snapshot grid not kept yet.
void keepSnapshot() {
  // Keeps a snapshot only on the grid and only when it is the next one expected. At the limit, the
  // even entries are moved to the front and the interval doubles: 256 snapshots at 600 ticks
  // become 128 at 1200 ticks (ticks 0, 1200, ...). Tick 153600 then fits the new grid as entry 128
  // and is kept.
  Playback& p = playback;
  if (p.next % p.interval != 0 || p.next / p.interval != p.kept.size()) return;
  if (p.kept.size() == maxKeptSnapshots) {
    for (size_t k = 1; 2 * k < p.kept.size(); k++) std::swap(p.kept[k], p.kept[2 * k]);
    p.kept.resize((p.kept.size() + 1) / 2);
    p.interval *= 2;
    if (p.next % p.interval != 0 || p.next / p.interval != p.kept.size()) return;
  }
  p.kept.emplace_back();
  takeSnapshot(world, p.kept.back());
}

void checkHash(uint32_t tick, uint64_t expected) {
  // Only the first mismatch is recorded; later ticks may differ as a consequence of it.
  if (playback.firstBad < 0 && worldHash() != expected) playback.firstBad = int(tick);
}
}  // namespace

// A replay counts as online when any slot has a driver kind of 0 or more, or when any source other
// than 0 holds a key.
bool ReplayStart::playedOnline() const {
  for (const SlotDriver& d : slots)
    if (d.kind >= 0) return true;
  for (int source = 1; source < maxInputSources; source++)
    for (uint8_t k : peerKeyDown[source])
      if (k) return true;
  return false;
}

// Loads the setup into the world, has newMatch build the match as recorded, then overwrites the
// state with restoreState and checks the start hash. Returns false when that hash already differs.
// Playback keeps a pointer to `replay`, which must outlive the playing.
bool beginReplay(const Replay& replay) {
  playback = Playback{};
  playback.replay = &replay;
  const ReplayStart& s = replay.start;
  // Static, so the pointer handed to setLoadedArenaText stays valid after this call returns.
  static std::string text;
  text = s.arenaText;
  setSimulationFloatMode();
  world.arenaIndex = s.arenaIndex;
  world.menCount = s.menCount;
  world.humanCount = s.humanCount;
  world.aiStand = s.aiStand;
  setLoadedArenaText(s.arenaIndex != 0 ? text.c_str() : nullptr);
  world.variationRandom = s.variationRandom;
  world.fragmentsHarden = s.fragmentsHarden;
  std::memcpy(world.input.slotDrivers, s.slots, sizeof world.input.slotDrivers);
  std::memcpy(world.input.peerKeyDown, s.peerKeyDown, sizeof world.input.peerKeyDown);
  newMatch();
  restoreState(s);
  checkHash(0, s.startHash);
  keepSnapshot();
  return playback.firstBad < 0;
}

// Also true when no replay has begun.
bool replayFinished() { return !playback.replay || playback.next >= playback.replay->tickCount; }

int replayTicksPlayed() { return int(playback.next); }

namespace {

// The next tick of the replay: its inputs, then a whole frame, or in silence
// only the simulation's tick (seeking: nothing seen or heard, the music left alone).
void advance(bool draw, bool silent) {
  // Runs the tick at playback.next: its slice of events goes in as this tick's input, and the hash
  // for the new tick count is checked afterwards.
  const Replay& r = *playback.replay;
  static TickInput input;
  input.count = 0;
  for (uint32_t i = r.firstEvent[playback.next]; i < r.firstEvent[playback.next + 1]; i++) input.add(r.events[i]);
  applyTickInput(input);
  if (silent) {
    // Silent mode saves the hook table, removes the music and cursor hooks, discards the tick's
    // sounds and then restores the table, so seeking makes no sound and leaves the cursor alone.
    const GameHooks shown = gameHooks;
    gameHooks.musicCue = nullptr;
    gameHooks.cursorShown = nullptr;
    setSimulationFloatMode();
    gameTick();
    tickEvents.soundCount = 0;
    gameHooks = shown;
  } else {
    runFrame(draw);
  }
  playback.next += 1;
  uint32_t t = playback.next;
  // A hash is checked every interval while one is stored for it: with an interval of 120, tick 240
  // is compared with hashes[1].
  if (t % replayHashInterval == 0 && t / replayHashInterval <= r.hashes.size())
    checkHash(t, r.hashes[t / replayHashInterval - 1].hash);
  // After the last tick the world must match the final hash as well.
  if (t == r.tickCount) checkHash(t, r.finalHash);
  keepSnapshot();
}

}  // namespace

void playReplayTick(bool draw) {
  if (replayFinished()) return;
  advance(draw, false);
}

// Clamps the tick to the replay's length and restores the latest snapshot at or before it when
// going back or when that snapshot lies ahead. Then it runs silent ticks up to the target. With
// snapshots at 0, 600 and 1200 and next at 100, seeking to 1500 restores tick 1200 and runs 300
// ticks.
void seekReplay(uint32_t tick) {
  if (!playback.replay) return;
  Playback& p = playback;
  tick = std::min(tick, p.replay->tickCount);
  // From the latest snapshot at or before the tick, when going back or when
  // it saves ticks going forward.
  if (!p.kept.empty()) {
    size_t k = std::min<size_t>(tick / p.interval, p.kept.size() - 1);
    uint32_t at = static_cast<uint32_t>(k) * p.interval;
    if (tick < p.next || at > p.next) {
      restoreSnapshot(world, p.kept[k]);
      p.next = at;
    }
  }
  while (p.next < tick) advance(false, true);
}

bool replayVerified() { return playback.firstBad < 0; }

int replayFirstDifferingTick() { return playback.firstBad; }
