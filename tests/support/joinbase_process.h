#pragma once

#include <string>
#include <vector>

namespace jb::test {

// One run of the real joinbase program through its plain backend.
struct ProcessResult {
  int status = -1;
  std::string output;
  std::string errors;  // what it wrote to standard error
  // The screens it printed, 25 lines each.
  std::vector<std::vector<std::string>> Screens() const;
  // Whether any printed screen holds the text.
  bool Showed(const std::string& text) const { return output.find(text) != std::string::npos; }
  // Whether the summary on standard error says the text (its lines joined by blanks).
  bool Said(const std::string& text) const;
};

ProcessResult RunJoinbase(const std::string& directory, const std::vector<std::string>& arguments,
                          const std::string& keys,
                          const std::vector<std::string>& environment = {});

}  // namespace jb::test
