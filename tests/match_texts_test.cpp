// Standings and the texts of the game flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "render/match_texts.h"
#include "sim/simulation.h"

namespace {

// One captured call to the text sink; the text is copied into a std::string, so it outlives the
// caller's buffer.
struct Queued {
  float x, y;
  std::string text;
  uint32_t colour;
};
// Every text queued since the last clear, in call order; the tests check texts by their position
// in this list.
std::vector<Queued> queued;
void record(float x, float y, const char* text, uint32_t colour) { queued.push_back({x, y, text, colour}); }

class MatchTexts : public ::testing::Test {
 protected:
  // Installs the recorder and resets the fields the text code reads: no wrestler holds a place
  // (-1), no humans, tick 0, fighting state. Each test then sets only what it needs.
  void SetUp() override {
    queued.clear();
    savedSink = matchTextSink;
    matchTextSink = record;
    world.gameState = StateFighting;
    world.tickCount = 0;
    for (int& p : world.placeOf) p = -1;
    world.humanCount = 0;
  }
  // Restoring the saved sink keeps later tests in the same binary from writing into this fixture's
  // list.
  void TearDown() override { matchTextSink = savedSink; }
  void (*savedSink)(float, float, const char*, uint32_t) = nullptr;
};

TEST_F(MatchTexts, LabelsNameKeyboardPlayersOnlyForTheFirstTwo) {
  struct Case {
    int index, kind;
    const char* label;
  };
  // Only indices 0 and 1 get a suffix, and only with kinds 0 or 1. Kind 2 has none, and indices 2
  // and 3 have none whatever their kind.
  for (const Case& c : {Case{0, 0, "Blue guy (player)"}, Case{1, 1, "Grey guy (player2)"},
                        Case{0, 2, "Blue guy"}, Case{1, 2, "Grey guy"}, Case{2, 0, "Brown guy"},
                        Case{3, 1, "Green guy"}})
    EXPECT_STREQ(wrestlerLabel(c.index, c.kind), c.label) << c.index << "," << c.kind;
}

TEST_F(MatchTexts, StandingsSkipOpenPlacesWithoutAGap) {
  world.placeOf[0] = 2;
  world.placeOf[2] = 0;  // place 2 still open
  // Kind per wrestler index; kind 0 gives wrestler 0 the "(player)" suffix.
  const int kinds[4] = {0, 2, 2, 2};
  queueStandings(3, kinds);
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_EQ(queued[0].text, "1");
  EXPECT_FLOAT_EQ(queued[0].x, -0.2f);
  EXPECT_FLOAT_EQ(queued[0].y, 0.5f);
  EXPECT_EQ(queued[1].text, "Brown guy");
  EXPECT_EQ(queued[1].colour, 0xe0c08000u);
  EXPECT_EQ(queued[2].text, "3");
  EXPECT_FLOAT_EQ(queued[2].y, 0.45f);
  EXPECT_EQ(queued[3].text, "Blue guy (player)");
}

// A place is set here, yet the hidden-part state alone suppresses every standings text.
TEST_F(MatchTexts, HiddenPartShowsNoStandings) {
  world.gameState = StateHiddenPart;
  world.placeOf[0] = 0;
  const int kinds[4] = {2, 2, 2, 2};
  queueStandings(1, kinds);
  EXPECT_TRUE(queued.empty());
}

// Each block names its player and keys, turning among them; with players,
// a line says what starts the bout (and which key player 2 holds).
TEST_F(MatchTexts, ControlsHelpNamesEachBlockAndWhatStartsTheBout) {
  world.gameState = StateWaiting;
  struct Case {
    int humans;
    std::vector<std::string> starts;  // the texts' beginnings, in order
    const char* startLine;            // "" when there is none
  } cases[] = {
      {0, {"Player 1: arrow keys\n"}, ""},
      {1, {"Player 1: arrow keys\n", "The bout starts"}, "hold DOWN until your hands touch"},
      {2, {"Player 1: arrow keys\n", "Player 2: W A S D\n", "The bout starts"}, "hold DOWN (player 2: S)"},
  };
  // The list is cleared for each case because SetUp runs once for the whole loop.
  for (const Case& c : cases) {
    queued.clear();
    world.humanCount = c.humans;
    queueMatchTexts();
    ASSERT_EQ(queued.size(), c.starts.size()) << c.humans;
    // rfind with position 0 only matches at the start, so this is a prefix check.
    for (size_t i = 0; i < c.starts.size(); ++i)
      EXPECT_EQ(queued[i].text.rfind(c.starts[i], 0), 0u) << c.humans << ": " << queued[i].text;
    EXPECT_NE(queued[0].text.find("LEFT/RIGHT - turn"), std::string::npos);
    if (c.humans == 2) {
      EXPECT_FLOAT_EQ(queued[1].x, -0.8f);
      EXPECT_NE(queued[1].text.find("A/D   - turn"), std::string::npos);
    }
    // An empty startLine means no start line is checked.
    if (*c.startLine) {
      EXPECT_NE(queued.back().text.find(c.startLine), std::string::npos) << queued.back().text;
    }
  }
}

TEST_F(MatchTexts, RestartPromptInTheOverState) {
  world.gameState = StateOver;
  queueMatchTexts();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].text, "Space to restart game");
  EXPECT_EQ(queued[0].colour, 0xc0c0c0c0u);
}

// Tick 999 still shows two texts; from tick 1000 only the title remains.
TEST_F(MatchTexts, HiddenPartHelpDisappearsAfterAThousandTicks) {
  world.tickCount = 999;
  queueHiddenPartTexts();
  EXPECT_EQ(queued.size(), 2u);
  queued.clear();
  world.tickCount = 1000;
  queueHiddenPartTexts();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].text, "Hidden Part");
}

TEST_F(MatchTexts, MenuShowsTitleMottoAndAddress) {
  world.menuThrown = 1;
  queueMenuTexts();
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[0].text, "Tumblefolk");
  EXPECT_FLOAT_EQ(queued[0].x, -0.2f);
  EXPECT_FLOAT_EQ(queued[0].y, 0.56f);
  EXPECT_EQ(queued[0].colour, 0xc08080ffu);
  EXPECT_EQ(queued[1].text, "\"Tested on party animals\"");
  EXPECT_FLOAT_EQ(queued[1].x, 0.27f);
  EXPECT_FLOAT_EQ(queued[2].x, -0.85f);
  EXPECT_FLOAT_EQ(queued[2].y, -0.5f);
}

// Before the first throw the hint is the second of four texts. After a throw, no text may be the
// hint.
TEST_F(MatchTexts, MenuSaysHowToChooseUntilTheFirstThrow) {
  world.menuThrown = 0;
  queueMenuTexts();
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_EQ(queued[1].text, "Click a sign to throw a box at it");
  queued.clear();
  world.menuThrown = 1;
  queueMenuTexts();
  for (const auto& q : queued) EXPECT_NE(q.text, "Click a sign to throw a box at it");
}

}  // namespace
