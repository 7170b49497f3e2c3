#pragma once

#include <cstdint>

#include "pc/api.h"

namespace jb::dosfile {

// The two tables of FileError codes, the run-time's error numbers (pc/basic/run_time_errors.h)
// as the routines give them for what DOS reports.

// FileError for a DOS critical-error code (the low byte of the device error code).
JB_API int16_t CriticalErrorCode(uint8_t dos_code);
// FileError for a DOS function error code, including the routines' own 19 (bad name) and
// 20 (new name of a rename exists); codes of 33 and above count as 33.
JB_API int16_t DosErrorCode(uint16_t dos_code);

// A FileError in words: the run-time's (pc::RunTimeErrorText), except where the
// run-time's name means another thing to a Linux user: 70, its "Permission denied",
// which these tables give only for a write-protected disk, a read-only file system.
JB_API const char* FileErrorText(int16_t error);

}  // namespace jb::dosfile
