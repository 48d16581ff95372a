// The runner's world dump of a small arena: boxes, cuts, and a box that
// falls onto a cut block and rests there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string runSim(const std::string& args) {
  std::string command = std::string(GRAPPLER_SIM_PATH) + " " + args + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The k-th box record (0-based) of the world event starting at `from`.
std::string boxRecord(const std::string& out, size_t from, int k) {
  size_t at = out.find("\"boxes\":[", from);
  for (int i = 0; i <= k && at != std::string::npos; i++) at = out.find("{\"pos\"", at + 1);
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('}', at) - at + 1);
}

TEST(PhysicsSimWorld, DumpsTheBoxesOfAnArenaAndTheirMotion) {
  const char* path = "physics_sim_world_test.tbm";
  FILE* file = std::fopen(path, "w");
  ASSERT_NE(file, nullptr);
  std::fputs("addbox(vec(1,1,1),vec(0,5,0),3,0);\n"        // falls onto the half block
             "addbox(vec(2,1,1),vec(0,0,0),1,1);\n"        // static, cut to its upper half
             "cutplane(vec(0,1,0),0);\n"
             "addbox(vec(1,1,1),vec(9,5,0),2,0);\n"        // cut away entirely
             "cutplane(vec(0,1,0),5);\n",
             file);
  std::fclose(file);
  std::string out = runSim(std::string("--mod ") + path + " --world --ticks 400 --trace 400");
  std::remove(path);

  size_t first = out.find("{\"event\":\"world\",\"tick\":0,");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(boxRecord(out, first, 1),
            "{\"pos\":[0,5,0],\"volume6\":48,\"mass\":48,\"static\":false,\"disabled\":false,\"material\":3,"
            "\"faces\":6,\"tag\":0,\"breakThreshold\":100000}");
  EXPECT_NE(boxRecord(out, first, 2).find("\"volume6\":48,\"mass\":9.99999961e+35,\"static\":true"), std::string::npos);
  EXPECT_NE(boxRecord(out, first, 3).find("\"volume6\":0,\"mass\":0,\"static\":false,\"disabled\":true"),
            std::string::npos);
  EXPECT_NE(boxRecord(out, first, 3).find("\"faces\":0"), std::string::npos);
  EXPECT_NE(out.find("\"boxes\":4}"), std::string::npos) << "the tick event counts the boxes";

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
