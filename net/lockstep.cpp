#include "net/lockstep.h"

#include "sim/input_state.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>


namespace {

constexpr int channel = 0;
constexpr double messagesPerSecond = 400;  // a joiner sends about 121
constexpr double messageBurst = 800;
constexpr uint64_t silentPeerMs = 15000;    // a machine this late with its inputs is dropped
constexpr uint64_t announceWaitingMs = 500;
constexpr uint64_t connectTimeoutMs = 8000;
constexpr uint64_t helloTimeoutMs = 5000;

bool enetReady() {
  static bool ok = enet_initialize() == 0;
  return ok;
}

std::string sourceLabel(int source) { return source == 0 ? "the host" : "machine " + std::to_string(source); }

}  // namespace

LockstepSession::LockstepSession() = default;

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
  // Room for three players and a few more, who are told the match is full.
  enet_ = enet_host_create(&address, 8, 1, 0, 0);
  if (!enet_) {
    error = "cannot listen on port " + std::to_string(port) + " (in use?)";
    return false;
  }
  enet_->maximumPacketSize = maxNetMessageSize;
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
  enet_ = enet_host_create(nullptr, 1, 1, 0, 0);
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
  hostPeer_ = enet_host_connect(enet_, &target, 1, 0);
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
          enet_peer_timeout(event.peer, 32, 3000, 8000);
          // When it connected: a stranger that does not say hello soon is sent away.
          event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(monotonicMs()));
        } else if (event.peer == hostPeer_) {
          // Connected: from now on the wait for the start is the host's to end.
          connectDeadline_ = UINT64_MAX;
          enet_peer_timeout(event.peer, 32, 3000, 8000);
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
}

void LockstepSession::onReceive(ENetPeer* from, const uint8_t* data, size_t size) {
  std::string error;
  const bool ok = decodeNetMessage(data, size, in_, error);
  if (!hosting_) {
    if (from != hostPeer_) return;
    if (!ok) {
      stop("the host sent a bad message (" + error + ")", ticksRun_);
      return;
    }
    joinerReceives(in_);
    return;
  }
  int source = sourceOf(from);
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
      refuse(from, "the match has already begun");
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
    return;
  }
  Peer& p = peers_[source];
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
    dropPeer(source, error);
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
      if (int(m.tick) != p.nextInput || int(m.tick) >= nextBundle_ + ring - 1) {
        dropPeer(source, "inputs for tick " + std::to_string(m.tick) + ", expected " + std::to_string(p.nextInput));
        return;
      }
      if (!checkPeerInputs(m, source, p.players, error)) {
        dropPeer(source, error);
        return;
      }
      PeerTick& slot = pending_[source][m.tick % ring];
      slot.count = m.eventCount;
      std::copy(m.events, m.events + m.eventCount, slot.events);
      p.nextInput += 1;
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
    desyncs_ += 1;
    stop("the match went apart on " + p.name + " at tick " + std::to_string(tick) +
             " (the world hashes differ); both replays are kept",
         tick);
  }
}

void LockstepSession::dropPeer(int source, const std::string& why) {
  Peer& p = peers_[source];
  if (!p.enet) return;
  std::fprintf(stderr, "network: dropping %s: %s\n", p.name.c_str(), why.c_str());
  enet_peer_disconnect_now(p.enet, 0);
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
    if (stopReason_.empty()) leftCount_ += 1;  // not those saying goodbye at the end
  }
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

  out_.type = NetStart;
  out_.sources = sources;
  out_.delay = delay_;
  out_.arenaIndex = match_.arenaIndex;
  out_.men = match_.men;
  out_.humans = match_.humans;
  out_.aiStand = match_.aiStand;
  out_.clock = match_.clock;
  std::copy(match_.slots, match_.slots + maxWrestlers, out_.slots);
  for (int s = 0; s < maxInputSources; s++) out_.names[s] = match_.names[s];
  out_.arenaText = match_.arenaIndex == 0 ? std::string() : match_.arenaText;
  const uint64_t now = monotonicMs();
  for (int s = 1; s < sources; s++) {
    Peer& p = peers_[s];
    out_.yourSource = s;
    send(p.enet, out_);
    p.active = true;
    p.nextInput = 0;
    p.refilled = now;
  }
  enet_host_flush(enet_);
  nextSend_ = 0;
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
      nextSend_ = 0;
      started_ = true;
      chooseDelay();
      return;
    case NetRefuse: stop("the host refused: " + m.reason, 0); return;
    case NetTick:
      if (!started_ || int(m.tick) != nextBundle_ || int(m.tick) >= ticksRun_ + ring - 1) {
        stop("the host sent tick " + std::to_string(m.tick) + " out of turn", ticksRun_);
        return;
      }
      {
        TickInput& b = bundles_[m.tick % ring];
        b.count = 0;
        b.dropped = 0;
        for (int i = 0; i < m.eventCount; i++) b.add(m.events[i]);
        // A machine leaving: its wrestlers turn into computers.
        for (int i = 0; i < m.eventCount && m.tick > 0; i++) {
          const InputEvent& e = m.events[i];
          if (e.kind != InputSlotDriver || e.x != 2 || e.code >= maxWrestlers) continue;
          SlotDriver& slot = match_.slots[e.code];
          if (slot.kind >= 0 && slot.kind < 2 && slot.source > 0 && slot.source < maxInputSources &&
              !gone_[slot.source]) {
            gone_[slot.source] = true;
            if (stopReason_.empty()) leftCount_ += 1;
          }
          slot = {2, 0};
        }
      }
      nextBundle_ += 1;
      announcedWaiting_ = 255;
      return;
    case NetStop:
      if (m.reason.find("went apart") != std::string::npos) desyncs_ += 1;
      stop(m.reason, int(m.tick));
      return;
    case NetWaiting:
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
    } else {
      out_.type = NetInputs;
      out_.tick = static_cast<uint32_t>(nextSend_);
      out_.eventCount = local_.count;
      std::copy(local_.events, local_.events + local_.count, out_.events);
      send(hostPeer_, out_);
    }
    local_.count = 0;
    nextSend_ += 1;
  }
  if (enet_) enet_host_flush(enet_);
  if (linked_) link_.pump();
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
  out_.type = NetTick;
  out_.tick = static_cast<uint32_t>(tick);
  out_.delay = delay_;
  out_.eventCount = b.count;
  std::copy(b.events, b.events + b.count, out_.events);
  for (int s = 1; s < maxInputSources; s++)
    if (peers_[s].active) send(peers_[s].enet, out_);
  enet_host_flush(enet_);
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
  if (waitingFor_ > 0 && now - waitingSince_ > silentPeerMs) dropPeer(waitingFor_, "no inputs for too long");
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
  out_.tick = static_cast<uint32_t>(tick);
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
