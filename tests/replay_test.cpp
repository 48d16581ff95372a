// Replays: recorded matches play back to the same world, damaged files are
// refused with a message, the game keeps its newest replays, and a replay
// becomes a video.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/replay.h"
#include "sim/simulation.h"
#include "tests/command_runner.h"

namespace {

// A field of a one-line JSON event, as JSON text ("" when the line or field is missing).
std::string field(const std::string& line, const std::string& name) {
  // Parsing with exceptions turned off yields a discarded value for bad text, which is not an
  // object, so a malformed line gives "" like a missing field. dump() returns JSON text, so a
  // number 2 comes back as "2", null as "null" and a string keeps its quotes.
  const nlohmann::ordered_json event = nlohmann::ordered_json::parse(line, nullptr, false);
  if (!event.is_object() || !event.contains(name)) return "";
  return event[name].dump();
}

// The runner's end event line.
std::string endLine(const std::string& out) {
  // rfind takes the last end event in the output. If that line has no trailing newline, find
  // returns npos, and substr clamps the too-large length to the end of the string.
  size_t at = out.rfind("{\"event\":\"end\"");
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::string s = readWholeFile(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The unnamed stream is closed when this statement ends, so the bytes are on disk before the
  // next line runs. Binary mode keeps every byte as given.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX of this local array. The result is copied into folder before the
    // array goes out of scope.
    char pattern[] = "/tmp/grappler-replay-XXXXXX";
    folder = mkdtemp(pattern);
  }
  // Each test's folder is removed with everything in it, so replay files never carry over between
  // tests.
  void TearDown() override { std::system(("rm -rf " + folder).c_str()); }
  std::string folder;
};

// A match with a keyboard player (walking, pushing) recorded by the runner
// to its end.
const char* const recordedMatch =
    "--men 3 --humans 1 --until-over --ticks 6000 --key 30:0x39:down --key 40:0x39:up "
    "--key 200:0x48:down --key 900:0x48:up --key 950:0x1D:down --key 960:0x1D:up";

using RunnerReplay = TempFolder;

TEST_F(RunnerReplay, ARecordedMatchReplaysToTheSameHashAndStandings) {
  const std::string file = folder + "/match.tbr";
  CommandRun recorded = runSim(std::string(recordedMatch) + " --record " + file);
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  std::string original = endLine(recorded.out);
  // The runner reports the decided match state as 2. Without a decided match the comparison of
  // standings below would prove little.
  ASSERT_EQ(field(original, "state"), "2") << "the match is decided: " << original;

  CommandRun replayed = runSim("--replay " + file);
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  std::string again = endLine(replayed.out);
  EXPECT_EQ(field(again, "replayVerified"), "true") << again;
  EXPECT_EQ(field(again, "firstDifferingTick"), "null");
  EXPECT_EQ(field(again, "hash"), field(original, "hash"));
  EXPECT_EQ(field(again, "placeOf"), field(original, "placeOf"));
  EXPECT_EQ(field(again, "tick"), field(original, "tick"));
  EXPECT_EQ(field(again, "matchStartTick"), field(original, "matchStartTick"));

  // A stored hash that does not match is reported at its tick.
  Replay replay;
  std::string error;
  ASSERT_TRUE(readReplayFile(file, replay, error)) << error;
  ASSERT_GE(replay.hashes.size(), 2u);
  // Flipping the lowest bit makes the second stored hash wrong. The test expects it to be reported
  // at tick 240, so that is where the second stored hash sits for this recording.
  replay.hashes[1].hash ^= 1;
  ASSERT_TRUE(writeReplayFile(file, replay));
  CommandRun changed = runSim("--replay " + file);
  ASSERT_EQ(changed.status, 0) << changed.out;
  EXPECT_EQ(field(endLine(changed.out), "replayVerified"), "false");
  EXPECT_EQ(field(endLine(changed.out), "firstDifferingTick"), "240");
}

// A match chosen on the menu starts inside a menu tick; its replay must
// rebuild exactly that start.
TEST_F(RunnerReplay, AMatchChosenOnTheMenuReplays) {
  const std::string file = folder + "/menu.tbr";
  // The click at tick 200 picks the match on the menu, and key 0x48 goes down at tick 700, inside
  // the match.
  CommandRun recorded = runSim("--menu --ticks 900 --click 200:535,328 --key 700:0x48:down --record " + file);
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  CommandRun replayed = runSim("--replay " + file);
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  EXPECT_EQ(field(endLine(replayed.out), "replayVerified"), "true") << replayed.out;
  EXPECT_EQ(field(endLine(replayed.out), "hash"), field(endLine(recorded.out), "hash"));
}

// Pad input is recorded like keys: a pad plugged in, joining with Start and
// walking with its stick plays back to the same world, and its wrestler is
// the pad's in the replay too.
TEST_F(RunnerReplay, PadInputsReplay) {
  const std::string file = folder + "/pad.tbr";
  const std::string pads =
      "--men 4 --ticks 900 --trace 900 --pad 10:1:start:down --pad 12:1:start:up --pad 100:1:a:down "
      "--pad 590:1:a:up --pad-axis 620:1:lefty:-32768 --pad-axis 700:1:leftx:30000 --pad 800:1:detach";
  CommandRun recorded = runSim(pads + " --record " + file);
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  CommandRun replayed = runSim("--replay " + file + " --trace 700");
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  EXPECT_EQ(field(endLine(replayed.out), "replayVerified"), "true") << replayed.out;
  EXPECT_EQ(field(endLine(replayed.out), "hash"), field(endLine(recorded.out), "hash"));
  // The replayed run is traced at tick 700. Before the pad detaches at 800, one wrestler's trace
  // must show controller kind 5.
  EXPECT_NE(replayed.out.find("\"controllerKind\":5"), std::string::npos) << "pad 1 drives a wrestler";
}

// A match decided by tick 1000 and a rematch started with Space at tick 1100:
// --record-dir keeps both, each playing back to the world it was recorded
// in; --record keeps the first whole.
TEST_F(RunnerReplay, ARematchKeepsTheMatchBefore) {
  const std::string run = "--men 2 --clock 7 --ticks 2500 --key 1100:0x39:down --key 1102:0x39:up";
  const std::string dir = folder + "/kept";
  CommandRun recorded = runSim(run + " --record-dir " + dir);
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  std::vector<std::string> files, endTicks;
  // Each pass finds the next replay event. at++ steps past the match just found so the search
  // moves on.
  for (size_t at = 0; (at = recorded.out.find("{\"event\":\"replay\"", at)) != std::string::npos; at++) {
    const std::string line = recorded.out.substr(at, recorded.out.find('\n', at) - at);
    files.push_back(nlohmann::json::parse(line)["file"]);
    endTicks.push_back(field(line, "tick"));
  }
  ASSERT_EQ(files.size(), 2u) << recorded.out;
  // The first match's replay event comes at tick 1101, just after the Space press at 1100. The
  // second comes at tick 2500, the last tick of the run.
  EXPECT_EQ(endTicks, (std::vector<std::string>{"1101", "2500"}));
  // rfind at position 0 is a prefix test: each file lies directly in dir and its name begins with
  // "20".
  for (const std::string& file : files) EXPECT_EQ(file.rfind(dir + "/20", 0), 0u) << file;
  // The first match runs ticks 0 to 1099, so 1100 ticks. The rematch runs from 1101 to 2500, so
  // 2500 - 1101 = 1399 ticks.
  const uint32_t lengths[] = {1100, 1399};
  for (size_t i = 0; i < files.size(); i++) {
    Replay kept;
    std::string error;
    ASSERT_TRUE(readReplayFile(files[i], kept, error)) << error;
    EXPECT_EQ(kept.tickCount, lengths[i]) << files[i];
    CommandRun replayed = runSim("--replay " + files[i]);
    EXPECT_EQ(field(endLine(replayed.out), "replayVerified"), "true") << replayed.out;
    // Only the second replay ends where the whole run ended, so only its hash can match the
    // runner's final end line.
    if (i == 1) {
      EXPECT_EQ(field(endLine(replayed.out), "hash"), field(endLine(recorded.out), "hash"));
    }
  }

  const std::string file = folder + "/first.tbr";
  // With --record alone, the single file holds the first match: 1100 ticks, not the whole
  // 2500-tick run.
  ASSERT_EQ(runSim(run + " --record " + file).status, 0);
  Replay first;
  std::string error;
  ASSERT_TRUE(readReplayFile(file, first, error)) << error;
  EXPECT_EQ(first.tickCount, 1100u);
  // --record and --record-dir together are refused with status 2.
  EXPECT_EQ(runSim("--ticks 10 --record " + file + " --record-dir " + dir).status, 2);
}

TEST_F(RunnerReplay, ABadReplayFileGetsAMessageAndStatusTwo) {
  const std::string good = folder + "/good.tbr";
  ASSERT_EQ(runSim("--ticks 300 --record " + good).status, 0);
  std::vector<uint8_t> bytes = bytesOf(good);
  // Keeping the first half drops the end of the file. The long cast gives the iterator arithmetic
  // a signed offset.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
  std::vector<uint8_t> flipped = bytes;
  // One bit flipped a third of the way in leaves the length right, so only the checksum can catch
  // it.
  flipped[bytes.size() / 3] ^= 0x10;
  const std::string text = "arena text, not a replay\n";
  struct Case {
    const char* name;
    std::vector<uint8_t> content;
    const char* message;
  } cases[] = {
      {"cut.tbr", cut, "is damaged"},
      {"flipped.tbr", flipped, "is damaged: checksum"},
      {"foreign.tbr", std::vector<uint8_t>(text.begin(), text.end()), "is not a replay file"},
  };
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name;
    writeBytes(path, c.content);
    CommandRun run = runSim("--replay " + path);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << ": " << run.out;
    // Exactly one newline means each refusal is a single message line with nothing else printed.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  }
  CommandRun missing = runSim("--replay " + folder + "/none.tbr");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("cannot open"), std::string::npos) << missing.out;
}

// A small valid replay: one tick with one key.
Replay smallReplay() {
  Replay r;
  r.start.menCount = 2;
  r.tickCount = 1;
  r.events = {keyEvent(true, 0x48)};
  r.firstEvent = {0, 1};
  return r;
}

// Every field is checked: a value out of its range names the field.
TEST(ReplayReader, RefusesFieldsOutOfRange) {
  struct Case {
    const char* message;
    void (*spoil)(Replay&);
  } cases[] = {
      {"wrestler count out of range", [](Replay& r) { r.start.menCount = 7; }},
      {"more players than wrestlers", [](Replay& r) { r.start.humanCount = 2, r.start.menCount = 1; }},
      {"generator index out of range", [](Replay& r) { r.start.variationRandom.i97 = 0; }},
      {"generator value outside 0..1", [](Replay& r) { r.start.variationRandom.u[5] = 1.5f; }},
      {"keyboard is neither 0 nor 1", [](Replay& r) { r.start.keyDown[0x48] = 2; }},
      {"camera is not a finite number", [](Replay& r) { r.start.camera.zoom = NAN; }},
      {"unknown event kind 99", [](Replay& r) { r.events[0].kind = 99; }},
      {"unknown event source", [](Replay& r) { r.events[0].source = 3; }},
      {"game state is not a match state", [](Replay& r) { r.start.gameState = 10; }},
      {"arena text holds a zero byte", [](Replay& r) { r.start.arenaText = std::string("a\0b", 3); }},
      {"pad button out of range", [](Replay& r) { r.events[0] = padButtonEvent(0, PadButtonCount, 1); }},
      {"pad axis out of range", [](Replay& r) { r.events[0] = padAxisEvent(4, 0, 100); }},
      {"pad out of range", [](Replay& r) { r.events[0] = padAttachEvent(9, true); }},
      {"window size out of range", [](Replay& r) { r.events[0] = windowEvent(0, 768); }},
      {"pad is neither 0 nor 1", [](Replay& r) { r.start.pads[2].attached = 3; }},
  };
  // The unspoilt replay must decode first. That way each case below fails because of its one
  // spoilt field and not because of the base replay.
  Replay good = smallReplay();
  std::vector<uint8_t> bytes = encodeReplay(good);
  Replay back;
  std::string error;
  ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.events.size(), 1u);
  // Every kind of input comes back as it went in.
  Replay every = smallReplay();
  // One event of each kind, including a pad attached, used and then detached. The start state also
  // sets a pad axis and padCrossX to negative values, to check that signs survive the round trip.
  every.events = {keyEvent(true, 0x48),         clickEvent(512, 300),          pauseEvent(1),
                  padAttachEvent(3, true),      padButtonEvent(3, PadStart, 1), padAxisEvent(3, PadLeftY, -32768),
                  padAttachEvent(3, false),     windowEvent(800, 450)};
  every.firstEvent = {0, uint32_t(every.events.size())};
  every.start.pads[1].attached = 1, every.start.pads[1].axis[PadLeftX] = -12345, every.start.padCrossX = -1;
  bytes = encodeReplay(every);
  ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), back, error)) << error;
  ASSERT_EQ(back.events.size(), every.events.size());
  for (size_t i = 0; i < every.events.size(); i++) {
    const InputEvent &a = every.events[i], &b = back.events[i];
    EXPECT_TRUE(a.kind == b.kind && a.source == b.source && a.code == b.code && a.x == b.x && a.y == b.y) << i;
  }
  EXPECT_EQ(back.start.pads[1].axis[PadLeftX], -12345);
  EXPECT_EQ(back.start.padCrossX, -1);
  // Each case starts from a fresh small replay and changes one field. encodeReplay writes it
  // without complaint, so decodeReplay must refuse it and name that field.
  for (const Case& c : cases) {
    Replay spoilt = smallReplay();
    c.spoil(spoilt);
    bytes = encodeReplay(spoilt);
    EXPECT_FALSE(decodeReplay(bytes.data(), bytes.size(), back, error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.message << " / " << error;
  }
  // A later format is named as such: the version is read before the checksum.
  bytes = encodeReplay(good);
  // Byte 8 of the encoding holds the format version. Raising it also breaks the checksum, yet the
  // message must still be about the version.
  bytes[8] = replayVersion + 1;
  EXPECT_FALSE(decodeReplay(bytes.data(), bytes.size(), back, error));
  EXPECT_NE(error.find("another version"), std::string::npos) << error;
}

using ReplayLibrary = TempFolder;

TEST_F(ReplayLibrary, KeepsTheNewestFiftyUnderTheDataHome) {
  // The old XDG_DATA_HOME value is kept so the test can put it back afterwards.
  const char* saved = std::getenv("XDG_DATA_HOME");
  std::string savedValue = saved ? saved : "";
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  // replayDirectory() is expected to be this fixed path under XDG_DATA_HOME.
  const std::string dir = folder + "/Fernwick/Tumblefolk/replays";
  EXPECT_EQ(replayDirectory(), dir);
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  // 51 old replays, named by minutes 00 to 50. They sort in name order as oldest first.
  for (int i = 0; i < 51; i++) {
    char name[64];
    std::snprintf(name, sizeof name, "/2001-01-01_00-%02d-00.tbr", i);
    writeBytes(dir + name, {1});
  }
  // A file without the .tbr ending must be left alone by the pruning.
  writeBytes(dir + "/notes.txt", {1});

  // Two saves make 53 replay files. Keeping 50 removes the three oldest, minutes 00, 01 and 02,
  // while minute 03 stays.
  std::string path = saveReplayToLibrary(smallReplay());
  ASSERT_FALSE(path.empty());
  std::string second = saveReplayToLibrary(smallReplay());  // the same second: another name
  EXPECT_NE(second, path);
  if (saved) setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");

  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.size() > 4 && n.substr(n.size() - 4) == ".tbr"; }),
            50);
  // The returned paths are full paths. Dropping dir and its slash leaves the bare file names that
  // readdir lists.
  EXPECT_TRUE(has(path.substr(dir.size() + 1)));
  EXPECT_TRUE(has(second.substr(dir.size() + 1)));
  EXPECT_TRUE(has("notes.txt"));
  EXPECT_FALSE(has("2001-01-01_00-00-00.tbr"));
  EXPECT_FALSE(has("2001-01-01_00-02-00.tbr"));
  EXPECT_TRUE(has("2001-01-01_00-03-00.tbr"));
  Replay back;
  std::string error;
  // A saved file must still read back as a valid replay after the pruning.
  EXPECT_TRUE(readReplayFile(path, back, error)) << error;
}

using RunnerDrawing = TempFolder;

// Clicks aim into the simulation: drawing the run at another picture shape
// must not change where the thrown box flies (it once aimed with the
// picture's aspect ratio).
TEST_F(RunnerDrawing, APictureOfAnyShapeLeavesTheWorldAlone) {
  // On the menu a click at tick 200, at (700,300), throws a box. The world hash at the end shows
  // where that box went.
  const std::string clicks = "--menu --ticks 900 --click 200:700,300";
  CommandRun plain = runSim(clicks);
  // The 320x180 picture gives the run a picture shape other than the plain run's.
  CommandRun drawn = runSim(clicks + " --shot 900:" + folder + "/wide.bmp --size 320x180");
  // Without a way to draw, the runner refuses --shot. The test is skipped then rather than failed.
  if (drawn.status == 2 && drawn.out.find("--shot cannot draw") != std::string::npos) GTEST_SKIP() << drawn.out;
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  EXPECT_EQ(field(endLine(drawn.out), "hash"), field(endLine(plain.out), "hash"));
}

using ReplayVideo = TempFolder;

TEST_F(ReplayVideo, AReplayBecomesAVideoOfTheRightSizeAndLength) {
  // Both ffmpeg and ffprobe must be on the PATH, since the video is both written and checked with
  // them.
  if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no ffmpeg";
  const std::string file = folder + "/short.tbr", video = folder + "/short.mp4";
  // 240 ticks become 120 frames at 60 frames a second. That is two seconds of video, one frame for
  // every two ticks.
  ASSERT_EQ(runSim("--ticks 240 --record " + file).status, 0);
  CommandRun run = runSim("--replay " + file + " --video " + video + " --size 160x120 --lights 1");
  if (run.status == 2 && run.out.find("--video cannot draw") != std::string::npos) GTEST_SKIP() << run.out;
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("video: 120 of 120 frames"), std::string::npos) << run.out;
  // -count_frames makes ffprobe decode the whole stream, so nb_read_frames is the real number of
  // frames. r_frame_rate, pix_fmt and the size come from the stream header.
  CommandRun probe = runCommand(
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
      "stream=codec_name,width,height,pix_fmt,nb_read_frames,r_frame_rate -of default=noprint_wrappers=1 " +
      video);
  EXPECT_NE(probe.out.find("codec_name=h264"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("width=160"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("height=120"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("pix_fmt=yuv420p"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("r_frame_rate=60/1"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("nb_read_frames=120"), std::string::npos) << probe.out;
}

}  // namespace
