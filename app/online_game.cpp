// Playing online in the game window: the same session and rollback as the
// runner's --net-host and --net-join, driving the live loop. Ticks run when
// due with a guess of the others' keys; only a machine too far behind makes
// the window wait, and then it shows whom it waits for.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/configuration.h"
#include "app/frame.h"
#include "app/main_loop.h"
#include "app/online_launch.h"
#include "app/replay.h"
#include "audio/rerun_sounds.h"
#include "game/game_flow.h"
#include "game/world_hash.h"
#include "net/lockstep.h"
#include "net/rollback.h"
#include "net/pad_keys.h"
#include "platform/platform.h"
#include "render/match_texts.h"
#include "render/scene.h"
#include "render/text.h"
#include "script/arena.h"
#include "sim/float_mode.h"
#include "sim/peer_input.h"
#include "sim/simulation.h"
#include "sim/tick_input.h"

namespace {

LockstepSession session;
TickInput posted;
PadKeys padKeys;

const uint32_t noticeColour = 0xe0ffffffu;

// One picture with `text` over the scene as it stands; the simulation does not move.
void drawNotice(const std::string& text) {
  beginText();
  drawText(-0.85f, -0.3f, text.c_str(), noticeColour);
  drawScene();
  setSimulationFloatMode();
}

std::string playerName() {
  const char* user = std::getenv("USER");
  std::string name = user && *user ? user : "player";
  std::string clean;
  for (char c : name)
    if (c >= 0x20 && c <= 0x7E && clean.size() < size_t(maxNetNameLength)) clean += c;
  return clean.empty() ? "player" : clean;
}

// The window's events since the last call: Escape leaves; the host's Space
// in the lobby starts; everything else is offered to the session.
struct Keys {
  bool escape = false;
  bool space = false;
};
Keys takeKeys(bool toSession) {
  Keys keys;
  platformPumpEvents();
  posted.count = 0;
  posted.dropped = 0;
  takePostedInputs(posted);
  for (int i = 0; i < posted.count; i++) {
    // This machine's pads 0 and 1 play as its keyboard rows.
    InputEvent sent[PadKeys::maxOut];
    const int count = padKeys.translate(posted.events[i], sent);
    for (int k = 0; k < count; k++) {
      const InputEvent& e = sent[k];
      if (e.kind == InputKeyDown && e.code == scan::Escape) keys.escape = true;
      if (e.kind == InputKeyDown && e.code == scan::Space) keys.space = true;
      if (e.kind == InputWindow) {
        // The window's size only aims this machine's clicks: applied here, never sent.
        static TickInput one;
        one.count = 0;
        one.add(e);
        applyTickInput(one);
      }
      if (toSession) session.addLocal(e);
    }
  }
  if (quitRequested) keys.escape = true;  // the window was closed
  return keys;
}

// Why online play failed, for the exit: shown on stderr and in the window.
std::string failure;

bool fail(const std::string& message) {
  failure = message;
  return false;
}

// Until the match starts: false when the player left or it failed.
bool lobby(const OnlineLaunch& launch) {
  for (;;) {
    const Keys keys = takeKeys(false);
    if (keys.escape) return false;
    const bool startNow = session.hosting() && keys.space && session.joinedCount() > 0;
    if (session.pumpLobby(startNow)) return true;
    if (session.stopped())
      return fail(session.hosting() ? "Hosting stopped: " + session.stopReason()
                                    : "Joining " + launch.address + ":" + std::to_string(launch.port) +
                                          " failed: " + session.stopReason());
    std::string text;
    if (session.hosting())
      text = "Hosting on port " + std::to_string(session.port()) + ": " + std::to_string(session.joinedCount()) +
             " joined.\nSpace starts the match, Esc leaves.";
    else if (session.admitted())
      text = "Joined \u2014 waiting for the host to start\nEsc leaves.";
    else
      text = "Joining " + launch.address + ":" + std::to_string(launch.port) + " ...\nEsc leaves.";
    drawNotice(text);
    platformSleepUntil(platformMilliseconds() + 15);
  }
}

// The match as the session says, built as the runner builds it.
bool buildMatch() {
  const NetMatch& m = session.match();
  if (m.arenaIndex == -1) {
    int line = 0, column = 0;
    if (const char* refused = checkArenaFile(m.arenaText.data(), m.arenaText.size(), line, column))
      return fail("The host's arena cannot be played: " + describeArenaError(refused, line, column));
    static std::string text;
    text = m.arenaText;
    setLoadedArenaText(text.c_str());
  }
  world.arenaIndex = m.arenaIndex;
  world.menCount = m.men;
  world.humanCount = m.humans;
  world.aiStand = m.aiStand;
  // The start every machine shares: the variation generator from the host's
  // clock and the menu world built from it, as the runner does at start-up.
  seedVariation(m.clock);
  world.tickCount = 0;
  enterMenu();
  resetPeerInput();
  // The slots' drivers before the first match is built (tick 0 repeats them),
  // so that its replay starts as an online match.
  for (int slot = 0; slot < maxWrestlers; slot++) onSlotDriver(slot, m.slots[slot].kind, m.slots[slot].source);
  newMatch();
  return true;
}


// A line of news about the other machines, shown a few seconds.
std::string note;
uint64_t noteUntil = 0;

// The drawn tick's picture: the match with its standings, and the note.
void drawOnlineFrame() {
  if (world.gameState != StateMenu) queueMatchTexts();
  queuePadTexts();
  if (!note.empty() && platformMilliseconds() < noteUntil) drawText(-0.95f, 0.9f, note.c_str(), noticeColour);
  drawScene();
  setSimulationFloatMode();
}

void runWindowTick(int tick, const TickInput& input, bool again, bool draw) {
  applyTickInput(input);
  if (again) {
    runTickAgain(tick);
    return;
  }
  runFirstRun(tick, false);
  if (draw) drawOnlineFrame();
}

// A confirmed tick, the world as it stood right after it.
void confirmWindowTick(int tick, const TickInput& input) {
  recordBeforeTick(input);
  recordAfterTick();
  session.afterTick(tick + 1, worldHash());
}

void playMatch() {
  RollbackHooks hooks;
  hooks.runTick = runWindowTick;
  hooks.confirmed = confirmWindowTick;
  static RollbackPlay play(session, hooks);
  forgetRunSounds();
  // A machine joining a running match catches up on the ticks before it, at once.
  uint64_t start = platformMilliseconds() - static_cast<uint64_t>(session.startTick()) * 1000 / 120;
  // This machine's (empty) inputs for the first ticks: tick 0 is confirmed
  // before anyone runs it.
  session.sendInputs(0);
  for (;;) {
    const Keys keys = takeKeys(true);
    if (keys.escape) return;
    play.reconcile();
    const std::string news = session.takeNews();
    if (!news.empty()) {
      note = news;
      noteUntil = platformMilliseconds() + 5000;
    }
    if (session.stopped()) {
      // The match cannot go on: say why until the player leaves.
      std::fprintf(stderr, "grappler: %s\n", session.stopReason().c_str());
      stopRecordingMatches();
      while (!takeKeys(false).escape) {
        drawNotice("The online match stopped: " + session.stopReason() + "\nEsc leaves.");
        platformSleepUntil(platformMilliseconds() + 30);
      }
      return;
    }
    const uint64_t now = platformMilliseconds();
    const int due = static_cast<int>((now - start) * 120 / 1000);
    if (play.present() >= due) {
      platformSleepUntil(start + (static_cast<uint64_t>(play.present()) + 1) * 1000 / 120);
      continue;
    }
    // Drawn: the last due tick; a backlog runs undrawn.
    bool ran = false;
    while (play.present() < due && play.canAdvance()) {
      session.sendInputs(play.present());
      play.advance(play.present() + 1 == due);
      ran = true;
    }
    // Far ahead of the others: slow down a little until they catch up.
    if (play.ahead() > session.expectedAhead()) start += 1;
    if (!ran) {
      // Too far ahead of a late machine: the match waits, its standings still shown.
      note = "Waiting for " + session.waitingName() + " ...";
      noteUntil = platformMilliseconds() + 200;
      beginText();
      drawOnlineFrame();
      platformSleepUntil(platformMilliseconds() + 5);
    }
  }
}

}  // namespace

int runOnlineGame(const OnlineLaunch& launch) {
  readConfiguration();
  std::string error;
  const LinkFaults none;
  bool ok = false;
  if (launch.host) {
    // The match the host chose; computers fill the slots no player takes.
    NetSetup setup;
    setup.arenaIndex = launch.modText.empty() ? launch.arena : -1;
    setup.arenaText = launch.modText;
    setup.men = launch.men;
    setup.players = launch.players;
    setup.clock = static_cast<uint32_t>(platformMilliseconds() & 0x7FFFFFFF);
    setup.name = playerName();
    ok = session.host(launch.port, setup, none, error);
  } else {
    ok = session.join(launch.address, launch.port, launch.players, playerName(), none, error);
  }
  if (!ok) return showError("Online play cannot start: " + error, 2);
  if (!startGame()) return 1;
  failure.clear();
  if (lobby(launch) && buildMatch()) {
    // Matches played online are kept in the replay library like any other.
    startRecordingMatches("");
    recordAfterTick();
    playMatch();
  }
  session.leave();
  const int status = failure.empty() ? 0 : showError(failure, 2);
  endGame();
  return status;
}
