#pragma once
// The messages machines playing one match online send each other, as bytes
// and back. Every message is one ENet packet, little-endian, starting with a
// type byte. Decoding checks everything a message can get wrong by itself
// (size, type, counts, ranges); whether it fits the sender's place in the
// match (tick, slots) is checked by checkPeerInputs and the session.
//
//   Hello    joiner -> host   u32 magic, u16 protocol, u8 build length, build, u8 players (0..2), u8 name length, name
//   Start    host -> joiner   u8 your source, u8 sources, u8 delay, i8 arena, u8 men, u8 humans, u8 computer stance,
//                             u32 clock, per slot (i8 kind, u8 source), u8 name length and name per source,
//                             u32 arena text length, arena text, u32 first tick of your inputs, u32 the
//                             match's tick now (both 0 at the start; a machine joining a running match
//                             takes over computer wrestlers at its first tick)
//   Refuse   host -> joiner   u8 length, reason
//   Inputs   joiner -> host   u32 first tick, u32 ack, u8 ticks, per tick u8 count and events (the
//                             joiner's players' keys for those ticks; ack: the host's ticks it holds)
//   Tick     host -> joiner   u32 first tick, u32 ack, u8 delay, u8 ticks, per tick u16 count and events
//                             (everything those ticks apply; ack: the joiner's ticks of inputs the host holds)
//   Hash     joiner -> host   u32 tick, u64 world hash after that many ticks
//   Stop     host -> joiner   u32 tick, u8 length, reason (the match cannot go on)
//   Waiting  host -> joiner   u8 source the host waits for (255: nobody)
// An event is u8 kind, u8 source, u16 code, i32 x, i32 y.
//
// Inputs and Tick go unreliably and each repeats every tick the other side
// has not acknowledged yet, so a lost datagram costs nothing but the time to
// the next one; the rest go reliably, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/character_state.h"
#include "sim/peer_input.h"
#include "sim/tick_input.h"

constexpr uint32_t netMagic = 0x504E4654;  // "TFNP"
constexpr uint16_t netProtocolVersion = 2;
constexpr int maxNetNameLength = 32;
constexpr int maxNetBuildLength = 96;
constexpr int maxNetDelay = 60;                 // ticks
constexpr int maxPeerEventsPerTick = 32;        // one joiner's keys in one tick
constexpr int maxBundleEvents = maxTickInputs;  // everything one tick applies
constexpr size_t netEventSize = 12;
constexpr size_t maxNetArenaText = 65535;
constexpr size_t maxNetMessageSize = 128 + maxNetArenaText;
constexpr int maxTicksPerMessage = 40;          // ticks one Inputs or Tick carries

enum NetType : uint8_t {
  NetHello = 1,
  NetStart = 2,
  NetRefuse = 3,
  NetInputs = 4,
  NetTick = 5,
  NetHash = 6,
  NetStop = 7,
  NetWaiting = 8,
};

struct NetMessage {
  uint8_t type = 0;
  // Hello
  uint32_t magic = 0;
  uint16_t protocol = 0;
  std::string build;
  int players = 0;
  std::string name;
  // Start
  int yourSource = 0, sources = 0, arenaIndex = 0, men = 0, humans = 0, aiStand = 0;
  uint32_t clock = 0;
  SlotDriver slots[maxWrestlers] = {};
  std::string names[maxInputSources];
  std::string arenaText;
  uint32_t firstInput = 0, nowTick = 0;
  // Refuse, Stop
  std::string reason;
  // Inputs, Tick, Hash, Stop
  uint32_t tick = 0;  // Inputs, Tick: the first tick carried
  uint32_t ack = 0;   // Inputs, Tick: the ticks the sender holds from the other side
  int delay = 0;
  // Inputs, Tick: `tickCount` ticks; tick i's events end at tickEnd[i] (the
  // last tick's at eventCount).
  int tickCount = 1;
  int tickEnd[maxTicksPerMessage] = {};
  int eventCount = 0;
  InputEvent events[maxBundleEvents] = {};
  uint64_t hash = 0;
  // Waiting
  int waitingFor = 255;
};

// Tick i of an Inputs or Tick message: its events are [netTickBegin, netTickEnd).
int netTickBegin(const NetMessage& m, int i);
int netTickEnd(const NetMessage& m, int i);

// The bytes of `m` (fields beyond a type's limits are cut to them).
std::vector<uint8_t> encodeNetMessage(const NetMessage& m);
// Any bytes: true with `m` filled in, or false with `error` saying what is wrong.
bool decodeNetMessage(const uint8_t* data, size_t size, NetMessage& m, std::string& error);

// Whether the events of an Inputs message from source `source`, which owns
// `players` keyboard rows, are that player's own: key presses and releases
// of its rows and Space, every one marked with its source. Else false with
// `error`.
bool checkPeerInputs(const NetMessage& m, int source, int players, std::string& error);

// The build this program is: joining machines must be the very same build,
// since the match is simulated on each of them.
const std::string& netBuildId();
