#pragma once

#include <functional>
#include <string>
#include <vector>

namespace jb::test {

// One run of a real program of the build (joinbase, kvarscreen) through its plain backend.
struct ProcessResult {
  int status = -1;
  std::string output;
  std::string errors;  // standard error
  // The screens it printed, 25 lines each.
  std::vector<std::vector<std::string>> Screens() const;
  // Whether any printed screen holds the text.
  bool Showed(const std::string& text) const { return output.find(text) != std::string::npos; }
  // Whether standard error says the text.
  bool Said(const std::string& text) const;
};

// How a program is started beyond its arguments, keys and environment.
struct StartedWith {
  // Standard streams closed, as `<&-`, `>&-` and `2>&-` leave them.
  bool input_closed = false, output_closed = false, errors_closed = false;
  bool output_full = false;        // standard output on /dev/full, which takes nothing
  long long file_size_limit = -1;  // bytes a file may grow to (ulimit -f); -1 none
  // Runs as this user and group, with no other groups (-1: as the test; root only).
  int user = -1, group = -1;
};

// Runs build/PROGRAM (or the program at a path) in the directory, the keys on its standard
// input, in a UTF-8 locale
// unless the environment given sets another. A program that has not ended after half a
// minute is killed (status 128 + 9): a hang fails its test.
ProcessResult RunProgram(const std::string& program, const std::string& directory,
                         const std::vector<std::string>& arguments, const std::string& keys,
                         const std::vector<std::string>& environment = {},
                         const StartedWith& start = {});

// The same, with nothing on its input until a screen it prints shows `shown`; then
// `meanwhile` runs (while the program waits for a key) and the keys are typed.
ProcessResult RunProgramWhenShown(const std::string& program, const std::string& directory,
                                  const std::vector<std::string>& arguments,
                                  const std::string& shown, const std::function<void()>& meanwhile,
                                  const std::string& keys,
                                  const std::vector<std::string>& environment = {},
                                  const StartedWith& start = {});

inline ProcessResult RunJoinbase(const std::string& directory,
                                 const std::vector<std::string>& arguments, const std::string& keys,
                                 const std::vector<std::string>& environment = {}) {
  return RunProgram("joinbase", directory, arguments, keys, environment);
}

}  // namespace jb::test
