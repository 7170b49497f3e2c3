/*
 * Recognizes index key expressions made of COMPANY inside nested case and trim functions, and
 * computes the key such an expression gives. Parsing peels the expression from the outside in and
 * reverses what it collected, so that computing can run the functions in the order dBASE would
 * evaluate them. An expression it cannot fully account for yields nothing rather than a partial
 * key.
 */
#include "merge/company_key.h"

#include <algorithm>

#include "pc/files/dos_name.h"

namespace jb::merge {
namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // All blanks give an empty string; substr from npos would throw.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<CompanyKey> CompanyKey::Of(const std::string& expression) {
  CompanyKey key;
  std::string rest = pc::AsciiUpper(Trimmed(expression));
  while (!rest.empty() && rest.back() == ')') {
    const size_t open = rest.find('(');
    if (open == std::string::npos) return std::nullopt;
    const std::string name = Trimmed(rest.substr(0, open));
    // The closing parenthesis is the last character, so the length cannot go below zero.
    // UPPER(TRIM(COMPANY)) is 20 long with open at 5, which leaves the 13 characters
    // TRIM(COMPANY).
    rest = Trimmed(rest.substr(open + 1, rest.size() - open - 2));
    Function f{};
    if (name.empty()) {
      continue;  // parentheses alone
    } else if (name == "UPPER") {
      f = Function::Upper;
    } else if (name == "LOWER") {
      f = Function::Lower;
    } else if (name == "TRIM" || name == "RTRIM") {
      f = Function::TrimRight;
    } else if (name == "LTRIM") {
      f = Function::TrimLeft;
    } else if (name == "ALLTRIM") {
      f = Function::TrimBoth;
    } else {
      return std::nullopt;
    }
    key.functions_.push_back(f);
  }
  if (rest != "COMPANY") return std::nullopt;
  std::reverse(key.functions_.begin(), key.functions_.end());
  return key;
}

void CompanyKey::Compute(const std::string& company, size_t length, std::string& key) const {
  key = company;
  for (const Function f : functions_) {
    switch (f) {
      case Function::Upper:
        for (char& c : key) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        break;
      case Function::Lower:
        for (char& c : key) {
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        break;
      case Function::TrimRight:
        // When all is blank, npos + 1 wraps to 0 and the whole key is erased.
        key.erase(key.find_last_not_of(' ') + 1);
        break;
      case Function::TrimLeft:
        key.erase(0, std::min(key.find_first_not_of(' '), key.size()));
        break;
      case Function::TrimBoth:
        key.erase(key.find_last_not_of(' ') + 1);
        key.erase(0, std::min(key.find_first_not_of(' '), key.size()));
        break;
    }
  }
  // Filling comes last, so blanks trimmed on the left reappear on the right: LTRIM of "  ACME" at
  // length 6 gives "ACME  ".
  key.resize(length, ' ');
}

}  // namespace jb::merge
