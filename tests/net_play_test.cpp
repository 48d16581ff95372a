// Online play through the runner, on this machine only: several
// grappler-sim processes play one match over 127.0.0.1 and must agree bit for
// bit. Every process runs under `timeout`, every wait is bounded.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "net/net_protocol.h"
#include "tests/command_runner.h"

namespace {

// One runner started in the background, its output in files.
class SimProcess {
 public:
  SimProcess(const std::string& label, const std::string& args, const std::string& environment = "") {
    base_ = ::testing::TempDir() + "net_" + std::to_string(getpid()) + "_" + label;
    const std::string command = environment + " exec timeout -k 5 120 " + GRAPPLER_SIM_PATH + " " + args + " >" +
                                base_ + ".out 2>" + base_ + ".err";
    pid_ = fork();
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~SimProcess() { finish(); }

  // Waits for the process (bounded by its timeout) and reads its output.
  SimOutput finish() {
    if (pid_ > 0) {
      int raw = 0;
      waitpid(pid_, &raw, 0);
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      pid_ = -1;
    }
    SimOutput output;
    output.status = status_;
    output.otherLines = readWholeFile(base_ + ".err");
    std::istringstream lines(readWholeFile(base_ + ".out"));
    for (std::string line; std::getline(lines, line);) {
      nlohmann::ordered_json event = nlohmann::ordered_json::parse(line, nullptr, false);
      if (event.is_discarded() || !event.is_object()) {
        ADD_FAILURE() << "not a strict JSON object: " << line;
        continue;
      }
      output.events.push_back(std::move(event));
    }
    return output;
  }

  // The port a host listens on, from its first line (waits up to 10 s).
  int listeningPort() const {
    for (int i = 0; i < 1000; i++) {
      std::istringstream lines(readWholeFile(base_ + ".out"));
      std::string line;
      if (std::getline(lines, line)) {
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.contains("listening")) return event["listening"];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  std::string base_;
  pid_t pid_ = -1;
  int status_ = -1;
};

std::string joinArgs(int port) { return "--net-join 127.0.0.1:" + std::to_string(port) + " "; }

// The tick events (what the match did), as text to compare.
std::vector<std::string> ticks(const SimOutput& run) {
  std::vector<std::string> all;
  for (const auto& e : run.all("tick")) all.push_back(e.dump());
  return all;
}

std::vector<int> kinds(const nlohmann::ordered_json& tick) {
  std::vector<int> k;
  for (const auto& man : tick["men"]) k.push_back(man["controllerKind"]);
  return k;
}

// Every machine's run: complete, the same ticks, hash and standings, no desync.
void expectAgreement(const std::vector<SimOutput>& runs, int tickCount) {
  ASSERT_FALSE(runs.empty());
  const SimOutput& host = runs[0];
  ASSERT_EQ(host.all("end").size(), 1u) << host.otherLines;
  const auto hostEnd = host.all("end")[0];
  EXPECT_EQ(hostEnd["tick"], tickCount) << host.otherLines;
  EXPECT_EQ(ticks(host).size(), size_t(tickCount / 100));
  for (size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE("machine " + std::to_string(i));
    const SimOutput& run = runs[i];
    EXPECT_EQ(run.status, 0) << run.otherLines;
    ASSERT_EQ(run.all("end").size(), 1u) << run.otherLines;
    const auto end = run.all("end")[0];
    EXPECT_EQ(end["tick"], tickCount);
    EXPECT_EQ(end["hash"], hostEnd["hash"]);
    EXPECT_EQ(end["placeOf"], hostEnd["placeOf"]);
    EXPECT_EQ(end["desyncs"], 0);
    EXPECT_TRUE(end["netError"].is_null()) << end["netError"];
    EXPECT_EQ(ticks(run), ticks(host));
  }
}

// Keys for keyboard row 0: start the bout, walk, push now and then.
const char* playerKeys =
    "--key 30:0x50:down --key 40:0x50:up --key 200:0x48:down --key 700:0x48:up --key 800:0x0E:down "
    "--key 820:0x0E:up --key 1200:0x4B:down --key 1300:0x4B:up ";

TEST(NetPlay, HostAndJoinerOverABadLinkPlayTheSameMatch) {
  // Each machine: one keyboard player; two computers fill the dojo.
  SimProcess host("host", std::string("--net-host 0 --men 4 --humans 1 --clock 77 --ticks 3000 --trace 100 ") +
                              "--net-lag 40 --net-loss 5 " + playerKeys);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess joiner("joiner", joinArgs(port) + "--humans 1 --ticks 3000 --trace 100 --net-lag 40 --net-loss 5 " +
                                  playerKeys);
  std::vector<SimOutput> runs = {host.finish(), joiner.finish()};
  expectAgreement(runs, 3000);
  // Both keyboard players are keyboard players on both machines.
  const auto first = runs[1].at("tick", 100);
  ASSERT_FALSE(first.is_null());
  EXPECT_EQ(kinds(first), (std::vector<int>{0, 0, 2, 2}));
  // The players' keys reached the match: their wrestlers left the start.
  EXPECT_NE(runs[0].at("tick", 3000)["men"][1]["com"], runs[0].at("tick", 100)["men"][1]["com"]);
}
}  // namespace
