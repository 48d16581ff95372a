// The physics step reports what happened (sounds, a broken sign) in its
// events; the world step hands them to the tick's queue and the menu in the
// order they happened, and the queue is played after the tick's simulation,
// never from inside it.
#include <gtest/gtest.h>

#include "audio/sound_effects.h"
#include "game/world_step.h"
#include "physics/break_box.h"
#include "physics/step_scratch.h"
#include "sim/simulation.h"
#include "sim/tick_events.h"
#include "tests/physics_scene.h"

namespace {

TEST(TickEvents, ABreakIsReportedByTheStepAndQueuedAfterEarlierSoundsInOrder) {
  resetPhysicsWorld();
  tickEvents.soundCount = 0;
  world.selectedMenuItem = 0;
  addGround();
  Box* panel = createBox(makeVec3(2, 2, 0.5f), makeVec3(0, 5, 0), 1, 0.0625f);
  panel->tag = 6;

  // Inside the step: the break is only recorded, nothing outside physics changes.
  stepScratch.events = PhysicsEvents{};
  ASSERT_TRUE(breakBox(*panel, panel->position));
  ASSERT_EQ(stepScratch.events.soundCount, 1);
  EXPECT_EQ(stepScratch.events.sounds[0].soundId, 1);
  EXPECT_EQ(stepScratch.events.sounds[0].volume, 0.25f);
  EXPECT_EQ(stepScratch.events.firstBrokenTag, 6);
  EXPECT_EQ(world.selectedMenuItem, 0);
  EXPECT_EQ(tickEvents.soundCount, 0);

  // A world step hands its own step's events over after anything queued before it.
  queueSound(6, 1.0f, 0.5f, 0);  // something earlier in the tick
  Box* sign = createBox(makeVec3(2, 2, 0.5f), makeVec3(20, 5, 0), 1, 0.0625f);
  sign->tag = 9;
  sign->breakThreshold = 0.01f;
  sign->velocity = makeVec3(0, -3, 0);  // a hard landing breaks it
  for (int i = 0; i < 20 && world.selectedMenuItem == 0; i++) stepWorld();
  EXPECT_EQ(world.selectedMenuItem, 9);
  ASSERT_GE(tickEvents.soundCount, 2);
  EXPECT_EQ(tickEvents.sounds[0].soundId, 6);
  bool breakSound = false;
  for (int i = 1; i < tickEvents.soundCount; i++) breakSound |= tickEvents.sounds[i].soundId == 1;
  EXPECT_TRUE(breakSound);

  playQueuedSounds();  // no device here: played into silence, and the queue empties
  EXPECT_EQ(tickEvents.soundCount, 0);

  // A full queue drops and counts the rest instead of overrunning.
  int dropped = tickEvents.droppedSounds;
  for (int i = 0; i < maxTickSounds + 3; i++) queueSound(2, 1.0f, 1.0f, 0);
  EXPECT_EQ(tickEvents.soundCount, maxTickSounds);
  EXPECT_EQ(tickEvents.droppedSounds, dropped + 3);
  playQueuedSounds();
  restoreRounding();
}

}  // namespace
