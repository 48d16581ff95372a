/*
 * Holds the register file and instruction list that the compiler fills through emitCall, then
 * turns them into a program the evaluator can run. emitCall either runs a handler at once on
 * constant arguments or records an instruction, giving each constant argument its own register.
 * linkProgram must come after compilation and before runProgram. It finds each register's first
 * write and last read, moves results into dead slots, and stores argument and result pointers into
 * the register file for each step.
 */
#include "script/register_code.h"

#include <cstdio>
#include <cstring>

RegisterCode registerCode;

namespace {

RegisterCode& rc = registerCode;
const char* const errTooManyRegisters = "Too many values: at most 1024 registers";

}  // namespace

void clearCode() {
  rc.registerCount = 0;
  rc.codeCount = 0;
  rc.linkedCount = 0;
}

// Registers are handed out in order and never freed one at a time; only clearCode gives them all
// back.
int newRegister(Vec3 value) {
  if (rc.registerCount == maxRegisters) {
    compileError(errTooManyRegisters);
    return -1;
  }
  rc.registers[rc.registerCount] = value;
  return rc.registerCount++;
}

Operand emitCall(Handler handler, int argumentCount, const Operand* arguments, const char* name) {
  bool constant = true;
  for (int i = 0; i < argumentCount; ++i) constant = constant && arguments[i].reg == -1;
  // Constant case: the handler reads copies of the argument values and writes a local result that
  // starts at defaultValue, so the register file is untouched.
  if (constant) {
    Vec3 values[maxCallArguments];
    Vec3 result = scriptCompiler.defaultValue;
    HandlerArgs args{&result, {}};
    for (int i = 0; i < argumentCount; ++i) {
      values[i] = arguments[i].value;
      args.arguments[i] = &values[i];
    }
    handler(&args);
    return Operand{-1, result};
  }
  // Arguments and result each take a new register: check room for all first.
  if (rc.registerCount + argumentCount + 1 > maxRegisters) {
    compileError(errTooManyRegisters);
    return Operand{-1, scriptCompiler.defaultValue};
  }
  Instruction& ins = rc.code[rc.codeCount];
  ins.handler = handler;
  ins.argumentCount = argumentCount;
  for (int i = 0; i < argumentCount; ++i)
    ins.argumentRegisters[i] = arguments[i].reg == -1 ? newRegister(arguments[i].value) : arguments[i].reg;
  ins.resultRegister = newRegister(scriptCompiler.defaultValue);
  std::strncpy(ins.name, name, sizeof ins.name - 1);
  ins.name[sizeof ins.name - 1] = 0;
  ++rc.codeCount;
  // The operand's value here is only defaultValue; the register number is what carries the call's
  // result.
  return Operand{ins.resultRegister, scriptCompiler.defaultValue};
}

void linkProgram(const char* listingFile) {
  rc.linkedCount = 0;
  if (rc.registerCount == 0) {
    scriptCompiler.resultRegister = 0;
    return;
  }
  // Register operands always name a slot of the file, but one kept from an
  // earlier compilation may lie past the count: give every slot a life.
  for (int i = 0; i < maxRegisters; ++i) rc.lives[i] = RegisterLife{-1, -1, i};
  for (int k = 0; k < rc.codeCount; ++k) {
    Instruction& ins = rc.code[k];
    // Only the first write is kept, while reads overwrite lastReader, so each life runs from its
    // first writer to its last reader.
    if (rc.lives[ins.resultRegister].firstWriter == -1) rc.lives[ins.resultRegister].firstWriter = k;
    for (int i = 0; i < ins.argumentCount; ++i) rc.lives[ins.argumentRegisters[i]].lastReader = k;
  }
  int32_t& result = scriptCompiler.resultRegister;
  if (result >= 0 && result < rc.registerCount) {
    rc.lives[result].lastReader = rc.codeCount;  // alive to the end
  } else {
    result = 0;
  }
  for (int k = 0; k < rc.codeCount; ++k) {
    Instruction& ins = rc.code[k];
    LinkedStep& step = rc.linked[rc.linkedCount++];
    step.handler = ins.handler;
    for (int i = 0; i < maxCallArguments; ++i) step.args.arguments[i] = nullptr;
    for (int i = 0; i < ins.argumentCount; ++i) {
      ins.argumentRegisters[i] = rc.lives[ins.argumentRegisters[i]].physical;
      step.args.arguments[i] = &rc.registers[ins.argumentRegisters[i]];
    }
    // Reuse the lowest register that is written and already read for the last time.
    int d = rc.lives[ins.resultRegister].physical;
    // Slots whose last read is this very step also qualify, so a result may share an argument's
    // slot. For example, step 0 writes r2 from constants r0 and r1, and step 1 writes result r3
    // from r2. At step 1, r2 qualifies, so r3 is placed in slot 2 and RESULT becomes r2.
    for (int j = 0; j < rc.registerCount; ++j) {
      const RegisterLife& life = rc.lives[j];
      // Constants have no writer and never qualify, so their slots keep their values across
      // repeated runs.
      if (life.lastReader <= k && life.firstWriter >= 0 && j != d && life.lastReader != -1) {
        rc.lives[j] = rc.lives[d];
        rc.lives[d].physical = j;
        break;
      }
    }
    ins.resultRegister = rc.lives[ins.resultRegister].physical;
    step.args.result = &rc.registers[ins.resultRegister];
  }
  // The result's register number is mapped once more, to the slot its value was finally given.
  result = rc.lives[result].physical;
  writeListing(listingFile);
}

Vec3 runProgram() {
  // With no registers there are no linked steps, so the default value is the result.
  if (rc.registerCount == 0) return scriptCompiler.defaultValue;
  // Steps run in emitted order, each reading constants or slots written by earlier steps.
  for (int k = 0; k < rc.linkedCount; ++k) rc.linked[k].handler(&rc.linked[k].args);
  return rc.registers[scriptCompiler.resultRegister];
}

void writeListing(const char* fileName) {
  std::FILE* f = std::fopen(fileName, "w");
  // A file that cannot be opened is skipped without any error.
  if (!f) return;
  for (int i = 0; i < rc.registerCount; ++i) {
    // Registers that no instruction writes hold constants, so they are listed with their values.
    if (rc.lives[i].firstWriter != -1) continue;
    const Vec3& v = rc.registers[i];
    std::fprintf(f, "Const: r%d = %g,%g,%g\n", i, static_cast<double>(v.x), static_cast<double>(v.y),
                 static_cast<double>(v.z));
  }
  for (int k = 0; k < rc.codeCount; ++k) {
    const Instruction& ins = rc.code[k];
    std::fprintf(f, "%s r%d, ", ins.name, ins.resultRegister);
    for (int i = 0; i < ins.argumentCount; ++i)
      std::fprintf(f, i + 1 < ins.argumentCount ? "r%d," : "r%d", ins.argumentRegisters[i]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "RESULT: r%d\n", scriptCompiler.resultRegister);
  std::fclose(f);
}
