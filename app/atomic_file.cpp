/*
 * Replaces a file by writing a sibling temporary, flushing it to disk and renaming it over the
 * target, so the target holds either the old content or the whole new content. The helpers turn
 * errno into a message and loop over short writes.
 */
#include "app/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(std::string* error, const char* what) {
  if (error) *error = std::string(what) + ": " + std::strerror(errno);
  return false;
}

// Writes all of `size` bytes, resuming after short writes and interruptions.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    // An interrupted call made no progress and is simply retried. A result of 0 ends the loop,
    // which could otherwise spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool writeFileAtomically(const char* path, const void* data, size_t size, std::string* error) {
  std::string temporary = std::string(path) + ".tmp";
  // A stale temporary from an earlier crash is simply replaced; a link planted
  // under that name is not followed.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail(error, "cannot create the temporary file");
  struct stat old;
  // The permission bits of an existing regular file are copied, so replacing it keeps its mode. A
  // new file gets 0666 less the umask.
  if (::stat(path, &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  bool ok = writeAll(fd, static_cast<const char*>(data), size);
  if (!ok) fail(error, "cannot write");
  if (ok && ::fsync(fd) != 0) ok = fail(error, "cannot flush to disk");
  // close runs on every path, so the descriptor never leaks. Its error is recorded only when
  // nothing failed earlier, which keeps the first reason.
  if (::close(fd) != 0 && ok) ok = fail(error, "cannot close");
  if (ok && std::rename(temporary.c_str(), path) != 0) ok = fail(error, "cannot replace the file");
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool makeDirectories(const std::string& path, unsigned mode) {
  // The search starts at index 1, so a leading '/' yields no empty prefix: "/x/y" creates "/x",
  // then "/x/y".
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    // EEXIST is tolerated here. The final stat rejects a path whose last part exists as something
    // other than a folder.
    if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
