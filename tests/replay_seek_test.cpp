// Seeking in a replay: back through the snapshots kept while it played and
// forward through its inputs, every seek lands on the very world the replay
// had after that many ticks, and the runner's --seek starts there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/replay.h"
#include "game/world_hash.h"
#include "tests/command_runner.h"

namespace {

// A four-wrestler match with a player's keys, recorded by the runner.
std::string recordMatch() {
  const std::string file = writeTestFile(".tbr", "");
  const CommandRun run = runSim("--men 4 --humans 1 --clock 9 --key 10:0x48:down --key 700:0x48:up --ticks 1300 "
                                "--record " + file);
  EXPECT_EQ(run.status, 0) << run.out;
  return file;
}

TEST(ReplaySeek, EverySeekLandsOnTheWorldOfItsTick) {
  Replay replay;
  std::string error;
  ASSERT_TRUE(readReplayFile(recordMatch(), replay, error)) << error;
  resetAppState();
  gameInit();
  ASSERT_TRUE(beginReplay(replay));
  std::vector<uint64_t> hashAfter(replay.tickCount + 1);
  hashAfter[0] = worldHash();
  while (!replayFinished()) {
    playReplayTick(false);
    hashAfter[replayTicksPlayed()] = worldHash();
  }
  const uint32_t end = replay.tickCount;
  for (uint32_t tick : {0u, 1u, 599u, 600u, 601u, 1111u, end, 1200u, 5u, end - 1, 700u, end + 50}) {
    SCOPED_TRACE(tick);
    seekReplay(tick);
    const uint32_t landed = tick < end ? tick : end;
    ASSERT_EQ(replayTicksPlayed(), static_cast<int>(landed));
    EXPECT_EQ(worldHash(), hashAfter[landed]);
  }
  // Playing on after a seek is the same replay.
  seekReplay(650);
  for (int i = 0; i < 300; i++) playReplayTick(false);
  EXPECT_EQ(worldHash(), hashAfter[950]);
  EXPECT_TRUE(replayVerified());
}

TEST(ReplaySeek, TheRunnerStartsWhereItSeeks) {
  const std::string file = recordMatch();
  const SimOutput whole = runSimEvents("--replay " + file + " --trace 50");
  const SimOutput sought = runSimEvents("--replay " + file + " --trace 50 --seek 777");
  ASSERT_EQ(sought.status, 0) << sought.otherLines;
  EXPECT_EQ(sought.all("end"), whole.all("end"));
  std::vector<nlohmann::ordered_json> later;
  for (const auto& e : whole.all("tick"))
    if (e["tick"].get<int>() > 777) later.push_back(e);
  EXPECT_EQ(sought.all("tick"), later);
  EXPECT_EQ(sought.all("end").at(0)["replayVerified"], true);
  // Past the end, or without a replay: refused.
  EXPECT_EQ(runSim("--replay " + file + " --seek 99999").status, 2);
  EXPECT_EQ(runSim("--seek 10").status, 2);
}

}  // namespace
