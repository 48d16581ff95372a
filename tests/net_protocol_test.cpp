// The online messages as bytes: what goes out comes back, and what no
// machine of ours sends is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_protocol.h"

namespace {

// Builds an input message at tick 40 whose events all use key 0x48, with the first argument of
// keyEvent alternating true, false, true and so on, every event stamped with the same source; the
// round-trip and refusal cases below start from it.
NetMessage inputs(int count, int source) {
  NetMessage m;
  m.type = NetInputs;
  m.tick = 40;
  m.eventCount = count;
  for (int i = 0; i < count; i++) {
    m.events[i] = keyEvent(i % 2 == 0, 0x48);
    m.events[i].source = static_cast<uint8_t>(source);
  }
  return m;
}

// Fills the fields a start message carries; arenaIndex -1 comes with arena text, and sources 3
// means slot sources must lie in 0 to 2.
NetMessage start() {
  NetMessage m;
  m.type = NetStart;
  m.yourSource = 2;
  m.sources = 3;
  m.delay = 6;
  m.arenaIndex = -1;
  m.men = 4;
  m.humans = 2;
  m.clock = 1234;
  // Each slot is {kind, source}: slots[2] = {1, 1} decodes as kind 1, source 1.
  m.slots[0] = {0, 0}, m.slots[1] = {0, 1}, m.slots[2] = {1, 1}, m.slots[3] = {2, 0};
  m.names[0] = "host", m.names[1] = "ann", m.names[2] = "bo";
  m.arenaText = "box(0,0,0,1,1,1)\n";
  return m;
}

std::vector<uint8_t> hello() {
  NetMessage m;
  m.type = NetHello;
  m.magic = netMagic;
  m.protocol = netProtocolVersion;
  m.build = "b";
  m.players = 1;
  m.name = "ann";
  return encodeNetMessage(m);
}

TEST(NetProtocol, MessagesComeBackAsTheyWent) {
  NetMessage s = start(), back;
  std::string error;
  std::vector<uint8_t> bytes = encodeNetMessage(s);
  ASSERT_TRUE(decodeNetMessage(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.yourSource, 2);
  EXPECT_EQ(back.arenaIndex, -1);
  EXPECT_EQ(back.slots[2].kind, 1);
  EXPECT_EQ(back.slots[2].source, 1);
  EXPECT_EQ(back.names[2], "bo");
  EXPECT_EQ(back.arenaText, s.arenaText);
  // Encoding the decoded message again must give the same bytes, so decoding keeps every field the
  // encoder writes.
  EXPECT_EQ(encodeNetMessage(back), bytes);

  NetMessage tick = inputs(3, 0);
  tick.type = NetTick;
  tick.delay = 9;
  // Events 1 and 2 are replaced by a slot driver and a click, so one message carries three event
  // kinds.
  tick.events[1] = slotDriverEvent(3, 2, 0);
  tick.events[2] = clickEvent(640, 480);
  bytes = encodeNetMessage(tick);
  ASSERT_TRUE(decodeNetMessage(bytes.data(), bytes.size(), back, error)) << error;
  ASSERT_EQ(back.eventCount, 3);
  EXPECT_EQ(back.events[1].kind, InputSlotDriver);
  EXPECT_EQ(back.events[2].y, 480);
  EXPECT_EQ(encodeNetMessage(back), bytes);

  // Several ticks in one message, an empty one among them, and a late joiner's start.
  NetMessage several = inputs(3, 1);
  several.tick = 7;
  several.ack = 5;
  several.tickCount = 3;
  // tickEnd gives the end index of every tick but the last. With 3 events and {2, 2}, tick 0 holds
  // events 0 and 1, tick 1 holds none, and tick 2 holds the one left.
  several.tickEnd[0] = 2, several.tickEnd[1] = 2;
  bytes = encodeNetMessage(several);
  ASSERT_TRUE(decodeNetMessage(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.tick, 7u);
  EXPECT_EQ(back.ack, 5u);
  ASSERT_EQ(back.tickCount, 3);
  EXPECT_EQ(netTickEnd(back, 0) - netTickBegin(back, 0), 2);
  EXPECT_EQ(netTickEnd(back, 1) - netTickBegin(back, 1), 0);
  EXPECT_EQ(netTickEnd(back, 2) - netTickBegin(back, 2), 1);
  // The joiner's first tick of input (900) lies after the match's tick (780), which the decoder
  // accepts; the reverse is refused below.
  s.firstInput = 900, s.nowTick = 780;
  bytes = encodeNetMessage(s);
  ASSERT_TRUE(decodeNetMessage(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.firstInput, 900u);
  EXPECT_EQ(back.nowTick, 780u);
}

TEST(NetProtocol, BadBytesAreRefused) {
  // The vector is taken by value, so every case edits its own copy; at() throws rather than
  // writing past the end.
  auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
  };
  // type, u32 tick, u32 ack, u8 ticks, u8 count, 2 x 12
  const std::vector<uint8_t> good = encodeNetMessage(inputs(2, 1));
  // The decoder must refuse a message one byte short or one byte long.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1), trailing = good;
  trailing.push_back(0);
  std::vector<uint8_t> tooMany = encodeNetMessage(inputs(0, 1));
  // Byte 10 is the event count, right after type, tick, ack and tick count.
  tooMany[10] = maxPeerEventsPerTick + 1;
  std::vector<uint8_t> tooManyTicks = encodeNetMessage(inputs(0, 1));
  // Byte 9 is the number of ticks in the message.
  tooManyTicks[9] = maxTicksPerMessage + 1;
  NetMessage future = start();
  future.firstInput = 100;
  future.nowTick = 101;  // the match cannot be past the joiner's first tick
  NetMessage tick = inputs(1, 1);
  tick.type = NetTick;
  tick.delay = maxNetDelay + 1;
  // One byte over the limit, with a known type in byte 0, so only the size is at fault.
  std::vector<uint8_t> huge(maxNetMessageSize + 1, 0);
  huge[0] = NetHash;
  NetMessage noText = start();
  noText.arenaText.clear();
  NetMessage badSlot = start();
  badSlot.slots[1] = {0, 3};  // a source beyond the machines playing
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown type", {99}},
      {"truncated", truncated},
      {"trailing", trailing},
      {"too many events", tooMany},
      {"too many ticks", tooManyTicks},
      {"unknown event kind", with(good, 11, 77)},
      {"event source beyond four", with(good, 12, 4)},
      {"key code 0", with(with(good, 13, 0), 14, 0)},
      {"joining after the match's tick", encodeNetMessage(future)},
      {"bad delay", encodeNetMessage(tick)},
      {"oversized", huge},
      {"wrong magic", with(hello(), 1, 0)},
      {"mod arena without text", encodeNetMessage(noText)},
      {"slot of no machine", encodeNetMessage(badSlot)},
  };
  // Each case must fail and also leave a reason in error.
  for (const auto& c : cases) {
    NetMessage m;
    std::string error;
    EXPECT_FALSE(decodeNetMessage(c.bytes.data(), c.bytes.size(), m, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(NetProtocol, AJoinerMayPressOnlyItsOwnPlayersKeys) {
  const struct {
    const char* what;
    InputEvent event;
    int players;
    bool accepted;
  } cases[] = {
      {"its first row", keyEvent(true, 0x48), 1, true},
      {"its second row", keyEvent(false, 0x1E), 2, true},
      {"a second row it does not have", keyEvent(true, 0x1E), 1, false},
      {"Space with no players", keyEvent(true, 0x39), 0, true},
      {"the camera", keyEvent(true, 0x49), 2, false},
      {"Escape", keyEvent(true, 0x01), 2, false},
      {"a click", clickEvent(1, 1), 2, false},
      {"a slot driver", slotDriverEvent(0, 0, 2), 2, false},
  };
  // The message comes from source 2 with a single event, and checkPeerInputs is told the sender is
  // source 2 with c.players keyboard rows.
  for (const auto& c : cases) {
    NetMessage m = inputs(0, 2);
    m.eventCount = 1;
    m.events[0] = c.event;
    m.events[0].source = 2;
    std::string error;
    // With one row only key 0x48 passes; with two rows 0x1E passes as well. Space passes even with
    // no players.
    EXPECT_EQ(checkPeerInputs(m, 2, c.players, error), c.accepted) << c.what << ": " << error;
  }
  // Keys marked as another machine's are refused, whatever the key.
  NetMessage other = inputs(1, 1);
  std::string error;
  EXPECT_FALSE(checkPeerInputs(other, 2, 2, error));
}

}  // namespace
