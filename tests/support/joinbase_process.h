#pragma once

#include <functional>
#include <string>
#include <vector>

namespace jb::test {

// Whether the programs are built with the sanitizers (as the tests are), whose own checks
// need descriptors: they cannot run past a descriptor limit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kProgramsSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kProgramsSanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool kProgramsSanitized = false;
#endif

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
  bool output_full = false;         // standard output on /dev/full, which takes nothing
  long long file_size_limit = -1;   // bytes a file may grow to (ulimit -f); -1 none
  long long open_files_limit = -1;  // descriptors it may have open (ulimit -n); -1 as is
  // Held to the permission bits of the files as any other user is, root too.
  bool bound_by_permissions = false;
  // Its directory mounted read-only, for it alone.
  bool read_only_directory = false;
  // Runs as this user and group, with no other groups (-1: as the test; root only).
  int user = -1, group = -1;
};

// The status of a program that could not be started as StartedWith asked, since the
// system does not give what it takes (a mount namespace, dropping root's powers): a
// test that needs it is skipped.
inline constexpr int kCannotStartSo = 125;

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
