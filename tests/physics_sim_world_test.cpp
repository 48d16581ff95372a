// The runner's world dump of a small arena: boxes, cuts, and a box that
// falls onto a cut block and rests there.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

TEST(PhysicsSimWorld, DumpsTheBoxesOfAnArenaAndTheirMotion) {
  std::string path = writeTestFile(".tbm",
                                   "addbox(vec(1,1,1),vec(0,5,0),3,0);\n"  // falls onto the half block
                                   "addbox(vec(2,1,1),vec(0,0,0),1,1);\n"  // static, cut to its upper half
                                   "cutplane(vec(0,1,0),0);\n"
                                   "addbox(vec(1,1,1),vec(9,5,0),2,0);\n"  // cut away entirely
                                   "cutplane(vec(0,1,0),5);\n");
  SimOutput run = runSimEvents("--mod " + path + " --world --ticks 400 --trace 400");
  std::remove(path.c_str());

  const nlohmann::ordered_json first = run.at("world", 0);
  ASSERT_FALSE(first.is_null()) << run.otherLines;
  ASSERT_EQ(first["boxes"].size(), 4u);
  EXPECT_EQ(first["boxes"][1], nlohmann::ordered_json::parse(R"({"pos":[0,5,0],"quat":[1,0,0,0],"vel":[0,0,0],)"
                                                     R"("angVel":[0,0,0],"asleep":false,"volume6":48,"mass":48,"static":false,)"
                                                     R"("disabled":false,"material":3,"faces":6,"tag":0,"breakThreshold":100000})"));
  const nlohmann::ordered_json& halfBlock = first["boxes"][2];
  EXPECT_EQ(halfBlock["volume6"], 48);
  EXPECT_FLOAT_EQ(halfBlock["mass"].get<float>(), 1e36f);
  EXPECT_EQ(halfBlock["static"], true);
  const nlohmann::ordered_json& cutAway = first["boxes"][3];
  EXPECT_EQ(cutAway["volume6"], 0);
  EXPECT_EQ(cutAway["mass"], 0);
  EXPECT_EQ(cutAway["static"], false);
  EXPECT_EQ(cutAway["disabled"], true);
  EXPECT_EQ(cutAway["faces"], 0);
  const nlohmann::ordered_json tick = run.at("tick", 400);
  ASSERT_FALSE(tick.is_null());
  EXPECT_EQ(tick["boxes"], 4) << "the tick event counts the boxes";

  const nlohmann::ordered_json last = run.at("world", 400);
  ASSERT_FALSE(last.is_null());
  const nlohmann::ordered_json& pos = last["boxes"][1]["pos"];
  // On the half block's top at y = 0.5, a few thousandths deep at most,
  // upright, still and asleep.
  EXPECT_GT(pos[1].get<float>(), 1.49f);
  EXPECT_LT(pos[1].get<float>(), 1.51f);
  EXPECT_NEAR(pos[0].get<float>(), 0.0f, 0.01f);
  EXPECT_NEAR(last["boxes"][1]["quat"][0].get<float>(), 1.0f, 1e-4f);
  EXPECT_LT(std::fabs(last["boxes"][1]["vel"][0].get<float>()), 1e-3f);
  EXPECT_EQ(last["boxes"][1]["asleep"], true);
}

// An arena must leave room in the box table for every wrestler the match
// places; one that does not is refused as a whole, never played with
// wrestlers missing their bodies.
TEST(PhysicsSimWorld, NearlyFullArenaHasWholeWrestlersOrIsRefused) {
  struct Case {
    int boxes;        // loose boxes besides the ground
    int men;
    bool spotsFirst;  // the start spots come before the boxes in the text
    bool refused;
  };
  const Case cases[] = {
      {451, 4, false, false},  // 452 + 60 = 512: just fits
      {452, 4, false, true},
      {452, 4, true, true},
      {452, 2, false, false},
  };
  const std::string spots =
      "man(vec(0,0,0-20),vec(0,0,1),0);man(vec(0,0,20),vec(0,0,0-1),0);"
      "man(vec(20,0,0),vec(0-1,0,0),0);man(vec(0-20,0,0),vec(1,0,0),0);\n";
  for (const Case& c : cases) {
    std::string boxes = "repeat(" + std::to_string(c.boxes) + "){ addbox(vec(0.5,0.5,0.5),vec(0,0-9,0),1,1); };\n";
    std::string path = writeTestFile(".tbm", c.spotsFirst ? spots + boxes : boxes + spots);
    const SimOutput run = runSimEvents("--mod " + path + " --men " + std::to_string(c.men) + " --world --ticks 20");
    std::remove(path.c_str());
    std::string label = std::to_string(c.boxes) + " boxes, " + std::to_string(c.men) + " men";
    const nlohmann::ordered_json last = run.at("world", 20);
    ASSERT_FALSE(last.is_null()) << label << run.otherLines;
    const bool refused = last["error"] == "Too many boxes: at most 512 in a world, the ground included";
    EXPECT_EQ(refused, c.refused) << label << last["error"];
    // Whole wrestlers, 14 joints each, all of them placed; a refused arena places none.
    const int placed = c.refused ? 0 : c.men;
    EXPECT_EQ(last["joints"], 14 * placed) << label;
    EXPECT_EQ(last["wrestlers"], placed) << label;
    EXPECT_EQ(last["contactsDropped"], 0) << label;
  }
}

}  // namespace
