#pragma once
// The arena language's single-pass compiler. It reads characters and, for
// every call, either evaluates it at once (all arguments constant, the usual
// case, so world commands act while the text is read) or emits a register
// instruction (script/register_code.h). There is no syntax tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "math/vec3.h"

// The result of compiling any expression.
struct Operand {
  int32_t reg;  // register number, or -1 for a constant
  Vec3 value;   // the constant's value; meaningful when reg is -1
};

// Fixed capacities of the compiler's tables.
constexpr int maxNameLength = 15;          // identifier characters (a 16th is an error)
constexpr int maxParameters = 16;          // parameters of a user function
constexpr int maxCallArguments = 5;        // arguments of a built-in or world command
constexpr int maxOperandsPerLevel = 64;    // operands between two parentheses
constexpr int maxRegisters = 1024;         // register file slots
constexpr int maxGlobalVariables = 4096;   // variables of one compilation
constexpr int maxUserFunctions = 1024;     // user functions defined or called by one build
constexpr int maxFunctionEntries = 32;     // built-ins plus world commands
constexpr int maxNesting = 200;            // parentheses, blocks and calls open at once
// Work allowed per compilation, in statements compiled plus characters
// re-read by repeat passes and user-function calls: ends runaway loops and
// recursion with an error instead of a hang.
constexpr int64_t maxCompileWork = 10000000;

struct HandlerArgs;
// A built-in, world command or operator: reads args, writes one result.
using Handler = void (*)(HandlerArgs*);

struct ScriptVariable {
  char name[maxNameLength + 1];  // NUL-terminated
  Operand operand;               // current value
  uint8_t flags;                 // bit 0: constant (assignment refused)
};
constexpr uint8_t variableConstant = 1;

// A user-defined function: stored as text, compiled afresh at every call.
// Functions outlive the build that defined them; a build that needs room
// takes the slot of the one least recently defined or called.
struct ScriptFunction {
  char name[maxNameLength + 1];
  char parameterNames[maxParameters][maxNameLength + 1];
  int32_t parameterCount;
  std::string body;     // the text between the braces
  int64_t bodyOffset;   // where the body starts in its build's text; -1 if not in it
  int32_t definedIn;    // build that defined it last (see ScriptCompiler::build)
  int32_t usedIn;       // latest build that defined or called it
};

// A text being compiled: the build's whole text, or a function body copy.
struct SourceFrame {
  const char* base;          // first character of the body copy
  int64_t textOffset;        // where that body starts in the build's text; -1 if not in it
  const char* callerCursor;  // the caller's cursor, just after the call
};

// One row of the function table (built-ins, then world commands).
struct FunctionEntry {
  char name[maxNameLength + 1];
  int32_t argumentCount;  // 1..5
  Handler handler;
};

// One row of the operator table.
struct OperatorEntry {
  char symbol;
  uint8_t precedence;  // larger binds tighter
  Handler handler;
};

// The compiler's state besides the register code (script/register_code.h).
struct ScriptCompiler {
  const char* cursor = nullptr;     // next character of the text being compiled
  uint8_t error = 0;                // set by the first error
  const char* errorMessage = nullptr;  // one of the fixed texts; first error wins
  int32_t errorLine = 0;            // 1-based place in the build's text where the compiler
  int32_t errorColumn = 0;          // stopped (column in characters); 0 without an error
  Vec3 defaultValue{0, 0, 0};       // new variables and the error operand

  int32_t resultRegister = 0;       // register named as the program's result
  bool resultPending = false;       // the latest expression statement was a constant that
  Vec3 resultValue{0, 0, 0};        // takes a register only at the end, as the result
  Operand lastValue{-1, {0, 0, 0}}; // operand of the latest expression statement; each build starts at (0,0,0)

  const char* text = nullptr;       // the build's whole text (error places count from it)
  const char* textEnd = nullptr;    // its terminating zero
  SourceFrame frames[maxNesting];   // function bodies being compiled, innermost last
  int frameCount = 0;
  int32_t build = 0;                // counts resetCompiler calls

  ScriptVariable globals[maxGlobalVariables];  // global list; newest last, searched newest first
  int globalCount = 0;
  ScriptVariable* locals = nullptr;  // parameters of the user function being expanded
  int localCount = 0;

  ScriptFunction functions[maxUserFunctions];  // user functions, newest last
  int functionCount = 0;

  FunctionEntry functionTable[maxFunctionEntries];
  int functionTableCount = 0;
  OperatorEntry operators[8];
  int operatorCount = 0;
  int largestPrecedence = 0;

  int nesting = 0;     // recursion depth of the compile functions now open
  int64_t work = 0;    // work done by this compilation (see maxCompileWork)

  // Turns a parsed number into a script value: (n, n, n) as 32-bit floats.
  Vec3 (*numberToValue)(double) = nullptr;
};

extern ScriptCompiler scriptCompiler;

// Loads the operator table and the twelve built-ins; idempotent.
void initCompiler();
// Clears the error, the global variables and the last value, empties the
// code, then creates the constants ans, pi and _e. User functions survive.
void resetCompiler();
// Compiles a NUL-terminated text as a statement list (null compiles nothing).
// Afterwards scriptCompiler.error/errorMessage tell success or failure.
void compileStatements(const char* text);
// Appends a row to the function table; false when the table is full.
bool addFunctionEntry(const char* name, int argumentCount, Handler handler);
// Records the first error and where the compiler stopped; later errors are ignored.
void compileError(const char* message);
// Line and column (1-based; columns count UTF-8 characters) of the byte at offset in text.
void placeInText(const char* text, size_t offset, int32_t& line, int32_t& column);
// The variable of that name (parameters first, then globals), or null.
ScriptVariable* findVariable(const char* name);
