#pragma once
// Playing one match on several machines in lockstep. The machines exchange
// only their inputs and each simulates the same world from the same start.
//
// The host is the hub: every joining machine sends its players' keys for
// tick T + D while it runs tick T (D: its input delay, 0 to 2 ticks after
// its measured round trip), and the host, once it holds every machine's
// input for a tick, sends the tick's whole input list to all: the tick is
// confirmed. Machines do not wait for it: they run ahead on a guess and
// correct themselves when the list comes (net/rollback.h). What must happen
// at the same tick everywhere (the slot table at the start, a leaving
// machine's wrestlers turning into computer wrestlers) travels as an input
// in the list, so every machine applies it at the tick the host chose.
//
// World hashes of confirmed ticks are compared every 120 ticks, the host's
// being the reference: a joining machine whose hash differs is told and
// leaves; the others play on. Messages from other machines are untrusted:
// each is checked, and a machine that sends a bad one, floods, or stays
// silent too long is dropped.
#include <cstdint>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "net/lossy_link.h"
#include "net/net_protocol.h"
#include "sim/tick_input.h"

constexpr int maxLocalDelay = 2;
constexpr int netHashInterval = 120;

// What the host decides.
struct NetSetup {
  int arenaIndex = 0;     // -1: `arenaText`
  std::string arenaText;
  int men = 3;
  int aiStand = 0;
  uint32_t clock = 0;
  int players = 0;        // the host's own keyboard players (0..2)
  std::string name = "host";
};

// The match every machine plays, known once it has started.
struct NetMatch {
  int mySource = 0;  // 0: the host
  int sources = 1;   // machines playing
  int arenaIndex = 0;
  std::string arenaText;
  int men = 3, humans = 0, aiStand = 0;
  uint32_t clock = 0;
  SlotDriver slots[maxWrestlers] = {};
  std::string names[maxInputSources];
};

class LockstepSession {
 public:
  LockstepSession();
  ~LockstepSession();
  LockstepSession(const LockstepSession&) = delete;
  LockstepSession& operator=(const LockstepSession&) = delete;

  // Waits for joining machines on `port` (0: any free port; see port()).
  bool host(uint16_t port, const NetSetup& setup, const LinkFaults& faults, std::string& error);
  // Asks the host at `address`:`port` to play, bringing `players` keyboard players.
  bool join(const std::string& address, uint16_t port, int players, const std::string& name,
            const LinkFaults& faults, std::string& error);
  uint16_t port() const { return port_; }
  bool hosting() const { return hosting_; }
  // The match's tick when this machine came in (0 unless it joined a running match).
  int startTick() const { return startTick_; }
  // When the match started here (monotonicMs): the start came, or the host started it.
  uint64_t startedMs() const { return startedMs_; }
  // Joining: the host has let this machine in (it waits for the start).
  bool admitted() const { return admitted_; }
  // What happened to the other machines since the last call ("ann left the
  // match; a computer plays on for ann"), or empty.
  std::string takeNews();

  // Before the match: serves the network. The host starts the match when
  // `startNow` is set (with whoever has joined); a joiner when the host's
  // start arrives. True once started.
  bool pumpLobby(bool startNow);
  int joinedCount() const;  // host: machines that have joined so far
  const NetMatch& match() const { return match_; }

  // During the match, tick after tick:
  // this machine's inputs as they happen (what others may not send is left out);
  void addLocal(const InputEvent& e);
  // before tick `tick`: sends this machine's inputs for the ticks up to tick + D;
  void sendInputs(int tick);
  // serves the network (the host confirms the ticks it can);
  void service();
  // the ticks confirmed so far (0 .. confirmedTicks() - 1) and their inputs;
  int confirmedTicks() const { return nextBundle_; }
  const TickInput& inputs(int tick) const { return bundles_[tick % ring]; }
  // the guess for a tick not confirmed yet: this machine's own inputs alone;
  void predict(int tick, TickInput& out) const;
  // after `ticksRun` confirmed ticks: the world hash, exchanged every netHashInterval ticks.
  void afterTick(int ticksRun, uint64_t hash);
  // The round trip to the other machines (the host: the longest), in ms.
  int roundTripMs() const;
  // How many ticks this machine's present may run ahead of its confirmed
  // ticks before it is ahead of the others: the host hears a joiner's keys a
  // one-way trip after they were pressed, a joiner the host's confirmation a
  // round trip after.
  int expectedAhead() const;

  // The machine a tick is waiting for, or -1, and its name.
  int waitingFor() const { return waitingFor_; }
  std::string waitingName() const;
  int delay() const { return delay_; }
  bool stopped() const { return !stopReason_.empty(); }
  const std::string& stopReason() const { return stopReason_; }
  int desyncs() const { return desyncs_; }
  // Machines that left the match so far (their wrestlers play on as computers).
  int leftCount() const { return leftCount_; }
  // Says goodbye (waits briefly so the others hear it).
  void leave();
  // Serves the network without running ticks (the window's paint while waiting).
  void pump();

  static constexpr int ring = 1024;  // ticks of inputs kept: a machine catching up takes this many at a time

 private:
  struct Peer {
    ENetPeer* enet = nullptr;
    bool helloed = false;   // handshake passed
    bool active = false;    // playing in the match
    int players = 0;
    std::string name;
    int nextInput = 0;      // the tick its next Inputs must be for
    int nextHash = netHashInterval;
    int leaveTick = -1;     // its wrestlers turn into computers at this tick
    double tokens = 0;
    uint64_t refilled = 0;
    int stashedTick = -1;   // a hash that came before the host's own
    uint64_t stashedHash = 0;
    int ackBundle = 0;      // the confirmed ticks it holds
    uint64_t lastHeard = 0;
    uint64_t lastSent = 0;
    int sentBundles = -1;   // nextBundle_ and its nextInput when last sent
    int sentInputAck = -1;
    int sentAckBundle = -1;
    int streamedTo = 0;     // the confirmed ticks sent to it so far
    int joinTick = -1;      // joined a running match: takes over takeSlots at this tick
    int takeSlots[2] = {-1, -1};
  };
  struct PeerTick {
    int count = 0;
    InputEvent events[maxPeerEventsPerTick];
  };

  void serve(int waitMs);
  void onReceive(ENetPeer* from, const uint8_t* data, size_t size);
  void hostReceives(int source, const NetMessage& m);
  void joinerReceives(const NetMessage& m);
  void send(ENetPeer* to, const NetMessage& m);
  void sendStream(ENetPeer* to, const NetMessage& m);
  void keepUp();
  void limitStrangers(uint32_t address);
  void joinLate(ENetPeer* from, const NetMessage& hello);
  // Sends confirmed ticks from `from` on (as many as one datagram holds);
  // returns the tick after the last one sent.
  int sendBundles(int source, int from);
  void sendMyInputs();
  void refuse(ENetPeer* to, const std::string& reason);
  void dropPeer(int source, const std::string& why);
  void peerGone(int source);
  void startMatch();
  // Fills out_ as the match's NetStart: the host's set-up, the slot table tick
  // 0 applies, and from which tick the receiver's inputs count.
  void composeStart(int yourSource, uint32_t firstInput, uint32_t nowTick);
  bool assemble(int tick);
  void checkHash(int source, int tick, uint64_t hash);
  void stop(const std::string& reason, int tick);
  void chooseDelay();
  int sourceOf(ENetPeer* p) const;

  bool hosting_ = false;
  bool started_ = false;
  ENetHost* enet_ = nullptr;
  ENetPeer* hostPeer_ = nullptr;  // joining: the host
  LossyLink link_;
  bool linked_ = false;
  uint16_t port_ = 0;
  NetSetup setup_;
  int myPlayers_ = 0;
  std::string myName_;
  NetMatch match_;
  Peer peers_[maxInputSources];
  int delay_ = 0;
  PeerTick sent_[ring];   // this machine's inputs by tick, as sent
  bool gone_[maxInputSources] = {};  // joiner: machines seen leaving
  int ackedInput_ = 0;    // joiner: its inputs the host holds
  int sentUpTo_ = -1;     // joiner: nextSend_ and nextBundle_ when last sent
  int sentAck_ = -1;
  uint64_t lastHeard_ = 0, lastSent_ = 0;  // joiner: from and to the host
  std::string pendingStop_;  // joiner: the host stopped; the ticks it confirmed before still come
  int pendingStopTick_ = 0;
  uint64_t pendingStopSince_ = 0;
  int nextSend_ = 0;      // the tick this machine's next inputs are for
  PeerTick local_;        // this machine's inputs not sent yet
  PeerTick pending_[maxInputSources][ring];  // host: each machine's inputs by tick
  TickInput bundles_[ring];
  int bundleTicks_[ring];  // joiner: the tick each place of bundles_ holds (-1: none yet)
  int nextBundle_ = 0;    // host: next tick to assemble; joiner: next tick to receive
  int ticksRun_ = 0;
  uint64_t hashes_[64] = {};  // host: its own hash every netHashInterval ticks
  int waitingFor_ = -1;
  int announcedWaiting_ = 255;
  uint64_t waitingSince_ = 0;
  std::string stopReason_;
  int desyncs_ = 0;
  int leftCount_ = 0;
  uint64_t connectDeadline_ = 0;
  NetMessage in_, out_;
  SlotDriver startSlots_[maxWrestlers] = {};  // the slot table tick 0 applies
  std::vector<InputEvent> history_;  // host: every confirmed tick's inputs, for machines joining later
  std::vector<uint32_t> historyEnd_;
  int startTick_ = 0;  // joiner: the match's tick when it came in
  uint64_t startedMs_ = 0;
  bool admitted_ = false;
  std::string news_;
  std::vector<ENetPeer*> leaving_;  // host: machines sent away, their last message on its way
};
