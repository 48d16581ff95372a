/*
 * Runs the match ahead of confirmed input and corrects it. Each tick's snapshot and applied input
 * sit in ring slots indexed by tick modulo slots. advance fills them, and reconcile compares them
 * with the session's confirmed inputs, reruns from the first mismatch, and then hands on final
 * ticks with the world set to just after each one.
 */
#include "net/rollback.h"

#include <algorithm>
#include <ctime>

#include "sim/simulation.h"

namespace {

// CPU time of this thread alone, so resimulatedCpuSeconds counts the reruns and not time spent
// waiting.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool sameEvent(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.source == b.source && a.code == b.code && a.x == b.x && a.y == b.y;
}

bool sameInput(const TickInput& a, const TickInput& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; i++)
    if (!sameEvent(a.events[i], b.events[i])) return false;
  return true;
}

void copyInput(const TickInput& from, TickInput& to) {
  to.count = 0;
  to.dropped = 0;
  for (int i = 0; i < from.count; i++) to.add(from.events[i]);
}

}  // namespace

void RollbackPlay::guess(int tick, TickInput& out) const {
  if (tick < session_.confirmedTicks()) copyInput(session_.inputs(tick), out);
  else session_.predict(tick, out);
}

void RollbackPlay::advance(bool draw) {
  const int slot = present_ % slots;
  takeSnapshot(world, before_[slot]);
  guess(present_, applied_[slot]);
  hooks_.runTick(present_, applied_[slot], false, draw);
  present_ += 1;
}

void RollbackPlay::reconcile() {
  session_.service();
  const int known = std::min(session_.confirmedTicks(), present_);
  // The first tick whose guess was wrong.
  int wrong = -1;
  // Ticks before final_ already matched, and capping known at present_ leaves out ticks not yet
  // run.
  for (int t = final_; t < known && wrong < 0; t++)
    if (!sameInput(session_.inputs(t), applied_[t % slots])) wrong = t;
  if (wrong >= 0) {
    const double start = threadCpuSeconds();
    restoreSnapshot(world, before_[wrong % slots]);
    for (int t = wrong; t < present_; t++) {
      const int slot = t % slots;
      // The wrong tick's snapshot still holds; each later one is taken again because the rerun
      // world differs from the first run.
      if (t > wrong) takeSnapshot(world, before_[slot]);
      guess(t, applied_[slot]);
      hooks_.runTick(t, applied_[slot], true, false);
    }
    const int count = present_ - wrong;
    rollbacks += 1;
    maxRollbackTicks = std::max(maxRollbackTicks, count);
    resimulatedTicks += count;
    resimulatedCpuSeconds += threadCpuSeconds() - start;
  }
  if (known <= final_ || stopRequested) return;
  // The final ticks, each seen from the world right after it: the snapshot
  // before the next one, or the present itself.
  const bool single = known == present_ && known - final_ == 1;
  if (!single) takeSnapshot(world, now_);
  for (int t = final_; t < known && !stopRequested; t++) {
    if (t + 1 < present_) restoreSnapshot(world, before_[(t + 1) % slots]);
    else if (!single) restoreSnapshot(world, now_);
    hooks_.confirmed(t, applied_[t % slots]);
    final_ = t + 1;
  }
  if (!single) restoreSnapshot(world, now_);
}
