#include "game/menu.h"

#include "app/app_state.h"
#include "game/game_flow.h"
#include "game/match_texts.h"
#include "game/world.h"

namespace {

void startMode(int men, int humans) {
  world.menCount = men;
  world.humanCount = humans;
  newMatch();
}

// What the sign with `tag` does on the main page.
void mainPageAction(int tag) {
  switch (tag) {
    case 1: startMode(2, 2); break;
    case 2: startMode(3, 2); break;
    case 3: startMode(4, 2); break;
    case 4: startMode(4, 0); break;
    case 6: startMode(1, 0); break;  // the fence panel: the hidden part
    case 17: startMode(2, 1); break;
    case 18: startMode(3, 1); break;
    case 19: startMode(4, 1); break;
    case 20: startMode(2, 0); break;
    case 33:
      world.menuPage = 1;
      buildMenu();
      break;
    case 34:
      world.aiStand = 1 - world.aiStand;
      buildMenu();
      break;
    case 35: quitRequested = 1; break;
    default: break;
  }
}

// On the arena page every sign chooses an arena and brings the main page back.
void arenaPageAction(int tag) {
  world.arenaIndex = (tag % 16) - 1 + 4 * (tag / 16);
  setLoadedArenaText(nullptr);
  world.menuPage = 0;
  buildMenu();
}

}  // namespace

void buildMenu() {
  world.selectedMenuItem = 0;
}

void menuTick(bool draw) {
  if (world.selectedMenuItem == 0) {
    world.menuFade = 255;
  } else {
    world.menuFade -= 2;
    if (world.menuFade <= 0) {
      int tag = world.selectedMenuItem;
      if (world.menuPage == 0) mainPageAction(tag);
      else arenaPageAction(tag);
    }
  }
  world.throwCooldown -= 1;
  if (clickX != -1) clickX = -1;
  if (escapePressed) quitRequested = 1;
  if (draw) queueMenuTexts();
}
