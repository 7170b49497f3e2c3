#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/api.h"
#include "pc/files/file_system.h"

namespace jb::pc {

// What a critical-error handler answers DOS.
namespace critical_answer {
inline constexpr uint8_t kIgnore = 0;  // DOS goes on as if the call had worked
inline constexpr uint8_t kRetry = 1;
inline constexpr uint8_t kFail = 3;  // the call fails with dos_error::kFailedOnCriticalError
}  // namespace critical_answer

// What DOS calls on interrupt 24h, with the critical_error code; it answers a
// critical_answer.
class JB_API CriticalErrorHandler {
 public:
  virtual ~CriticalErrorHandler() = default;
  virtual uint8_t OnCriticalError(uint8_t code) = 0;
};

// The handler DOS has when nobody installed one: it would ask "Abort, Retry, Fail?"; here
// the call fails.
class JB_API DosPromptHandler : public CriticalErrorHandler {
 public:
  uint8_t OnCriticalError(uint8_t) override { return critical_answer::kFail; }
};

inline constexpr size_t kFindBufferSize = 43;
using FindBuffer = std::array<uint8_t, kFindBufferSize>;

// DOS file attributes.
inline constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                         kDirectory = 0x10, kArchive = 0x20;

// The DOS file services over a file system. Each function returns 0 (carry clear) or the
// DOS error code (dos_error.h). Nothing on Linux counts as hidden or system; a file is read-only
// when it has no write permission bit (or cannot be written by this user).
class JB_API Dos {
 public:
  explicit Dos(FileSystem& file_system, uint8_t major_version = 5)
      : file_system_(file_system), major_version_(major_version), vector_(&prompt_handler_) {}

  void SetDiskTransferArea(FindBuffer* area) { dta_ = area; }  // 1Ah
  FindBuffer* DiskTransferArea() const { return dta_; }
  // 4Eh: the first entry matching pattern (? and *; *.* also matches names without a dot)
  // whose attributes the mask admits, written into the disk transfer area.
  uint16_t FindFirst(const std::string& pattern, uint8_t attribute_mask);
  uint16_t Delete(const std::string& name);                              // 41h
  uint16_t Rename(const std::string& from, const std::string& to);       // 56h
  uint16_t GetAttributes(const std::string& name, uint8_t& attributes);  // 43h, 00h
  uint16_t ExtendedError() const { return extended_error_; }             // 59h
  uint8_t MajorVersion() const { return major_version_; }                // 30h

  CriticalErrorHandler* GetCriticalVector() const { return vector_; }           // 35h, 24h
  void SetCriticalVector(CriticalErrorHandler* handler) { vector_ = handler; }  // 25h, 24h

 private:
  // Turns an errno into the DOS result, calling the critical-error vector for device
  // failures as DOS would. retry runs the operation again when the handler asks.
  template <typename Operation>
  uint16_t Run(bool writing, Operation operation);
  uint16_t Fail(uint16_t code);
  uint16_t Missing(const std::string& name);
  uint8_t AttributesOf(const FileStatus& status) const;

  FileSystem& file_system_;
  uint8_t major_version_;
  DosPromptHandler prompt_handler_;
  CriticalErrorHandler* vector_;
  FindBuffer* dta_ = nullptr;
  uint16_t extended_error_ = 0;
};

// DOS wildcard matching, letter case ignored: ? is any one character, * any run; a
// pattern ending in ".*" also matches a name without a dot.
JB_API bool MatchesDosPattern(const std::string& pattern, const std::string& name);

}  // namespace jb::pc
