// The broad phase: it may only leave out pairs the exact distance test would
// refuse, and it hands the rest over in the order the pair search tries them.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "physics/broad_phase.h"

namespace {

CandidatePairs pairs;  // large: kept out of the stack

std::vector<Box> boxesAt(const std::vector<std::pair<Vec3, float>>& placed) {
  std::vector<Box> boxes(placed.size(), Box{});
  for (size_t i = 0; i < placed.size(); i++) {
    boxes[i].position = placed[i].first;
    boxes[i].radius = placed[i].second;
  }
  return boxes;
}

std::set<std::pair<int, int>> listed(const std::vector<Box>& boxes, bool withinReachOnly = false) {
  findCandidatePairs(boxes.data(), int(boxes.size()), pairs, withinReachOnly);
  std::set<std::pair<int, int>> result;
  for (int i = 0; i < int(boxes.size()); i++) {
    for (int k = pairs.first[i]; k < pairs.first[i + 1]; k++) {
      int j = pairs.others[k];
      EXPECT_LT(j, i) << "pair " << i << "," << j;
      if (k > pairs.first[i]) {
        EXPECT_LT(pairs.others[k - 1], j) << "box " << i << "'s list is not ascending";
      }
      result.insert({i, j});
    }
  }
  return result;
}

// The pair search's own test, in the current rounding mode.
bool withinReach(const Box& a, const Box& b) {
  float reach = a.radius + b.radius;
  return lengthSquared(sub(a.position, b.position)) < reach * reach;
}

// Repeatable numbers spread evenly over [-scale/2, scale/2).
struct Scatter {
  uint32_t seed;
  float operator()(float scale) {
    seed = seed * 1664525u + 1013904223u;
    return scale * (float(seed >> 8) / float(1u << 24) - 0.5f);
  }
};

// Boxes in clusters, on far coordinates, with tiny radii, and pairs set at
// their reach exactly and one float step either side of it: every pair the
// exact test keeps must be listed, whichever way the floats round.
TEST(PhysicsBroadPhase, ListsEveryPairWithinReachInSlotOrder) {
  Scatter next{12345};
  std::vector<std::pair<Vec3, float>> placed;
  for (int i = 0; i < 150; i++) placed.push_back({makeVec3(next(30), next(30), next(30)), 0.5f + next(0.9f)});
  for (int i = 0; i < 60; i++) placed.push_back({makeVec3(1e5f + next(4), next(4), 3e4f), 0.75f});
  for (int i = 0; i < 40; i++) placed.push_back({makeVec3(next(1e-3f), 0, 0), 1e-4f});
  for (float gap : {3.0f, 1e-2f, 7e4f}) {
    for (int step = -1; step <= 1; step++) {
      float x = 20.0f + gap * float(step + 1) * 4.0f;
      float apart = gap;
      if (step < 0) apart = std::nextafter(gap, 0.0f);
      if (step > 0) apart = std::nextafter(gap, INFINITY);
      placed.push_back({makeVec3(x, 5, 5), gap * 0.5f});
      placed.push_back({makeVec3(x + apart, 5, 5), gap * 0.5f});
    }
  }
  std::vector<Box> boxes = boxesAt(placed);
  for (size_t i = 0; i < boxes.size(); i += 7) boxes[i].isStatic = 1;

  for (int mode : {FE_DOWNWARD, FE_TONEAREST, FE_UPWARD}) {
    std::fesetround(mode);
    std::set<std::pair<int, int>> found = listed(boxes);
    int needed = 0;
    for (int i = 0; i < int(boxes.size()); i++) {
      for (int j = 0; j < i; j++) {
        if (boxes[i].isStatic && boxes[j].isStatic) continue;
        if (!withinReach(boxes[i], boxes[j])) continue;
        needed += 1;
        EXPECT_TRUE(found.count({i, j})) << "pair " << i << "," << j << " in rounding mode " << mode;
      }
    }
    EXPECT_GT(needed, 300) << "the scene should be crowded";
    // And it does sweep: a listed pair's x-extents overlap.
    for (const auto& [i, j] : found) {
      double reach = double(boxes[i].radius) + double(boxes[j].radius);
      EXPECT_LE(std::fabs(double(boxes[i].position.x) - double(boxes[j].position.x)), reach * 1.001)
          << "pair " << i << "," << j << " is far apart along x";
    }
    EXPECT_LT(found.size(), boxes.size() * (boxes.size() - 1) / 2 / 2);
    // Asked for the pairs within reach only, exactly those the test keeps.
    std::set<std::pair<int, int>> near = listed(boxes, true);
    EXPECT_EQ(int(near.size()), needed) << "rounding mode " << mode;
    for (const auto& [i, j] : near) EXPECT_TRUE(withinReach(boxes[i], boxes[j])) << "pair " << i << "," << j;
  }
  std::fesetround(FE_TONEAREST);
}

// The sweep starts from the order it sorted the boxes into last time; what
// it lists must not depend on that: the same boxes after a mirrored scene, a
// smaller one, or one with boxes removed give the same pairs.
TEST(PhysicsBroadPhase, PairsDoNotDependOnTheLastCall) {
  Scatter next{777};
  std::vector<std::pair<Vec3, float>> placed;
  for (int i = 0; i < 200; i++) placed.push_back({makeVec3(next(40), next(8), next(8)), 0.3f + next(0.5f)});
  std::vector<Box> boxes = boxesAt(placed);
  boxes[3].isStatic = boxes[4].isStatic = 1;
  std::vector<Box> mirrored = boxes, fewer(boxes.begin(), boxes.begin() + 50), holes = boxes;
  for (Box& box : mirrored) box.position.x = -box.position.x;
  for (size_t i = 0; i < holes.size(); i += 3) holes[i].disabled = 1;

  std::set<std::pair<int, int>> reference = listed(boxes);
  EXPECT_GT(reference.size(), 500u);
  for (const std::vector<Box>* before : {&mirrored, &fewer, &holes, &boxes}) {
    listed(*before);
    EXPECT_EQ(listed(boxes), reference);
  }
  // And the other way round: the scene with holes lists exactly its own
  // boxes' pairs among the full scene's.
  std::set<std::pair<int, int>> withHoles = listed(holes);
  std::set<std::pair<int, int>> expected;
  for (const auto& [i, j] : reference)
    if (i % 3 != 0 && j % 3 != 0) expected.insert({i, j});
  EXPECT_EQ(withHoles, expected);
}

TEST(PhysicsBroadPhase, LeavesOutBoxesThatCanTouchNothing) {
  struct Case {
    const char* what;
    Vec3 position;
    float radius;
    uint8_t disabled, isStatic;
    int pairsWith;  // bit k: listed with static box k
  };
  const Case cases[] = {
      {"an ordinary box, only near the middle one", makeVec3(0, 0, 0), 1.0f, 0, 0, 2},
      {"a disabled box", makeVec3(0, 0, 0), 1.0f, 1, 0, 0},
      {"a static box beside static ones", makeVec3(0, 0, 0), 1.0f, 0, 1, 0},
      {"x not a number", makeVec3(NAN, 0, 0), 1.0f, 0, 0, 0},
      {"x endless", makeVec3(INFINITY, 0, 0), 1.0f, 0, 0, 0},
      {"radius not a number", makeVec3(0, 0, 0), NAN, 0, 0, 0},
      {"an endless radius reaches all", makeVec3(1e30f, 0, 0), INFINITY, 0, 0, 7},
  };
  for (const Case& c : cases) {
    // Three static boxes spread along x, then the box under test.
    std::vector<Box> boxes =
        boxesAt({{makeVec3(-50, 0, 0), 2.0f}, {makeVec3(0, 0, 0), 2.0f}, {makeVec3(50, 0, 0), 2.0f}, {c.position, c.radius}});
    for (int i = 0; i < 3; i++) boxes[i].isStatic = 1;
    boxes[3].disabled = c.disabled;
    boxes[3].isStatic = c.isStatic;
    std::set<std::pair<int, int>> found = listed(boxes);
    std::set<std::pair<int, int>> expected;
    for (int k = 0; k < 3; k++)
      if (c.pairsWith & (1 << k)) expected.insert({3, k});
    EXPECT_EQ(found, expected) << c.what;
  }
}

}  // namespace
