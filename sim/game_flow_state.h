#pragma once
// Game-flow fields of the simulation: states, match set-up, standings, menu.
#include <cstdint>

#include "math/mat3.h"
#include "math/vec3.h"

// gameState values.
enum GameState : int {
  StateWaiting = 0,    // wrestlers placed, opening moves; nobody can lose yet
  StateFighting = 1,   // the bout is on
  StateOver = 2,       // one wrestler left standing
  StateMenu = 10,      // the physical menu scene
  StateHiddenPart = 11 // one computer wrestler pelted with boxes
};

struct GameFlowState {
  int gameState = StateWaiting;
  int matchStartTick = 0;   // tickCount when the fight began
  int menCount = 3;         // wrestlers in the next match, 1..4
  int humanCount = 0;       // keyboard players among them, 0..2
  int arenaIndex = 0;       // 0 dojo, 1..5 built-in text, -1 loaded arena file
  int aiStand = 0;          // menu toggle: 0 computer wrestlers walk, 1 they stand
  uint8_t menuEnteredOnce = 0;  // editor mode: the menu was entered once
  int throwCooldown = 0;    // ticks until the next thrown box is allowed

  // Standings.
  int placeOf[4] = {-1, -1, -1, -1};  // entry p: index of the wrestler on place p + 1, -1 open
  int menRemaining = 0;           // wrestlers still standing
  int overTicks = 0;              // fall-rule evaluations since the match was decided

  // Camera, for drawing, texts and click rays.
  Vec3 cameraPosition = {0, 15, -100};
  Mat3 cameraOrientation = identity();  // rows: the camera's axes in world coordinates

  // Menu scene.
  int menuPage = 0;               // which set of signs hangs on the rack
  int selectedMenuItem = 0;       // tag of the first sign that broke, 0 = none
  int menuFade = 255;             // fade counter, 255 = full brightness
  uint8_t menuThrown = 0;         // a box has been thrown at the signs (the menu's hint goes)

  // How the scene looks, which the tick decides and the picture only reads.
  uint32_t sceneBrightness = 0xFFFFFF;  // 0x00RRGGBB the picture is multiplied by
  float shadowLength = 150;             // how far shadow volumes reach, world units

  int quitAsked = 0;  // the menu's quit sign or Esc there, or Esc in the editor: the program should end
};
