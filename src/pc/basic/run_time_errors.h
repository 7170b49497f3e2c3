#pragma once

#include <cstdint>

#include "pc/api.h"

namespace jb::pc {

// The error numbers of the run-time that DOS programs of this family were written for,
// as their file statements gave them: what the numbered files answer, what the library's
// run-time errors carry, and what the file routines leave in FileError. 0 is no error.
namespace run_time_error {
inline constexpr uint16_t kDeviceFault = 25;
inline constexpr uint16_t kOutOfPaper = 27;
inline constexpr uint16_t kBadFileNumber = 52;
inline constexpr uint16_t kFileNotFound = 53;
inline constexpr uint16_t kBadFileMode = 54;
inline constexpr uint16_t kFileAlreadyOpen = 55;
inline constexpr uint16_t kDeviceIoError = 57;
inline constexpr uint16_t kFileAlreadyExists = 58;
inline constexpr uint16_t kDiskFull = 61;
inline constexpr uint16_t kInputPastEnd = 62;
inline constexpr uint16_t kBadFileName = 64;
inline constexpr uint16_t kTooManyFiles = 67;
inline constexpr uint16_t kDeviceUnavailable = 68;
inline constexpr uint16_t kPermissionDenied = 70;
inline constexpr uint16_t kDiskNotReady = 71;
inline constexpr uint16_t kDiskMediaError = 72;
inline constexpr uint16_t kFeatureUnavailable = 73;
inline constexpr uint16_t kRenameAcrossDisks = 74;
inline constexpr uint16_t kPathFileAccessError = 75;
inline constexpr uint16_t kPathNotFound = 76;
// The file routines' own numbers for DOS conditions the run-time had none for.
inline constexpr uint16_t kInvalidDrive = 77;
inline constexpr uint16_t kTooManyOpenFiles = 78;
inline constexpr uint16_t kLockViolation = 85;
inline constexpr uint16_t kSharingViolation = 86;
inline constexpr uint16_t kAnyOther = 127;
}  // namespace run_time_error

// The words for an error number, as the run-time printed them ("File not found");
// "Unprintable error" for a number without words.
JB_API const char* RunTimeErrorText(uint16_t number);

// A file's errno as an error number.
JB_API uint16_t RunTimeErrorForErrno(int error);

}  // namespace jb::pc
