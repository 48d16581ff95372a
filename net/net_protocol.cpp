/*
 * Turns lockstep messages into little-endian byte strings and back: a type byte first, then the
 * fields of that type. Decoding checks every field against its range, checks tick counts and event
 * values, and rejects short input or trailing bytes, so a decoded message holds only in-range
 * values. The Reader's first error sticks, so later reads return zeros without advancing and the
 * first message found is the one reported. checkPeerInputs narrows what the host accepts from a
 * joiner further, to its own players' keys. netBuildId yields the build text carried in hellos.
 */
#include "net/net_protocol.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Writer {
  std::vector<uint8_t> b;
  void u8(uint32_t v) { b.push_back(uint8_t(v)); }
  // Low byte first: 0x1234 is written as 0x34 then 0x12.
  void u16(uint32_t v) { u8(v), u8(v >> 8); }
  void u32(uint32_t v) { u16(v), u16(v >> 16); }
  void u64(uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); }
  // A string of at most `limit` bytes after its length.
  void text8(const std::string& s, size_t limit) {
    // Longer strings are cut to `limit` bytes; the length byte holds the cut length.
    size_t n = s.size() < limit ? s.size() : limit;
    u8(uint32_t(n));
    b.insert(b.end(), s.begin(), s.begin() + long(n));
  }
  // Each event takes 12 bytes: kind, source, a 2-byte code, then x and y as 4 bytes each, negative
  // values in two's complement.
  void event(const InputEvent& e) { u8(e.kind), u8(e.source), u16(e.code), u32(uint32_t(e.x)), u32(uint32_t(e.y)); }
};

struct Reader {
  const uint8_t* p;
  size_t left;
  std::string error;
  bool need(size_t n, const char* what) {
    // Once an error is set, every later read fails without moving `p`, so callers may keep reading
    // unconditionally.
    if (!error.empty()) return false;
    if (left < n) {
      error = std::string("too short for ") + what;
      return false;
    }
    return true;
  }
  uint32_t u8(const char* what) {
    if (!need(1, what)) return 0;
    left -= 1;
    return *p++;
  }
  uint32_t u16(const char* what) {
    if (!need(2, what)) return 0;
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    p += 2, left -= 2;
    return v;
  }
  uint32_t u32(const char* what) {
    if (!need(4, what)) return 0;
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4, left -= 4;
    return v;
  }
  uint64_t u64(const char* what) {
    uint64_t low = u32(what);
    // The low word is read first, matching Writer::u64.
    return low | uint64_t(u32(what)) << 32;
  }
  void fail(const std::string& message) {
    if (error.empty()) error = message;
  }
  // A string of `n` bytes; names must be printable ASCII.
  std::string bytes(size_t n, const char* what, bool printable) {
    if (!need(n, what)) return std::string();
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n, left -= n;
    if (printable)
      for (char c : s)
        if (c < 0x20 || c > 0x7E) fail(std::string("unprintable byte in ") + what);
    return s;
  }
  std::string text8(size_t limit, const char* what) {
    size_t n = u8(what);
    // The bytes are still consumed, but the message already fails.
    if (n > limit) fail(std::string("too long: ") + what);
    return bytes(n, what, true);
  }
};

// Whether an event is one the simulation knows, with its values in range.
bool validEvent(const InputEvent& e) {
  // Each kind has its own ranges, and unknown kinds are rejected. For InputSlotDriver, code is a
  // wrestler slot, x a driver kind from -1 to 2, and y a source.
  if (e.source >= maxInputSources) return false;
  switch (e.kind) {
    case InputKeyDown:
    case InputKeyUp: return e.code >= 1 && e.code <= 255;
    case InputClick: return e.x >= 0 && e.x <= 65535 && e.y >= 0 && e.y <= 65535;
    case InputPause: return e.code <= 1;
    case InputPadAttach:
    case InputPadDetach: return e.code < 256;
    case InputPadButton: return e.x == 0 || e.x == 1;
    case InputPadAxis: return e.x >= -32768 && e.x <= 32767;
    case InputWindow: return e.x >= 0 && e.y >= 0;
    case InputSlotDriver: return e.code < maxWrestlers && e.x >= -1 && e.x <= 2 && e.y >= 0 && e.y < maxInputSources;
    default: return false;
  }
}

void readEvents(Reader& r, NetMessage& m, int count, int limit) {
  // Both the per-tick limit and the total room in m.events are checked before anything is written.
  if (count > limit || m.eventCount + count > maxBundleEvents) {
    r.fail("too many events");
    return;
  }
  // Checking all bytes up front means no read in the loop below can fail halfway through an event.
  if (!r.need(size_t(count) * netEventSize, "events")) return;
  for (int i = m.eventCount; i < m.eventCount + count; i++) {
    InputEvent& e = m.events[i];
    e.kind = uint8_t(r.u8("event"));
    e.source = uint8_t(r.u8("event"));
    e.code = uint16_t(r.u16("event"));
    e.x = int32_t(r.u32("event"));
    e.y = int32_t(r.u32("event"));
    // Reading goes on after a bad event, but the first error is the one kept.
    if (!validEvent(e)) r.fail("bad event " + std::to_string(i));
  }
  m.eventCount += count;
}


void writeTicks(Writer& w, const NetMessage& m, int perTickLimit, bool wide) {
  // Counts and bounds are clamped, so a malformed tickEnd or tickCount cannot reach past m.events.
  const int ticks = std::clamp(m.tickCount, 0, maxTicksPerMessage);
  w.u8(uint32_t(ticks));
  int written = 0;
  for (int i = 0; i < ticks; i++) {
    const int begin = std::clamp(netTickBegin(m, i), 0, m.eventCount);
    const int end = std::clamp(netTickEnd(m, i), begin, m.eventCount);
    // Events beyond the per-tick limit, or beyond maxBundleEvents across the whole message, are
    // left out without notice.
    const int n = std::min({end - begin, perTickLimit, maxBundleEvents - written});
    // Bundles sent by the host (wide) use 2-byte counts; a machine's own inputs use 1-byte counts.
    if (wide) w.u16(uint32_t(n));
    else w.u8(uint32_t(n));
    for (int k = begin; k < begin + n; k++) w.event(m.events[k]);
    written += n;
  }
}

void readTicks(Reader& r, NetMessage& m, int perTickLimit, bool wide) {
  m.tickCount = int(r.u8("ticks"));
  if (m.tickCount > maxTicksPerMessage) {
    r.fail("too many ticks");
    return;
  }
  for (int i = 0; i < m.tickCount && r.error.empty(); i++) {
    readEvents(r, m, int(wide ? r.u16("count") : r.u8("count")), perTickLimit);
    // tickEnd[i] marks where tick i's events end. For example, counts 2, 0, 3 give tickEnd {2, 2,
    // 5}.
    m.tickEnd[i] = m.eventCount;
  }
  // Every tick the message covers must fit in a positive int: tick 0x7FFFFFF0 with 20 ticks fails.
  if (uint64_t(m.tick) + uint64_t(m.tickCount) > 0x7FFFFFFFu || m.ack > 0x7FFFFFFFu) r.fail("bad tick");
}

}  // namespace

// Tick i's events are [tickEnd[i-1], tickEnd[i]), and the last tick ends at eventCount, so a
// message with tickCount 1 covers all of its events.
int netTickBegin(const NetMessage& m, int i) { return i == 0 ? 0 : m.tickEnd[i - 1]; }
int netTickEnd(const NetMessage& m, int i) { return i + 1 >= m.tickCount ? m.eventCount : m.tickEnd[i]; }

std::vector<uint8_t> encodeNetMessage(const NetMessage& m) {
  Writer w;
  w.u8(m.type);
  switch (m.type) {
    case NetHello:
      w.u32(m.magic), w.u16(m.protocol);
      w.text8(m.build, maxNetBuildLength);
      w.u8(uint32_t(m.players));
      w.text8(m.name, maxNetNameLength);
      break;
    case NetStart: {
      w.u8(uint32_t(m.yourSource)), w.u8(uint32_t(m.sources)), w.u8(uint32_t(m.delay));
      // An arenaIndex of -1 goes out as 0xFF and is read back through int8_t as -1.
      w.u8(uint32_t(int8_t(m.arenaIndex))), w.u8(uint32_t(m.men)), w.u8(uint32_t(m.humans)), w.u8(uint32_t(m.aiStand));
      w.u32(m.clock);
      for (const SlotDriver& s : m.slots) w.u8(uint32_t(uint8_t(s.kind))), w.u8(s.source);
      // Names are written only for the first `sources` machines, and decoding reads that same
      // number.
      for (int i = 0; i < maxInputSources && i < m.sources; i++) w.text8(m.names[i], maxNetNameLength);
      // The arena text has a 4-byte length and is not limited to printable bytes, unlike names.
      size_t n = m.arenaText.size() < maxNetArenaText ? m.arenaText.size() : maxNetArenaText;
      w.u32(uint32_t(n));
      w.b.insert(w.b.end(), m.arenaText.begin(), m.arenaText.begin() + long(n));
      w.u32(m.firstInput), w.u32(m.nowTick);
      break;
    }
    case NetRefuse: w.text8(m.reason, 200); break;
    case NetInputs:
      w.u32(m.tick), w.u32(m.ack);
      writeTicks(w, m, maxPeerEventsPerTick, false);
      break;
    case NetTick:
      w.u32(m.tick), w.u32(m.ack), w.u8(uint32_t(m.delay));
      writeTicks(w, m, maxBundleEvents, true);
      break;
    case NetHash: w.u32(m.tick), w.u64(m.hash); break;
    case NetStop: w.u32(m.tick), w.text8(m.reason, 200); break;
    // A waitingFor of -1 becomes byte 255, which decoding accepts as "no one".
    case NetWaiting: w.u8(uint32_t(m.waitingFor)); break;
    // Unknown types are encoded as the type byte alone.
    default: break;
  }
  return w.b;
}

bool decodeNetMessage(const uint8_t* data, size_t size, NetMessage& m, std::string& error) {
  if (!data || size == 0) {
    error = "empty message";
    return false;
  }
  // Oversized input is refused before any field is read.
  if (size > maxNetMessageSize) {
    error = "message too large";
    return false;
  }
  Reader r{data, size, std::string()};
  m.type = uint8_t(r.u8("type"));
  m.eventCount = 0;
  // These fields are reset because the same NetMessage is reused across calls; types without ticks
  // are left with tickCount 1 and no events.
  m.tickCount = 1;
  m.tick = 0;
  m.ack = 0;
  switch (m.type) {
    case NetHello:
      m.magic = r.u32("magic");
      // Protocol and build are only read here; they are not compared.
      if (r.error.empty() && m.magic != netMagic) r.fail("not a message of this game");
      m.protocol = uint16_t(r.u16("protocol"));
      m.build = r.text8(maxNetBuildLength, "build");
      m.players = int(r.u8("players"));
      if (m.players > 2) r.fail("more than two players");
      m.name = r.text8(maxNetNameLength, "name");
      break;
    case NetStart: {
      m.yourSource = int(r.u8("source"));
      m.sources = int(r.u8("sources"));
      m.delay = int(r.u8("delay"));
      m.arenaIndex = int(int8_t(r.u8("arena")));
      m.men = int(r.u8("men"));
      m.humans = int(r.u8("humans"));
      m.aiStand = int(r.u8("stance"));
      m.clock = r.u32("clock");
      if (m.sources < 2 || m.sources > maxInputSources) r.fail("bad number of machines");
      if (m.yourSource < 1 || m.yourSource >= m.sources) r.fail("bad source");
      if (m.delay < 0 || m.delay > maxNetDelay) r.fail("bad delay");
      if (m.arenaIndex < -1 || m.arenaIndex > 5) r.fail("bad arena");
      if (m.men < 1 || m.men > maxWrestlers) r.fail("bad number of wrestlers");
      if (m.humans > 2 || m.humans > m.men) r.fail("bad number of players");
      if (m.aiStand > 1) r.fail("bad stance");
      if (m.clock > 0x7FFFFFFFu) r.fail("bad clock");
      for (SlotDriver& s : m.slots) {
        s.kind = int8_t(r.u8("slot"));
        s.source = uint8_t(r.u8("slot"));
        // A slot may name only a machine below `sources`.
        if (s.kind < -1 || s.kind > 2 || s.source >= m.sources) r.fail("bad slot");
      }
      for (int i = 0; i < maxInputSources; i++)
        m.names[i] = i < m.sources && r.error.empty() ? r.text8(maxNetNameLength, "name") : std::string();
      size_t n = r.u32("arena text");
      if (n > maxNetArenaText) r.fail("arena text too long");
      m.arenaText = r.bytes(n, "arena text", false);
      if (r.error.empty() && m.arenaIndex == -1 && m.arenaText.empty()) r.fail("no arena text");
      m.firstInput = r.u32("first tick");
      m.nowTick = r.u32("tick");
      // The receiver's current tick may not be later than the first tick its inputs count for.
      if (m.firstInput > 0x7FFFFFFFu || m.nowTick > m.firstInput) r.fail("bad tick");
      break;
    }
    case NetRefuse: m.reason = r.text8(200, "reason"); break;
    case NetInputs:
      m.tick = r.u32("tick");
      m.ack = r.u32("ack");
      readTicks(r, m, maxPeerEventsPerTick, false);
      break;
    case NetTick:
      m.tick = r.u32("tick");
      m.ack = r.u32("ack");
      m.delay = int(r.u8("delay"));
      if (m.delay < 0 || m.delay > maxNetDelay) r.fail("bad delay");
      readTicks(r, m, maxBundleEvents, true);
      break;
    case NetHash:
      m.tick = r.u32("tick");
      m.hash = r.u64("hash");
      break;
    case NetStop:
      m.tick = r.u32("tick");
      m.reason = r.text8(200, "reason");
      break;
    case NetWaiting:
      m.waitingFor = int(r.u8("source"));
      if (m.waitingFor >= maxInputSources && m.waitingFor != 255) r.fail("bad source");
      break;
    default: r.fail("unknown message type " + std::to_string(m.type)); break;
  }
  if (r.error.empty() && r.left != 0) r.fail("trailing bytes");
  // This also bounds the ticks of NetHash and NetStop, which have no tick list.
  if (r.error.empty() && m.tick > 0x7FFFFFFFu) r.fail("bad tick");
  error = r.error;
  return error.empty();
}

bool checkPeerInputs(const NetMessage& m, int source, int players, std::string& error) {
  if (m.type != NetInputs) {
    error = "not inputs";
    return false;
  }
  for (int i = 0; i < m.eventCount; i++) {
    const InputEvent& e = m.events[i];
    // A machine may send only events tagged with its own source number.
    if (e.source != source) {
      error = "input for another machine's players";
      return false;
    }
    if (e.kind != InputKeyDown && e.kind != InputKeyUp) {
      error = "input of a kind only the host sends";
      return false;
    }
    bool own = false;
    // Only rows 0 to players-1 count, so with 0 players just the shared keys are let through.
    for (int row = 0; row < players; row++) own = own || isPlayerKey(row, e.code);
    // Space (the rematch) is every player's, and a machine without players may press it too.
    if (!own && !isPlayerKey(-1, e.code)) {
      error = "key " + std::to_string(e.code) + " of no player of this machine";
      return false;
    }
  }
  return true;
}

const std::string& netBuildId() {
  // Worked out once, on the first call; later calls return the same string.
  static const std::string id = [] {
    // Tests pretend to be another build through this variable.
    const char* fake = std::getenv("GRAPPLER_NET_FAKE_BUILD");
    if (fake && *fake) return std::string(fake).substr(0, maxNetBuildLength);
#ifdef GRAPPLER_BUILD_ID
    std::string id = GRAPPLER_BUILD_ID;
#else
    std::string id = "unknown";
#endif
    // The compiler's version string is appended, so two machines must also match it to carry the
    // same text.
    id += " " __VERSION__;
    return id.substr(0, maxNetBuildLength);
  }();
  return id;
}
