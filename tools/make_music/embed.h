#pragma once
// Writes bytes as a C++ source file defining a const byte array, so the
// data is compiled into the game.
#include <cstdint>
#include <cstdio>
#include <vector>

inline bool writeByteArraySource(FILE* out, const char* arrayName, const std::vector<uint8_t>& bytes) {
  std::fprintf(out, "const uint8_t %s[] = {", arrayName);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) std::fprintf(out, "\n   ");
    std::fprintf(out, " %u,", bytes[i]);
  }
  std::fprintf(out, "\n};\n");
  return !std::ferror(out);
}

inline bool readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t buffer[65536];
  size_t n;
  bytes.clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
