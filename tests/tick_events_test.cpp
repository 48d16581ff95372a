// The step tells audio what happened through the world's event queue; the
// sounds are played after the tick's simulation, never from inside it.
#include <gtest/gtest.h>

#include "game/tick_events.h"
#include "physics/break_box.h"
#include "tests/physics_scene.h"

namespace {

TEST(TickEvents, ABreakQueuesItsSoundAndTheQueueIsPlayedAfterwardsInOrder) {
  resetPhysicsWorld();
  world.soundCount = 0;
  addGround();
  Box* panel = createBox(makeVec3(2, 2, 0.5f), makeVec3(0, 5, 0), 1, 0.0625f);
  panel->tag = 6;
  queueSound(6, 1.0f, 0.5f, 0);  // something earlier in the tick
  ASSERT_TRUE(breakBox(*panel, panel->position));
  ASSERT_EQ(world.soundCount, 2);
  EXPECT_EQ(world.sounds[0].soundId, 6);
  EXPECT_EQ(world.sounds[1].soundId, 1);  // the break, with its arguments
  EXPECT_EQ(world.sounds[1].volume, 0.25f);
  EXPECT_EQ(world.sounds[1].channel, 0);
  EXPECT_EQ(world.selectedMenuItem, 6);   // the simulation's own record stays in the step

  playQueuedSounds();  // no device here: played into silence, and the queue empties
  EXPECT_EQ(world.soundCount, 0);

  // A full queue drops and counts the rest instead of overrunning.
  int dropped = world.droppedSounds;
  for (int i = 0; i < maxTickSounds + 3; i++) queueSound(2, 1.0f, 1.0f, 0);
  EXPECT_EQ(world.soundCount, maxTickSounds);
  EXPECT_EQ(world.droppedSounds, dropped + 3);
  playQueuedSounds();
  restoreRounding();
}

}  // namespace
