#pragma once
// Rollback over a lockstep session: this machine runs every tick as soon as
// it is due, with its own keys and a guess for the others' (no new events:
// their keys stay as last known). When the session's confirmed input of a
// tick differs from the guess, the world goes back to its snapshot before
// that tick and runs again to the present, inside the same frame.
//
// A tick is final once its confirmed input is known and the world ran it
// with that input. Final ticks are handed to `confirmed` in order, with the
// world as it stood right after that tick (restored for the call, then put
// back): that is where replays record and hashes are taken.
#include <cstdint>

#include "net/lockstep.h"
#include "sim/snapshot.h"
#include "sim/tick_input.h"

struct RollbackHooks {
  // Applies `input` and runs tick `tick`; `again`: a tick run before, whose
  // sounds have been heard already.
  void (*runTick)(int tick, const TickInput& input, bool again, bool draw) = nullptr;
  // Tick `tick` is final; the world is as it stood right after it.
  void (*confirmed)(int tick, const TickInput& input) = nullptr;
};

class RollbackPlay {
 public:
  // How far the present may run ahead of the last final tick.
  static constexpr int maxAhead = 100;
  static_assert(maxAhead + 8 < LockstepSession::ring, "the session keeps inputs for the unconfirmed ticks");

  RollbackPlay(LockstepSession& session, const RollbackHooks& hooks) : session_(session), hooks_(hooks) {}

  // The next tick to run, and the number of final ticks.
  int present() const { return present_; }
  int finalTicks() const { return final_; }
  // Not before tick 0 is confirmed (it says who drives which wrestler: a
  // guess would be undone), nor too far ahead.
  bool canAdvance() const { return present_ - final_ < maxAhead && (present_ > 0 || session_.confirmedTicks() > 0); }
  // Runs tick present() with what is known of its inputs (the session's
  // sendInputs(present()) must have been called).
  void advance(bool draw);
  // Serves the session, rolls back where a guess was wrong, and hands on the
  // ticks that have become final. False when the ticks to hand on should stop
  // (the `confirmed` hook may set stopRequested).
  void reconcile();
  // Ticks this machine is ahead of its last final tick: above what the round
  // trip explains, it should slow down.
  int ahead() const { return present_ - final_; }

  bool stopRequested = false;  // set by the confirmed hook: hand on no more final ticks

  int rollbacks = 0;         // corrections
  int maxRollbackTicks = 0;  // the most ticks run again in one correction
  int64_t resimulatedTicks = 0;
  double resimulatedCpuSeconds = 0;

 private:
  void guess(int tick, TickInput& out) const;

  LockstepSession& session_;
  RollbackHooks hooks_;
  int present_ = 0;
  int final_ = 0;
  static constexpr int slots = maxAhead + 2;
  Snapshot before_[slots];   // the world before tick t, for the ticks not final
  TickInput applied_[slots];  // what tick t ran with
  Snapshot now_;
};
