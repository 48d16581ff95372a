// The headless runner as its users call it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct SimRun {
  int status;
  std::string out;
};

SimRun runSim(const std::string& args) {
  std::string command = std::string(GRAPPLER_SIM_PATH) + " " + args + " 2>&1";
  SimRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

int countLines(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

TEST(SimCli, TracesEveryNTicksAndEndsWithAnEndEvent) {
  SimRun run = runSim("--ticks 100 --trace 10");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(countLines(run.out, "{\"event\":\"tick\""), 10);
  EXPECT_NE(run.out.find("{\"event\":\"tick\",\"tick\":100,"), std::string::npos);
  size_t end = run.out.rfind("{\"event\":\"end\",\"tick\":100,");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(run.out.find('\n', end), run.out.size() - 1) << "end is the last line";
}

TEST(SimCli, EscapeInTheMenuQuits) {
  SimRun run = runSim("--menu --key 5:1:down --ticks 100");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("{\"event\":\"end\",\"tick\":6,\"state\":10,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"quit\":true"), std::string::npos);
}

TEST(SimCli, BadArgumentsGiveOneLineAndStatusTwo) {
  for (const char* args : {"--bogus", "--ticks", "--ticks -1", "--ticks 12x", "--arena 6",
                           "--men 0", "--humans 3", "--key 5:1:sideways", "--key 5:300:down",
                           "--click 3:10", "--lights 3", "--size 10", "--menu --arena 2",
                           "--mod /nonexistent/file.tbm"}) {
    SimRun run = runSim(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(countLines(run.out, "\n"), 1) << args << ": " << run.out;
  }
}

}  // namespace

namespace {

// A script error is the arena's, not the runner's: it shows in the world event.
TEST(SimCli, ArenaErrorsShowInTheWorldEvent) {
  std::string path = testing::TempDir() + "broken_arena.tbm";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("box(1,2\n", f);
  fclose(f);
  for (const char* option : {"--mod ", "--editor "}) {
    SimRun run = runSim(std::string(option) + path + " --world --ticks 2");
    EXPECT_EQ(run.status, 0) << option << run.out;
    EXPECT_NE(run.out.find("{\"event\":\"world\",\"tick\":0,\"error\":\"Undefined Function\""),
              std::string::npos)
        << option << run.out;
  }
}

}  // namespace
