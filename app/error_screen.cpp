/*
 * Shows an error to the player in the game window. wrapMessage breaks the text into lines, and
 * drawErrorScreen queues those lines plus a prompt and renders one frame with no world.
 * waitOnErrorScreen repeats that picture about every 30 ms, pumping events until a key goes down
 * or quit is requested.
 */
#include "app/error_screen.h"

#include "app/app_state.h"
#include "platform/platform.h"
#include "render/scene.h"
#include "render/text.h"
#include "sim/float_mode.h"
#include "sim/tick_input.h"

namespace {
constexpr int messageColumns = 60;  // the camera plane holds about 68 glyphs across
}

std::string wrapMessage(const std::string& message, int columns) {
  std::string out, line, word;
  auto endWord = [&] {
    while (!word.empty()) {
      // After the first word, one column is reserved for the joining space: with columns 10 and
      // line "abc", room is 6.
      const size_t room = line.empty() ? size_t(columns) : size_t(columns) - line.size() - 1;
      if (word.size() <= room) {
        line += (line.empty() ? "" : " ") + word;
        word.clear();
      } else if (line.empty()) {
        // A word longer than a whole line is emitted in pieces of exactly `columns` characters.
        out += word.substr(0, size_t(columns)) + "\n";
        word.erase(0, size_t(columns));
      } else {
        out += line + "\n";
        line.clear();
      }
    }
  };
  for (char c : message) {
    if (c == ' ' || c == '\n') {
      endWord();
      if (c == '\n') {
        out += line + "\n";
        line.clear();
      }
    } else {
      word += c;
    }
  }
  endWord();
  return out + line;
}

void drawErrorScreen(const std::string& message) {
  const std::string lines = wrapMessage(message, messageColumns);
  int count = 1;
  for (char c : lines) count += c == '\n';
  // About the middle of the picture, the prompt two lines below the message.
  const float top = 0.1f + 0.019f * float(count - 1);
  beginText();
  drawText(-0.85f, top, lines.c_str(), 0xf0ffffffu);
  drawText(-0.85f, top - 0.038f * float(count + 1), "Press any key to close.", 0xc0c0c0c0u);
  // The texts alone, on the background of the scene: no world behind them.
  renderScene(nullptr, 0);
  // Restores the simulation's floating-point mode after drawing, as runFrame does.
  setSimulationFloatMode();
}

void waitOnErrorScreen(const std::string& message) {
  static TickInput input;
  for (;;) {
    drawErrorScreen(message);
    platformSleepUntil(platformMilliseconds() + 30);
    platformPumpEvents();
    // The static input is reused, so its count is cleared first; only inputs posted since the last
    // pass are checked.
    input.count = 0;
    takePostedInputs(input);
    if (quitRequested) return;
    for (int i = 0; i < input.count; i++)
      if (input.events[i].kind == InputKeyDown) return;
  }
}
