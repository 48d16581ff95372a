// The headless runner's --sounds: what the game asks of audio, tick by tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_runner.h"

namespace {

// The lines of one event kind.
std::vector<std::string> eventsOf(const std::string& out, const std::string& event) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(line, nullptr, false);
    if (parsed.is_object() && parsed.value("event", "") == event) lines.push_back(line);
  }
  return lines;
}

// A number field of a one-line JSON event; NaN when it is missing or not a number.
double field(const std::string& line, const std::string& name) {
  const nlohmann::ordered_json event = nlohmann::ordered_json::parse(line, nullptr, false);
  if (!event.is_object() || !event.contains(name) || !event[name].is_number()) return NAN;
  return event[name].get<double>();
}

// The first tick event whose `name` field has `value`; -1 when none.
int firstTickWith(const std::string& out, const std::string& name, double value) {
  for (const std::string& line : eventsOf(out, "tick"))
    if (field(line, name) == value) return static_cast<int>(field(line, "tick"));
  return -1;
}

TEST(SimSounds, MusicStartsAtTheMenuTuneAndRestartsWhereTheGameAsks) {
  struct Case {
    const char* args;
    std::vector<std::pair<int, int>> starts;  // tick, order; -1: the first tick in state 0
  } cases[] = {
      {"--ticks 60 --key 30:1:down", {{0, 3}, {0, 6}, {31, 3}}},  // a match, then Esc to the menu
      {"--menu --ticks 400 --click 200:535,328 --trace 1", {{0, 3}, {-1, 6}}},  // a sign starts a match
  };
  for (const Case& c : cases) {
    CommandRun run = runSim(std::string(c.args) + " --sounds");
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> music = eventsOf(run.out, "music");
    ASSERT_EQ(music.size(), c.starts.size()) << c.args;
    for (size_t i = 0; i < music.size(); ++i) {
      int tick = c.starts[i].first >= 0 ? c.starts[i].first : firstTickWith(run.out, "state", 0);
      EXPECT_EQ(field(music[i], "tick"), tick) << c.args << ": " << music[i];
      EXPECT_EQ(field(music[i], "order"), c.starts[i].second) << c.args << ": " << music[i];
    }
  }
  CommandRun quiet = runSim("--ticks 200 --men 4");
  EXPECT_TRUE(eventsOf(quiet.out, "music").empty() && eventsOf(quiet.out, "sound").empty()) << "only when asked";
}

// A thrown box breaks a menu sign: its break sound comes on the tick the
// sign is chosen, and every impact shows its level and the gain applied.
TEST(SimSounds, EachSoundShowsItsTickLevelAndTheGainApplied) {
  const std::string args = "--menu --ticks 300 --click 200:535,328 --trace 1 --sounds";
  CommandRun run = runSim(args);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(runSim(args).out, run.out) << "the same run hears the same";
  std::vector<std::string> sounds = eventsOf(run.out, "sound");
  ASSERT_FALSE(sounds.empty());
  int breakTick = -1, loudHits = 0, previousTick = 0;
  for (const std::string& s : sounds) {
    int tick = static_cast<int>(field(s, "tick"));
    double id = field(s, "id"), loudness = field(s, "loudness"), gain = field(s, "gain");
    EXPECT_GE(tick, previousTick) << s;
    EXPECT_LE(tick, 300) << s;
    previousTick = tick;
    EXPECT_TRUE(id >= 0 && id <= 6) << s;
    EXPECT_GT(field(s, "pitch"), 0.0) << s;
    // Full volume at or above 1; below it, the level in decibels (to 0.01).
    if (loudness >= 1.0) {
      EXPECT_EQ(gain, 0.0) << s;
      ++loudHits;
    } else {
      EXPECT_NEAR(gain, 20.0 * std::log10(loudness), 0.011) << s;
    }
    if (id == 1 && breakTick < 0) {
      breakTick = tick;
      EXPECT_EQ(loudness, 0.25) << s;
    }
  }
  EXPECT_GT(loudHits, 0);
  ASSERT_GT(breakTick, 0) << "the sign breaks";
  EXPECT_EQ(breakTick, firstTickWith(run.out, "selectedMenuItem", 18));
}

}  // namespace
