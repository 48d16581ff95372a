/*
 * Builds every on-screen text of the match, the menu, the hidden part and the pads, and sends each
 * one with a position and a colour through matchTextSink, which is drawText unless a test swaps
 * it. When keysRebound() is true, the key help comes from the current key bindings; otherwise it
 * uses fixed texts that name the default keys. The standings walk world.placeOf from first place
 * down and show each wrestler in that wrestler's colour. Texts given as pointers are literals or
 * static strings, so they stay alive after the call; rebuilding a static string overwrites its
 * previous text.
 */
#include "render/match_texts.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "game/game_flow.h"
#include "render/text.h"
#include "sim/key_bindings.h"
#include "sim/pad_input.h"
#include "sim/simulation.h"

#ifndef GRAPPLER_WEB_ADDRESS
#define GRAPPLER_WEB_ADDRESS "fernwick.example/tumblefolk"
#endif

namespace {

// ORDER WRESTLER: wrestler index 0..3.
const char* const plainLabels[4] = {"Blue guy", "Grey guy", "Brown guy", "Green guy"};
// Indexed by wrestler, so only wrestlers 0 and 1 can carry a player label.
const char* const playerLabels[2] = {"Blue guy (player)", "Grey guy (player2)"};
// Same wrestler order as the labels; wrestlerColour and the standings read it by wrestler index.
const uint32_t colours[4] = {0xe08080ffu, 0xc0ffffffu, 0xe0c08000u, 0xc020e020u};

const uint32_t helpColour = 0xb0ffffffu;
const uint32_t startColour = 0xe0ffffffu;

// Every text in this file goes through the sink, so a recorder set by a test sees all of them.
void queueText(float x, float y, const char* text, uint32_t colour) {
  matchTextSink(x, y, text, colour);
}

// The name of the key doing action `action` of keyboard player `row`, in capitals.
std::string keyLabel(int row, int action) {
  // The action numbers used in this file are 0 and 1 turn, 2 walk, 3 hands down, 4 push, 5 push 1
  // hand. Each char is passed to toupper as unsigned char, so bytes above 127 never reach it as
  // negative values.
  std::string s = keyNameOfCode(keyOfAction(row, action));
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The help of keyboard player `row` with the keys of the key file.
std::string reboundHelp(int row) {
  // One string per row; it is assigned afresh on each call, so repeated calls do not make it grow.
  static std::string help[2];
  auto key = [row](int action) { return keyLabel(row, action); };
  const std::string turn = key(0) + "/" + key(1);
  const std::string keys[5] = {key(2), turn, key(3), key(4), key(5)};
  const char* const actions[5] = {"walk", "turn", "hands down", "push", "push 1 hand"};
  // Pads every key name to the longest one so the dashes line up; for example, with "UP" and
  // "LEFT/RIGHT" the width is 10, and "UP" gets 8 spaces.
  size_t width = 0;
  for (const std::string& k : keys) width = std::max(width, k.size());
  help[row] = row == 0 ? "Player 1: your keys" : "Player 2: your keys";
  for (int i = 0; i < 5; ++i)
    help[row] += "\n " + keys[i] + std::string(width - keys[i].size(), ' ') + " - " + actions[i];
  return help[row];
}

}  // namespace

void (*matchTextSink)(float, float, const char*, uint32_t) = ::drawText;

const char* wrestlerLabel(int index, int controllerKind) {
  // An index outside 0..3 gets an empty label instead of reading past the tables.
  if (index < 0 || index > 3) return "";
  // The label depends on the index, not the kind: wrestler 1 with kind 0 still reads "(player2)".
  if (index <= 1 && (controllerKind == 0 || controllerKind == 1)) return playerLabels[index];
  return plainLabels[index];
}

uint32_t wrestlerColour(int index) { return index >= 0 && index <= 3 ? colours[index] : 0; }

void queueStandings(int menInWorld, const int* controllerKinds) {
  // The hidden part shows no standings.
  if (world.gameState == StateHiddenPart) return;
  static const char* const placeNumbers[4] = {"1", "2", "3", "4"};
  float y = 0.5f;
  // Rows start at 0.5 and move down 0.05 for each shown place. At most 4 places are read, whatever
  // menInWorld is.
  for (int p = 0; p < menInWorld && p < 4; ++p) {
    int w = world.placeOf[p];
    if (w < 0 || w > 3) continue;  // open places leave no gap
    queueText(-0.2f, y, placeNumbers[p], colours[w]);
    queueText(-0.15f, y, wrestlerLabel(w, controllerKinds[w]), colours[w]);
    y -= 0.05f;
  }
}

void queueMatchTexts() {
  // Slots past wrestlerCount stay 2 (a computer), so queueStandings reads a defined kind for them.
  int kinds[maxWrestlers] = {2, 2, 2, 2};
  for (int w = 0; w < world.wrestlerCount; ++w) kinds[w] = world.wrestlers[w].controllerKind;
  queueStandings(world.wrestlerCount, kinds);
  if (matchMayRestart()) queueText(-0.8f, 0.55f, "Space to restart game", 0xc0c0c0c0u);
  if (world.gameState == StateWaiting) {
    queueText(0.2f, 0.6f,
             keysRebound() ? reboundHelp(0).c_str()
                           : "Player 1: arrow keys\n UP         - walk\n LEFT/RIGHT - turn\n"
                             " DOWN       - hands down\n BACKSPACE  - push\n ENTER      - push 1 hand",
             helpColour);
    // Player 2's help appears only when two humans play; player 1's help appears whenever the
    // match waits.
    if (world.humanCount >= 2)
      queueText(-0.8f, 0.6f,
               keysRebound() ? reboundHelp(1).c_str()
                             : "Player 2: W A S D\n W     - walk\n A/D   - turn\n"
                               " S     - hands down\n SHIFT - push\n CTRL  - push 1 hand",
               helpColour);
    // What starts the bout: a tap is not enough, the hands must reach the floor.
    if (world.humanCount >= 1 && keysRebound()) {
      // Static, so the pointer handed to the sink still points at live text after this function
      // returns.
      static std::string rule;
      rule = "The bout starts when both wrestlers have a hand down at\nthe line: hold " + keyLabel(0, 3);
      if (world.humanCount >= 2) rule += " (player 2: " + keyLabel(1, 3) + ")";
      rule += " until your hands touch.";
      queueText(-0.8f, 0.32f, rule.c_str(), startColour);
    } else if (world.humanCount >= 1) {
      // The fixed wording names the default keys, so it is used only when the keys are not
      // rebound.
      queueText(-0.8f, 0.32f,
               world.humanCount >= 2 ? "The bout starts when both wrestlers have a hand down at\n"
                                       "the line: hold DOWN (player 2: S) until your hands touch."
                                     : "The bout starts when both wrestlers have a hand down at\n"
                                       "the line: hold DOWN until your hands touch.",
               startColour);
    }
  }
}

void queuePausedSign() { queueText(-0.075f, 0.1f, "Paused", 0xf0ffff60u); }

const char* const replayViewerCaption = "Replay \u2014 7 pause, 8 slow, 9 fast, Esc leave, \u2190/\u2192 5 s";

// The title is drawn on every tick; the help only during the first 1000 ticks.
void queueHiddenPartTexts() {
  queueText(-0.2f, 0.55f, "Hidden Part", 0xb08f8fffu);
  if (world.tickCount < 1000)
    queueText(0.2f, 0.6f,
             "Controls:\nHome/PageUp = Move Camera\nMouse Click = Punish!!!\nEsc      = leave",
             helpColour);
}

// Lines of at most 44 glyphs: the page's "Back" sign hangs to their right.
const char* howToPlayText() {
  // Rebuilt on each call; the returned pointer stays valid until the next call.
  static std::string text;
  // Pads s to width, or adds one space when s is already that long or longer; for example, "hands
  // down" (10) in a width of 12 gets 2 spaces.
  auto cell = [](const std::string& s, size_t width) { return s + std::string(s.size() < width ? width - s.size() : 1, ' '); };
  const char* const actions[5] = {"turn", "walk", "hands down", "push", "push 1 hand"};
  text =
      "Push the others over: whoever touches the\n"
      "ground with anything but feet and shins is\n"
      "out. The last one on his feet wins.\n"
      "\n"
      "            Player 1 (blue) Player 2 (grey)\n";
  for (int i = 0; i < 5; ++i) {
    std::string keys[2];
    for (int row = 0; row < 2; ++row) {
      // Row 0 combines the two turn keys; rows 1..4 use actions 2..5, in the same order as
      // actions[].
      keys[row] = i == 0 ? keyLabel(row, 0) + "/" + keyLabel(row, 1) : keyLabel(row, i + 1);
      if (i == 2) keys[row] += " (held)";
    }
    // Columns are 12 and 16 wide, which matches the offsets of the heading "Player 1 (blue) Player
    // 2 (grey)" above.
    text += cell(actions[i], 12) + cell(keys[0], 16) + keys[1] + "\n";
  }
  text +=
      "\n"
      "A bout starts when both have a hand down at\n"
      "the line: hold it until the hands touch.\n"
      "\n"
      "Pads: stick or d-pad turn and walk, A hands\n"
      "down, X push, B push 1 hand, START joins a\n"
      "waiting match, BACK leaves it. On the menu\n"
      "the stick aims and A throws.\n"
      "\n"
      "Space: play a decided match again. 7 pause,\n"
      "6 screenshot, F11 full screen, Esc menu.";
  return text.c_str();
}

void queueMenuTexts() {
  // Page 2 is the how-to-play page: it shows only its title and explanation, so the return skips
  // the menu's title, hint and bottom lines.
  if (world.menuPage == 2) {
    queueText(-0.2f, 0.56f, "How to play", 0xc08080ffu);
    queueText(-0.74f, 0.46f, howToPlayText(), 0xe0ffffffu);
    return;
  }
  queueText(-0.2f, 0.56f, "Tumblefolk", 0xc08080ffu);
  // The throwing hint disappears once world.menuThrown is set.
  if (!world.menuThrown) queueText(-0.38f, 0.48f, "Click a sign to throw a box at it", 0xe0ffffffu);
  queueText(0.27f, -0.5f, "\"Tested on party animals\"", 0xc0ffffffu);
  queueText(-0.85f, -0.5f, GRAPPLER_WEB_ADDRESS, 0xc0ffffffu);
}

void queuePadTexts() {
  int state = world.gameState;
  if (state == StateWaiting) {
    // One line per pad in use: the controls in its wrestler's colour, or how to join.
    static const char* const playingLines[maxPads] = {
        "Pad 1: A start  UP walk  X push  B 1 hand", "Pad 2: A start  UP walk  X push  B 1 hand",
        "Pad 3: A start  UP walk  X push  B 1 hand", "Pad 4: A start  UP walk  X push  B 1 hand"};
    static const char* const waitingLines[maxPads] = {
        "Pad 1: START to join", "Pad 2: START to join", "Pad 3: START to join", "Pad 4: START to join"};
    // Rows step down 0.05 from −0.3 for each attached pad; detached pads leave no gap.
    float y = -0.3f;
    for (int k = 0; k < maxPads; ++k) {
      if (!world.input.pads[k].attached) continue;
      int w = padWrestler(k);
      // A pad with a wrestler (padWrestler ≥ 0) gets that wrestler's colour; a pad still waiting
      // gets the help colour.
      if (w >= 0) matchTextSink(-0.8f, y, playingLines[k], wrestlerColour(w));
      else matchTextSink(-0.8f, y, waitingLines[k], 0xb0ffffffu);
      y -= 0.05f;
    }
  }
  // A negative padCrossX means no cross to draw.
  if ((state == StateMenu || state == StateHiddenPart) && anyPadAttached() && world.input.padCrossX >= 0) {
    // A cross of glyphs centred on the camera-plane point of the cross's pixel.
    const float glyphWidth = 0.025f, lineHeight = 0.038f;
    // The cross position is held in crossUnit steps; dividing gives its pixel, which the pick
    // origin and scale then map into text coordinates, with y negated.
    float px = float(world.input.padCrossX / crossUnit), py = float(world.input.padCrossY / crossUnit);
    float x = (px + world.input.pickOriginX) * world.input.pickScaleX, y = -(py + world.input.pickOriginY) * world.input.pickScaleY;
    const uint32_t colour = 0xe0ffff40u;
    // The 1.5 and 0.5 glyph-width offsets put the middle of "-+-" and of each "|" on x. The bars
    // sit one line above and one line below the middle row.
    matchTextSink(x - 1.5f * glyphWidth, y + 0.5f * lineHeight, "-+-", colour);
    matchTextSink(x - 0.5f * glyphWidth, y + 1.5f * lineHeight, "|", colour);
    matchTextSink(x - 0.5f * glyphWidth, y - 0.5f * lineHeight, "|", colour);
  }
}
