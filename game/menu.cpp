#include "game/menu.h"

#include <cmath>

#include "characters/dojo.h"
#include "game/game_flow.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

namespace {

struct ColumnLayout {
  int signs;  // signs in the column, from the bottom
  int links;  // links per chain between two signs
};

struct PageLayout {
  int columns;
  float firstZ;  // z of column 0; each further column is 20 lower
  ColumnLayout column[3];
  int firstBlock;  // label block of column 0; column c uses firstBlock + c
};

// The main page, the arena page and the how-to-play page (one "Back" sign at
// the right, leaving the rest of the picture to the explanation).
const PageLayout pages[3] = {
    {3, 20, {{4, 3}, {4, 3}, {4, 3}}, 0},
    {2, 10, {{4, 3}, {3, 3}, {0, 0}}, 3},
    {1, -22, {{1, 3}, {0, 0}, {0, 0}}, 4},
};

constexpr int howToPlayPage = 2;

constexpr float sideOffset[2] = {-7, 7};  // z of the left and right chain

// The label line on sign i of column c.
int labelLine(int page, int c, int i) {
  if (page == 0 && c == 2) {
    if (i == 0) return 0;
    if (i == 1) return 1 + world.aiStand;
    return i + 1;  // "How to play", "Quit"
  }
  if (page == howToPlayPage) return 2;  // the arena page's "Back"
  return i;
}

// One chain of the rack: where the next link or sign hangs from.
struct ChainSide {
  Box* lower;       // the element the next one is joined to
  Vec3 attachment;  // where on it, in its own frame
};

void hang(Box* a, Box* b, Vec3 anchorA, Vec3 anchorB, Vec3 axisA, float swingLimit) {
  const Vec3 up = makeVec3(0, 1, 0), across = makeVec3(1, 0, 0);
  addJoint(a, b, anchorA, anchorB, axisA, up, across, across, 0, swingLimit, 1.21f);
}

// Hanging at rest, every element of a chain is upside down in its own frame
// (its joints join the bottom of one to the top of the next), turned by
// `turn` about the vertical: the signs by half a turn, so that their labels
// face the camera the right way up, and the links of the top chain by the
// steps between the beam and the first sign.
Mat3 hangingOrientation(float turn) {
  const float c = std::cos(turn), s = std::sin(turn);
  Mat3 m;
  m.m[0][0] = c, m.m[0][1] = 0, m.m[0][2] = s;
  m.m[1][0] = 0, m.m[1][1] = -1, m.m[1][2] = 0;
  m.m[2][0] = s, m.m[2][1] = 0, m.m[2][2] = -c;
  return m;
}

// The column is built hanging still below the beam, as it would come to rest.
void buildColumn(Box* beam, float zc, const ColumnLayout& layout, int page, int c, int block) {
  constexpr float pi = 3.14159265f;
  constexpr float x = -85;
  ChainSide sides[2];
  for (int s = 0; s < 2; ++s) sides[s] = {beam, makeVec3(-5, 0, zc + sideOffset[s])};
  float y = 40;  // the height the next element hangs from
  for (int i = 0; i < layout.signs; ++i) {
    for (int j = 0; j < layout.links; ++j) {
      const float turn = i == 0 ? pi * float(j + 1) / float(layout.links + 1) : pi;
      for (int s = 0; s < 2; ++s) {
        Box* link = createBox(makeVec3(0.5f, 0.9f, 0.5f), makeVec3(x, y - 0.9f, zc + sideOffset[s]), 0, 0.125f);
        link->orientation = hangingOrientation(turn);
        link->inertia *= 3;
        link->invInertia *= 1.0f / 3;
        // The first link of a column hangs from the beam with its axis turned down.
        Vec3 axisA = makeVec3(0, i == 0 && j == 0 ? -1.0f : 1.0f, 0);
        hang(sides[s].lower, link, sides[s].attachment, makeVec3(0, -0.9f, 0), axisA, 0.81f);
        sides[s] = {link, makeVec3(0, 0.9f, 0)};
      }
      y -= 1.8f;
    }
    float h = page == 0 && c == 2 ? 1.9f : 1.8f;
    int line = labelLine(page, c, i);
    Box* sign = createBox(makeVec3(0.6f, h, 9), makeVec3(x, y - h, zc), 4 + block, -1.0f / 18);
    sign->orientation = hangingOrientation(pi);
    sign->tag = 16 * c + 1 + i;
    sign->textureOrigin = makeVec3(-0.6f, h + 2.953125f * line, -9);
    scaleDensity(*sign, 0.03f);
    sign->soundId = 2;
    sign->soundVolume = 3.0f;
    sign->breakThreshold = 15;
    for (int s = 0; s < 2; ++s) {
      hang(sides[s].lower, sign, sides[s].attachment, makeVec3(0, -h, sideOffset[s]), makeVec3(0, 1, 0),
           0.80999994f);
    }
    sides[0] = {sign, makeVec3(0, h, -7)};
    sides[1] = {sign, makeVec3(0, h, 7)};
    y -= 2 * h;
  }
}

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
    case 35:
      world.menuPage = howToPlayPage;
      buildMenu();
      break;
    case 36: world.quitAsked = 1; break;
    default: break;
  }
}

// The arena page's "Back" sign, under the last arena.
constexpr int arenaPageBackTag = 19;

// On the arena page every sign but "Back" chooses an arena; each brings the
// main page back.
void arenaPageAction(int tag) {
  if (tag == arenaPageBackTag) {
    world.menuPage = 0;
    buildMenu();
    return;
  }
  world.arenaIndex = (tag % 16) - 1 + 4 * (tag / 16);
  setLoadedArenaText(nullptr);
  world.menuPage = 0;
  buildMenu();
}

// A box thrown from behind the camera at the point on the signs' plane
// (x = -84) that the click points at.
void throwAtClick() {
  world.menuThrown = 1;
  Vec3 d = clickRay();
  Vec3 eye = world.cameraPosition;
  Vec3 target = sub(eye, scale(d, (eye.x + 84) / d.x));
  launchBox(makeVec3(-120, 10, 0), target, 30, 2);
}

}  // namespace

Vec3 clickRay() {
  Vec3 v = makeVec3((world.input.clickX + world.input.pickOriginX) * world.input.pickScaleX, -(world.input.clickY + world.input.pickOriginY) * world.input.pickScaleY, 1);
  return normalized(mulTransposedVec(world.cameraOrientation, v));
}

void buildMenu() {
  buildDojo(0);
  world.shadowLength = 80;
  world.selectedMenuItem = 0;
  for (int k = -4; k <= 4; ++k) {
    Box* post = createBox(makeVec3(1, 25, 1), makeVec3(-80, 15, 7.0f * k), 1, 0.125f);
    makeStatic(*post);
  }
  Box* beam = createBox(makeVec3(4, 1.5f, 30), makeVec3(-80, 40, 0), 1, 0.125f);
  makeStatic(*beam);
  const int page = world.menuPage >= 0 && world.menuPage <= howToPlayPage ? world.menuPage : 0;
  const PageLayout& layout = pages[page];
  for (int c = 0; c < layout.columns; ++c) {
    buildColumn(beam, layout.firstZ - 20.0f * c, layout.column[c], page, c, layout.firstBlock + c);
  }
  linkJoints();
}

void menuTick() {
  if (world.boxCount > 200) buildMenu();  // too many thrown boxes
  if (world.selectedMenuItem == 0) {
    world.menuFade = 255;
  } else {
    world.menuFade -= 2;
    if (world.menuFade <= 0) {
      int tag = world.selectedMenuItem;
      if (world.menuPage == 0) {
        mainPageAction(tag);
      } else if (world.menuPage == howToPlayPage) {
        world.menuPage = 0;  // its one sign is "Back"
        buildMenu();
      } else {
        arenaPageAction(tag);
      }
    }
    // Darkens from full brightness to black over 128 ticks.
    uint32_t g = world.menuFade <= 0 ? 0u : static_cast<uint32_t>(std::sqrt(static_cast<double>(world.menuFade * 256)));
    world.sceneBrightness = g * 0x010101u;
    // A chosen match has started: the rest of the menu's tick belongs to the
    // menu world that is gone (a click pending now stays for the match).
    if (world.gameState != StateMenu) return;
  }
  world.throwCooldown -= 1;
  if (world.input.clickX != -1) {
    if (world.throwCooldown <= 0) {
      world.throwCooldown = 60;
      throwAtClick();
    }
    world.input.clickX = -1;  // a click during the cool-down is forgotten
  }
  // Esc on the other pages goes back to the main signs; on the main page it quits.
  if (world.input.escapePressed && world.menuPage != 0) {
    world.input.escapePressed = 0;
    world.menuPage = 0;
    buildMenu();
  } else if (world.input.escapePressed) {
    world.quitAsked = 1;
  }
}
