#pragma once
// Register code: calls whose arguments are not all constant become
// instructions over a file of 1024 Vec3 registers; linking assigns physical
// registers (reusing dead ones), writes the listing and makes the program the
// evaluator runs. Calls with constant arguments are evaluated at once.
#include <cstdint>

#include "math/vec3.h"
#include "script/compiler.h"

// What every handler receives.
struct HandlerArgs {
  Vec3* result;                          // filled by the handler
  Vec3* arguments[maxCallArguments];     // the first argument-count are meaningful
};

// One emitted call, before linking.
struct Instruction {
  Handler handler;
  int32_t argumentCount;                  // 1..5
  int32_t resultRegister;
  int32_t argumentRegisters[maxCallArguments];
  char name[16];                          // function-table name or "op" + symbol
};

// A register's use during linking.
struct RegisterLife {
  int32_t firstWriter;   // index of the first instruction writing it, -1 if none
  int32_t lastReader;    // index of the last instruction reading it, -1 if none
  int32_t physical;      // slot that finally holds it
};

// One step of the linked program.
struct LinkedStep {
  Handler handler;
  HandlerArgs args;  // pointers into the register file
};

struct RegisterCode {
  Vec3 registers[maxRegisters];         // the register file
  int32_t registerCount = 0;            // slots in use
  Instruction code[maxRegisters];       // emitted instructions (each takes a new register)
  int32_t codeCount = 0;
  RegisterLife lives[maxRegisters];     // rebuilt by every link
  LinkedStep linked[maxRegisters];      // rebuilt by every link
  int32_t linkedCount = 0;
};

extern RegisterCode registerCode;

// Empties the code and frees every register.
void clearCode();
// Takes the next register holding value; -1 (with an error) when the file is full.
int newRegister(Vec3 value);
// Evaluates the call now when every argument is constant, else emits an instruction.
Operand emitCall(Handler handler, int argumentCount, const Operand* arguments, const char* name);
// Assigns physical registers, builds the program and writes the listing to
// listingFile (none when no register is used).
void linkProgram(const char* listingFile = "asm.txt");
// Runs the linked program; returns the result register's value.
Vec3 runProgram();
// Writes constants, instructions and the result register to fileName.
void writeListing(const char* fileName);
