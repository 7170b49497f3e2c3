#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/api.h"
#include "pc/dos/dos.h"

namespace jb::dosfile {

// File existence, deletion and renaming on the DOS services. Each call installs its own
// critical-error handler, so no failure ever reaches the screen: FileExists answers 0 and
// FileError holds the code of the first failure of the last call (0 when none).
class JB_API FileRoutines {
 public:
  explicit FileRoutines(pc::Dos& dos) : dos_(dos), handler_(*this) {}

  int16_t FileExists(const std::string& name);
  void DeleteFile(const std::string& name);
  void RenameFile(const std::string& old_name, const std::string& new_name);

  int16_t FileError = 0;
  bool CriticalErrorSeen = false;

 private:
  // One name buffer: up to 64 characters and the NUL after them.
  struct NameBuffer {
    std::array<char, 65> bytes{};
    size_t length = 0;
    std::string Text() const { return std::string(bytes.data(), length); }
  };
  class Handler : public pc::CriticalErrorHandler {
   public:
    explicit Handler(FileRoutines& owner) : owner_(owner) {}
    uint8_t OnCriticalError(uint8_t code) override;

   private:
    FileRoutines& owner_;
  };
  // Thrown by CheckedDosCall to continue at the running routine's failure exit; every
  // routine has one.
  struct FailureExit {};

  void TrapCriticalErrors();
  void ReleaseCriticalErrors();
  // Runs a routine's steps with the module's handler installed and puts the saved one
  // back however they are left. False when a critical error took the failure exit.
  template <typename Steps>
  bool Trapped(Steps steps);
  template <typename DosFunction>
  uint16_t CheckedDosCall(DosFunction function);
  // Empty, longer than 64 characters, or holding a NUL (which would cut it short and
  // reach another file): refused with DOS code 19.
  static bool ConvertName(const std::string& name, NameBuffer& buffer);

  pc::Dos& dos_;
  Handler handler_;
  pc::CriticalErrorHandler* saved_handler_ = nullptr;
  uint8_t dos_major_version_ = 0;
  NameBuffer first_name_, second_name_;
  pc::FindBuffer directory_entry_{};
};

}  // namespace jb::dosfile
