/*
 * Turns DOS error numbers into FileError codes by table lookup, and a FileError into text; a
 * number past the end of a table still gets an answer.
 */
#include "dosfile/error_tables.h"

#include <array>

#include "pc/basic/run_time_errors.h"

namespace jb::dosfile {

int16_t CriticalErrorCode(uint8_t dos_code) {
  static constexpr std::array<int16_t, 13> kTable = {70, 68, 71, 57, 57, 57, 57,
                                                     72, 57, 27, 25, 57, 57};
  return dos_code < kTable.size() ? kTable[dos_code] : int16_t{127};
}

int16_t DosErrorCode(uint16_t dos_code) {
  static constexpr std::array<int16_t, 34> kTable = {
      0,  127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
      74, 53,  64, 58, 61, 67, 62, 80,  81,  82,  83,  84,  73,  85,  86,  87, 127};
  // The last entry answers for 33 and everything above; the routines' own 19 gives 64 and 20 gives
  // 58.
  return kTable[dos_code < 33 ? dos_code : 33];
}

const char* FileErrorText(int16_t error) {
  if (error == pc::run_time_error::kPermissionDenied) {
    return "Disk write-protected (a read-only file system)";
  }
  return pc::RunTimeErrorText(static_cast<uint16_t>(error));
}

}  // namespace jb::dosfile
