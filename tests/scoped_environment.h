#pragma once
// An environment variable changed for a test and put back as it was after it,
// so tests pass in any order within one process.
#include <cstdlib>
#include <string>

class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    wasSet_ = value != nullptr;
    if (value) saved_ = value;
  }
  ~ScopedEnvironment() { wasSet_ ? setenv(name_, saved_.c_str(), 1) : unsetenv(name_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  bool wasSet_ = false;
  std::string saved_;
};
