#pragma once

#include <cstdint>

namespace jb::pc {

// What the numbered file channels report: the error numbers DOS programs of this family
// gave for their file statements (FileError uses the same ones); 0 is success.
enum ChannelError : uint16_t {
  kDeviceFault = 25,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The words for an error number ("File not found"); "Unprintable error" for others.
const char* ChannelErrorText(uint16_t number);

// A file's errno as an error number.
uint16_t ChannelErrorForErrno(int error);

}  // namespace jb::pc
