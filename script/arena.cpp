/*
 * Builds the world from an arena text in three steps: beginArenaBuild resets the match and lays
 * the ground, compileArenaText compiles, and endArenaBuild finishes. compileAndApply runs them in
 * that order and reports the outcome. In the editor configuration it also links and runs the
 * compiled program, then reports to the editor link instead of a warning box. The last error and
 * its place stay in file-level state until the next build replaces them.
 */
#include "script/arena.h"

#include <cstring>

#include "characters/computer.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "platform/message_box.h"
#include "script/arena_build.h"
#include "script/compiler.h"
#include "script/register_code.h"
#include "script/world_commands.h"
#include "sim/float_mode.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

namespace {

// Guards against appending the world commands to the function table a second time.
bool worldCommandsRegistered = false;
// Points at the compiler's message text; it is null after a successful build.
const char* lastError = nullptr;
int lastErrorLine = 0, lastErrorColumn = 0;
ArenaEditorLink editorLink = {nullptr, nullptr};

void emptyWorld() {
  world.wrestlerCount = 0;
  clearJointTable();
  clearBoxTable();
  // Cleared so that endArenaBuild never calls finishBox on a box the tables no longer hold.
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
  world.overTicks = 0;
  for (int& p : world.placeOf) p = -1;
  world.startSpotCount = 0;
  emptyWorld();
  Box* ground = createBox(Vec3{100, 10, 100}, Vec3{0, -20, 0}, 1, 0.0625f);
  makeStatic(*ground);
  // The ground is already static and complete, so it is not left as the box that endArenaBuild
  // finishes.
  world.lastBox = nullptr;
}

const char* compileArenaText(const char* text) {
  registerWorldCommands();
  resetCompiler();
  // No locals at top level, so findVariable resolves names among the globals only.
  scriptCompiler.locals = nullptr;
  scriptCompiler.localCount = 0;
  compileStatements(text);
  return scriptCompiler.error ? scriptCompiler.errorMessage : nullptr;
}

void endArenaBuild(bool failed) {
  if (world.lastBox) finishBox(*world.lastBox);
  for (int i = 0; i < world.wrestlerCount; ++i)
    world.wrestlers[i].opponent = chooseOpponent(world.wrestlers[i], Vec3{0, 0, 0}, Vec3{0, 0, 0});
  if (failed) {
    emptyWorld();
    world.startSpotCount = 0;  // no wrestler is placed in the void of a failed build
  }
  world.lastBox = nullptr;
  linkJoints();
}

void setArenaEditorLink(const ArenaEditorLink& link) { editorLink = link; }

void compileAndApply(const char* text) {
  setSimulationFloatMode();  // arenas are built in the simulation's arithmetic
  beginArenaBuild();
  if (editorMode && editorLink.text) text = editorLink.text();  // the editor window also saves it
  if (!text) text = "";
  lastError = compileArenaText(text);
  if (editorMode && !lastError) {
    linkProgram("asm.txt");
    runProgram();  // linked world commands act now; their errors count too
    if (scriptCompiler.error) lastError = scriptCompiler.errorMessage;
  }
  // Line and column come from the compiler only on error; 0, 0 stands for "no error".
  lastErrorLine = lastError ? scriptCompiler.errorLine : 0;
  lastErrorColumn = lastError ? scriptCompiler.errorColumn : 0;
  const std::string described = lastError ? describeArenaError(lastError, lastErrorLine, lastErrorColumn) : "";
  if (!editorMode) {
    if (lastError) platformShowWarning("Error in MOD file", described.c_str());
  } else {
    if (editorLink.built)
      editorLink.built(lastError ? described.c_str() : "Tumblefolk level editor", lastErrorLine, lastErrorColumn);
  }
  endArenaBuild(lastError != nullptr);
}

const char* lastArenaError() { return lastError; }
int lastArenaErrorLine() { return lastErrorLine; }
int lastArenaErrorColumn() { return lastErrorColumn; }

std::string describeArenaError(const char* message, int line, int column) {
  return std::string(message) + " \xe2\x80\x94 line " + std::to_string(line) + ", column " + std::to_string(column);
}

const char* checkArenaFile(const char* data, size_t size, int& line, int& column) {
  const char* message = nullptr;
  size_t at = 0;
  if (size > maxArenaFileSize) {
    message = "Arena file longer than 65535 bytes";
    at = maxArenaFileSize;
  } else if (const void* nul = std::memchr(data, 0, size)) {
    message = "NUL byte in arena file";
    at = static_cast<size_t>(static_cast<const char*>(nul) - data);
  }
  line = column = 0;
  if (message) placeInText(data, at, line, column);
  return message;
}
