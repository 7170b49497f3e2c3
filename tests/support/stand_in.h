#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace jb::test {

// The stand-in program of the build (tests/support/stand_in.cpp).
inline std::string StandInPath() {
  return JB_STAND_IN;
}

// The runs a stand-in recorded in a file: for each, its arguments (and for lp its input
// last, after "input:").
inline std::vector<std::vector<std::string>> StandInRuns(const std::string& record) {
  std::vector<std::vector<std::string>> runs;
  const std::string bytes = TempDir::ReadFile(record);
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\0', at);
    if (end == std::string::npos) break;
    const std::string word = bytes.substr(at, end - at);
    at = end + 1;
    if (word == "run") {
      runs.emplace_back();
    } else if (word != "end" && !runs.empty()) {
      runs.back().push_back(word);
    }
  }
  return runs;
}

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

}  // namespace jb::test
