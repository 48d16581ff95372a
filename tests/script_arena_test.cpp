// World commands and arena builds: what a text puts into the world.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "app/app_state.h"
#include "game/world.h"
#include "physics/box.h"
#include "script/arena.h"
#include "script/compiler.h"

namespace {

const float pi = 3.1415927f;

class ScriptArena : public ::testing::Test {
 protected:
  void SetUp() override {
    editorMode = 0;
    std::fesetround(FE_DOWNWARD);
  }
  void TearDown() override { std::fesetround(FE_TONEAREST); }

  // Builds text; returns the error message or "".
  static std::string build(const std::string& text) {
    compileAndApply(text.c_str());
    return lastArenaError() ? lastArenaError() : "";
  }
  static int staticCount() {
    int n = 0;
    for (int i = 0; i < world.boxCount; ++i) n += world.boxes[i].isStatic;
    return n;
  }
};

TEST_F(ScriptArena, NoTextGivesTheGroundAlone) {
  world.startSpotCount = 3;
  compileAndApply(nullptr);
  EXPECT_EQ(lastArenaError(), nullptr);
  ASSERT_EQ(world.boxCount, 1);
  const Box& ground = world.boxes[0];
  EXPECT_EQ(ground.isStatic, 1);
  EXPECT_EQ(ground.material, 1);
  EXPECT_EQ(ground.position.y, -20);
  EXPECT_EQ(world.startSpotCount, 0);
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(world.placeOf[0], -1);
}

TEST_F(ScriptArena, AnErrorLeavesAnEmptyWorldAndWarns) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(build("addbox(vec(1,1,1),vec(0,5,0),0,0); man(vec(0,0,0),vec(0,0,1),0); addbox("),
            "Value or ( expected");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error in MOD file: Value or ( expected\n");
  EXPECT_EQ(world.boxCount, 0);  // the ground too
  EXPECT_EQ(build("addbox(vec(1,1,1),vec(0,5,0),0,0); addbox(vec(1,1,1),vec(0,8,0),0,0);"), "");
  EXPECT_EQ(world.boxCount, 3);
}

struct BoxCase {
  const char* text;
  int material;
  int isStatic;
  float breakThreshold;
};

TEST_F(ScriptArena, AddboxAndBreakabilityShapeTheLastBox) {
  const BoxCase cases[] = {
      {"addbox(vec(1,1,1), vec(0,5,0), 40, 1)", 31, 1, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 0-3, 1)", 0, 1, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 7.9, 0.9)", 7, 0, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 0/0, 0-1)", 0, 1, 100000},
      {"addbox(vec(1,1,1), vec(0,5,0), 2, 0); breakability(3)", 2, 0, 10},
      {"addbox(vec(1,1,1), vec(0,5,0), 2, 0); breakability(250)", 2, 0, 250},
  };
  for (const BoxCase& c : cases) {
    ASSERT_EQ(build(c.text), "") << c.text;
    ASSERT_EQ(world.boxCount, 2) << c.text;
    const Box& box = world.boxes[1];
    EXPECT_EQ(box.material, c.material) << c.text;
    EXPECT_EQ(box.isStatic, c.isStatic) << c.text;
    EXPECT_EQ(box.breakThreshold, c.breakThreshold) << c.text;
    EXPECT_EQ(box.position.y, 5) << c.text;
  }
  // Without a box, the box commands do nothing (the ground is never the last box).
  ASSERT_EQ(build("breakability(500); turnto(vec(1,0,0)); cutplane(vec(0,1,0), 0)"), "");
  EXPECT_EQ(world.boxes[0].breakThreshold, 100000);
  EXPECT_EQ(world.boxes[0].orientation.m[0][0], 1);
}

TEST_F(ScriptArena, TurntoTurnsTheLastBox) {
  ASSERT_EQ(build("addbox(vec(1,1,1), vec(0,5,0), 0, 0); turnto(vec(0,0,1))"), "");
  const Mat3 unchanged = world.boxes[1].orientation;
  EXPECT_EQ(unchanged.m[0][0], 1);
  EXPECT_EQ(unchanged.m[1][1], 1);
  EXPECT_EQ(unchanged.m[2][2], 1);

  ASSERT_EQ(build("addbox(vec(1,1,1), vec(0,5,0), 0, 0); turnto(vec(1,0,0))"), "");
  Mat3 expected = identity();
  rotateRows02(expected, pi / 2);
  const Mat3& turned = world.boxes[1].orientation;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(turned.m[r][c], expected.m[r][c], 1e-6f) << r << c;
}

TEST_F(ScriptArena, RandomDrawsFreshVectorsInTheUnitCube) {
  ASSERT_EQ(build("x=random(0); y=random(0);"), "");
  const Vec3 x = findVariable("x")->operand.value;
  const Vec3 y = findVariable("y")->operand.value;
  EXPECT_FALSE(x.x == y.x && x.y == y.y && x.z == y.z);
  for (float v : {x.x, x.y, x.z, y.x, y.y, y.z}) {
    EXPECT_GE(v, -1);
    EXPECT_LT(v, 1);
  }
}

TEST_F(ScriptArena, ManRecordsStartSpotsOutsideTheEditor) {
  ASSERT_EQ(build("man(vec(0,0,-25),vec(0,0,1),2); man(vec(25,0,0),vec(-1,0,0),0);"
                  "man(vec(1,2,3),vec(0,0,-1),0); man(vec(1,2,3),vec(1,0,0),0)"),
            "");
  ASSERT_EQ(world.startSpotCount, 4);
  EXPECT_EQ(world.startSpots[0].position.z, -25);
  const float facings[] = {0, -pi / 2, pi, pi / 2};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(world.startSpots[i].facing, facings[i], 1e-6f) << i;

  ASSERT_EQ(build("repeat(12){ man(vec(1,2,3),vec(1,0,0),0); }"), "");
  EXPECT_EQ(world.startSpotCount, 9);  // spots past the ninth are ignored
}

TEST_F(ScriptArena, TheBoxTableLimitStopsTheText) {
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(build("repeat(511){ addbox(vec(1,1,1), vec(0,5,0), 0, 1); }"), "");
  EXPECT_EQ(world.boxCount, 512);
  EXPECT_EQ(build("repeat(512){ addbox(vec(1,1,1), vec(0,5,0), 0, 1); }"),
            "Too many boxes: at most 512 in a world, the ground included");
  EXPECT_EQ(world.boxCount, 0);
  EXPECT_EQ(world.refusedBoxes, 0);  // refused before the table overflowed
  ::testing::internal::GetCapturedStderr();
}

TEST_F(ScriptArena, UserFunctionsSurviveFromOneBuildToTheNext) {
  ASSERT_EQ(build("pillar(pos)={ addbox(vec(1,4,1), pos, 3, 1); };"), "");
  EXPECT_EQ(world.boxCount, 1);
  ASSERT_EQ(build("pillar(vec(0,4,0)); pillar(vec(5,4,0));"), "");
  EXPECT_EQ(world.boxCount, 3);
  EXPECT_EQ(world.boxes[2].position.x, 5);
}

struct ArenaCase {
  int index;
  int boxes;        // the ground included
  int staticBoxes;  // the ground included
  int breakable;    // boxes with a threshold below the default
  Vec3 spots[4];
  float facings[4];
};

TEST_F(ScriptArena, BuiltInArenasBuildWhatTheyDescribe) {
  const Vec3 p5{40, 44, 0};  // the landing of "I go downstairs"
  const ArenaCase cases[] = {
      {1, 19, 16, 17, {{0, 0, -25}, {0, 0, 25}, {25, 0, 0}, {-25, 0, 0}}, {0, pi, -pi / 2, pi / 2}},
      {2, 22, 18, 18, {{0, 20, -20}, {0, 20, 20}, {20, 20, 0}, {-20, 20, 0}}, {0, pi, -pi / 2, pi / 2}},
      {3, 8, 5, 0, {{0, 8, -28}, {0, 8, 28}, {0, 8, -18}, {0, 8, 18}}, {0, pi, 0, pi}},
      {4, 7, 6, 2, {{0, 8, -20}, {0, 8, 20}, {0, 8, -30}, {0, 8, 30}}, {0, pi, 0, pi}},
      {5, 32, 32, 16,
       {{p5.x - 11, 52, -15}, {p5.x - 11, 52, 15}, {p5.x + 6, 52, -15}, {p5.x + 6, 52, 15}},
       {0, pi, -pi / 2, -pi / 2}},
  };
  for (const ArenaCase& c : cases) {
    ASSERT_EQ(build(builtInArenaTexts[c.index]), "") << c.index;
    EXPECT_EQ(world.boxCount, c.boxes) << c.index;
    EXPECT_EQ(staticCount(), c.staticBoxes) << c.index;
    int breakable = 0;
    for (int i = 0; i < world.boxCount; ++i) breakable += world.boxes[i].breakThreshold < 100000;
    EXPECT_EQ(breakable, c.breakable) << c.index;
    ASSERT_EQ(world.startSpotCount, 4) << c.index;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(world.startSpots[i].position.x, c.spots[i].x) << c.index << " spot " << i;
      EXPECT_EQ(world.startSpots[i].position.y, c.spots[i].y) << c.index << " spot " << i;
      EXPECT_EQ(world.startSpots[i].position.z, c.spots[i].z) << c.index << " spot " << i;
      EXPECT_NEAR(world.startSpots[i].facing, c.facings[i], 1e-6f) << c.index << " spot " << i;
    }
  }
}

TEST_F(ScriptArena, TheSeesawRestsOnAThirtyThreeSidedLog) {
  ASSERT_EQ(build(builtInArenaTexts[3]), "");
  const Box& log = world.boxes[4];
  EXPECT_EQ(log.isStatic, 1);
  EXPECT_EQ(log.faceCount, 2 + 33);
  for (int i = 0; i < log.vertexCount; ++i) {
    const Vec3 p = log.vertices[i].position;
    EXPECT_NEAR(std::fabs(p.x), 8, 1e-3f) << i;
    const float r = std::sqrt(p.y * p.y + p.z * p.z);
    EXPECT_GE(r, 6 - 1e-3f) << i;
    EXPECT_LE(r, 6 / std::cos(pi / 33) + 1e-3f) << i;
  }
  const Box& plank = world.boxes[5];
  EXPECT_EQ(plank.isStatic, 0);
  EXPECT_EQ(plank.position.y, 7);
}

TEST_F(ScriptArena, TheStageHasItsBreakablePlanks) {
  ASSERT_EQ(build(builtInArenaTexts[4]), "");
  EXPECT_EQ(world.boxes[3].breakThreshold, 210);  // the stage, static
  EXPECT_EQ(world.boxes[3].isStatic, 1);
  EXPECT_EQ(world.boxes[6].breakThreshold, 270);  // the loose plank underneath
  EXPECT_EQ(world.boxes[6].isStatic, 0);
}

}  // namespace
