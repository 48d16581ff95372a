// Online play through the runner, on this machine only: several
// grappler-sim processes play one match over 127.0.0.1 and must agree bit for
// bit. Every process runs under `timeout`, every wait is bounded.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "app/replay.h"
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
    // An earlier test's run under the same label left its files: its port
    // must not be read as this host's before the shell empties them.
    std::remove((base_ + ".out").c_str());
    std::remove((base_ + ".err").c_str());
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
    addEventLines(readWholeFile(base_ + ".out"), output);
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
    // Own keys act at once or within two ticks; the others' are guessed.
    EXPECT_LE(end["inputDelay"].get<int>(), 2);
    EXPECT_LE(end["maxRollbackTicks"].get<int>(), 100);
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
  // Each machine guessed the other's keys and corrected itself when they came.
  for (const SimOutput& run : runs) {
    const auto end = run.all("end")[0];
    EXPECT_GE(end["rollbacks"].get<int>(), 1);
    EXPECT_GE(end["resimulatedTicks"].get<int>(), end["rollbacks"].get<int>());
  }
}

TEST(NetPlay, AFifthOfTheDatagramsLostSlowsTheMatchButEndsIt) {
  const std::string bad = "--humans 1 --ticks 600 --trace 100 --net-lag 40 --net-loss 20 ";
  SimProcess host("host", "--net-host 0 --men 3 --clock 9 " + bad + playerKeys);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess joiner("joiner", joinArgs(port) + bad + playerKeys);
  expectAgreement({host.finish(), joiner.finish()}, 600);
}

TEST(NetPlay, FourMachinesPlayTheSameMatch) {
  // 1800 ticks rather than 3000: four paced runs share the test machine's cores.
  const std::string common = "--humans 1 --ticks 1800 --trace 100 --net-lag 40 --net-loss 5 ";
  SimProcess host("host", "--net-host 0 --net-peers 3 --men 4 --arena 1 " + common + playerKeys);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess a("a", joinArgs(port) + common + playerKeys);
  SimProcess b("b", joinArgs(port) + common);
  SimProcess c("c", joinArgs(port) + common + "--key 50:0x50:down --key 60:0x50:up");
  std::vector<SimOutput> runs = {host.finish(), a.finish(), b.finish(), c.finish()};
  expectAgreement(runs, 1800);
  const auto started = runs[0].all("net");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1]["slots"].dump(), "[[0,0],[0,1],[0,2],[0,3]]");
  EXPECT_EQ(kinds(runs[3].at("tick", 100)), (std::vector<int>{0, 0, 0, 0}));
}

TEST(NetPlay, AMachineThatLeavesTurnsIntoAComputerEverywhere) {
  const std::string common = "--humans 1 --trace 100 ";
  SimProcess host("host", "--net-host 0 --net-peers 2 --men 3 --ticks 1200 " + common + playerKeys);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess stays("stays", joinArgs(port) + "--ticks 1200 " + common);
  // The one leaving joins second, after the first has waited longer in the
  // lobby than a connection takes (a joiner waits for the host's start).
  std::this_thread::sleep_for(std::chrono::seconds(9));
  SimProcess leaves("leaves", joinArgs(port) + "--ticks 500 " + common + playerKeys);
  std::vector<SimOutput> runs = {host.finish(), stays.finish()};
  const SimOutput gone = leaves.finish();
  EXPECT_EQ(gone.status, 0) << gone.otherLines;
  expectAgreement(runs, 1200);
  for (const SimOutput& run : runs) EXPECT_EQ(run.all("end")[0]["peersLeft"], 1);
  // Its wrestler was a keyboard player while it played, a computer after.
  for (const SimOutput* run : std::vector<const SimOutput*>{&runs[0], &runs[1], &gone})
    EXPECT_EQ(kinds(run->at("tick", 500)), (std::vector<int>{0, 0, 0}));
  for (const SimOutput& run : runs) EXPECT_EQ(kinds(run.at("tick", 1200)), (std::vector<int>{0, 0, 2}));
  // Up to its leaving, the one that left saw the same match.
  for (int t = 100; t <= 500; t += 100) EXPECT_EQ(gone.at("tick", t), runs[0].at("tick", t)) << t;
}

TEST(NetPlay, PadsPlayAsTheirMachinesKeyboardRows) {
  // Each machine's pad 0 readies its player at the line (the bout starts
  // once every player is), walks and pushes. Which tick a pad's command
  // lands on follows the input delay, which follows the measured round trip,
  // so the exact keys a pad gives are checked by the PadKeys table; here the
  // commands must reach the match, the same on both machines.
  const std::string pad =
      "--pad 300:0:a:down --pad 450:0:a:up --pad-axis 550:0:lefty:-32768 --pad-axis 800:0:lefty:0 "
      "--pad 820:0:x:down --pad 840:0:x:up ";
  const std::string common = "--humans 1 --ticks 900 --trace 100 " + pad;
  SimProcess host("host", "--net-host 0 --men 3 --clock 5 " + common);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess joiner("joiner", joinArgs(port) + common);
  const std::vector<SimOutput> runs = {host.finish(), joiner.finish()};
  expectAgreement(runs, 900);
  // Both players walked (standing, one moves a unit or so in that time).
  for (int w = 0; w < 2; w++) {
    const auto before = runs[1].at("tick", 500)["men"][w]["com"], after = runs[1].at("tick", 800)["men"][w]["com"];
    ASSERT_TRUE(before.is_array() && after.is_array());
    const double dx = double(after[0]) - double(before[0]), dz = double(after[2]) - double(before[2]);
    EXPECT_GT(dx * dx + dz * dz, 9.0) << "wrestler " << w;
  }
}

TEST(NetPlay, AnotherBuildIsRefusedAndTheHostPlaysOn) {
  SimProcess host("host", "--net-host 0 --men 2 --humans 1 --ticks 240 --trace 120");
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess other("other", joinArgs(port) + "--humans 1 --ticks 240", "GRAPPLER_NET_FAKE_BUILD=somebody-elses-build");
  const SimOutput refused = other.finish();
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.otherLines.find("another build of the game"), std::string::npos) << refused.otherLines;
  EXPECT_TRUE(refused.all("end").empty());
  SimProcess same("same", joinArgs(port) + "--humans 1 --ticks 240 --trace 120");
  expectAgreement({host.finish(), same.finish()}, 240);
}

// A client speaking ENet to the host, for messages no runner would send.
class RawClient {
 public:
  // `wait`: until connected (else connect() serves it later).
  explicit RawClient(int port, bool wait = true) {
    enet_initialize();
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &address, 2, 0);
    if (wait) connected_ = waitFor(ENET_EVENT_TYPE_CONNECT, nullptr);
    else enet_host_flush(host_);
  }
  // Serves briefly: a silent stranger answers the handshake and says nothing.
  void connect() {
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  }
  ~RawClient() { enet_host_destroy(host_); }
  bool connected() const { return connected_; }
  void send(const std::vector<uint8_t>& bytes) {
    enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }
  // Serves for up to 10 s until an event of `type` (a received message decoded into `m`).
  bool waitFor(ENetEventType type, NetMessage* m, uint8_t messageType = 0) {
    ENetEvent event;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (enet_host_service(host_, &event, 10) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        std::string error;
        bool match = type == ENET_EVENT_TYPE_RECEIVE && m &&
                     decodeNetMessage(event.packet->data, event.packet->dataLength, *m, error) &&
                     m->type == messageType;
        enet_packet_destroy(event.packet);
        if (match) return true;
        continue;
      }
      if (event.type == type) return true;
    }
    return false;
  }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
};

std::vector<uint8_t> hello(int players = 1) {
  NetMessage m;
  m.type = NetHello;
  m.magic = netMagic;
  m.protocol = netProtocolVersion;
  m.build = netBuildId();
  m.players = players;
  return encodeNetMessage(m);
}

void sendRawDatagrams(int port, int count, size_t size, unsigned seed) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  std::vector<uint8_t> bytes(size);
  for (int i = 0; i < count; i++) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rand_r(&seed));
    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  close(s);
}

TEST(NetPlay, GarbageAtTheHostsPortChangesNothing) {
  SimProcess host("host", "--net-host 0 --net-peers 2 --men 4 --humans 1 --ticks 900 --trace 100 " +
                              std::string(playerKeys));
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  // A client that joins properly, then sends keys for a wrestler that is not its own.
  NetMessage m;
  RawClient cheat(port);
  ASSERT_TRUE(cheat.connected());
  cheat.send(hello());
  SimProcess joiner("joiner", joinArgs(port) + "--humans 1 --ticks 900 --trace 100 " + playerKeys);
  ASSERT_TRUE(cheat.waitFor(ENET_EVENT_TYPE_RECEIVE, &m, NetStart));
  const int cheatSource = m.yourSource;
  const uint32_t firstTick = static_cast<uint32_t>(m.delay);

  // A client that connects and never says hello would hold a place forever.
  RawClient silent(port);
  ASSERT_TRUE(silent.connected());
  // Random bytes and oversized datagrams at the port, outside ENet altogether.
  sendRawDatagrams(port, 200, 40, 1);
  sendRawDatagrams(port, 20, 60000, 2);
  // Strangers inside ENet: one with no handshake, one with more players than
  // there are computer wrestlers left to take over.
  RawClient stranger(port);
  ASSERT_TRUE(stranger.connected());
  stranger.send(std::vector<uint8_t>(5000, 0xAB));
  EXPECT_TRUE(stranger.waitFor(ENET_EVENT_TYPE_DISCONNECT, nullptr));
  RawClient late(port);
  ASSERT_TRUE(late.connected());
  late.send(hello(2));
  EXPECT_TRUE(late.waitFor(ENET_EVENT_TYPE_RECEIVE, &m, NetRefuse));
  EXPECT_NE(m.reason.find("no computer wrestler is free"), std::string::npos) << m.reason;

  // The cheat: the host's first row, then dropped for it.
  m = NetMessage();
  m.type = NetInputs;
  m.tick = firstTick;
  m.eventCount = 1;
  m.events[0] = keyEvent(true, 0x48);
  m.events[0].source = 0;
  cheat.send(encodeNetMessage(m));
  EXPECT_TRUE(cheat.waitFor(ENET_EVENT_TYPE_DISCONNECT, nullptr));

  EXPECT_TRUE(silent.waitFor(ENET_EVENT_TYPE_DISCONNECT, nullptr));
  std::vector<SimOutput> runs = {host.finish(), joiner.finish()};
  expectAgreement(runs, 900);
  EXPECT_NE(runs[0].otherLines.find("input for another machine's players"), std::string::npos) << runs[0].otherLines;
  // The cheat's wrestler plays on as a computer; the others as they were.
  std::vector<int> expected = {0, 0, 0, 2};
  expected[static_cast<size_t>(cheatSource)] = 2;
  EXPECT_EQ(kinds(runs[0].at("tick", 900)), expected);
}

TEST(NetPlay, EachMachinesReplayPlaysTheMatchAgain) {
  const std::string hostFile = ::testing::TempDir() + "net_replay_host_" + std::to_string(getpid()) + ".tbr";
  const std::string joinerFile = ::testing::TempDir() + "net_replay_joiner_" + std::to_string(getpid()) + ".tbr";
  SimProcess host("host", "--net-host 0 --men 3 --humans 1 --ticks 720 --record " + hostFile + " " + playerKeys);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess joiner("joiner", joinArgs(port) + "--humans 1 --ticks 720 --record " + joinerFile + " " + playerKeys);
  std::vector<SimOutput> runs = {host.finish(), joiner.finish()};
  ASSERT_EQ(runs[0].status, 0) << runs[0].otherLines;
  ASSERT_EQ(runs[1].status, 0) << runs[1].otherLines;
  const std::string hash = runs[0].all("end")[0]["hash"];
  for (const std::string& file : {hostFile, joinerFile}) {
    SCOPED_TRACE(file);
    const SimOutput replay = runSimEvents("--replay " + file);
    ASSERT_EQ(replay.status, 0) << replay.otherLines;
    const auto end = replay.all("end").at(0);
    EXPECT_EQ(end["replayVerified"], true);
    EXPECT_EQ(end["tick"], 720);
    EXPECT_EQ(end["hash"], hash);
    std::remove(file.c_str());
  }
}

// A rematch online: every machine keeps both matches, whole. A machine runs
// a few ticks ahead of the last confirmed one, so it has already begun the
// rematch when the old match's last ticks are confirmed and recorded; the
// recorder must see each confirmed tick with its own match.
TEST(NetPlay, ARematchKeepsBothMatchesOnEveryMachine) {
  const std::string base = ::testing::TempDir() + "net_rematch_" + std::to_string(getpid());
  const std::string folders[2] = {base + "_host", base + "_joiner"};
  for (const std::string& f : folders) {
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
  }
  // Both players hold their hands down until they fall: the computer wins,
  // and the host's Space starts the next match.
  const std::string fall = "--ticks 1200 --net-lag 40 --key 1:0x50:down --key 700:0x50:up ";
  SimProcess host("host", "--net-host 0 --men 3 --humans 1 --key 950:0x39:down --key 953:0x39:up " + fall +
                              "--record-dir " + folders[0]);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess joiner("joiner", joinArgs(port) + "--humans 1 " + fall + "--record-dir " + folders[1]);
  const std::vector<SimOutput> runs = {host.finish(), joiner.finish()};
  std::vector<int> lengths[2];
  for (int m = 0; m < 2; m++) {
    ASSERT_EQ(runs[m].status, 0) << runs[m].otherLines;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folders[m])) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u) << folders[m];
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      const SimOutput replay = runSimEvents("--replay " + file);
      const auto end = replay.all("end").at(0);
      EXPECT_EQ(end["replayVerified"], true);
      lengths[m].push_back(end["tick"]);
    }
    std::filesystem::remove_all(folders[m]);
  }
  EXPECT_EQ(lengths[0], lengths[1]);
  EXPECT_GT(lengths[0].at(0), 900);
}

TEST(NetPlay, AMachineThatGoesApartLeavesAndTheOthersPlayOn) {
  const std::string apartFile = ::testing::TempDir() + "net_apart_" + std::to_string(getpid()) + ".tbr";
  const std::string common = "--humans 1 --ticks 1200 --trace 60 ";
  SimProcess host("host", "--net-host 0 --net-peers 2 --men 3 " + common);
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  SimProcess good("good", joinArgs(port) + common + playerKeys);
  // On this joiner alone, the host's player starts the bout at tick 10.
  SimProcess apart("apart", joinArgs(port) + common + "--record " + apartFile, "GRAPPLER_NET_TEST_DIVERGE_AT=10");
  const SimOutput dropped = apart.finish();
  std::vector<SimOutput> runs = {host.finish(), good.finish()};
  // The host and the other joiner play the whole match, the same.
  ASSERT_EQ(runs[0].all("end").size(), 1u) << runs[0].otherLines;
  EXPECT_EQ(runs[0].status, 0) << runs[0].otherLines;
  EXPECT_EQ(runs[1].status, 0) << runs[1].otherLines;
  for (const SimOutput& run : runs) {
    const auto end = run.all("end").at(0);
    EXPECT_EQ(end["tick"], 1200);
    EXPECT_EQ(end["hash"], runs[0].all("end")[0]["hash"]);
    EXPECT_EQ(end["peersLeft"], 1);
    EXPECT_TRUE(end["netError"].is_null()) << end["netError"];
  }
  EXPECT_EQ(ticks(runs[1]), ticks(runs[0]));
  EXPECT_EQ(runs[1].all("end")[0]["desyncs"], 0);
  EXPECT_NE(runs[0].otherLines.find("world hash differs"), std::string::npos) << runs[0].otherLines;
  // Its wrestler (the slot of its source) plays on as a computer.
  ASSERT_FALSE(dropped.all("net").empty()) << dropped.otherLines;
  std::vector<int> expected = {0, 0, 0};
  expected.at(dropped.all("net")[0]["source"].get<size_t>()) = 2;
  EXPECT_EQ(kinds(runs[0].at("tick", 1200)), expected);
  // The one that went apart is told, with the tick, soon after, and keeps its replay.
  EXPECT_EQ(dropped.status, 1) << dropped.otherLines;
  ASSERT_EQ(dropped.all("end").size(), 1u) << dropped.otherLines;
  const auto end = dropped.all("end")[0];
  EXPECT_EQ(end["desyncs"], 1);
  const std::string why = end["netError"].is_string() ? end["netError"].get<std::string>() : "";
  EXPECT_NE(why.find("went apart on this machine at tick "), std::string::npos) << why;
  EXPECT_LE(end["tick"].get<int>(), 3 * 120 + 60);
  Replay replay;
  std::string error;
  EXPECT_TRUE(readReplayFile(apartFile, replay, error)) << error;
  std::remove(apartFile.c_str());
}

TEST(NetPlay, AMachineJoinsARunningMatchAndTakesOverAComputer) {
  SimProcess host("host", "--net-host 0 --net-start-alone --men 3 --humans 1 --clock 5 --ticks 1500 --trace 100 " +
                              std::string(playerKeys));
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  // Well into the match (about tick 720), a joiner comes and catches up.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  SimProcess late("late", joinArgs(port) + "--humans 1 --ticks 1500 --trace 100 --key 1300:0x48:down");
  std::vector<SimOutput> runs = {host.finish(), late.finish()};
  expectAgreement(runs, 1500);
  // A computer until its announced tick, its player's after.
  EXPECT_EQ(kinds(runs[1].at("tick", 600)), (std::vector<int>{0, 2, 2}));
  EXPECT_EQ(kinds(runs[1].at("tick", 1500)), (std::vector<int>{0, 0, 2}));
  EXPECT_NE(runs[0].otherLines.find("joins the running match at tick"), std::string::npos) << runs[0].otherLines;
}

TEST(NetPlay, AJoinerThatNeverCatchesUpHoldsTheMatchOnlyBriefly) {
  SimProcess host("host", "--net-host 0 --net-start-alone --men 2 --humans 1 --ticks 600 --trace 100");
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  // Once the match runs: a machine that comes before the first tick joins the start.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  RawClient stuck(port);
  ASSERT_TRUE(stuck.connected());
  stuck.send(hello());
  NetMessage m;
  ASSERT_TRUE(stuck.waitFor(ENET_EVENT_TYPE_RECEIVE, &m, NetStart));
  EXPECT_GT(m.firstInput, m.nowTick);
  // It says nothing more: its wrestler goes back to the computer and the host ends its match.
  const SimOutput run = host.finish();
  EXPECT_EQ(run.status, 0) << run.otherLines;
  EXPECT_EQ(run.all("end").at(0)["tick"], 600);
  EXPECT_EQ(run.all("end").at(0)["peersLeft"], 1);
  EXPECT_NE(run.otherLines.find("did not catch up"), std::string::npos) << run.otherLines;
}

TEST(NetPlay, SilentStrangersDoNotKeepAPlayerOut) {
  SimProcess host("host", "--net-host 0 --men 2 --humans 1 --ticks 240 --trace 120");
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  std::vector<std::unique_ptr<RawClient>> silent;
  for (int i = 0; i < 48; i++) silent.push_back(std::make_unique<RawClient>(port, false));
  // Half a second for their handshakes: all 48 are connected and silent when the player comes.
  for (int round = 0; round < 50; round++) {
    for (auto& s : silent) s->connect();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  SimProcess player("player", joinArgs(port) + "--humans 1 --ticks 240 --trace 120");
  expectAgreement({host.finish(), player.finish()}, 240);
}

TEST(NetPlay, AnOversizedMessageDropsItsSenderWithAReason) {
  SimProcess host("host", "--net-host 0 --men 2 --humans 1 --ticks 600 --trace 100");
  const int port = host.listeningPort();
  ASSERT_GT(port, 0);
  RawClient big(port);
  ASSERT_TRUE(big.connected());
  big.send(hello());
  NetMessage m;
  ASSERT_TRUE(big.waitFor(ENET_EVENT_TYPE_RECEIVE, &m, NetStart));
  big.send(std::vector<uint8_t>(70000, NetInputs));
  ASSERT_TRUE(big.waitFor(ENET_EVENT_TYPE_RECEIVE, &m, NetStop));
  EXPECT_NE(m.reason.find("70000 bytes, over the limit"), std::string::npos) << m.reason;
  // The host plays its match to the end, the big one's wrestler a computer.
  const SimOutput run = host.finish();
  EXPECT_EQ(run.status, 0) << run.otherLines;
  EXPECT_EQ(run.all("end").at(0)["tick"], 600);
  EXPECT_EQ(run.all("end").at(0)["peersLeft"], 1);
}
}  // namespace
