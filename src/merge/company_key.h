#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jb::merge {

// An index's key expression that is worked out from a record's COMPANY alone: the field
// itself, or the field through UPPER, LOWER, TRIM, RTRIM, LTRIM or ALLTRIM, nested
// (UPPER(TRIM(COMPANY))), in any case, blanks around the names. Knowing it, the merge
// can tell a record a unique index left out as a later duplicate from one it lost.
class CompanyKey {
 public:
  // Nothing when the expression is of anything else.
  static std::optional<CompanyKey> Of(const std::string& expression);

  // Whether the key is the field itself.
  bool IsCompany() const { return functions_.empty(); }

  // The key a record with this COMPANY has in an index of keys of length bytes: blank
  // filled or cut, as dBASE stores character keys.
  void Compute(const std::string& company, size_t length, std::string& key) const;

 private:
  enum class Function : uint8_t { Upper, Lower, TrimRight, TrimLeft, TrimBoth };
  std::vector<Function> functions_;  // the innermost first
};

}  // namespace jb::merge
