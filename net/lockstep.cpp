#include "net/lockstep.h"

#include "sim/input_state.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>


namespace {

constexpr int channel = 0;        // reliable, in order
constexpr int streamChannel = 1;  // Inputs and Tick, unreliable
constexpr int channels = 2;
constexpr double messagesPerSecond = 1000;  // a joiner sends about 240
constexpr double messageBurst = 2000;
constexpr uint64_t silentMs = 10000;        // no packets at all for this long: the machine is gone
constexpr uint64_t stuckPeerMs = 20000;     // a machine this late with its inputs is dropped
constexpr uint64_t resendMs = 30;           // unacknowledged ticks go again after this
constexpr uint64_t keepAliveMs = 250;
constexpr uint64_t lateJoinWaitMs = 3000;
constexpr uint64_t ackEveryMs = 4;
constexpr size_t streamBytes = 1100;        // one datagram
constexpr uint64_t announceWaitingMs = 500;
constexpr uint64_t connectTimeoutMs = 8000;
constexpr uint64_t helloTimeoutMs = 2000;
// Room for the players and for strangers beside them: a stranger that has
// not said hello holds a place for helloTimeoutMs at most, and one address
// holds at most maxStrangersPerAddress of them (a newer one sends the oldest away).
constexpr size_t peerSlots = 64;
constexpr int maxStrangersPerAddress = 8;
// ENet puts a message together before we see it; up to this size it does,
// so that a larger one than ours reaches us and drops its sender.
constexpr size_t enetPacketLimit = 1 << 20;

bool enetReady() {
  static bool ok = enet_initialize() == 0;
  return ok;
}

std::string sourceLabel(int source) { return source == 0 ? "the host" : "machine " + std::to_string(source); }

}  // namespace

LockstepSession::LockstepSession() { std::fill(bundleTicks_, bundleTicks_ + ring, -1); }

LockstepSession::~LockstepSession() {
  if (enet_) enet_host_destroy(enet_);
}

bool LockstepSession::host(uint16_t port, const NetSetup& setup, const LinkFaults& faults, std::string& error) {
  if (!enetReady()) {
    error = "the network layer did not start";
    return false;
  }
  hosting_ = true;
  setup_ = setup;
  myPlayers_ = setup.players;
  myName_ = setup.name;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (faults.any()) address.host = htonl(INADDR_LOOPBACK), address.port = 0;
  enet_ = enet_host_create(&address, peerSlots, channels, 0, 0);
  if (!enet_) {
    error = "cannot listen on port " + std::to_string(port) + " (in use?)";
    return false;
  }
  enet_->maximumPacketSize = enetPacketLimit;
  ENetAddress bound{};
  enet_socket_get_address(enet_->socket, &bound);
  port_ = bound.port;
  if (faults.any()) {
    if (!link_.openHosting(port, bound.port, faults, error)) return false;
    linked_ = true;
    port_ = link_.publicPort();
  }
  peers_[0].active = true;
  peers_[0].helloed = true;
  peers_[0].players = setup.players;
  peers_[0].name = setup.name;
  return true;
}

bool LockstepSession::join(const std::string& address, uint16_t port, int players, const std::string& name,
                           const LinkFaults& faults, std::string& error) {
  if (!enetReady()) {
    error = "the network layer did not start";
    return false;
  }
  myPlayers_ = players;
  myName_ = name;
  ENetAddress remote{};
  if (address.find(':') != std::string::npos) {
    // The ENet of this build carries IPv4 only.
    error = "cannot join '" + address + "': online play reaches hosts by IPv4 address or name only";
    return false;
  }
  if (enet_address_set_host(&remote, address.c_str()) != 0) {
    error = "cannot find the host '" + address + "'";
    return false;
  }
  remote.port = port;
  enet_ = enet_host_create(nullptr, 1, channels, 0, 0);
  if (!enet_) {
    error = "cannot open a network socket";
    return false;
  }
  enet_->maximumPacketSize = maxNetMessageSize;
  ENetAddress target = remote;
  if (faults.any()) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = remote.host;
    to.sin_port = htons(port);
    uint16_t relay = 0;
    if (!link_.openJoining(to, faults, relay, error)) return false;
    linked_ = true;
    target.host = htonl(INADDR_LOOPBACK);
    target.port = relay;
  }
  hostPeer_ = enet_host_connect(enet_, &target, channels, 0);
  if (!hostPeer_) {
    error = "cannot connect";
    return false;
  }
  connectDeadline_ = monotonicMs() + connectTimeoutMs;
  port_ = port;
  return true;
}

int LockstepSession::sourceOf(ENetPeer* p) const {
  for (int s = 1; s < maxInputSources; s++)
    if (peers_[s].enet == p) return s;
  return -1;
}

int LockstepSession::joinedCount() const {
  int n = 0;
  for (int s = 1; s < maxInputSources; s++) n += peers_[s].helloed ? 1 : 0;
  return n;
}

void LockstepSession::send(ENetPeer* to, const NetMessage& m) {
  if (!to) return;
  std::vector<uint8_t> bytes = encodeNetMessage(m);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet && enet_peer_send(to, channel, packet) != 0) enet_packet_destroy(packet);
}

void LockstepSession::sendStream(ENetPeer* to, const NetMessage& m) {
  if (!to) return;
  std::vector<uint8_t> bytes = encodeNetMessage(m);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED);
  if (packet && enet_peer_send(to, streamChannel, packet) != 0) enet_packet_destroy(packet);
}

void LockstepSession::refuse(ENetPeer* to, const std::string& reason) {
  out_.type = NetRefuse;
  out_.reason = reason;
  send(to, out_);
  enet_peer_disconnect_later(to, 0);
}

void LockstepSession::pump() { serve(0); }

void LockstepSession::serve(int waitMs) {
  if (!enet_) return;
  if (linked_) link_.pump();
  ENetEvent event;
  // Bounded, so that a flood of packets cannot hold the game here.
  for (int i = 0; i < 2000; i++) {
    int got = enet_host_service(enet_, &event, i == 0 ? static_cast<enet_uint32>(linked_ ? 0 : waitMs) : 0);
    if (got <= 0) break;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (hosting_) {
          enet_peer_timeout(event.peer, 0x40000000, 30000, 30000);
          // When it connected: a stranger that does not say hello soon is sent away.
          event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(monotonicMs()));
          limitStrangers(event.peer->address.host);
        } else if (event.peer == hostPeer_) {
          // Connected: from now on the wait for the start is the host's to end.
          connectDeadline_ = UINT64_MAX;
          // A bad line loses a datagram now and then; only a long silence
          // (below) ends the match for a machine.
          enet_peer_timeout(event.peer, 0x40000000, 30000, 30000);
          out_.type = NetHello;
          out_.magic = netMagic;
          out_.protocol = netProtocolVersion;
          out_.build = netBuildId();
          out_.players = myPlayers_;
          out_.name = myName_;
          send(hostPeer_, out_);
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        onReceive(event.peer, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        leaving_.erase(std::remove(leaving_.begin(), leaving_.end(), event.peer), leaving_.end());
        if (hosting_) {
          int s = sourceOf(event.peer);
          if (s > 0) peerGone(s);
        } else if (event.peer == hostPeer_) {
          hostPeer_ = nullptr;
          if (stopReason_.empty()) stop(started_ ? "the host left the match" : "the host did not let us in", ticksRun_);
        }
        break;
      default: break;
    }
    if (linked_) link_.pump();
  }
  if (linked_) link_.pump();
  if (hosting_) {
    const uint64_t now = monotonicMs();
    for (size_t i = 0; i < enet_->peerCount; i++) {
      ENetPeer* p = &enet_->peers[i];
      if (p->state != ENET_PEER_STATE_CONNECTED || sourceOf(p) >= 0 || !p->data) continue;
      if (now - static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p->data)) > helloTimeoutMs) {
        p->data = nullptr;
        enet_peer_disconnect_now(p, 0);
      }
    }
  }
  if (!hosting_ && !started_ && stopReason_.empty() && monotonicMs() > connectDeadline_)
    stop("no answer from the host", 0);
  if (started_) {
    keepUp();
    if (linked_) link_.pump();
  }
}

void LockstepSession::limitStrangers(uint32_t address) {
  for (;;) {
    int count = 0;
    ENetPeer* oldest = nullptr;
    for (size_t i = 0; i < enet_->peerCount; i++) {
      ENetPeer* p = &enet_->peers[i];
      if (p->state != ENET_PEER_STATE_CONNECTED || !p->data || p->address.host != address || sourceOf(p) >= 0) continue;
      count += 1;
      if (!oldest || reinterpret_cast<uintptr_t>(p->data) < reinterpret_cast<uintptr_t>(oldest->data)) oldest = p;
    }
    if (count <= maxStrangersPerAddress || !oldest) return;
    oldest->data = nullptr;
    enet_peer_disconnect_now(oldest, 0);
  }
}

void LockstepSession::keepUp() {
  const uint64_t now = monotonicMs();
  if (hosting_) {
    for (int s = 1; s < maxInputSources; s++) {
      Peer& p = peers_[s];
      if (!p.active || !p.enet) continue;
      if (now - p.lastHeard > silentMs) {
        dropPeer(s, "no packets from " + p.name + " for " + std::to_string(silentMs / 1000) + " s");
        continue;
      }
      // News, or an acknowledgement that asks for more of a long way behind.
      const bool news = nextBundle_ != p.sentBundles || p.nextInput != p.sentInputAck ||
                        (p.ackBundle != p.sentAckBundle && nextBundle_ - p.ackBundle > maxTicksPerMessage);
      const bool unacked = p.ackBundle < nextBundle_;
      if (news || (unacked && now - p.lastSent >= resendMs) || now - p.lastSent >= keepAliveMs) {
        // A machine far behind (one joining a running match) gets several
        // stretches at once.
        // The first stretch from what it has acknowledged (again, if it
        // was lost), then on from what is on its way already.
        // (No further than it has room to keep.)
        int from = sendBundles(s, p.ackBundle);
        from = std::max(from, p.streamedTo);
        for (int k = 1; k < 8 && from < nextBundle_ && from < p.ackBundle + ring / 2; k++) from = sendBundles(s, from);
        p.streamedTo = std::max(p.streamedTo, from);
      }
    }
    if (enet_) enet_host_flush(enet_);
    return;
  }
  if (!pendingStop_.empty() && (nextBundle_ >= pendingStopTick_ || now - pendingStopSince_ > silentMs)) {
    stop(pendingStop_, nextBundle_);
    return;
  }
  if (!stopReason_.empty() || !hostPeer_) return;
  if (now - lastHeard_ > silentMs) {
    stop("no packets from the host for " + std::to_string(silentMs / 1000) + " s", nextBundle_);
    return;
  }
  // New inputs go at once; an acknowledgement alone (many while catching
  // up) at most every few milliseconds.
  const bool news = nextSend_ != sentUpTo_ || (nextBundle_ != sentAck_ && now - lastSent_ >= ackEveryMs);
  const bool unacked = ackedInput_ < nextSend_;
  if (news || (unacked && now - lastSent_ >= resendMs) || now - lastSent_ >= keepAliveMs) {
    sendMyInputs();
    enet_host_flush(enet_);
  }
}

int LockstepSession::sendBundles(int source, int from) {
  Peer& p = peers_[source];
  out_.type = NetTick;
  out_.tick = static_cast<uint32_t>(from);
  out_.ack = static_cast<uint32_t>(p.nextInput);
  out_.delay = delay_;
  out_.tickCount = 0;
  out_.eventCount = 0;
  size_t bytes = 16;
  for (int t = int(out_.tick); t < nextBundle_ && out_.tickCount < maxTicksPerMessage; t++) {
    const int first = t == 0 ? 0 : int(historyEnd_[size_t(t) - 1]);
    const int count = int(historyEnd_[size_t(t)]) - first;
    const size_t more = 2 + netEventSize * size_t(count);
    if (out_.tickCount > 0 && (bytes + more > streamBytes || out_.eventCount + count > maxBundleEvents)) break;
    for (int i = 0; i < count && out_.eventCount < maxBundleEvents; i++)
      out_.events[out_.eventCount++] = history_[size_t(first + i)];
    out_.tickEnd[out_.tickCount++] = out_.eventCount;
    bytes += more;
  }
  sendStream(p.enet, out_);
  p.lastSent = monotonicMs();
  p.sentBundles = nextBundle_;
  p.sentInputAck = p.nextInput;
  p.sentAckBundle = p.ackBundle;
  return from + out_.tickCount;
}

void LockstepSession::sendMyInputs() {
  out_.type = NetInputs;
  out_.tick = static_cast<uint32_t>(std::max(ackedInput_, nextSend_ - ring + 1));
  out_.ack = static_cast<uint32_t>(nextBundle_);
  out_.tickCount = 0;
  out_.eventCount = 0;
  size_t bytes = 16;
  for (int t = int(out_.tick); t < nextSend_ && out_.tickCount < maxTicksPerMessage; t++) {
    const PeerTick& mine = sent_[t % ring];
    const size_t more = 1 + netEventSize * size_t(mine.count);
    if (out_.tickCount > 0 && (bytes + more > streamBytes || out_.eventCount + mine.count > maxBundleEvents)) break;
    for (int i = 0; i < mine.count; i++) out_.events[out_.eventCount++] = mine.events[i];
    out_.tickEnd[out_.tickCount++] = out_.eventCount;
    bytes += more;
  }
  sendStream(hostPeer_, out_);
  lastSent_ = monotonicMs();
  sentUpTo_ = nextSend_;
  sentAck_ = nextBundle_;
}

void LockstepSession::onReceive(ENetPeer* from, const uint8_t* data, size_t size) {
  std::string error;
  const bool ok = decodeNetMessage(data, size, in_, error);
  if (!hosting_) {
    if (from != hostPeer_) return;
    lastHeard_ = monotonicMs();
    if (!ok) {
      stop("the host sent a bad message (" + error + ")", ticksRun_);
      return;
    }
    joinerReceives(in_);
    return;
  }
  int source = sourceOf(from);
  if (source < 0 && std::find(leaving_.begin(), leaving_.end(), from) != leaving_.end()) return;
  if (source < 0) {
    // A stranger: its first message must be a good Hello, and there must be room.
    if (!ok || in_.type != NetHello) {
      enet_peer_disconnect_now(from, 0);
      return;
    }
    if (in_.protocol != netProtocolVersion) {
      refuse(from, "this host speaks protocol " + std::to_string(netProtocolVersion) + ", you speak " +
                       std::to_string(in_.protocol) + ": play the same version of the game");
      return;
    }
    if (in_.build != netBuildId()) {
      refuse(from, "another build of the game (host: " + netBuildId() + "; you: " + in_.build +
                       "): play the same version");
      return;
    }
    if (started_) {
      from->data = nullptr;
      joinLate(from, in_);
      return;
    }
    int players = peers_[0].players;
    for (int s = 1; s < maxInputSources; s++) players += peers_[s].helloed ? peers_[s].players : 0;
    int free = -1;
    for (int s = maxInputSources - 1; s >= 1; s--)
      if (!peers_[s].helloed) free = s;
    from->data = nullptr;  // said hello: no longer a stranger on a clock
    if (free < 0 || players + in_.players > setup_.men) {
      refuse(from, "no room: the match has " + std::to_string(setup_.men) + " wrestlers and " +
                       std::to_string(players) + " players");
      return;
    }
    Peer& p = peers_[free];
    p = Peer{};
    p.enet = from;
    p.helloed = true;
    p.players = in_.players;
    p.name = in_.name.empty() ? sourceLabel(free) : in_.name;
    p.tokens = messageBurst;
    p.refilled = monotonicMs();
    // In: it waits for the start.
    out_.type = NetWaiting;
    out_.waitingFor = 255;
    send(from, out_);
    return;
  }
  Peer& p = peers_[source];
  p.lastHeard = monotonicMs();
  // Rate: a bucket that fills at messagesPerSecond up to messageBurst.
  const uint64_t now = monotonicMs();
  p.tokens = std::min(messageBurst, p.tokens + double(now - p.refilled) * messagesPerSecond / 1000.0);
  p.refilled = now;
  p.tokens -= 1;
  if (p.tokens < 0) {
    dropPeer(source, "too many messages");
    return;
  }
  if (!ok) {
    dropPeer(source, size > maxNetMessageSize ? "a message of " + std::to_string(size) + " bytes, over the limit of " +
                                                    std::to_string(maxNetMessageSize)
                                              : error);
    return;
  }
  hostReceives(source, in_);
}

void LockstepSession::hostReceives(int source, const NetMessage& m) {
  Peer& p = peers_[source];
  std::string error;
  if (!started_ || !p.active) {
    // Before the start a joiner has nothing to say.
    dropPeer(source, "message before the start");
    return;
  }
  switch (m.type) {
    case NetInputs: {
      if (int(m.ack) > nextBundle_) {
        dropPeer(source, "acknowledged tick " + std::to_string(m.ack) + ", never sent");
        return;
      }
      p.ackBundle = std::max(p.ackBundle, int(m.ack));
      if (!checkPeerInputs(m, source, p.players, error)) {
        dropPeer(source, error);
        return;
      }
      // Ticks it sent before are sent again until acknowledged; a gap waits
      // for the next message.
      for (int i = 0; i < m.tickCount; i++) {
        const int t = int(m.tick) + i;
        if (t < p.nextInput) continue;
        if (t > p.nextInput) break;
        if (t >= nextBundle_ + ring - 1) {
          dropPeer(source, "inputs for tick " + std::to_string(t) + ", too far ahead");
          return;
        }
        PeerTick& slot = pending_[source][t % ring];
        slot.count = 0;
        for (int k = netTickBegin(m, i); k < netTickEnd(m, i); k++) slot.events[slot.count++] = m.events[k];
        p.nextInput += 1;
      }
      break;
    }
    case NetHash:
      if (int(m.tick) != p.nextHash) {
        dropPeer(source, "hash for tick " + std::to_string(m.tick));
        return;
      }
      p.nextHash += netHashInterval;
      checkHash(source, int(m.tick), m.hash);
      break;
    default: dropPeer(source, "a message only the host sends"); break;
  }
}

void LockstepSession::checkHash(int source, int tick, uint64_t hash) {
  Peer& p = peers_[source];
  if (tick > ticksRun_) {
    // The host has not got there yet: compared once it has.
    if (p.stashedTick >= 0) {
      dropPeer(source, "hashes from ahead of the match");
      return;
    }
    p.stashedTick = tick;
    p.stashedHash = hash;
    return;
  }
  if (tick <= ticksRun_ - 60 * netHashInterval) return;  // too old to check: only a very slow machine sends it
  if (hashes_[(tick / netHashInterval) % 64] != hash) {
    // The host's world is the reference: the machine that differs leaves,
    // told why, and its wrestlers play on as computers.
    desyncs_ += 1;
    out_.type = NetStop;
    out_.tick = static_cast<uint32_t>(tick);
    out_.reason = "the match went apart on this machine at tick " + std::to_string(tick) +
                  " (its world hash differs from the host's); its replay is kept";
    send(p.enet, out_);
    std::fprintf(stderr, "network: dropping %s: its world hash differs from the host's at tick %d\n", p.name.c_str(),
                 tick);
    enet_peer_disconnect_later(p.enet, 0);
    leaving_.push_back(p.enet);
    peerGone(source);
  }
}

void LockstepSession::dropPeer(int source, const std::string& why) {
  Peer& p = peers_[source];
  if (!p.enet) return;
  std::fprintf(stderr, "network: dropping %s: %s\n", p.name.c_str(), why.c_str());
  out_.type = NetStop;
  out_.tick = 0;  // at once: nothing more comes for it
  out_.reason = "the host dropped this machine: " + why;
  send(p.enet, out_);
  enet_peer_disconnect_later(p.enet, 0);
  leaving_.push_back(p.enet);
  peerGone(source);
}

void LockstepSession::peerGone(int source) {
  Peer& p = peers_[source];
  p.enet = nullptr;
  if (!started_) {
    p = Peer{};
    return;
  }
  if (p.active) {
    p.active = false;
    p.leaveTick = nextBundle_;
    if (stopReason_.empty()) {  // not those saying goodbye at the end
      leftCount_ += 1;
      news_ = p.name + " left the match" + (p.players > 0 ? "; a computer plays on for " + p.name : std::string());
    }
  }
}

void LockstepSession::joinLate(ENetPeer* from, const NetMessage& hello) {
  int free = -1;
  for (int s = maxInputSources - 1; s >= 1; s--)
    if (!peers_[s].active && !peers_[s].enet) free = s;
  // Computer wrestlers nobody has been promised yet.
  int slots[2] = {-1, -1}, found = 0;
  for (int slot = 0; slot < match_.men && found < hello.players; slot++) {
    bool promised = false;
    for (int s = 1; s < maxInputSources; s++)
      promised = promised || (peers_[s].active && peers_[s].joinTick >= nextBundle_ &&
                              (peers_[s].takeSlots[0] == slot || peers_[s].takeSlots[1] == slot));
    if (match_.slots[slot].kind == 2 && !promised) slots[found++] = slot;
  }
  if (free < 0 || found < hello.players) {
    refuse(from, "no room: no computer wrestler is free to take over");
    return;
  }
  // It takes over in two seconds: time to start and to catch up with the match so far.
  const int joinTick = nextBundle_ + 240;
  Peer& p = peers_[free];
  p = Peer{};
  p.enet = from;
  p.helloed = true;
  p.active = true;
  p.players = hello.players;
  p.name = hello.name.empty() ? sourceLabel(free) : hello.name;
  p.tokens = messageBurst;
  p.refilled = p.lastHeard = monotonicMs();
  p.nextInput = joinTick;
  p.joinTick = joinTick;
  p.takeSlots[0] = slots[0];
  p.takeSlots[1] = slots[1];
  match_.names[free] = p.name;
  match_.sources = std::max(match_.sources, free + 1);
  std::fprintf(stderr, "network: %s joins the running match at tick %d\n", p.name.c_str(), joinTick);
  news_ = p.name + " joins the match";

  composeStart(free, static_cast<uint32_t>(joinTick), static_cast<uint32_t>(nextBundle_));
  send(from, out_);
}

void LockstepSession::composeStart(int yourSource, uint32_t firstInput, uint32_t nowTick) {
  out_.type = NetStart;
  out_.yourSource = yourSource;
  out_.sources = match_.sources;
  out_.delay = delay_;
  out_.arenaIndex = match_.arenaIndex;
  out_.men = match_.men;
  out_.humans = match_.humans;
  out_.aiStand = match_.aiStand;
  out_.clock = match_.clock;
  std::copy(startSlots_, startSlots_ + maxWrestlers, out_.slots);
  for (int s = 0; s < maxInputSources; s++) out_.names[s] = match_.names[s];
  out_.arenaText = match_.arenaIndex == 0 ? std::string() : match_.arenaText;
  out_.firstInput = firstInput;
  out_.nowTick = nowTick;
}

void LockstepSession::startMatch() {
  // Sources in joining order, without gaps.
  Peer joined[maxInputSources];
  int sources = 1;
  joined[0] = peers_[0];
  for (int s = 1; s < maxInputSources; s++)
    if (peers_[s].helloed) joined[sources++] = peers_[s];
  for (int s = 0; s < maxInputSources; s++) peers_[s] = s < sources ? joined[s] : Peer{};

  match_ = NetMatch{};
  match_.mySource = 0;
  match_.sources = sources;
  match_.arenaIndex = setup_.arenaIndex;
  match_.arenaText = setup_.arenaText;
  match_.men = setup_.men;
  match_.aiStand = setup_.aiStand;
  match_.clock = setup_.clock;
  int slot = 0, humans = 0;
  for (int s = 0; s < sources; s++) {
    match_.names[s] = peers_[s].name;
    for (int row = 0; row < peers_[s].players && slot < setup_.men; row++, humans++)
      match_.slots[slot++] = {static_cast<int8_t>(row), static_cast<uint8_t>(s)};
  }
  for (; slot < maxWrestlers; slot++) match_.slots[slot] = {static_cast<int8_t>(slot < setup_.men ? 2 : -1), 0};
  // The opponents are paired as for this many keyboard players.
  match_.humans = std::min(humans, 2);

  std::copy(match_.slots, match_.slots + maxWrestlers, startSlots_);
  const uint64_t now = monotonicMs();
  for (int s = 1; s < sources; s++) {
    Peer& p = peers_[s];
    composeStart(s, 0, 0);
    send(p.enet, out_);
    p.active = true;
    p.nextInput = 0;
    p.refilled = now;
    p.lastHeard = now;
  }
  enet_host_flush(enet_);
  nextSend_ = 0;
  startedMs_ = monotonicMs();
  started_ = true;
}

bool LockstepSession::pumpLobby(bool startNow) {
  if (started_) return true;
  serve(5);
  if (!stopReason_.empty()) return false;
  if (hosting_ && startNow) startMatch();
  return started_;
}

void LockstepSession::joinerReceives(const NetMessage& m) {
  switch (m.type) {
    case NetStart:
      if (started_) break;
      match_ = NetMatch{};
      match_.mySource = m.yourSource;
      match_.sources = m.sources;
      match_.arenaIndex = m.arenaIndex;
      match_.arenaText = m.arenaText;
      match_.men = m.men;
      match_.humans = m.humans;
      match_.aiStand = m.aiStand;
      match_.clock = m.clock;
      std::copy(m.slots, m.slots + maxWrestlers, match_.slots);
      for (int s = 0; s < maxInputSources; s++) match_.names[s] = m.names[s];
      nextSend_ = int(m.firstInput);
      ackedInput_ = int(m.firstInput);
      startTick_ = int(m.nowTick);
      startedMs_ = monotonicMs();
      started_ = true;
      lastHeard_ = monotonicMs();
      chooseDelay();
      return;
    case NetRefuse: stop("the host refused: " + m.reason, 0); return;
    case NetTick:
      // Ticks travel apart from the start and may overtake it.
      if (!started_) return;
      if (int(m.ack) > nextSend_) {
        stop("the host sent a tick out of turn", ticksRun_);
        return;
      }
      ackedInput_ = std::max(ackedInput_, int(m.ack));
      // Kept in their places, in whatever order they come; confirmed in order.
      for (int i = 0; i < m.tickCount; i++) {
        const int t = int(m.tick) + i;
        if (t < nextBundle_ || bundleTicks_[t % ring] == t) continue;
        if (t >= ticksRun_ + ring - 1) break;  // no room yet: the host sends it again
        TickInput& b = bundles_[t % ring];
        b.count = 0;
        b.dropped = 0;
        for (int k = netTickBegin(m, i); k < netTickEnd(m, i); k++) b.add(m.events[k]);
        bundleTicks_[t % ring] = t;
      }
      while (bundleTicks_[nextBundle_ % ring] == nextBundle_) {
        const TickInput& b = bundles_[nextBundle_ % ring];
        for (int k = 0; k < b.count; k++) {
          const InputEvent& e = b.events[k];
          // A machine leaving: its wrestlers turn into computers; or one
          // joining takes some over.
          // (Tick 0 first repeats the slot table, then may carry a leave too.)
          if (e.kind != InputSlotDriver || e.code >= maxWrestlers) continue;
          SlotDriver& slot = match_.slots[e.code];
          if (e.x == 2 && slot.kind >= 0 && slot.kind < 2 && slot.source > 0 && slot.source < maxInputSources &&
              !gone_[slot.source]) {
            gone_[slot.source] = true;
            if (stopReason_.empty()) {
              leftCount_ += 1;
              const std::string& name = match_.names[slot.source];
              news_ = (name.empty() ? sourceLabel(slot.source) : name) + " left the match";
            }
          }
          if (e.x == 2) slot = {2, 0};
          else slot = {static_cast<int8_t>(e.x), static_cast<uint8_t>(e.y)};
          if (e.x != 2 && e.y < maxInputSources) gone_[e.y] = false;
        }
        nextBundle_ += 1;
      }
      announcedWaiting_ = 255;
      return;
    case NetStop:
      if (m.reason.find("went apart") != std::string::npos || m.tick == 0) {
        if (m.reason.find("went apart") != std::string::npos) desyncs_ += 1;
        stop(m.reason, int(m.tick));
        return;
      }
      // The ticks the host confirmed before it stopped are still on their way.
      if (pendingStop_.empty()) {
        pendingStop_ = m.reason;
        pendingStopTick_ = int(m.tick);
        pendingStopSince_ = monotonicMs();
      }
      return;
    case NetWaiting:
      admitted_ = true;
      announcedWaiting_ = m.waitingFor;
      return;
    default: stop("the host sent a message only joiners send", ticksRun_); return;
  }
}

void LockstepSession::addLocal(const InputEvent& e) {
  InputEvent mine = e;
  mine.source = static_cast<uint8_t>(match_.mySource);
  if (!hosting_) {
    // A joiner sends its players' keys and Space, nothing else.
    if (e.kind != InputKeyDown && e.kind != InputKeyUp) return;
    bool own = isPlayerKey(-1, e.code);
    for (int row = 0; row < myPlayers_; row++) own = own || isPlayerKey(row, e.code);
    if (!own) return;
  } else {
    // The host's keys move the camera for everyone. Clicks (aimed through
    // each machine's own window), window sizes, pausing, speeding up, the
    // screenshot key, pads and Escape stay on each machine.
    if (e.kind != InputKeyDown && e.kind != InputKeyUp) return;
    if ((e.kind == InputKeyDown || e.kind == InputKeyUp) &&
        (e.code == scan::Escape || e.code == scan::Key6 || e.code == scan::Key7 || e.code == scan::Key8 ||
         e.code == scan::Key9))
      return;
  }
  if (local_.count < maxPeerEventsPerTick) local_.events[local_.count++] = mine;
}

void LockstepSession::sendInputs(int tick) {
  if (!started_ || stopped()) return;
  if (tick % 60 == 0) chooseDelay();
  while (nextSend_ <= tick + delay_) {
    sent_[nextSend_ % ring] = local_;
    if (hosting_) {
      PeerTick& slot = pending_[0][nextSend_ % ring];
      slot = local_;
    }
    local_.count = 0;
    nextSend_ += 1;
  }
}

bool LockstepSession::assemble(int tick) {
  for (int s = 1; s < maxInputSources; s++)
    if (peers_[s].active && peers_[s].nextInput <= tick) {
      if (waitingFor_ != s) waitingSince_ = monotonicMs();
      waitingFor_ = s;
      return false;
    }
  if (nextSend_ <= tick) {  // the host's own inputs (sendInputs was not called)
    waitingFor_ = 0;
    return false;
  }
  waitingFor_ = -1;
  TickInput& b = bundles_[tick % ring];
  b.count = 0;
  b.dropped = 0;
  if (tick == 0) {
    // The start: who drives which slot.
    for (int slot = 0; slot < maxWrestlers; slot++)
      b.add(slotDriverEvent(slot, match_.slots[slot].kind, match_.slots[slot].source));
  }
  for (int s = 1; s < maxInputSources; s++) {
    const Peer& p = peers_[s];
    if (p.joinTick != tick || !p.active) continue;
    for (int row = 0; row < 2; row++) {
      const int slot = p.takeSlots[row];
      if (slot < 0 || match_.slots[slot].kind != 2) continue;
      match_.slots[slot] = {static_cast<int8_t>(row), static_cast<uint8_t>(s)};
      b.add(slotDriverEvent(slot, row, s));
    }
  }
  for (int s = 1; s < maxInputSources; s++) {
    if (peers_[s].leaveTick != tick) continue;
    for (int slot = 0; slot < maxWrestlers; slot++)
      if (match_.slots[slot].kind >= 0 && match_.slots[slot].kind < 2 && match_.slots[slot].source == s) {
        match_.slots[slot] = {2, 0};
        b.add(slotDriverEvent(slot, 2, 0));
      }
  }
  for (int s = 0; s < maxInputSources; s++) {
    PeerTick& slot = pending_[s][tick % ring];
    if (peers_[s].active)
      for (int i = 0; i < slot.count; i++) b.add(slot.events[i]);
    slot.count = 0;
  }
  history_.insert(history_.end(), b.events, b.events + b.count);
  historyEnd_.push_back(static_cast<uint32_t>(history_.size()));
  nextBundle_ = tick + 1;
  return true;
}

int LockstepSession::roundTripMs() const {
  uint32_t rtt = 0;
  if (hosting_) {
    for (int s = 1; s < maxInputSources; s++)
      if (peers_[s].active && peers_[s].enet) rtt = std::max(rtt, peers_[s].enet->roundTripTime);
  } else if (hostPeer_) {
    rtt = hostPeer_->roundTripTime;
  }
  return static_cast<int>(rtt);
}

std::string LockstepSession::takeNews() {
  std::string news;
  news.swap(news_);
  return news;
}

int LockstepSession::expectedAhead() const {
  const int trip = hosting_ ? roundTripMs() / 2 : roundTripMs();
  return (trip * 120 + 999) / 1000 + delay_ + 4;
}

void LockstepSession::chooseDelay() {
  // A key that acts a tick or two late is hardly felt, and it spares the
  // corrections of a long round trip.
  const int rtt = roundTripMs();
  delay_ = rtt < 40 ? 0 : rtt < 140 ? 1 : maxLocalDelay;
}

void LockstepSession::predict(int tick, TickInput& out) const {
  out.count = 0;
  out.dropped = 0;
  if (tick >= nextSend_) return;
  const PeerTick& mine = sent_[tick % ring];
  for (int i = 0; i < mine.count; i++) out.add(mine.events[i]);
}

void LockstepSession::service() {
  if (!started_ || stopped()) {
    serve(0);
    return;
  }
  serve(0);
  if (!hosting_) {
    waitingFor_ = announcedWaiting_ != 255 && announcedWaiting_ != match_.mySource ? announcedWaiting_ : -1;
    return;
  }
  if (stopped()) return;
  while (assemble(nextBundle_)) {
  }
  const uint64_t now = monotonicMs();
  if (waitingFor_ > 0 && now - waitingSince_ > announceWaitingMs && announcedWaiting_ != waitingFor_) {
    announcedWaiting_ = waitingFor_;
    out_.type = NetWaiting;
    out_.waitingFor = waitingFor_;
    for (int s = 1; s < maxInputSources; s++)
      if (peers_[s].active) send(peers_[s].enet, out_);
  }
  if (waitingFor_ < 0 && announcedWaiting_ != 255) announcedWaiting_ = 255;
  if (waitingFor_ > 0 && now - waitingSince_ > stuckPeerMs) dropPeer(waitingFor_, "no inputs for too long");
  // One joining a running match that holds everyone up at its first tick has
  // not caught up: the match does not wait for it long.
  if (waitingFor_ > 0 && peers_[waitingFor_].joinTick >= 0 &&
      peers_[waitingFor_].nextInput == peers_[waitingFor_].joinTick && now - waitingSince_ > lateJoinWaitMs)
    dropPeer(waitingFor_, "did not catch up with the match in time");
  keepUp();
}

void LockstepSession::afterTick(int ticksRun, uint64_t hash) {
  ticksRun_ = ticksRun;
  if (ticksRun % netHashInterval != 0 || stopped()) return;
  if (hosting_) {
    hashes_[(ticksRun / netHashInterval) % 64] = hash;
    for (int s = 1; s < maxInputSources; s++) {
      Peer& p = peers_[s];
      if (p.stashedTick >= 0 && p.stashedTick <= ticksRun) {
        const int t = p.stashedTick;
        p.stashedTick = -1;
        checkHash(s, t, p.stashedHash);
      }
    }
    return;
  }
  out_.type = NetHash;
  out_.tick = static_cast<uint32_t>(ticksRun);
  out_.hash = hash;
  send(hostPeer_, out_);
}

std::string LockstepSession::waitingName() const {
  if (waitingFor_ < 0) return std::string();
  const std::string& name = match_.names[waitingFor_];
  return name.empty() ? sourceLabel(waitingFor_) : name;
}

void LockstepSession::stop(const std::string& reason, int tick) {
  if (!stopReason_.empty()) return;
  stopReason_ = reason;
  if (!hosting_) return;
  out_.type = NetStop;
  out_.tick = static_cast<uint32_t>(std::max(tick, nextBundle_));
  out_.reason = reason;
  for (int s = 1; s < maxInputSources; s++)
    if (peers_[s].enet) send(peers_[s].enet, out_);
  if (enet_) enet_host_flush(enet_);
}

void LockstepSession::leave() {
  if (!enet_) return;
  if (hosting_) {
    // The others end on the Stop, after the ticks sent before it; they say
    // goodbye themselves. (A disconnect from here would throw away what has
    // reached them but what they have not read yet.)
    if (started_) stop("the host left the match", ticksRun_);
  } else if (hostPeer_) {
    enet_peer_disconnect_later(hostPeer_, 0);
  }
  // Until the others have heard everything sent (over a lossy link that
  // takes retransmissions), or a few seconds at most.
  const uint64_t until = monotonicMs() + 5000;
  while (monotonicMs() < until) {
    bool anyone = hosting_ ? false : hostPeer_ != nullptr;
    for (int s = 1; s < maxInputSources && hosting_; s++) anyone = anyone || peers_[s].enet != nullptr;
    if (!anyone) break;
    enet_host_flush(enet_);
    serve(1);
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  if (linked_) {
    // The relay still holds the last datagrams back for the lag.
    const uint64_t drained = monotonicMs() + 200;
    while (monotonicMs() < drained) {
      link_.pump();
      timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }
}
