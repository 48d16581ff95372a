#pragma once
// Texture programs and the interpreter that runs them.
//
// Program layout: "ATG", an operation count n (read as a signed byte: 128 or
// more runs nothing), then n operations of 9 bytes (opcode, target layer,
// parameters p2..p8); a bitmap operation (opcode 40) that runs is followed by
// its 8192 data bytes.
#include <cstddef>
#include <cstdint>

#include "texgen/texture_workspace.h"

struct TextureProgram {
  const uint8_t* bytes;  // the program; null ends a list of programs
  size_t size;           // bytes readable at `bytes`: nothing past them is read
};

// The operation count a program declares: 0 for 128 or more, for a count byte
// past `size` and for a program without the "ATG" signature.
int textureOperationCount(const TextureProgram& program);

using TextureProgressCallback = void (*)(float fractionDone);

// Operations of a whole list of programs, done and to do.
struct TextureProgress {
  int total = 0;                              // operations of all programs of the list
  int done = 0;                               // operations run, skipped or loaded from the cache
  TextureProgressCallback callback = nullptr; // told done/total (0..1) after every advance
  void advance(int operations);
};

// Clears the four layers and both work images, runs the program's operations
// in order (an operation with a target layer above 3, or an unknown opcode,
// does nothing) and copies layer 0 into `destination`; progress advances by one
// after each operation. An operation, or bitmap data, that does not fit in
// `size` ends the program early (progress still reaches the declared count).
// Returns false, with `destination` untouched, for a program without "ATG".
// Runs under round-to-nearest whatever the caller's floating-point mode.
bool interpretTextureProgram(TextureWorkspace& w, const TextureProgram& program,
                             TextureImage& destination, TextureProgress& progress);
