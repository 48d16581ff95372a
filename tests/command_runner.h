#pragma once
// Running the project's programs from tests, as their users call them, and
// the files they read and write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// A runner's output read as its users read it: every line on stdout must be
// a strict JSON object (a line that is not fails the running test).
struct SimOutput {
  int status = -1;
  std::vector<nlohmann::ordered_json> events;  // in the order printed, fields in their order
  std::string otherLines;  // what it said on stderr

  // The events named `name`, in order.
  std::vector<nlohmann::ordered_json> all(const std::string& name) const {
    std::vector<nlohmann::ordered_json> found;
    for (const nlohmann::ordered_json& e : events)
      if (e.value("event", "") == name) found.push_back(e);
    return found;
  }
  // The first event named `name` with the given tick, or null.
  nlohmann::ordered_json at(const std::string& name, int tick) const {
    for (const nlohmann::ordered_json& e : events)
      if (e.value("event", "") == name && e.value("tick", -1) == tick) return e;
    return nullptr;
  }
};

// Each line of the runner's stdout `out` as an event of `output`; a line that
// is not one strict JSON object fails the test.
inline void addEventLines(const std::string& out, SimOutput& output) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    nlohmann::ordered_json event = nlohmann::ordered_json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) {
      ADD_FAILURE() << "not a strict JSON object: " << line;
      continue;
    }
    output.events.push_back(std::move(event));
  }
}

// grappler-sim with `args`: its stdout read into events, its stderr (kept
// apart, so a message never lands inside a half-flushed line) into otherLines.
inline SimOutput runSimEvents(const std::string& args) {
  char errors[] = "/tmp/grappler-sim-stderr-XXXXXX";
  const int fd = mkstemp(errors);
  if (fd >= 0) close(fd);
  CommandRun run = runCommand(std::string(GRAPPLER_SIM_PATH) + " " + args + " 2>" + errors);
  SimOutput output;
  output.status = run.status;
  std::ifstream errorFile(errors);
  output.otherLines.assign(std::istreambuf_iterator<char>(errorFile), {});
  std::remove(errors);
  addEventLines(run.out, output);
  return output;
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

// The runner on an arena file holding `text` (written beside the test's other
// files and removed afterwards), with `args` after its --mod.
inline SimOutput runSimOnArenaText(const std::string& text, const std::string& args) {
  const std::string path = writeTestFile(".tbm", text);
  SimOutput run = runSimEvents("--mod " + path + " " + args);
  std::remove(path.c_str());
  return run;
}

// The whole content of a file; empty when it cannot be read.
inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
