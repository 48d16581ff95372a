// grappler-sim --shot: a tick drawn by the real renderer into a BMP file.
#include <gtest/gtest.h>

#include "tests/command_runner.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Where the runner cannot draw, it says so on one line and exits with status 2.
bool noDisplay(const CommandRun& run) { return run.status == 2 && run.out.find("--shot cannot draw") != std::string::npos; }

TEST(SimShot, WritesTheTicksPictureAtTheAskedSize) {
  char dir[] = "/tmp/grappler-simshot-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string early = std::string(dir) + "/early.bmp", late = std::string(dir) + "/late.bmp";
  CommandRun run = runSim("--ticks 33 --lights 1 --size 160x120 --shot 1:" + early + " --shot 33:" + late);
  if (noDisplay(run)) GTEST_SKIP() << run.out;
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<uint8_t> a = readFile(early), b = readFile(late);
  std::remove(early.c_str());
  std::remove(late.c_str());
  rmdir(dir);
  ASSERT_EQ(a.size(), 54u + 4 * 160 * 120);
  ASSERT_EQ(b.size(), a.size());
  EXPECT_EQ(read32(&a[18]), 160u);
  EXPECT_EQ(read32(&a[22]), 120u);
  // The match fades in: nearly black one tick in, bright at tick 32 and later.
  long sumEarly = 0, sumLate = 0;
  for (size_t i = 54; i < a.size(); i += 4) {
    sumEarly += a[i] + a[i + 1] + a[i + 2];
    sumLate += b[i] + b[i + 1] + b[i + 2];
  }
  EXPECT_GT(sumLate, 10 * sumEarly + 1000);
}

TEST(SimShot, ShotAfterTheLastTickIsABadArgument) {
  CommandRun run = runSim("--ticks 10 --shot 11:/tmp/never.bmp");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("beyond --ticks"), std::string::npos) << run.out;
}

TEST(SimShot, UnwritableFileFailsWithStatusTwo) {
  CommandRun run = runSim("--ticks 2 --size 64x48 --shot 1:/nonexistent/dir/x.bmp");
  if (noDisplay(run)) GTEST_SKIP() << run.out;
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("cannot write"), std::string::npos) << run.out;
}

}  // namespace
