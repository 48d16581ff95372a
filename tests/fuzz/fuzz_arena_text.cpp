// Arbitrary bytes as an arena text, built into the real world tables: the
// compiler and the world commands must never crash, hang or write outside a
// table, whatever the text. A leading '#' (never valid arena text) selects
// the editor configuration, where man builds wrestlers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/game_flow.h"
#include "script/arena_build.h"

int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;  // an arena file holds at most 65535 bytes
  editorMode = size > 0 && data[0] == '#';
  const std::string text(reinterpret_cast<const char*>(data) + editorMode, size - editorMode);
  setSimulationFloatMode();
  beginArenaBuild();
  const char* error = compileArenaText(text.c_str());
  endArenaBuild(error != nullptr);
  return 0;
}
