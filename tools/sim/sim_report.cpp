#include "tools/sim/sim_report.h"

#include <algorithm>
#include <cstdio>

#include "app/app_state.h"
#include "game/world.h"
#include "physics/box.h"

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
  // The arena's recorded start spots join here with the arena language.
  std::printf("\"startSpots\":[]");
}

void printPlaces() {
  std::printf("\"placeOf\":[%d,%d,%d,%d]", world.placeOf[0], world.placeOf[1], world.placeOf[2],
              world.placeOf[3]);
}

}  // namespace

void printWorldEvent(int tick) {
  std::printf("{\"event\":\"world\",\"tick\":%d,\"error\":null,\"boxes\":[],\"joints\":0,"
              "\"wrestlers\":%d,",
              tick, world.wrestlerCount);
  printStartSpots();
  std::printf("}\n");
}

void printTickEvent(int tick) {
  std::printf("{\"event\":\"tick\",\"tick\":%d,\"state\":%d,", tick, world.gameState);
  printMen();
  std::printf(",");
  printPlaces();
  std::printf(",\"menuPage\":%d,\"selectedMenuItem\":%d,\"boxes\":0}\n", world.menuPage,
              world.selectedMenuItem);
}

void printEndEvent(int tick) {
  std::printf("{\"event\":\"end\",\"tick\":%d,\"state\":%d,\"matchStartTick\":%d,", tick,
              world.gameState, world.matchStartTick);
  printPlaces();
  std::printf(",\"quit\":%s}\n", quitRequested ? "true" : "false");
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
