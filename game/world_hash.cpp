#include "game/world_hash.h"

#include <cstddef>
#include <cstring>

#include "game/camera.h"
#include "sim/simulation.h"

namespace {

// Eight bytes at a time, each word multiplied in and folded (a little-endian
// machine's bytes: the same on every machine the game runs on); floats by
// their bits.
struct Hasher {
  uint64_t h = 14695981039346656037ull;
  void mix(uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
  }
  void bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    mix(tail ^ (uint64_t(n) << 56));
  }
  void i32(int32_t v) { mix(uint32_t(v)); }
  void f(float v) { bytes(&v, sizeof v); }
  void v3(Vec3 v) { bytes(&v, sizeof v); }
  void m3(const Mat3& m) { bytes(m.m, sizeof m.m); }
  // A box pointer as its slot in the table (-1 for none or a box outside it).
  void box(const Box* b) {
    bool inTable = b && b >= world.boxes && b < world.boxes + maxBoxes;
    i32(inTable ? static_cast<int32_t>(b - world.boxes) : -1);
  }
};

void hashBox(Hasher& k, const Box& b) {
  k.i32(b.vertexCount), k.i32(b.faceCount), k.i32(b.edgeCount);
  for (int i = 0; i < b.vertexCount; i++) k.v3(b.vertices[i].position);
  k.v3(b.textureOrigin), k.f(b.radius), k.i32(b.material), k.f(b.volume6), k.v3(b.centroid);
  k.f(b.breakThreshold), k.i32(b.disabled), k.i32(b.asleep), k.i32(b.sleepCounter);
  k.m3(b.orientation), k.v3(b.position), k.v3(b.angularVelocity), k.v3(b.velocity);
  k.f(b.densityFactor), k.f(b.mass), k.f(b.inertia), k.i32(b.tag), k.i32(b.soundId);
  k.f(b.soundVolume), k.f(b.impactLevel), k.i32(b.isStatic), k.i32(b.lastContactTick);
  k.i32(b.lastGroundTick), k.i32(b.lastOutsideTick), k.i32(b.contactIterations);
  // The impulses kept for warm-starting the next step, and for a pair of
  // unjointed boxes the points they belong to (the next step matches by them).
  for (const ContactCache* c = b.contactCache; c; c = c->next) {
    k.box(c->other), k.i32(c->count), k.i32(c->anchored);
    for (int i = 0; i < c->count; i++) k.v3(c->impulses[i]);
    if (c->anchored)
      for (int i = 0; i < c->count; i++) k.v3(c->anchors[i]);
  }
}

void hashJoint(Hasher& k, const Joint& j) {
  k.box(j.bodyA), k.box(j.bodyB);
  k.v3(j.anchorA), k.v3(j.anchorB), k.v3(j.axisA), k.v3(j.axisB), k.v3(j.twistAxisA), k.v3(j.twistAxisB);
  k.f(j.hinge), k.f(j.swingLimit), k.f(j.twistLimit), k.f(j.swingImpulse), k.f(j.twistImpulse);
}

void hashMan(Hasher& k, const Man& m) {
  for (const Box* b : m.bodies) k.box(b);
  // Every plain field: the run from thighLength to controllerKind and the one
  // from turnInput to the end (floats and 32-bit integers only, no padding).
  const char* base = reinterpret_cast<const char*>(&m);
  k.bytes(base + offsetof(Man, thighLength), offsetof(Man, controllerKind) + 4 - offsetof(Man, thighLength));
  k.bytes(base + offsetof(Man, turnInput), offsetof(Man, aiTurnTicks) + 4 - offsetof(Man, turnInput));
  k.i32(m.opponent ? static_cast<int32_t>(m.opponent - world.wrestlers) : -1);
}

void hashGenerator(Hasher& k, const RandomGenerator& r) {
  k.bytes(r.u, sizeof r.u), k.f(r.c), k.i32(r.i97), k.i32(r.j97);
}

}  // namespace

uint64_t worldHash() {
  Hasher k;
  k.i32(world.boxCount);
  for (int i = 0; i < world.boxCount; i++) hashBox(k, world.boxes[i]);
  k.i32(world.jointCount);
  for (int i = 0; i < world.jointCount; i++) hashJoint(k, world.joints[i]);
  k.i32(world.wrestlerCount);
  for (int i = 0; i < world.wrestlerCount; i++) hashMan(k, world.wrestlers[i]);
  hashGenerator(k, world.physicsRandom);
  hashGenerator(k, world.variationRandom);
  k.i32(world.fragmentsHarden), k.f(world.gravity), k.f(world.ringRadius), k.v3(world.ringCentre);
  k.i32(world.debrisCrowdedSteps);

  k.i32(world.gameState), k.i32(world.tickCount), k.i32(world.matchStartTick), k.i32(world.menCount);
  k.i32(world.humanCount), k.i32(world.arenaIndex), k.i32(world.aiStand), k.i32(world.throwCooldown);
  for (int p : world.placeOf) k.i32(p);
  k.i32(world.menRemaining), k.i32(world.overTicks), k.i32(world.menuPage), k.i32(world.selectedMenuItem);
  k.i32(world.menuFade);
  k.v3(world.cameraPosition), k.m3(world.cameraOrientation);
  k.v3(world.camera.camPos), k.v3(world.camera.camVel), k.v3(world.camera.prevTarget);
  k.f(world.camera.camPitch), k.f(world.camera.camYaw), k.f(world.camera.camRoll);
  k.f(world.camera.camPitchRate), k.f(world.camera.camYawRate), k.f(world.camera.camRollRate);
  k.f(world.camera.viewYaw), k.f(world.camera.viewYawOffset), k.f(world.camera.orbitAngle), k.f(world.camera.zoom);
  k.f(world.camera.zoomRate), k.v3(world.camera.groupCentre);
  return k.h;
}
