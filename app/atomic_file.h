#pragma once
// Writing the user's files so that a crash, a full disk or a failed write
// never destroys the previous good copy.
#include <cstddef>
#include <string>

// Writes `size` bytes to `path` through a temporary file in the same folder
// that is flushed to disk and then renamed over `path`. On any failure the old
// file is left as it was, the temporary is removed, and `error` (if given)
// receives the system's reason. An existing file's permissions are kept.
bool writeFileAtomically(const char* path, const void* data, size_t size, std::string* error = nullptr);

// Creates `path` and any missing parent folders with permissions `mode`.
bool makeDirectories(const std::string& path, unsigned mode);
