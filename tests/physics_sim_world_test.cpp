// The runner's world dump of a small arena: boxes, cuts, and a box that
// falls onto a cut block and rests there.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cstdio>
#include <string>

namespace {

// The k-th box record (0-based) of the world event starting at `from`.
std::string boxRecord(const std::string& out, size_t from, int k) {
  size_t at = out.find("\"boxes\":[", from);
  for (int i = 0; i <= k && at != std::string::npos; i++) at = out.find("{\"pos\"", at + 1);
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('}', at) - at + 1);
}

TEST(PhysicsSimWorld, DumpsTheBoxesOfAnArenaAndTheirMotion) {
  std::string path = writeTestFile(".tbm",
                                   "addbox(vec(1,1,1),vec(0,5,0),3,0);\n"  // falls onto the half block
                                   "addbox(vec(2,1,1),vec(0,0,0),1,1);\n"  // static, cut to its upper half
                                   "cutplane(vec(0,1,0),0);\n"
                                   "addbox(vec(1,1,1),vec(9,5,0),2,0);\n"  // cut away entirely
                                   "cutplane(vec(0,1,0),5);\n");
  std::string out = runSim("--mod " + path + " --world --ticks 400 --trace 400").out;
  std::remove(path.c_str());

  size_t first = out.find("{\"event\":\"world\",\"tick\":0,");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(boxRecord(out, first, 1),
            "{\"pos\":[0,5,0],\"volume6\":48,\"mass\":48,\"static\":false,\"disabled\":false,\"material\":3,"
            "\"faces\":6,\"tag\":0,\"breakThreshold\":100000}");
  EXPECT_NE(boxRecord(out, first, 2).find("\"volume6\":48,\"mass\":9.99999961e+35,\"static\":true"), std::string::npos);
  EXPECT_NE(boxRecord(out, first, 3).find("\"volume6\":0,\"mass\":0,\"static\":false,\"disabled\":true"),
            std::string::npos);
  EXPECT_NE(boxRecord(out, first, 3).find("\"faces\":0"), std::string::npos);
  EXPECT_NE(out.find("\"boxes\":4,"), std::string::npos) << "the tick event counts the boxes";

  size_t last = out.find("{\"event\":\"world\",\"tick\":400,");
  ASSERT_NE(last, std::string::npos) << out;
  float x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(boxRecord(out, last, 1).c_str(), "{\"pos\":[%f,%f,%f]", &x, &y, &z), 3);
  // On the half block's top at y = 0.5: landing overlaps by up to a step's
  // travel, and the box falls asleep once the penalty lift is slower than
  // the sleep threshold, so it may rest a little below 1.5, never through.
  EXPECT_GT(y, 1.25f);
  EXPECT_LT(y, 1.51f);
  EXPECT_NEAR(x, 0.0f, 0.01f);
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
    std::string out = runSim("--mod " + path + " --men " + std::to_string(c.men) + " --world --ticks 20").out;
    std::remove(path.c_str());
    std::string label = std::to_string(c.boxes) + " boxes, " + std::to_string(c.men) + " men";
    size_t last = out.find("{\"event\":\"world\",\"tick\":20,");
    ASSERT_NE(last, std::string::npos) << label << out;
    // Whole wrestlers: 14 joints each, all of them placed.
    std::string whole = "\"joints\":" + std::to_string(14 * c.men) + ",\"wrestlers\":" + std::to_string(c.men) + ",";
    EXPECT_NE(out.find(whole, last), std::string::npos) << label;
    const char* refusal = "\"error\":\"Too many boxes: at most 512 in a world, the ground included\"";
    EXPECT_EQ(out.find(refusal, last) != std::string::npos, c.refused) << label;
    EXPECT_NE(out.find("\"contactsDropped\":0}", last), std::string::npos) << label;
  }
}

}  // namespace
