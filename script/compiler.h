#pragma once
// The arena language's single-pass compiler. It reads characters and, for
// every call, either evaluates it at once (all arguments constant, the usual
// case, so world commands act while the text is read) or emits a register
// instruction (script/register_code.h). There is no syntax tree.
#include <cstdint>
#include <string>

#include "physics/vec3.h"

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
constexpr int maxUserFunctions = 1024;     // user functions kept for the whole run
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
struct ScriptFunction {
  char name[maxNameLength + 1];
  char parameterNames[maxParameters][maxNameLength + 1];
  int32_t parameterCount;
  std::string body;  // the text between the braces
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
  Vec3 defaultValue{0, 0, 0};       // new variables and the error operand

  int32_t resultRegister = 0;       // register named as the program's result
  Operand lastValue{0, {0, 0, 0}};  // operand of the latest expression statement; never reset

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
// Clears the error and the global variables, empties the code, then creates
// the constants ans, pi and _e. User functions and the last value survive.
void resetCompiler();
// Compiles a NUL-terminated text as a statement list (null compiles nothing).
// Afterwards scriptCompiler.error/errorMessage tell success or failure.
void compileStatements(const char* text);
// Appends a row to the function table; false when the table is full.
bool addFunctionEntry(const char* name, int argumentCount, Handler handler);
// Records the first error; later errors are ignored.
void compileError(const char* message);
// The variable of that name (parameters first, then globals), or null.
ScriptVariable* findVariable(const char* name);
