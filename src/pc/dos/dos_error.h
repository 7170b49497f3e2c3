#pragma once

#include <cstdint>

namespace jb::pc {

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
DosFailure DosFailureForErrno(int error, bool writing);

}  // namespace jb::pc
