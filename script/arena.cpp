#include "script/arena.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "game/editor_window.h"
#include "game/game_flow.h"
#include "game/world.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "platform/message_box.h"
#include "script/arena_build.h"
#include "script/compiler.h"
#include "script/register_code.h"
#include "script/world_commands.h"

namespace {

constexpr int editorBufferSize = 524288;  // the editor's text and its terminator
char editorBuffer[editorBufferSize];
bool worldCommandsRegistered = false;
const char* lastError = nullptr;

// Writes the editor's text to "edited.txt" byte for byte, through a temporary
// file so that a failed write keeps the previous text.
void saveEditedText(const char* text, size_t length) {
  std::FILE* f = std::fopen("edited.txt.tmp", "wb");
  if (!f) return;
  bool ok = std::fwrite(text, 1, length, f) == length;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename("edited.txt.tmp", "edited.txt") == 0;
  if (!ok) std::remove("edited.txt.tmp");
}

// Copies the edit control's text into the editor buffer (at most 524287 bytes).
const char* readEditorText() {
  const char* text = editorText();
  size_t length = text ? std::strlen(text) : 0;
  if (length > editorBufferSize - 1) length = editorBufferSize - 1;
  if (length > 0) std::memcpy(editorBuffer, text, length);
  editorBuffer[length] = 0;
  saveEditedText(editorBuffer, length);
  return editorBuffer;
}

void emptyWorld() {
  clearJointTable();
  clearBoxTable();
  world.lastBox = nullptr;
}

}  // namespace

void registerWorldCommands() {
  if (worldCommandsRegistered) return;
  initCompiler();
  addWorldCommands();
  worldCommandsRegistered = true;
}

void beginArenaBuild() {
  world.gameState = StateWaiting;
  world.matchStartTick = 0;
  world.tickCount = 0;
  for (int& p : world.placeOf) p = -1;
  world.startSpotCount = 0;
  emptyWorld();
  Box* ground = createBox(Vec3{100, 10, 100}, Vec3{0, -20, 0}, 1, 0.0625f);
  makeStatic(*ground);
  world.lastBox = nullptr;
}

const char* compileArenaText(const char* text) {
  registerWorldCommands();
  resetCompiler();
  scriptCompiler.locals = nullptr;
  scriptCompiler.localCount = 0;
  compileStatements(text);
  return scriptCompiler.error ? scriptCompiler.errorMessage : nullptr;
}

void endArenaBuild(bool failed) {
  if (world.lastBox) finishBox(*world.lastBox);
  if (failed) emptyWorld();
  world.lastBox = nullptr;
  linkJoints();
}

void compileAndApply(const char* text) {
  setSimulationFloatMode();  // arenas are built in the simulation's arithmetic
  beginArenaBuild();
  if (editorMode) text = readEditorText();
  lastError = compileArenaText(text);
  if (!editorMode) {
    if (lastError) platformShowWarning("Error in MOD file", lastError);
  } else {
    if (!lastError) {
      linkProgram("asm.txt");
      runProgram();  // linked world commands act now; their errors count too
      if (scriptCompiler.error) lastError = scriptCompiler.errorMessage;
    }
    setEditorCaption(lastError ? lastError : "Tumblefolk level editor");
  }
  endArenaBuild(lastError != nullptr);
}

const char* lastArenaError() { return lastError; }
