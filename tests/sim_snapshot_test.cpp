// The simulation is one value: two matches kept as snapshots and run tick by
// tick in turn, each put back before its tick and taken again after it, go
// exactly as each goes alone. Nothing outside the value carries a match from
// one tick to the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "game/game_flow.h"
#include "game/world_hash.h"
#include "sim/simulation.h"
#include "sim/snapshot.h"
#include "sim/tick_input.h"

namespace {

struct MatchSetUp {
  int arena;
  int men;
  int humans;
  uint64_t clock;
};

// The player's keys of the match with humans: walk, stop, reach down, push.
void inputsFor(const MatchSetUp& m, int tick, TickInput& input) {
  input.count = 0;
  if (m.humans == 0) return;
  if (tick == 5) input.add(keyEvent(true, scan::Up));
  if (tick == 300) input.add(keyEvent(false, scan::Up));
  if (tick == 310) input.add(keyEvent(true, scan::Down));
  if (tick == 420) input.add(keyEvent(false, scan::Down));
  if (tick == 500) input.add(keyEvent(true, scan::Backspace));
}

// A match built from the same world every time (the camera, for one, carries
// its zoom and its aim from the world before into the next).
void build(const Snapshot& before, const MatchSetUp& m) {
  ASSERT_TRUE(restoreSnapshot(world, before));
  world.arenaIndex = m.arena;
  world.menCount = m.men;
  world.humanCount = m.humans;
  seedVariation(m.clock);
  newMatch();
}

void tick(const MatchSetUp& m, int t) {
  static TickInput input;
  inputsFor(m, t, input);
  applyTickInput(input);
  runFrame(false);
}

constexpr int ticks = 700;

std::vector<uint64_t> alone(const Snapshot& before, const MatchSetUp& m) {
  build(before, m);
  std::vector<uint64_t> hashes;
  for (int t = 0; t < ticks; t++) {
    tick(m, t);
    hashes.push_back(worldHash());
  }
  return hashes;
}

TEST(SimulationValue, TwoMatchesRunInTurnGoAsEachGoesAlone) {
  resetAppState();
  editorMode = 0;
  setLoadedArenaText(nullptr);
  gameInit();
  Snapshot menu;
  takeSnapshot(world, menu);
  const MatchSetUp a{0, 4, 0, 11}, b{4, 2, 1, 42};
  const std::vector<uint64_t> aloneA = alone(menu, a), aloneB = alone(menu, b);

  Snapshot stateA, stateB;
  build(menu, a);
  takeSnapshot(world, stateA);
  build(menu, b);
  takeSnapshot(world, stateB);
  for (int t = 0; t < ticks; t++) {
    ASSERT_TRUE(restoreSnapshot(world, stateA));
    tick(a, t);
    ASSERT_EQ(worldHash(), aloneA[t]) << "match A, tick " << t;
    takeSnapshot(world, stateA);
    ASSERT_TRUE(restoreSnapshot(world, stateB));
    tick(b, t);
    ASSERT_EQ(worldHash(), aloneB[t]) << "match B, tick " << t;
    takeSnapshot(world, stateB);
  }
  EXPECT_NE(aloneA.back(), aloneB.back());
}

TEST(SimulationValue, ASnapshotGoesBackOnlyIntoItsOwnSimulation) {
  Snapshot empty;
  EXPECT_FALSE(restoreSnapshot(world, empty));
  static Simulation other;
  Snapshot fromOther;
  takeSnapshot(other, fromOther);
  const uint64_t before = worldHash();
  EXPECT_FALSE(restoreSnapshot(world, fromOther));
  EXPECT_EQ(worldHash(), before);
}

}  // namespace
