#include "tools/sim/sim_net.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/replay.h"
#include "audio/music.h"
#include "game/game_flow.h"
#include "game/world_hash.h"
#include "net/lockstep.h"
#include "net/rollback.h"
#include "net/pad_keys.h"
#include "platform/headless/headless.h"
#include "script/arena.h"
#include "sim/peer_input.h"
#include "sim/simulation.h"
#include "tools/sim/sim_record.h"
#include "tools/sim/sim_report.h"

namespace {

constexpr uint64_t lobbyLimitMs = 60000;  // the host waits this long for its machines
constexpr uint64_t stallLimitMs = 60000;  // and every machine this long for one tick

void sleepMs(int ms) {
  timespec pause{0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "grappler-sim: %s\n", message.c_str());
  return 2;
}

SimJson slotTable(const NetMatch& m) {
  SimJson slots = SimJson::array();
  for (const SlotDriver& s : m.slots) slots.push_back(SimJson::array({int(s.kind), int(s.source)}));
  return slots;
}

// The session is large (its input rings), so it lives outside the stack.
LockstepSession session;
PadKeys padKeys;

// What the ticks of a run need beyond the world.
struct NetRun {
  const SimOptions* options = nullptr;
  std::string* recordError = nullptr;
  int divergeTick = -1;
} run;

void runNetTick(int tick, const TickInput& input, bool again, bool draw) {
  static TickInput applied;
  applied = input;
  if (tick == run.divergeTick) applied.add(keyEvent(true, 0x50));
  applyTickInput(applied);
  if (again) runTickAgain(tick);
  else runFirstRun(tick, draw);
}

// A confirmed tick, the world as it stood right after it: what replays
// record, hashes compare and the trace shows.
void confirmNetTick(int tick, const TickInput& input);


}  // namespace

namespace {
RollbackPlay* playing = nullptr;

void confirmNetTick(int tick, const TickInput& input) {
  static TickInput applied;
  applied = input;
  if (tick == run.divergeTick) applied.add(keyEvent(true, 0x50));
  recordBeforeTick(applied);
  recordAfterTick();
  const SimOptions& o = *run.options;
  const int ticksRun = tick + 1;
  if (!reportKeptReplays(o, ticksRun, *run.recordError) && playing) playing->stopRequested = true;
  session.afterTick(ticksRun, worldHash());
  if (o.traceEvery > 0 && ticksRun % o.traceEvery == 0) printTickEvent(ticksRun);
  if (o.untilOver && world.gameState == StateOver && playing) playing->stopRequested = true;
}
}  // namespace

int runNetworkSim(const SimOptions& o, const std::string& modText, SimInputsForTick inputsForTick) {
  LinkFaults faults;
  faults.lagMs = o.netLag;
  faults.lossPercent = o.netLoss;
  std::string error;
  const bool hosting = o.netHostPort >= 0;
  if (hosting) {
    NetSetup setup;
    setup.arenaIndex = o.modFile.empty() ? o.arena : -1;
    setup.arenaText = modText;
    setup.men = o.men;
    setup.aiStand = o.aiStand ? 1 : 0;
    setup.clock = static_cast<uint32_t>(o.clock);
    setup.players = o.humans;
    if (!session.host(static_cast<uint16_t>(o.netHostPort), setup, faults, error)) return fail(error);
    SimJson event;
    event["event"] = "net";
    event["listening"] = session.port();
    printEvent(event);
    std::fflush(stdout);
  } else {
    faults.seed = 2;
    if (!session.join(o.netJoinHost, static_cast<uint16_t>(o.netJoinPort), o.humans, "", faults, error))
      return fail(error);
  }

  const uint64_t lobbyEnd = monotonicMs() + lobbyLimitMs;
  while (!session.pumpLobby(hosting && (o.netStartAlone || session.joinedCount() >= o.netPeers))) {
    if (session.stopped()) return fail(session.stopReason());
    if (monotonicMs() > lobbyEnd) return fail(hosting ? "not enough machines joined" : "the match did not start");
  }
  const NetMatch& m = session.match();
  if (m.arenaIndex == -1) {
    int line = 0, column = 0;
    if (const char* refused = checkArenaFile(m.arenaText.data(), m.arenaText.size(), line, column))
      return fail("the host's arena: " + describeArenaError(refused, line, column));
    setLoadedArenaText(m.arenaText.c_str());
  }
  world.arenaIndex = m.arenaIndex;
  world.menCount = m.men;
  world.humanCount = m.humans;
  world.aiStand = m.aiStand;
  windowed = 1;
  lightCount = o.lights;
  shadowsOn = o.lights == 1 ? 0 : 1;
  setHeadlessMilliseconds(m.clock);
  startMusic();
  gameInit();
  resetPeerInput();
  // The slots' drivers before the first match is built (tick 0 repeats them),
  // so that its replay starts as an online match.
  for (int slot = 0; slot < maxWrestlers; slot++) onSlotDriver(slot, m.slots[slot].kind, m.slots[slot].source);
  newMatch();
  startRunRecording(o);
  {
    SimJson event;
    event["event"] = "net";
    event["tick"] = 0;
    event["source"] = m.mySource;
    event["sources"] = m.sources;
    event["slots"] = slotTable(m);
    printEvent(event);
  }
  if (o.worldEvents) printWorldEvent(0);

  std::string recordError;
  // Tests make this side's match go its own way here: a key pressed for the
  // host's first player on this machine alone, which no other machine sees.
  const char* divergeAt = std::getenv("GRAPPLER_NET_TEST_DIVERGE_AT");
  run.divergeTick = divergeAt ? std::atoi(divergeAt) : -1;
  run.options = &o;
  run.recordError = &recordError;
  RollbackHooks hooks;
  hooks.runTick = runNetTick;
  hooks.confirmed = confirmNetTick;
  static RollbackPlay play(session, hooks);
  playing = &play;
  static TickInput local;
  // Tick 0 was due when the match started here, before this machine built
  // its world; one joining a running match catches up on the ticks before it.
  const uint64_t start = session.startedMs() - static_cast<uint64_t>(session.startTick()) * 1000u / 120u;
  uint64_t slipMs = 0;  // how much this machine has slowed down for the others
  uint64_t lastProgress = monotonicMs();
  int lastFinal = 0;
  // This machine's (empty) inputs for the first ticks: tick 0 is confirmed
  // before anyone runs it.
  session.sendInputs(0);
  while (play.finalTicks() < o.ticks && !quitRequested && !play.stopRequested) {
    if (session.stopped()) {
      // The ticks confirmed before the stop still run, unless the match went apart.
      const int limit = session.desyncs() > 0 ? 0 : std::min(session.confirmedTicks(), o.ticks);
      while (play.finalTicks() < limit && !play.stopRequested) {
        if (play.present() < limit && play.canAdvance()) play.advance(false);
        play.reconcile();
      }
      break;
    }
    // Paced: tick t is due t / 120 s after the start (plus the slowing down).
    const uint64_t due = start + slipMs + static_cast<uint64_t>(play.present()) * 1000u / 120u;
    const uint64_t now = monotonicMs();
    if (now < due || play.present() >= o.ticks || !play.canAdvance()) {
      play.reconcile();
      if (play.finalTicks() != lastFinal) lastFinal = play.finalTicks(), lastProgress = now;
      if (now - lastProgress > stallLimitMs) break;
      sleepMs(1);
      continue;
    }
    inputsForTick(o, play.present(), local);
    for (int i = 0; i < local.count; i++) {
      // Pads 0 and 1 play as this side's keyboard rows, as in the window.
      InputEvent sent[PadKeys::maxOut];
      const int count = padKeys.translate(local.events[i], sent);
      for (int k = 0; k < count; k++) session.addLocal(sent[k]);
    }
    session.sendInputs(play.present());
    play.advance(true);
    play.reconcile();
    // Far ahead of what the round trip explains: the others are behind, so
    // this machine slows down a little (a tick a tenth longer) until they catch up.
    if (play.ahead() > session.expectedAhead()) slipMs += 1;
  }
  const int ticksRun = play.finalTicks();
  session.leave();
  if (recordError.empty()) stopRunRecording(o, ticksRun, recordError);
  if (!recordError.empty()) std::fprintf(stderr, "grappler-sim: %s\n", recordError.c_str());
  if (o.worldEvents) printWorldEvent(ticksRun);
  SimNetReport net;
  net.played = true;
  net.desyncs = session.desyncs();
  net.left = session.leftCount();
  net.delay = session.delay();
  net.rollbacks = play.rollbacks;
  net.maxRollbackTicks = play.maxRollbackTicks;
  net.resimulatedTicks = play.resimulatedTicks;
  net.resimulatedCpuSeconds = play.resimulatedCpuSeconds;
  // A run that played all its ticks ended well, whoever left after.
  const bool finished = ticksRun >= o.ticks || quitRequested || (o.untilOver && world.gameState == StateOver);
  if (!finished) net.error = session.stopped() ? session.stopReason() : "gave up waiting for " + session.waitingName();
  printEndEvent(ticksRun, SimReplayCheck(), net);
  if (!net.error.empty()) std::fprintf(stderr, "grappler-sim: %s\n", net.error.c_str());
  return net.error.empty() ? 0 : 1;
}
