/*
 * Checks the program header and runs its 9-byte operations in order against the workspace,
 * dispatching through textureOperation and keeping TextureProgress in step. Every run starts from
 * cleared layers, so no program sees another's output.
 */
#include "texgen/texture_interpreter.h"

#include <cfenv>
#include <cstring>

#include "texgen/texture_operations.h"

namespace {
constexpr int headerSize = 4;     // "ATG" and the count
constexpr int operationSize = 9;  // opcode, target layer, p2..p8

bool isSigned(const TextureProgram& program) {
  return program.bytes && program.size >= 3 && std::memcmp(program.bytes, "ATG", 3) == 0;
}

// The generated images are defined under round-to-nearest; a tick leaves the
// mode at rounding down, so set it for the duration and put it back after.
struct NearestRounding {
  // Initialised before the constructor body changes the mode, so the destructor restores the
  // caller's mode.
  int saved = std::fegetround();
  NearestRounding() { std::fesetround(FE_TONEAREST); }
  ~NearestRounding() { std::fesetround(saved); }
};
}  // namespace

int textureOperationCount(const TextureProgram& program) {
  if (!isSigned(program) || program.size < headerSize) return 0;
  // Read as signed: a byte from 128 to 255 is negative and gives 0.
  auto count = static_cast<int8_t>(program.bytes[3]);
  return count > 0 ? count : 0;
}

void TextureProgress::advance(int operations) {
  done += operations;
  if (callback) callback(total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 1.0f);
}

bool interpretTextureProgram(TextureWorkspace& w, const TextureProgram& program,
                             TextureImage& destination, TextureProgress& progress) {
  NearestRounding rounding;
  std::memset(w.layers, 0, sizeof w.layers);
  std::memset(w.work, 0, sizeof w.work);
  if (!isSigned(program)) return false;
  const int count = textureOperationCount(program);
  size_t position = headerSize;
  int run = 0;
  for (; run < count; run++) {
    // Position never exceeds size, so this subtraction cannot wrap.
    if (program.size - position < operationSize) break;
    const uint8_t* op = program.bytes + position;
    position += operationSize;
    if (op[1] < layerCount) {
      // Data is skipped only when the target layer passed the check; a bitmap operation with a bad
      // layer has no data following it.
      if (op[0] == OpBitmap) {
        if (program.size - position < bitmapDataSize) break;
        position += bitmapDataSize;
      }
      if (TextureOperation operation = textureOperation(op[0])) operation(w, op);
    }
    progress.advance(1);
  }
  // Makes progress reach the declared count even when the program ends early.
  if (run < count) progress.advance(count - run);
  std::memcpy(destination.pixels, w.layers[0].pixels, sizeof destination.pixels);
  return true;
}
