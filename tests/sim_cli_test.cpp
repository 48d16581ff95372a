// The headless runner as its users call it.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cstdio>
#include <string>

namespace {

int countLines(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

TEST(SimCli, TracesEveryNTicksAndEndsWithAnEndEvent) {
  CommandRun run = runSim("--ticks 100 --trace 10");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(countLines(run.out, "{\"event\":\"tick\""), 10);
  EXPECT_NE(run.out.find("{\"event\":\"tick\",\"tick\":100,"), std::string::npos);
  size_t end = run.out.rfind("{\"event\":\"end\",\"tick\":100,");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(run.out.find('\n', end), run.out.size() - 1) << "end is the last line";
}

// Key 6 (a screenshot) draws its one frame at the best lighting and leaves
// the run's own choice in force: every tick reports the chosen setting.
TEST(SimCli, TickEventsReportTheLightSettingWhichTheScreenshotKeyLeaves) {
  const struct {
    const char* lights;
    const char* reported;
  } cases[] = {{"1", "\"lights\":1,\"shadows\":false}"}, {"2", "\"lights\":2,\"shadows\":true}"}};
  for (const auto& c : cases) {
    CommandRun run = runSim(std::string("--ticks 6 --trace 1 --key 2:7:down --key 3:7:up --lights ") + c.lights);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(countLines(run.out, c.reported), 6) << run.out;
  }
}

TEST(SimCli, EscapeInTheMenuQuits) {
  CommandRun run = runSim("--menu --key 5:1:down --ticks 100");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("{\"event\":\"end\",\"tick\":6,\"state\":10,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"quit\":true"), std::string::npos);
}

TEST(SimCli, BadArgumentsGiveOneLineAndStatusTwo) {
  for (const char* args : {"--bogus", "--ticks", "--ticks -1", "--ticks 12x", "--arena 6",
                           "--men 0", "--humans 3", "--key 5:1:sideways", "--key 5:300:down",
                           "--click 3:10", "--lights 3", "--size 10", "--menu --arena 2",
                           "--mod /nonexistent/file.tbm"}) {
    CommandRun run = runSim(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(countLines(run.out, "\n"), 1) << args << ": " << run.out;
  }
}

}  // namespace

namespace {

// A script error is the arena's, not the runner's: it shows in the world event.
TEST(SimCli, ArenaErrorsShowInTheWorldEvent) {
  std::string path = writeTestFile(".tbm", "box(1,2\n");
  for (const char* option : {"--mod ", "--editor "}) {
    CommandRun run = runSim(std::string(option) + path + " --world --ticks 2");
    EXPECT_EQ(run.status, 0) << option << run.out;
    EXPECT_NE(run.out.find("{\"event\":\"world\",\"tick\":0,\"error\":\"Undefined Function\""),
              std::string::npos)
        << option << run.out;
  }
}

}  // namespace

namespace {

// A click that sends the thrown box into the "You and 2 comp." sign: it
// breaks, the picture fades, and a match with three wrestlers, one of them
// the player's, begins.
TEST(SimCli, MenuClickBreaksASignAndStartsItsMatch) {
  CommandRun run = runSim("--menu --ticks 400 --click 200:535,328 --trace 100");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"tick\":300,\"state\":10,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"selectedMenuItem\":18"), std::string::npos) << run.out;
  size_t last = run.out.find("{\"event\":\"tick\",\"tick\":400,\"state\":0,");
  ASSERT_NE(last, std::string::npos) << run.out;
  std::string line = run.out.substr(last, run.out.find('\n', last) - last);
  EXPECT_EQ(countLines(line, "\"controllerKind\":"), 3) << line;
  EXPECT_EQ(countLines(line, "\"controllerKind\":0"), 1) << line;
}

}  // namespace
