/*
 * Tests for, deletes and renames files through DOS calls made under the module's own
 * critical-error handler. Trapped installs that handler, resets FileError and CriticalErrorSeen,
 * runs a routine's steps and puts the saved handler back. A critical error sets both fields from
 * inside the DOS call; CheckedDosCall finds the flag once the call returns and throws FailureExit,
 * which Trapped catches. Errors that DOS returns as codes go through DosErrorCode instead.
 */
#include "dosfile/file_routines.h"

#include "dosfile/error_tables.h"
#include "pc/basic/run_time_errors.h"
#include "pc/dos/dos_error.h"

namespace jb::dosfile {
namespace {

constexpr uint16_t kBadName = 19;
constexpr uint16_t kTargetExists = 20;
constexpr uint8_t kOrdinaryFiles = 0x27;  // read-only, hidden, system, archive

}  // namespace

uint8_t FileRoutines::Handler::OnCriticalError(uint8_t code) {
  if (owner_.dos_major_version_ < 3) {
    owner_.FileError = CriticalErrorCode(code);
  } else {
    // DOS has the extended error only from version 3 on. It tells sharing and lock violations
    // apart, which the critical code alone may not.
    const uint16_t extended = owner_.dos_.ExtendedError();
    if (extended == pc::dos_error::kSharingViolation) {
      owner_.FileError = pc::run_time_error::kSharingViolation;
    } else if (extended == pc::dos_error::kLockViolation) {
      owner_.FileError = pc::run_time_error::kLockViolation;
    } else {
      owner_.FileError = CriticalErrorCode(code);
    }
  }
  owner_.CriticalErrorSeen = true;
  return pc::critical_answer::kIgnore;  // DOS shows no prompt
}

void FileRoutines::TrapCriticalErrors() {
  // There is one slot for the saved handler, so calls must not nest: an inner one would save
  // handler_ itself and lose the caller's handler.
  saved_handler_ = dos_.GetCriticalVector();
  dos_.SetCriticalVector(&handler_);
  dos_major_version_ = dos_.MajorVersion();
  FileError = 0;
  CriticalErrorSeen = false;
}

void FileRoutines::ReleaseCriticalErrors() {
  dos_.SetCriticalVector(saved_handler_);
}

template <typename Steps>
bool FileRoutines::Trapped(Steps steps) {
  TrapCriticalErrors();
  // The destructor also restores the handler when something other than FailureExit leaves the
  // steps, which the catch below lets through.
  struct Release {
    FileRoutines& routines;
    ~Release() { routines.ReleaseCriticalErrors(); }
  } release{*this};
  try {
    steps();
    return true;
  } catch (const FailureExit&) {
    return false;
  }
}

template <typename DosFunction>
uint16_t FileRoutines::CheckedDosCall(DosFunction function) {
  const uint16_t result = function();
  if (!CriticalErrorSeen) return result;
  CriticalErrorSeen = false;
  throw FailureExit{};  // FileError keeps the handler's code
}

bool FileRoutines::ConvertName(const std::string& name, NameBuffer& buffer) {
  if (name.empty() || name.size() > 64 || name.find('\0') != std::string::npos) return false;
  name.copy(buffer.bytes.data(), name.size());
  buffer.bytes[name.size()] = '\0';
  buffer.length = name.size();
  return true;
}

int16_t FileRoutines::FileExists(const std::string& name) {
  int16_t result = 0;
  const bool finished = Trapped([&] {
    dos_.SetDiskTransferArea(&directory_entry_);
    if (!ConvertName(name, first_name_)) {
      FileError = DosErrorCode(kBadName);
      return;
    }
    const uint16_t code =
        CheckedDosCall([&] { return dos_.FindFirst(first_name_.Text(), kOrdinaryFiles); });
    // A file not found is an answer, not a failure: the result stays 0 and so does FileError.
    // Other codes give 0 too, but set FileError.
    if (code == 0) {
      result = -1;
    } else if (code != pc::dos_error::kFileNotFound) {
      FileError = DosErrorCode(code);
    }
  });
  return finished ? result : int16_t{0};
}

void FileRoutines::DeleteFile(const std::string& name) {
  Trapped([&] {
    if (!ConvertName(name, first_name_)) {
      FileError = DosErrorCode(kBadName);
    } else if (const uint16_t code =
                   CheckedDosCall([&] { return dos_.Delete(first_name_.Text()); });
               code != 0) {
      FileError = DosErrorCode(code);
    }
  });
}

void FileRoutines::RenameFile(const std::string& old_name, const std::string& new_name) {
  Trapped([&] {
    if (!ConvertName(old_name, first_name_) || !ConvertName(new_name, second_name_)) {
      FileError = DosErrorCode(kBadName);
      return;
    }
    uint16_t code =
        CheckedDosCall([&] { return dos_.Rename(first_name_.Text(), second_name_.Text()); });
    // A rename can be denied because the new name is taken. If its attributes can be read, it
    // exists, and code 20 makes FileError 58; otherwise the denial stands and gives 75.
    if (code == pc::dos_error::kAccessDenied) {
      uint8_t attributes = 0;
      if (CheckedDosCall([&] { return dos_.GetAttributes(second_name_.Text(), attributes); }) ==
          0) {
        code = kTargetExists;
      }
    }
    if (code != 0) FileError = DosErrorCode(code);
  });
}

}  // namespace jb::dosfile
