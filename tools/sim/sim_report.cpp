#include "tools/sim/sim_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/app_state.h"
#include "characters/measure.h"
#include "sim/simulation.h"
#include "game/world_hash.h"
#include "physics/box.h"
#include "script/arena.h"

namespace {

SimJson vec3(const Vec3& v) { return SimJson::array({v.x, v.y, v.z}); }

SimJson places() {
  return SimJson::array({world.placeOf[0], world.placeOf[1], world.placeOf[2], world.placeOf[3]});
}

SimJson men() {
  SimJson all = SimJson::array();
  for (int i = 0; i < world.wrestlerCount; i++) {
    const Man& m = world.wrestlers[i];
    SimJson man;
    man["com"] = vec3(trueMassCentre(m));  // centreOfMass reads (0, 0, 0) once far away
    man["headY"] = m.bodies[2]->position.y;
    man["gait"] = m.gait;
    man["action"] = m.action;
    man["lost"] = m.lost != 0;
    man["controllerKind"] = m.controllerKind;
    all.push_back(std::move(man));
  }
  return all;
}

// The rotation from the box's frame to the world's as a unit quaternion
// [w, x, y, z]; the orientation's rows are the box's axes in world terms.
SimJson quaternion(const Mat3& rows) {
  // R = transpose(rows): R[i][j] = rows.m[j][i].
  auto R = [&rows](int i, int j) { return double(rows.m[j][i]); };
  double w, x, y, z;
  double trace = R(0, 0) + R(1, 1) + R(2, 2);
  if (trace > 0) {
    double s = std::sqrt(trace + 1.0) * 2;
    w = 0.25 * s, x = (R(2, 1) - R(1, 2)) / s, y = (R(0, 2) - R(2, 0)) / s, z = (R(1, 0) - R(0, 1)) / s;
  } else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2)) {
    double s = std::sqrt(1.0 + R(0, 0) - R(1, 1) - R(2, 2)) * 2;
    w = (R(2, 1) - R(1, 2)) / s, x = 0.25 * s, y = (R(0, 1) + R(1, 0)) / s, z = (R(0, 2) + R(2, 0)) / s;
  } else if (R(1, 1) > R(2, 2)) {
    double s = std::sqrt(1.0 + R(1, 1) - R(0, 0) - R(2, 2)) * 2;
    w = (R(0, 2) - R(2, 0)) / s, x = (R(0, 1) + R(1, 0)) / s, y = 0.25 * s, z = (R(1, 2) + R(2, 1)) / s;
  } else {
    double s = std::sqrt(1.0 + R(2, 2) - R(0, 0) - R(1, 1)) * 2;
    w = (R(1, 0) - R(0, 1)) / s, x = (R(0, 2) + R(2, 0)) / s, y = (R(1, 2) + R(2, 1)) / s, z = 0.25 * s;
  }
  if (w < 0) w = -w, x = -x, y = -y, z = -z;  // one of the two signs, always the same
  auto clean = [](double v) { return v == 0 ? 0.0f : float(v); };  // no "-0.0"
  return SimJson::array({clean(w), clean(x), clean(y), clean(z)});
}

SimJson box(const Box& b) {
  SimJson record;
  record["pos"] = vec3(b.position);
  record["quat"] = quaternion(b.orientation);
  record["vel"] = vec3(b.velocity);        // per step
  record["angVel"] = vec3(b.angularVelocity);  // rotation vector per step
  record["asleep"] = b.asleep != 0;
  record["volume6"] = b.volume6;
  record["mass"] = b.mass;
  record["static"] = b.isStatic != 0;
  record["disabled"] = b.disabled != 0;
  record["material"] = b.material;
  record["faces"] = b.faceCount;
  record["tag"] = b.tag;
  record["breakThreshold"] = b.breakThreshold;
  return record;
}

SimJson startSpots() {
  SimJson all = SimJson::array();
  for (int i = 0; i < world.startSpotCount; i++) {
    const StartSpot& s = world.startSpots[i];
    all.push_back(SimJson::array({s.position.x, s.position.y, s.position.z, s.facing}));
  }
  return all;
}

// A duration in microseconds, to the nanosecond.
float micros(double value) { return static_cast<float>(std::round(value * 1000) / 1000); }

}  // namespace

void printEvent(const SimJson& event) {
  // Arena texts are the user's bytes: an error naming a token need not be
  // UTF-8, so invalid sequences are replaced rather than refused.
  const std::string line = event.dump(-1, ' ', false, SimJson::error_handler_t::replace);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void printWorldEvent(int tick) {
  SimJson event;
  event["event"] = "world";
  event["tick"] = tick;
  const char* error = lastArenaError();
  event["error"] = error ? SimJson(error) : SimJson(nullptr);
  // Where the error is: 1-based line and column, null without an error.
  event["errorLine"] = error ? SimJson(lastArenaErrorLine()) : SimJson(nullptr);
  event["errorColumn"] = error ? SimJson(lastArenaErrorColumn()) : SimJson(nullptr);
  SimJson boxes = SimJson::array();
  for (int i = 0; i < world.boxCount; i++) boxes.push_back(box(world.boxes[i]));
  event["boxes"] = std::move(boxes);
  event["joints"] = world.jointCount;
  event["wrestlers"] = world.wrestlerCount;
  event["startSpots"] = startSpots();
  // Contact points, penalty forces and cache records that found no room, ever.
  event["contactsDropped"] = world.droppedContacts + world.droppedPenalties + world.droppedCaches;
  printEvent(event);
}

void printTickEvent(int tick) {
  SimJson event;
  event["event"] = "tick";
  event["tick"] = tick;
  event["state"] = world.gameState;
  event["men"] = men();
  event["placeOf"] = places();
  event["menuPage"] = world.menuPage;
  event["selectedMenuItem"] = world.selectedMenuItem;
  event["boxes"] = world.boxCount;
  event["lights"] = lightCount;
  event["shadows"] = shadowsOn != 0;
  printEvent(event);
}

void printEndEvent(int tick, const SimReplayCheck& replay, const SimNetReport& net) {
  SimJson event;
  event["event"] = "end";
  event["tick"] = tick;
  event["state"] = world.gameState;
  event["matchStartTick"] = world.matchStartTick;
  event["placeOf"] = places();
  event["quit"] = quitRequested != 0;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(worldHash()));
  event["hash"] = hash;
  // With --replay: whether every stored hash matched, and where the first did not.
  if (replay.played) {
    event["replayVerified"] = replay.verified;
    event["firstDifferingTick"] = replay.firstDifferingTick < 0 ? SimJson(nullptr) : SimJson(replay.firstDifferingTick);
  }
  // With --net-host or --net-join.
  if (net.played) {
    event["desyncs"] = net.desyncs;
    event["peersLeft"] = net.left;
    event["netDelay"] = net.delay;
    event["inputDelay"] = net.delay;
    event["rollbacks"] = net.rollbacks;
    event["maxRollbackTicks"] = net.maxRollbackTicks;
    event["resimulatedTicks"] = net.resimulatedTicks;
    event["resimulatedCpuMs"] = net.resimulatedCpuSeconds * 1000.0;
    event["netError"] = net.error.empty() ? SimJson(nullptr) : SimJson(net.error);
  }
  printEvent(event);
}

namespace {

// The median and the 99th percentile of a run's step times (sorts them).
std::pair<double, double> medianAndP99(std::vector<double>& micros) {
  if (micros.empty()) return {0, 0};
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

}  // namespace

void printBenchEvent(std::vector<double>& stepMicros, std::vector<double>& stepCpuMicros,
                     std::vector<double>& snapshotMicros, std::vector<double>& restoreMicros) {
  const auto [median, p99] = medianAndP99(stepMicros);
  const auto [cpuMedian, cpuP99] = medianAndP99(stepCpuMicros);
  const double factor = median > 0 ? 8333.3 / median : 0;
  SimJson event;
  event["event"] = "bench";
  event["ticks"] = stepMicros.size();
  event["stepMedianUs"] = micros(median);
  event["stepP99Us"] = micros(p99);
  event["realTimeFactor"] = static_cast<float>(std::round(factor * 10) / 10);
  event["stepMedianCpuUs"] = micros(cpuMedian);
  event["stepP99CpuUs"] = micros(cpuP99);
  if (!snapshotMicros.empty()) event["snapshotUs"] = micros(medianAndP99(snapshotMicros).first);
  if (!restoreMicros.empty()) event["restoreUs"] = micros(medianAndP99(restoreMicros).first);
  printEvent(event);
}
