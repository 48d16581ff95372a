// Building wrestlers and placing them for a match.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "characters/body_plan.h"
#include "characters/build_man.h"
#include "characters/men.h"
#include "characters/routine.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

constexpr float pi = 3.14159265f;

// Each test starts from empty joint and box tables, no wrestlers or start spots, arena 0 and the
// waiting state, so a built man's parts land at the front of the tables. TearDown empties the
// character world and puts back the spot count and arena that some tests change.
class CharactersBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    setSimulationFloatMode();
    clearJointTable();
    clearBoxTable();
    world.wrestlerCount = 0;
    world.startSpotCount = 0;
    world.arenaIndex = 0;
    world.gameState = StateWaiting;
    // A fixed seed makes every test's variation draws repeat from run to run.
    world.variationRandom.seed(17985, 21338);
  }
  void TearDown() override {
    emptyCharacterWorld();
    world.startSpotCount = 0;
    world.arenaIndex = 0;
  }
};

// The anchor is in the box's own frame: the transposed orientation turns it into a world offset,
// and the box position moves it to the world point.
Vec3 worldAnchor(const Box& box, Vec3 anchor) {
  return add(box.position, mulTransposedVec(box.orientation, anchor));
}

void expectNear(Vec3 a, Vec3 b, float tolerance, const char* what, int index) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what << " " << index;
  EXPECT_NEAR(a.y, b.y, tolerance) << what << " " << index;
  EXPECT_NEAR(a.z, b.z, tolerance) << what << " " << index;
}

// Every joint holds its two anchors on one world point, every part has the
// pelvis's orientation, and every part sits at its planned place turned by
// the facing about the pelvis.
TEST_F(CharactersBuild, PartsMeetAtTheirJointsForAnyFacing) {
  // A zero facing, a quarter turn, and a negative angle that is no multiple of a quarter turn, so
  // a sign or axis swap in the turn would show.
  for (float facing : {0.0f, pi / 2, -2.0943952f}) {
    // Clearing the tables on each pass puts the new parts back at world.boxes[0] onward, which the
    // table-order check relies on.
    clearJointTable();
    clearBoxTable();
    Man& man = world.wrestlers[0];
    buildMan(man, makeVec3(0, 0, 0), facing, 2, nullptr);
    const Box& pelvis = *man.bodies[PartPelvis];
    for (int j = 0; j < manJointCount; j++) {
      const Joint& joint = *man.joints[j];
      expectNear(worldAnchor(*joint.bodyA, joint.anchorA), worldAnchor(*joint.bodyB, joint.anchorB), 1e-4f,
                 "joint", j);
    }
    // Worked case: facing pi/2 gives c = 0 and s = 1, so a planned (x, y, z) lands at (z, y, -x),
    // and the forward +z goes to (1, 0, 0).
    float c = std::cos(facing), s = std::sin(facing);
    for (int i = 0; i < manBodyCount; i++) {
      const Box& part = *man.bodies[i];
      EXPECT_EQ(&part, &world.boxes[i]) << "parts are created in table order";
      for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
          EXPECT_NEAR(part.orientation.m[r][k], pelvis.orientation.m[r][k], 1e-6f) << "part " << i;
      Vec3 planned = partPlan[i].centre;
      // Facing a turns the wrestler's +z towards (sin a, 0, cos a).
      Vec3 expected = makeVec3(c * planned.x + s * planned.z, planned.y, -s * planned.x + c * planned.z);
      expectNear(part.position, expected, 1e-4f, "part", i);
    }
    // The pelvis orientation's third row is the facing axis, so it must equal (sin facing, 0, cos
    // facing).
    Vec3 forward = row(pelvis.orientation, 2);
    EXPECT_NEAR(forward.x, s, 1e-6f);
    EXPECT_NEAR(forward.z, c, 1e-6f);
  }
}

TEST_F(CharactersBuild, BuildPoseAndBodyFields) {
  Man& man = world.wrestlers[0];
  // Built at (3, 5, -7) with facing 0 and material 9: the two hands sit 10.6 either side of x = 3.
  buildMan(man, makeVec3(3, 5, -7), 0, 9, nullptr);
  EXPECT_FLOAT_EQ(man.bodies[PartPelvis]->position.y, 18.8f);
  EXPECT_NEAR(man.bodies[PartHand0]->position.x, 13.6f, 1e-4f);
  EXPECT_NEAR(man.bodies[PartHand1]->position.x, -7.6f, 1e-4f);
  EXPECT_NEAR(man.thighLength, 4.7f, 1e-6f);
  EXPECT_NEAR(man.shinLength, 4.1f, 1e-6f);
  EXPECT_EQ(man.footOffset[0].x, 0.5f);
  EXPECT_EQ(man.footOffset[1].x, -0.5f);
  EXPECT_EQ(man.standHeight, -7.9f);
  EXPECT_EQ(man.action, 0);
  EXPECT_EQ(man.controllerKind, 0);
  // The tables were cleared in SetUp, so all 14 joints in the table belong to this one man.
  EXPECT_EQ(world.jointCount, 14);
  for (int i = 0; i < manBodyCount; i++) {
    const Box& part = *man.bodies[i];
    const PartPlan& plan = partPlan[i];
    // 48 hx hy hz is six times the box volume 8 hx hy hz: half sizes (1, 1, 1) give volume 8 and
    // volume6 48, and the tolerance scales with it.
    float volume6 = 48 * plan.half.x * plan.half.y * plan.half.z;
    EXPECT_NEAR(part.mass, volume6 * plan.density, volume6 * 1e-5f) << "part " << i;
    EXPECT_EQ(part.material, 9);
    EXPECT_EQ(part.textureScale, 0.125f);
    EXPECT_EQ(part.contactIterations, 40);
    EXPECT_EQ(part.soundId, plan.soundId);
    EXPECT_EQ(part.soundVolume, plan.soundVolume);
    EXPECT_EQ(part.soundSize, plan.soundSize);
  }
  // The build pose as motor targets: every axis as it stands, limp.
  for (int j = 0; j < manJointCount; j++) {
    const Joint& joint = *man.joints[j];
    expectNear(man.targets[j].primary, joint.axisA, 1e-6f, "primary", j);
    expectNear(man.targets[j].secondary, joint.twistAxisA, 1e-6f, "secondary", j);
    EXPECT_EQ(man.targets[j].strength, 0.0f);
    // Rest targets must match the starting targets byte for byte, padding included.
    EXPECT_EQ(std::memcmp(&man.targets[j], &man.restTargets[j], sizeof(JointTarget)), 0);
  }
  // The shoulder's second swing axis stays unnormalised; the others are unit.
  EXPECT_NEAR(lengthSquared(man.joints[JointShoulder0]->axisB), 1.04f, 1e-6f);
  // The hip's axisB is normalised: its x is -0.8 divided by √1.65, the length of the unnormalised
  // axis.
  EXPECT_NEAR(lengthSquared(man.joints[JointHip1]->axisB), 1.0f, 1e-6f);
  EXPECT_NEAR(man.joints[JointHip1]->axisB.x, -0.8f / std::sqrt(1.65f), 1e-6f);
}

// Five draws in order, with a sixth for the turning time only when the
// opponent is a built computer wrestler and the fourth draw is below 0.5.
TEST_F(CharactersBuild, VariationsAreDrawnInOrder) {
  Man& opponent = world.wrestlers[1];
  // Controller kind 2 is the computer, as placeMen gives every wrestler past the humans.
  opponent.controllerKind = 2;
  for (int seedRun = 0; seedRun < 20; seedRun++) {
    for (bool computerOpponent : {true, false}) {
      // Reseeding on each pass and copying the generator lets the test replay the exact draws
      // buildMan should take.
      world.variationRandom.seed(100 + seedRun, 200);
      RandomGenerator expected = world.variationRandom;
      clearJointTable();
      clearBoxTable();
      opponent.controllerKind = computerOpponent ? 2 : 0;
      Man& man = world.wrestlers[0];
      buildMan(man, makeVec3(0, 0, 0), 0, 2, &opponent);
      // A draw in [0, 1) plus one, times 300, gives 300 to 599: a draw of 0.5 gives 450.
      EXPECT_EQ(man.aiReadyTick, static_cast<int>((expected.next() + 1) * 300));
      EXPECT_EQ(man.aiTapTick, static_cast<int>((expected.next() + 1) * 300));
      EXPECT_EQ(man.aiWalkDelay, static_cast<int>(expected.next() * 180));
      int turnTicks = 0;
      // The fourth draw is always taken, and the sixth only when it is below 0.5 and the opponent
      // is a computer, so the && order matters.
      if (expected.next() < 0.5f && computerOpponent) turnTicks = static_cast<int>(expected.next() * 120);
      EXPECT_EQ(man.aiTurnTicks, turnTicks);
      EXPECT_EQ(man.aiOneHanded, expected.next() < 0.3f ? 1 : 0);
      // The next draw from both generators agrees only if buildMan took exactly as many draws as
      // the replay.
      EXPECT_EQ(world.variationRandom.next(), expected.next()) << "draws consumed";
      EXPECT_GE(man.aiReadyTick, 300);
      EXPECT_LE(man.aiReadyTick, 599);
      EXPECT_EQ(man.opponent, &opponent);
    }
  }
  // Wrestler slots outlive the fixture's reset, so the opponent's controller kind is put back.
  opponent.controllerKind = 0;
}

// The slot index of a wrestler in world.wrestlers, or -1 for no opponent.
int slotOf(const Man* man) { return man ? static_cast<int>(man - world.wrestlers) : -1; }

// n men, h humans, and each slot's opponent: with {4, 1} the human in slot 0 faces slot 2 while
// every computer goes for slot 0.
TEST_F(CharactersBuild, PlaceMenPairsOpponentsByPlayerCount) {
  struct Case {
    int n, h;
    int opponents[4];
  } cases[] = {
      {4, 2, {2, 3, 0, 1}}, {4, 1, {2, 0, 0, 0}}, {4, 0, {2, 3, 0, 1}}, {3, 0, {0, 0, 0}},
      {3, 1, {1, 0, 0}},    {3, 2, {2, 2, 0}},    {2, 1, {1, 0}},       {2, 2, {1, 1}},
      {2, 0, {1, 0}},  // two computers fight each other from the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " h " << c.h);
    clearJointTable();
    clearBoxTable();
    world.menCount = c.n;
    world.humanCount = c.h;
    // A nonzero tick count and a set place show that placeMen resets them, to 0 and -1.
    world.tickCount = 77;
    world.placeOf[2] = 1;
    placeMen();
    EXPECT_EQ(world.wrestlerCount, c.n);
    EXPECT_EQ(world.menRemaining, c.n);
    EXPECT_EQ(world.tickCount, 0);
    for (int p = 0; p < 4; p++) EXPECT_EQ(world.placeOf[p], -1);
    const int materials[] = {2, 3, 1, 9};
    for (int i = 0; i < c.n; i++) {
      const Man& man = world.wrestlers[i];
      EXPECT_EQ(slotOf(man.opponent), c.opponents[i]) << "wrestler " << i;
      // Humans take their slot index as controller kind (0 or 1), and computers take 2.
      EXPECT_EQ(man.controllerKind, i < c.h ? i : 2);
      EXPECT_EQ(man.action, ActionWaiting);
      EXPECT_EQ(man.bodies[0]->material, materials[i]);
      // On a circle of radius 15 around (0, 5, 0), facing the centre.
      Vec3 p = man.bodies[PartPelvis]->position;
      // x² + z² = 225 puts each pelvis on the circle of radius 15.
      EXPECT_NEAR(p.x * p.x + p.z * p.z, 225.0f, 1e-2f);
      EXPECT_NEAR(p.y, 18.8f, 1e-5f);
      Vec3 forward = row(man.bodies[PartPelvis]->orientation, 2);
      EXPECT_NEAR(dot(forward, normalized(makeVec3(-p.x, 0, -p.z))), 1.0f, 1e-5f);
    }
    // Slot 0 stands at z = -15 on that circle.
    EXPECT_NEAR(world.wrestlers[0].bodies[PartPelvis]->position.z, -15.0f, 1e-5f);
  }
}

// A wrestler's draws depend on whether its opponent is a computer, not on
// whether that opponent happens to be built before it: two computers facing
// each other draw alike whichever comes first.
TEST_F(CharactersBuild, PlaceMenDrawsAsIfTheOpponentWereBuilt) {
  struct Case {
    int n, h;
    bool computerOpponent[4];
  } cases[] = {
      {2, 0, {true, true}},
      {4, 0, {true, true, true, true}},
      {2, 1, {true, false}},
      {3, 0, {false, true, true}},  // wrestler 0 is its own opponent until the fight picks one
  };
  for (const Case& c : cases) {
    for (int seed = 0; seed < 16; seed++) {
      SCOPED_TRACE(testing::Message() << "n " << c.n << " h " << c.h << " seed " << seed);
      clearJointTable();
      clearBoxTable();
      world.menCount = c.n;
      world.humanCount = c.h;
      world.variationRandom.seed(seed, 1000);
      RandomGenerator expected = world.variationRandom;
      placeMen();
      ASSERT_EQ(world.wrestlerCount, c.n);
      for (int i = 0; i < c.n; i++) {
        const Man& man = world.wrestlers[i];
        // Per wrestler in slot order: three draws, the fourth that gates a turning-time draw, and
        // the one-handed draw.
        expected.next();
        expected.next();
        expected.next();
        int turnTicks = 0;
        if (expected.next() < 0.5f && c.computerOpponent[i]) turnTicks = static_cast<int>(expected.next() * 120);
        expected.next();
        EXPECT_EQ(man.aiTurnTicks, turnTicks) << "wrestler " << i;
      }
      // The total draws taken must match the replay for the whole placement.
      EXPECT_EQ(world.variationRandom.next(), expected.next()) << "draws consumed";
    }
  }
}

TEST_F(CharactersBuild, ArenaStartSpotsLimitTheWrestlers) {
  world.arenaIndex = 2;
  // Two spots for three men: spot 0 at x = 10 facing pi, spot 1 at x = -10 facing 0.
  world.startSpotCount = 2;
  world.startSpots[0] = StartSpot{makeVec3(10, 0, 0), pi};
  world.startSpots[1] = StartSpot{makeVec3(-10, 0, 0), 0};
  world.menCount = 3;
  world.humanCount = 0;
  placeMen();
  EXPECT_EQ(world.wrestlerCount, 2);
  // Only two are built, yet menRemaining still counts all three men.
  EXPECT_EQ(world.menRemaining, 3);
  EXPECT_NEAR(world.wrestlers[0].bodies[PartPelvis]->position.x, 10.0f, 1e-5f);
  EXPECT_NEAR(world.wrestlers[1].bodies[PartPelvis]->position.x, -10.0f, 1e-5f);
  // Wrestler 0 would fight itself: the next spot's wrestler instead.
  EXPECT_EQ(slotOf(world.wrestlers[0].opponent), 1);
  EXPECT_EQ(slotOf(world.wrestlers[1].opponent), 0);

  clearJointTable();
  clearBoxTable();
  // With arena 2 and no start spots, placeMen builds no wrestlers at all.
  world.startSpotCount = 0;
  placeMen();
  EXPECT_EQ(world.wrestlerCount, 0);
}

TEST_F(CharactersBuild, HiddenPartWrestlerStartsFree) {
  world.gameState = StateHiddenPart;
  world.menCount = 1;
  world.humanCount = 0;
  placeMen();
  ASSERT_EQ(world.wrestlerCount, 1);
  // In the hidden part the lone computer starts free rather than waiting, with itself as opponent.
  EXPECT_EQ(world.wrestlers[0].action, ActionFree);
  EXPECT_EQ(world.wrestlers[0].opponent, &world.wrestlers[0]);
  // TearDown leaves gameState as it is, so the test puts back the waiting state itself.
  world.gameState = StateWaiting;
}

}  // namespace
