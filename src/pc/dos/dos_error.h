#pragma once

#include <cstdint>
#include <string_view>

#include "pc/api.h"

namespace jb::pc {

// The error codes of the DOS functions (AX with carry set), which function 59h reports
// as the extended error too.
namespace dos_error {
inline constexpr uint16_t kInvalidFunction = 1;  // what has no DOS code of its own
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kNotEnoughMemory = 8;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kNotSameDevice = 17;
inline constexpr uint16_t kNoMoreFiles = 18;
// The extended errors of the device errors that the critical-error vector hears of.
inline constexpr uint16_t kWriteProtected = 19;
inline constexpr uint16_t kDriveNotReady = 21;
inline constexpr uint16_t kWriteFault = 29;
inline constexpr uint16_t kReadFault = 30;
inline constexpr uint16_t kSharingViolation = 32;
inline constexpr uint16_t kLockViolation = 33;
inline constexpr uint16_t kDiskFull = 39;
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kFailedOnCriticalError = 83;  // the handler answered "fail"
}  // namespace dos_error

// The low byte of the device error code that DOS hands to the critical-error handler.
namespace critical_error {
inline constexpr uint8_t kWriteProtected = 0;
inline constexpr uint8_t kUnknownUnit = 1;
inline constexpr uint8_t kDriveNotReady = 2;
inline constexpr uint8_t kUnknownCommand = 3;
inline constexpr uint8_t kDataError = 4;
inline constexpr uint8_t kBadRequestLength = 5;
inline constexpr uint8_t kSeekError = 6;
inline constexpr uint8_t kUnknownMedia = 7;
inline constexpr uint8_t kSectorNotFound = 8;
inline constexpr uint8_t kOutOfPaper = 9;
inline constexpr uint8_t kWriteFault = 10;
inline constexpr uint8_t kReadFault = 11;
inline constexpr uint8_t kGeneralFailure = 12;
}  // namespace critical_error

// A DOS error code in words, as a part of a sentence for someone who knows neither DOS
// nor Linux ("a file was not found"); empty for a code DOS does not have.
JB_API std::string_view DosErrorText(uint16_t code);

// How a Linux error shows on DOS.
struct DosFailure {
  uint16_t code = 0;          // the function's error code (AX with carry set)
  uint16_t extended = 0;      // what function 59h reports
  bool critical = false;      // device level: DOS calls the critical-error vector
  uint8_t critical_code = 0;  // the low byte of the device error code it passes
};

// errno to DOS: ENOENT 2, ENOTDIR 3, EMFILE 4, EACCES and EPERM 5, EXDEV 17, EEXIST 80 ...
// Device-level failures (EROFS, ENXIO, ENODEV, ENOMEDIUM, EIO) and lock conflicts are
// critical errors; writing tells a write fault from a read fault.
JB_API DosFailure DosFailureForErrno(int error, bool writing);

}  // namespace jb::pc
