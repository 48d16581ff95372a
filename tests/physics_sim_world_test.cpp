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

}  // namespace
