#pragma once
// Running the project's programs from tests, as their users call them, and
// the files they read and write.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

struct CommandRun {
  int status;       // exit status, -1 when the command did not exit normally
  std::string out;  // what it printed on stdout (and stderr where the command merges it)
};

// Runs a shell command to its end.
inline CommandRun runCommand(const std::string& command) {
  CommandRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// grappler-sim with `args`; its stderr lines come with its stdout.
inline CommandRun runSim(const std::string& args) {
  return runCommand(std::string(GRAPPLER_SIM_PATH) + " " + args + " 2>&1");
}

// Writes `text` to a file in the test's temporary folder whose name carries
// the running test's name, so tests run side by side never share a file.
inline std::string writeTestFile(const std::string& suffix, const std::string& text) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name() + suffix;
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The whole content of a file; empty when it cannot be read.
inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
