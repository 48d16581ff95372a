#include "characters/men.h"

#include <cstring>

#include "characters/build_man.h"
#include "characters/routine.h"
#include "characters/update_man.h"
#include "sim/peer_input.h"
#include "sim/simulation.h"

namespace {

constexpr int wrestlerMaterials[maxWrestlers] = {2, 3, 1, 9};  // blue, grey, brown, green
constexpr float twoPi = 6.2831853f;

// Opponent slot of wrestler i of n, with h keyboard players.
int defaultOpponent(int i, int n, int h) {
  if (n == 4) return (h == 1 && i > 0) ? 0 : (i + 2) % 4;
  if (n == 2 && h == 0) return 1 - i;  // two computers fight each other from the start
  if (i < h) return i + h >= n ? n - 1 : i + h;
  return 0;
}

}  // namespace

void clearWrestlerSlots() {
  for (Man& man : world.wrestlers) std::memset(static_cast<void*>(&man), 0, sizeof man);
  world.wrestlerCount = 0;
}

void placeMen() {
  int n = world.menCount, h = world.humanCount;
  // A wrestler reads its opponent's controller kind when it is built; a slot
  // not built yet must not answer with the wrestler of the last world.
  clearWrestlerSlots();
  for (int& p : world.placeOf) p = -1;
  world.menRemaining = n;
  world.tickCount = 0;
  // Whoever is built first must see its opponent's controller as it will be:
  // a computer facing a computer may open with a turn, and that must not
  // depend on which of the two was built first.
  for (int i = 0; i < n && i < maxWrestlers; i++)
    world.wrestlers[i].controllerKind = slotControllerKind(i, i < h ? i : 2);
  int used = 0;
  for (int i = 0; i < n; i++) {
    Vec3 p = makeVec3(0, 5, -15);
    rotateByVector(p, makeVec3(0, twoPi * i / n, 0));
    float facing = -twoPi * i / n;
    int o = defaultOpponent(i, n, h);
    if (world.arenaIndex != 0) {
      // Arenas place the wrestlers on the start spots their text recorded.
      int c = world.startSpotCount;
      if (i >= c) continue;
      p = world.startSpots[i].position;
      facing = world.startSpots[i].facing;
      o = o % c;
      if (o == i) o = (o + 1) % c;
      o = o % n;
    }
    if (world.boxCount + manBodyCount > maxBoxes) break;  // a wrestler is whole or not there
    Man& man = world.wrestlers[used++];
    buildMan(man, p, facing, wrestlerMaterials[i], &world.wrestlers[o]);
    man.action = world.gameState == StateHiddenPart ? ActionFree : ActionWaiting;
    man.controllerKind = slotControllerKind(i, i < h ? i : 2);
  }
  for (int i = used; i < maxWrestlers; i++) world.wrestlers[i].controllerKind = 0;
  world.wrestlerCount = used;
}

void updateAllMen() {
  for (int i = 0; i < world.wrestlerCount; i++) {
    Man& man = world.wrestlers[i];
    updateMan(man, man.opponent);
  }
}
