#include "script/compiler.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "script/builtins.h"
#include "script/register_code.h"
#include "script/truncate.h"

ScriptCompiler scriptCompiler;

namespace {

ScriptCompiler& sc = scriptCompiler;

// Error texts users see (exact; modders search for them).
const char* const errIdentifierTooLong = "identifier too long";
const char* const errOverrideDefault = "Default function cannot be overriden";
const char* const errParameters = "Parameter variables exlected";
const char* const errDefineBrace = "{ expected to define function";
const char* const errDefinitionOpen = "function definition not closed by }";
const char* const errRepeatParen = "( expected after repeat";
const char* const errRepeatConstant = "Parameter of repeat must be definit";
const char* const errRepeatNegative = "Parameter of repeat cannot be negative";
const char* const errRepeatBrace = "{ expected for repeat";
const char* const errRepeatClose = "{ for repeat must be closed by }";
const char* const errConstant = "Constant cannot be modified";
const char* const errOperator = "Operator expected";
const char* const errUnexpectedParen = "Unexpected )";
const char* const errExpectedParen = "Expected )";
const char* const errUnknown = "Unknown Error";
const char* const errMoreParameters = "More parameters expected";
const char* const errValue = "Value or ( expected";
const char* const errNoSuchName = "No such command or variable";
const char* const errUndefinedFunction = "Undefined Function";
const char* const errMinusCall = "minus not supported now";
const char* const errNoParameter = "No parameter expected";
// Limits of our own.
const char* const errTooManyOperands = "Too many operands: at most 64 in one expression level";
const char* const errTooManyParameters = "Too many parameters: at most 16";
const char* const errTooManyVariables = "Too many variables: at most 4096";
const char* const errTooManyFunctions = "Too many user functions: at most 1024 in one build";
const char* const errMinusVariable = "minus not supported before a variable: write 0-name";
const char* const errTooDeep = "Nesting too deep: at most 200 open parentheses, blocks and calls";
const char* const errTooLong = "Arena text runs too long: endless repeat or recursion?";

const Operand errorOperand{-1, {0, 0, 0}};

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierStart(char c) { return isLetter(c) || c == '_'; }
bool isIdentifierChar(char c) { return isIdentifierStart(c) || isDigit(c); }
// End of an expression's operand list: end of text, ';', ')' or ','.
bool isTerminator(char c) { return c == 0 || c == ';' || c == ')' || c == ','; }

void skipWhitespace() {
  while (isWhitespace(*sc.cursor)) ++sc.cursor;
}
void skipSemicolons() {
  while (*sc.cursor == ';') ++sc.cursor;
}
// Skips all whitespace from p; returns the first other character's position.
const char* afterWhitespace(const char* p) {
  while (isWhitespace(*p)) ++p;
  return p;
}

// Where p (a cursor in the source now compiled) lies in the build's text, or
// -1 when that source is a body from an earlier build.
int64_t offsetInText(const char* p) {
  if (sc.frameCount == 0) return p - sc.text;
  const SourceFrame& frame = sc.frames[sc.frameCount - 1];
  return frame.textOffset < 0 ? -1 : frame.textOffset + (p - frame.base);
}

// Reads an identifier (possibly empty) into name; false after "identifier too long".
bool readIdentifier(char (&name)[maxNameLength + 1]) {
  int length = 0;
  while (isIdentifierChar(*sc.cursor)) {
    if (length == maxNameLength) {
      compileError(errIdentifierTooLong);
      name[0] = 0;
      return false;
    }
    name[length++] = *sc.cursor++;
  }
  name[length] = 0;
  return true;
}

// Counts work and opens one nesting level; false (with an error) when either
// limit is reached. Every successful call is paired with leave().
bool enter(int64_t work) {
  sc.work += work;
  if (sc.work > maxCompileWork) {
    compileError(errTooLong);
    return false;
  }
  if (sc.nesting >= maxNesting) {
    compileError(errTooDeep);
    return false;
  }
  ++sc.nesting;
  return true;
}
void leave() { --sc.nesting; }

const FunctionEntry* findFunctionEntry(const char* name) {
  for (int i = 0; i < sc.functionTableCount; ++i)
    if (std::strcmp(sc.functionTable[i].name, name) == 0) return &sc.functionTable[i];
  return nullptr;
}

ScriptFunction* findUserFunction(const char* name) {
  for (int i = sc.functionCount - 1; i >= 0; --i)
    if (std::strcmp(sc.functions[i].name, name) == 0) return &sc.functions[i];
  return nullptr;
}

// A slot for a new function: a free one, else the one least recently used by
// an earlier build (so renames in a long editor session never fill the
// table); null when this build alone uses every slot.
ScriptFunction* newUserFunction() {
  if (sc.functionCount < maxUserFunctions) return &sc.functions[sc.functionCount++];
  ScriptFunction* oldest = nullptr;
  for (ScriptFunction& f : sc.functions)
    if (f.usedIn != sc.build && (!oldest || f.usedIn < oldest->usedIn)) oldest = &f;
  return oldest;
}

const OperatorEntry* findOperator(char symbol) {
  for (int i = 0; i < sc.operatorCount; ++i)
    if (sc.operators[i].symbol == symbol) return &sc.operators[i];
  return nullptr;
}

ScriptVariable* addGlobal(const char* name, Operand operand, uint8_t flags) {
  if (sc.globalCount == maxGlobalVariables) {
    compileError(errTooManyVariables);
    return nullptr;
  }
  ScriptVariable& v = sc.globals[sc.globalCount++];
  std::strncpy(v.name, name, maxNameLength);
  v.name[maxNameLength] = 0;
  v.operand = operand;
  v.flags = flags;
  return &v;
}

void compileStatementList(bool block);
Operand compileExpression(int depth);

// number -> digit {digit} ['.' {digit}]
double readNumber() {
  double v = 0;
  while (isDigit(*sc.cursor)) v = v * 10 + (*sc.cursor++ - '0');
  if (*sc.cursor == '.') {
    ++sc.cursor;
    double scale = 1;
    while (isDigit(*sc.cursor)) {
      scale = scale * 0.1;
      v = v + (*sc.cursor++ - '0') * scale;
    }
  }
  return v;
}

// arguments(n) -> expression ',' ... expression ')'
// Fills out[0..n-1]; stops at the first error.
void compileArguments(int n, Operand* out) {
  for (int i = 0; i < n - 1; ++i) {
    out[i] = compileExpression(0);
    if (sc.error) return;
    if (*sc.cursor != ',') {
      compileError(errMoreParameters);
      return;
    }
    ++sc.cursor;
  }
  out[n - 1] = compileExpression(1);
}

// call -> name '(' arguments ')' ; the user function's body is compiled with
// its parameters as the only local variables. Its value is the last value.
Operand expandFunction(ScriptFunction& function) {
  // The body may redefine this very function: work on copies.
  const int count = function.parameterCount;
  const std::string body = function.body;
  ScriptVariable parameters[maxParameters];
  ScriptVariable* callerLocals = sc.locals;
  int callerLocalCount = sc.localCount;

  for (int i = 0; i < count; ++i) {
    std::memcpy(parameters[i].name, function.parameterNames[i], sizeof parameters[i].name);
    parameters[i].flags = 0;
  }
  if (count > 0) {
    Operand arguments[maxParameters];
    compileArguments(count, arguments);
    for (int i = 0; i < count; ++i) parameters[i].operand = sc.error ? errorOperand : arguments[i];
  } else {
    skipWhitespace();
    if (*sc.cursor != ')') {
      compileError(errNoParameter);
      return errorOperand;
    }
    ++sc.cursor;
  }
  if (sc.error) return errorOperand;
  const int64_t bodyOffset = function.definedIn == sc.build ? function.bodyOffset : -1;
  function.usedIn = sc.build;
  if (!enter(static_cast<int64_t>(body.size()) + 1)) return errorOperand;

  const char* callerCursor = sc.cursor;
  sc.frames[sc.frameCount++] = SourceFrame{body.c_str(), bodyOffset, callerCursor};
  sc.locals = parameters;
  sc.localCount = count;
  sc.cursor = body.c_str();
  compileStatementList(false);
  --sc.frameCount;
  sc.cursor = callerCursor;
  sc.locals = callerLocals;
  sc.localCount = callerLocalCount;
  leave();
  return sc.lastValue;
}

// A call: the cursor stands just after '('.
Operand compileCall(const char* name) {
  if (const FunctionEntry* entry = findFunctionEntry(name)) {
    Operand arguments[maxCallArguments];
    compileArguments(entry->argumentCount, arguments);
    if (sc.error) return errorOperand;
    return emitCall(entry->handler, entry->argumentCount, arguments, entry->name);
  }
  ScriptFunction* function = findUserFunction(name);
  if (!function) {
    compileError(errUndefinedFunction);
    return errorOperand;
  }
  return expandFunction(*function);
}

// operand -> '(' expression ')' | {'-'} name '(' arguments ')' | {'-'} name | {'-'} number
Operand compileOperand(int depth) {
  while (*sc.cursor == ' ') ++sc.cursor;
  if (*sc.cursor == '(') {
    ++sc.cursor;
    return compileExpression(depth + 1);
  }
  bool negate = false;
  while (*sc.cursor == '-') {
    negate = !negate;
    ++sc.cursor;
    skipWhitespace();
  }
  if (isIdentifierStart(*sc.cursor)) {
    char name[maxNameLength + 1];
    if (!readIdentifier(name)) return errorOperand;
    const char* afterName = sc.cursor;
    skipWhitespace();
    if (*sc.cursor == '(') {
      ++sc.cursor;
      Operand value = compileCall(name);
      if (negate) {
        compileError(errMinusCall);
        return errorOperand;
      }
      return value;
    }
    sc.cursor = afterName;
    ScriptVariable* variable = findVariable(name);
    if (!variable) {
      compileError(errNoSuchName);
      return errorOperand;
    }
    if (negate) {
      compileError(errMinusVariable);
      return errorOperand;
    }
    return variable->operand;
  }
  if (isDigit(*sc.cursor)) {
    double n = readNumber();
    if (negate) n = -n;
    return Operand{-1, sc.numberToValue(n)};
  }
  compileError(errValue);
  return errorOperand;
}

// Replaces operands[i], operands[i+1] by the result of operators[i].
void reduceAt(Operand* operands, const OperatorEntry** operators, int& count, int i) {
  const OperatorEntry* op = operators[i];
  char name[4] = {'o', 'p', op->symbol, 0};
  Operand pair[2] = {operands[i], operands[i + 1]};
  operands[i] = emitCall(op->handler, 2, pair, name);
  for (int j = i + 1; j < count - 1; ++j) {
    operands[j] = operands[j + 1];
    operators[j - 1] = operators[j];
  }
  --count;
}

// expression(d) -> operand {op operand} ; ')' consumed when d > 0.
// Operators of equal precedence group from the left, '^' included.
Operand compileExpressionBody(int depth) {
  Operand operands[maxOperandsPerLevel];
  const OperatorEntry* operators[maxOperandsPerLevel];
  int count = 0;
  for (;;) {
    if (count == maxOperandsPerLevel) {
      compileError(errTooManyOperands);
      return errorOperand;
    }
    operands[count++] = compileOperand(depth);
    if (sc.error) return errorOperand;
    skipWhitespace();
    if (isTerminator(*sc.cursor)) break;
    const OperatorEntry* op = findOperator(*sc.cursor);
    if (!op) {
      compileError(errOperator);
      return errorOperand;
    }
    ++sc.cursor;
    if (isTerminator(*sc.cursor)) break;  // a dangling operator is dropped
    operators[count - 1] = op;
  }
  if (*sc.cursor == ')') {
    if (depth == 0) {
      compileError(errUnexpectedParen);
      return errorOperand;
    }
    ++sc.cursor;
  } else if (depth > 0) {
    compileError(errExpectedParen);
    return errorOperand;
  }
  for (int p = sc.largestPrecedence; p >= 0; --p) {
    int i = 0;
    while (i < count - 1) {
      if (operators[i]->precedence == p) {
        reduceAt(operands, operators, count, i);
        if (sc.error) return errorOperand;
      } else {
        ++i;
      }
    }
  }
  if (count > 1) {
    compileError(errUnknown);
    return errorOperand;
  }
  return operands[0];
}

Operand compileExpression(int depth) {
  if (!enter(0)) return errorOperand;
  Operand value = compileExpressionBody(depth);
  leave();
  return value;
}

// Stores an expression statement's operand as the last value and names it as
// the program's result. A constant takes its register only if it is still the
// result at the end (compileStatements): values nobody reads keep no register.
void compileExpressionStatement() {
  Operand value = compileExpression(0);
  sc.lastValue = value;
  if (sc.error) return;
  sc.resultPending = value.reg == -1;
  if (value.reg == -1) sc.resultValue = value.value;
  else sc.resultRegister = value.reg;
}

// assignment -> name '=' expression ; the cursor stands on '='.
void compileAssignment(const char* name) {
  ++sc.cursor;
  ScriptVariable* variable = findVariable(name);
  if (!variable) variable = addGlobal(name, Operand{-1, sc.defaultValue}, 0);
  if (!variable) return;
  if (variable->flags & variableConstant) {
    compileError(errConstant);
    return;
  }
  Operand value = compileExpression(0);
  variable->operand = value;
}

// Records a failed parameter list: no parameters, empty body.
void parameterError(ScriptFunction& function) {
  function.parameterCount = 0;
  function.body.clear();
  compileError(errParameters);
}

// definition -> name '(' [name {',' name}] ')' '=' '{' body '}' ; cursor on '('.
void defineFunction(const char* name) {
  if (findFunctionEntry(name)) {
    compileError(errOverrideDefault);
    return;
  }
  ScriptFunction* function = findUserFunction(name);
  if (!function) {
    function = newUserFunction();
    if (!function) {
      compileError(errTooManyFunctions);
      return;
    }
    function->body.clear();
    function->bodyOffset = -1;
  }
  std::strncpy(function->name, name, maxNameLength);
  function->name[maxNameLength] = 0;
  function->parameterCount = 0;
  function->definedIn = function->usedIn = sc.build;

  ++sc.cursor;
  skipWhitespace();
  while (*sc.cursor != ')' && *sc.cursor != 0) {
    if (function->parameterCount == maxParameters) {
      function->parameterCount = 0;
      compileError(errTooManyParameters);
      return;
    }
    // A parameter is a name: a letter or '_' first.
    if (!isIdentifierStart(*sc.cursor)) {
      parameterError(*function);
      return;
    }
    char(&parameter)[maxNameLength + 1] = function->parameterNames[function->parameterCount];
    if (!readIdentifier(parameter)) return;
    function->parameterCount++;
    skipWhitespace();
    char c = *sc.cursor;
    if ((c != ')' && c != ',') || parameter[0] == 0) {
      parameterError(*function);
      return;
    }
    if (c == ',') ++sc.cursor;
  }
  if (*sc.cursor == ')') ++sc.cursor;
  skipWhitespace();
  if (*sc.cursor == '=') ++sc.cursor;
  skipWhitespace();
  if (*sc.cursor != '{') {
    compileError(errDefineBrace);
    return;
  }
  ++sc.cursor;
  skipWhitespace();
  const char* start = sc.cursor;
  int open = 1;
  for (; *sc.cursor != 0; ++sc.cursor) {
    if (*sc.cursor == '{') ++open;
    if (*sc.cursor == '}' && --open == 0) break;
  }
  if (*sc.cursor == 0) {
    function->body.clear();
    compileError(errDefinitionOpen);
    return;
  }
  function->body.assign(start, sc.cursor);
  function->bodyOffset = offsetInText(start);
  ++sc.cursor;
}

// Moves the cursor past the '}' matching an already consumed '{'; false at the end of the text.
bool skipBlock() {
  int open = 1;
  for (; *sc.cursor != 0; ++sc.cursor) {
    if (*sc.cursor == '{') ++open;
    if (*sc.cursor == '}' && --open == 0) return true;
  }
  return false;
}

// repeat -> 'repeat' '(' expression ')' '{' statements '}' ; cursor after ws.
// The block is compiled afresh on every pass.
void compileRepeat() {
  if (*sc.cursor != '(') {
    compileError(errRepeatParen);
    return;
  }
  ++sc.cursor;
  skipWhitespace();
  Operand count;
  compileArguments(1, &count);
  if (sc.error) return;
  if (count.reg != -1) {
    compileError(errRepeatConstant);
    return;
  }
  if (std::isnan(count.value.x)) {  // no number is no known count either
    compileError(errRepeatConstant);
    return;
  }
  const int passes = truncateToInt(count.value.x);  // huge counts: the work limit stops them
  if (passes < 0) {
    compileError(errRepeatNegative);
    return;
  }
  skipWhitespace();
  if (*sc.cursor != '{') {
    compileError(errRepeatBrace);
    return;
  }
  const char* blockStart = sc.cursor + 1;
  if (passes == 0) {
    // Zero passes skip the block, whatever it holds.
    sc.cursor = blockStart;
    if (!skipBlock()) {
      compileError(errRepeatClose);
      return;
    }
  }
  int64_t blockLength = 1;
  for (int pass = 0; pass < passes; ++pass) {
    if (!enter(blockLength)) return;
    sc.cursor = blockStart;
    compileStatementList(true);
    leave();
    if (sc.error) return;
    blockLength = 1 + (sc.cursor - blockStart);
  }
  if (*sc.cursor != '}') {
    compileError(errRepeatClose);
    return;
  }
  ++sc.cursor;
}

// True when the text from p (just after '(') is a parameter list followed by '='.
bool looksLikeDefinition(const char* p) {
  while (*p != 0 && *p != '(' && *p != ')') ++p;
  return *p == ')' && *afterWhitespace(p + 1) == '=';
}

// statement -> repeat | assignment | definition | expression
void compileStatement() {
  skipWhitespace();
  if (!isIdentifierStart(*sc.cursor)) {
    compileExpressionStatement();
    return;
  }
  const char* start = sc.cursor;
  char name[maxNameLength + 1];
  if (!readIdentifier(name)) return;
  skipWhitespace();
  char next = *sc.cursor;
  if (std::strcmp(name, "repeat") == 0) {
    compileRepeat();
  } else if (next == '=') {
    compileAssignment(name);
  } else if (next == '(' && looksLikeDefinition(sc.cursor + 1)) {
    defineFunction(name);
  } else {
    sc.cursor = start;
    compileExpressionStatement();
  }
}

// statements -> {';'} {statement {';'}} ; a block also stops at '}'.
void compileStatementList(bool block) {
  skipSemicolons();
  for (;;) {
    if (*sc.cursor == 0 || (block && *sc.cursor == '}') || sc.error) return;
    if (!enter(1)) return;
    compileStatement();
    leave();
    if (sc.error) return;
    skipSemicolons();
    skipWhitespace();
  }
}

Vec3 numberToBroadcast(double n) {
  float f = static_cast<float>(n);
  return Vec3{f, f, f};
}

}  // namespace

void placeInText(const char* text, size_t offset, int32_t& line, int32_t& column) {
  line = 1;
  column = 1;
  for (const char* p = text; p < text + offset; ++p) {
    if (*p == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
      ++column;
    }
  }
}

void compileError(const char* message) {
  if (sc.error) return;
  sc.error = 1;
  sc.errorMessage = message;
  sc.errorLine = sc.errorColumn = 0;
  if (!sc.text) return;
  // Inside a body from an earlier build, the place is the call that led there.
  const char* at = sc.cursor;
  int64_t offset = -1;
  for (int f = sc.frameCount - 1; f >= 0 && offset < 0; --f) {
    const SourceFrame& frame = sc.frames[f];
    if (frame.textOffset >= 0) offset = frame.textOffset + (at - frame.base);
    else at = frame.callerCursor;
  }
  const int64_t length = sc.textEnd - sc.text;
  if (offset < 0) {
    const auto p = reinterpret_cast<uintptr_t>(at), start = reinterpret_cast<uintptr_t>(sc.text);
    offset = p >= start && p - start <= static_cast<uintptr_t>(length) ? static_cast<int64_t>(p - start) : length;
  }
  placeInText(sc.text, static_cast<size_t>(offset < length ? offset : length), sc.errorLine, sc.errorColumn);
}

ScriptVariable* findVariable(const char* name) {
  for (int i = 0; i < sc.localCount; ++i)
    if (std::strcmp(sc.locals[i].name, name) == 0) return &sc.locals[i];
  for (int i = sc.globalCount - 1; i >= 0; --i)
    if (std::strcmp(sc.globals[i].name, name) == 0) return &sc.globals[i];
  return nullptr;
}

bool addFunctionEntry(const char* name, int argumentCount, Handler handler) {
  if (sc.functionTableCount == maxFunctionEntries) return false;
  FunctionEntry& entry = sc.functionTable[sc.functionTableCount++];
  std::strncpy(entry.name, name, maxNameLength);
  entry.name[maxNameLength] = 0;
  entry.argumentCount = argumentCount;
  entry.handler = handler;
  return true;
}

void initCompiler() {
  if (sc.operatorCount > 0) return;
  sc.defaultValue = Vec3{0, 0, 0};
  sc.numberToValue = numberToBroadcast;
  loadBuiltins();
}

void resetCompiler() {
  initCompiler();
  sc.error = 0;
  sc.errorMessage = nullptr;
  sc.errorLine = sc.errorColumn = 0;
  sc.build += 1;
  // Each build starts from the constant (0,0,0): the same text builds the
  // same world whatever was built before it.
  sc.lastValue = Operand{-1, sc.defaultValue};
  sc.resultPending = false;
  sc.text = sc.textEnd = nullptr;
  sc.frameCount = 0;
  sc.globalCount = 0;
  sc.nesting = 0;
  sc.work = 0;
  clearCode();
  const float pi = 3.1415927f;
  const float e = static_cast<float>(std::exp(1.0));
  addGlobal("ans", Operand{-1, {0, 0, 0}}, variableConstant);
  addGlobal("pi", Operand{-1, {pi, pi, pi}}, variableConstant);
  addGlobal("_e", Operand{-1, {e, e, e}}, variableConstant);
}

void compileStatements(const char* text) {
  if (!text) return;
  sc.text = sc.cursor = text;
  sc.textEnd = text + std::strlen(text);
  sc.frameCount = 0;
  compileStatementList(false);
  if (sc.error || !sc.resultPending) return;
  sc.resultPending = false;
  const int r = newRegister(sc.resultValue);
  if (r >= 0) sc.resultRegister = r;
}
