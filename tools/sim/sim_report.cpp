#include "tools/sim/sim_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_state.h"
#include "game/world.h"
#include "game/world_hash.h"
#include "physics/box.h"
#include "script/arena.h"

namespace {

void printMen() {
  std::printf("\"men\":[");
  for (int i = 0; i < world.wrestlerCount; i++) {
    const Man& m = world.wrestlers[i];
    const Vec3& c = m.centreOfMass;
    std::printf("%s{\"com\":[%.4f,%.4f,%.4f],\"headY\":%.4f,\"gait\":%d,\"action\":%d,"
                "\"lost\":%s,\"controllerKind\":%d}",
                i ? "," : "", c.x, c.y, c.z, m.bodies[2]->position.y, m.gait, m.action,
                m.lost ? "true" : "false", m.controllerKind);
  }
  std::printf("]");
}

void printStartSpots() {
  std::printf("\"startSpots\":[");
  for (int i = 0; i < world.startSpotCount; i++) {
    const StartSpot& s = world.startSpots[i];
    std::printf("%s[%.4f,%.4f,%.4f,%.4f]", i ? "," : "", s.position.x, s.position.y, s.position.z,
                s.facing);
  }
  std::printf("]");
}

void printPlaces() {
  std::printf("\"placeOf\":[%d,%d,%d,%d]", world.placeOf[0], world.placeOf[1], world.placeOf[2],
              world.placeOf[3]);
}

// A float as JSON: shortest exact form, null for a value JSON cannot hold.
void printNumber(float value) {
  if (std::isfinite(value)) std::printf("%.9g", double(value));
  else std::printf("null");
}

void printBox(const Box& box) {
  std::printf("{\"pos\":[");
  printNumber(box.position.x);
  std::printf(",");
  printNumber(box.position.y);
  std::printf(",");
  printNumber(box.position.z);
  std::printf("],\"volume6\":");
  printNumber(box.volume6);
  std::printf(",\"mass\":");
  printNumber(box.mass);
  std::printf(",\"static\":%s,\"disabled\":%s,\"material\":%d,\"faces\":%d,\"tag\":%d,\"breakThreshold\":",
              box.isStatic ? "true" : "false", box.disabled ? "true" : "false", box.material, box.faceCount, box.tag);
  printNumber(box.breakThreshold);
  std::printf("}");
}

// A JSON string, or null for a null text.
void printJsonString(const char* text) {
  if (!text) {
    std::printf("null");
    return;
  }
  std::putchar('"');
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == '"' || *c == '\\') std::printf("\\%c", *c);
    else if (*c < 0x20) std::printf("\\u%04x", *c);
    else std::putchar(*c);
  }
  std::putchar('"');
}

}  // namespace

void printWorldEvent(int tick) {
  std::printf("{\"event\":\"world\",\"tick\":%d,\"error\":", tick);
  printJsonString(lastArenaError());
  // Where the error is: 1-based line and column, null without an error.
  if (lastArenaError()) std::printf(",\"errorLine\":%d,\"errorColumn\":%d", lastArenaErrorLine(), lastArenaErrorColumn());
  else std::printf(",\"errorLine\":null,\"errorColumn\":null");
  std::printf(",\"boxes\":[");
  for (int i = 0; i < world.boxCount; i++) {
    if (i > 0) std::printf(",");
    printBox(world.boxes[i]);
  }
  std::printf("],\"joints\":%d,\"wrestlers\":%d,", world.jointCount, world.wrestlerCount);
  printStartSpots();
  // Contact points, penalty forces and cache records that found no room, ever.
  std::printf(",\"contactsDropped\":%d", world.droppedContacts + world.droppedPenalties + world.droppedCaches);
  std::printf("}\n");
}

void printTickEvent(int tick) {
  std::printf("{\"event\":\"tick\",\"tick\":%d,\"state\":%d,", tick, world.gameState);
  printMen();
  std::printf(",");
  printPlaces();
  std::printf(",\"menuPage\":%d,\"selectedMenuItem\":%d,\"boxes\":%d,\"lights\":%d,\"shadows\":%s}\n",
              world.menuPage, world.selectedMenuItem, world.boxCount, lightCount,
              shadowsOn ? "true" : "false");
}

void printEndEvent(int tick, const SimReplayCheck& replay) {
  std::printf("{\"event\":\"end\",\"tick\":%d,\"state\":%d,\"matchStartTick\":%d,", tick,
              world.gameState, world.matchStartTick);
  printPlaces();
  std::printf(",\"quit\":%s", quitRequested ? "true" : "false");
  // Replay fields: the final world hash always; with --replay the verdict.
  std::printf(",\"hash\":\"%016llx\"", static_cast<unsigned long long>(worldHash()));
  if (replay.played) {
    std::printf(",\"replayVerified\":%s,\"firstDifferingTick\":", replay.verified ? "true" : "false");
    if (replay.firstDifferingTick < 0) std::printf("null");
    else std::printf("%d", replay.firstDifferingTick);
  }
  std::printf("}\n");
}

void printBenchEvent(std::vector<double>& stepMicros) {
  double median = 0, p99 = 0;
  if (!stepMicros.empty()) {
    std::sort(stepMicros.begin(), stepMicros.end());
    median = stepMicros[stepMicros.size() / 2];
    p99 = stepMicros[std::min(stepMicros.size() - 1, stepMicros.size() * 99 / 100)];
  }
  double factor = median > 0 ? 8333.3 / median : 0;
  std::printf("{\"event\":\"bench\",\"ticks\":%zu,\"stepMedianUs\":%.3f,\"stepP99Us\":%.3f,"
              "\"realTimeFactor\":%.1f}\n",
              stepMicros.size(), median, p99, factor);
}
