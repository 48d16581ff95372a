/*
 * Keeps the one set of module reader operations the loader uses, and supplies a set that reads
 * from a byte array in memory. installModuleReader copies the operations into file-level state,
 * which installedModuleReader hands back. memoryModuleReader stores the bytes in globals that its
 * five functions share with a single cursor, so every open rewinds that same cursor and returns
 * it.
 */
#include "audio/module_reader.h"

namespace {

ModuleReader installed;
bool readerInstalled = false;

const uint8_t* memoryBytes = nullptr;
size_t memorySize = 0;

// One open reader over the memory bytes.
struct MemoryCursor {
  size_t position;  // bytes from the start, never beyond memorySize
};
MemoryCursor cursor;

void* memoryOpen(const char*) {
  cursor.position = 0;
  return &cursor;
}
void memoryClose(void*) {}
size_t memoryRead(void* reader, void* buffer, size_t count) {
  MemoryCursor& c = *static_cast<MemoryCursor*>(reader);
  // position never passes memorySize, so this cannot wrap. A read at the end returns 0 bytes, and
  // a null array has size 0.
  size_t available = memorySize - c.position;
  if (count > available) count = available;
  for (size_t i = 0; i < count; ++i) static_cast<uint8_t*>(buffer)[i] = memoryBytes[c.position + i];
  c.position += count;
  return count;
}
void memorySeek(void* reader, long offset, int mode) {
  MemoryCursor& c = *static_cast<MemoryCursor*>(reader);
  // Any mode other than 0 or 1 counts from the end. The target is then clamped to 0 .. memorySize,
  // so seeking 10 past a 100-byte array leaves position at 100.
  long long base = mode == 0 ? 0 : mode == 1 ? static_cast<long long>(c.position) : static_cast<long long>(memorySize);
  long long target = base + offset;
  if (target < 0) target = 0;
  if (target > static_cast<long long>(memorySize)) target = static_cast<long long>(memorySize);
  c.position = static_cast<size_t>(target);
}
long memoryTell(void* reader) { return static_cast<long>(static_cast<MemoryCursor*>(reader)->position); }

}  // namespace

void installModuleReader(const ModuleReader& reader) {
  installed = reader;
  readerInstalled = true;
}

const ModuleReader* installedModuleReader() { return readerInstalled ? &installed : nullptr; }

ModuleReader memoryModuleReader(const uint8_t* bytes, size_t size) {
  memoryBytes = bytes;
  memorySize = bytes ? size : 0;
  return ModuleReader{memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell};
}
