#pragma once
// How the XM loader reads a module: five operations installed by the caller.
#include <cstddef>
#include <cstdint>

struct ModuleReader {
  void* (*open)(const char* name);                          // a reader, or null
  void (*close)(void* reader);
  size_t (*read)(void* reader, void* buffer, size_t count);  // bytes read (fewer at the end)
  void (*seek)(void* reader, long offset, int mode);         // 0 from start, 1 from here, 2 from end
  long (*tell)(void* reader);
};

// Installs the operations the loader uses (copied).
void installModuleReader(const ModuleReader& reader);
// The installed operations, or null when none is installed.
const ModuleReader* installedModuleReader();
// Operations over `size` bytes in memory; open ignores the name. The bytes
// must outlive every song loaded through them.
ModuleReader memoryModuleReader(const uint8_t* bytes, size_t size);
