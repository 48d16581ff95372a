#include "game/pad_rumble.h"

#include <cstring>

#include "characters/body_plan.h"
#include "sim/pad_input.h"
#include "sim/simulation.h"

namespace {

// Rumble pulses, and what counts as a hard knock: a new contact whose impulse
// sum on one of the wrestler's boxes is at least half the box's mass. Feet
// land that hard with every step and hands with every push, so they never
// count; in a four-wrestler dojo match this gives a standing wrestler a few
// knocks a bout. Once fallen, the fall's pulse says it all.
constexpr int knockPulseMs = 120;
constexpr int fallPulseMs = 400;
constexpr float hardKnockPerMass = 0.5f;

bool feelsKnocks(int part) {
  return part != PartFoot0 && part != PartFoot1 && part != PartHand0 && part != PartHand1;
}

// What the rumble last saw of each wrestler.
struct RumbleWatch {
  int32_t tickCount;
  int32_t lost[maxWrestlers];
  float level[maxWrestlers][manBodyCount];
};
RumbleWatch watch;

}  // namespace

void resetPadRumble() { std::memset(&watch, 0, sizeof watch); }

void padRumbleAfterTick(int pulseMilliseconds[maxPads]) {
  for (int k = 0; k < maxPads; ++k) pulseMilliseconds[k] = 0;
  // A new world (tick counter back at the start) has nothing to compare with.
  bool fresh = world.tickCount <= watch.tickCount;
  watch.tickCount = world.tickCount;
  for (int w = 0; w < world.wrestlerCount; ++w) {
    const Man& man = world.wrestlers[w];
    int pulse = 0;
    if (!fresh && man.lost && !watch.lost[w]) pulse = fallPulseMs;
    watch.lost[w] = man.lost;
    for (int b = 0; b < manBodyCount; ++b) {
      const Box& box = *man.bodies[b];
      // The level only rises on a new impact; otherwise it decays.
      if (!fresh && !man.lost && feelsKnocks(b) && box.impactLevel > watch.level[w][b] &&
          box.impactLevel >= hardKnockPerMass * box.mass && pulse < knockPulseMs)
        pulse = knockPulseMs;
      watch.level[w][b] = box.impactLevel;
    }
    for (int k = 0; k < maxPads; ++k)
      if (padWrestler(k) == w && pulse > pulseMilliseconds[k]) pulseMilliseconds[k] = pulse;
  }
}
