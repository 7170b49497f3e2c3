#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "pc/api.h"
#include "pc/basic/file_channels.h"
#include "screen/library/screen_library.h"

namespace jb::library {

// A file statement that failed, as the run-time error it raised: it goes past the
// routine that met it to the caller's error handling. Number() is the error number
// (53 file not found, 68 device unavailable ...), what() its words and the number.
class JB_API RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(uint16_t number);
  uint16_t Number() const { return number_; }

 private:
  uint16_t number_;
};

// The numbered files, as the module's routines and their callers use them; each raises
// RunTimeError when the channel reports an error.
// OPEN name FOR INPUT or OUTPUT AS #number ("LPT1:" for output is the printer).
JB_API void OpenFile(ScreenLibrary& lib, const std::string& name, pc::ChannelMode mode,
                     int16_t number);
// LINE INPUT #number: the next line without its line end.
JB_API void LineInput(ScreenLibrary& lib, int16_t number, std::string& line);
// EOF(number): -1 when nothing is left to read, else 0.
JB_API int16_t EndOfFile(ScreenLibrary& lib, int16_t number);
// PRINT #number, text: the text and CR LF.
JB_API void PrintLine(ScreenLibrary& lib, int16_t number, const std::string& text);
// CLOSE #number.
JB_API void CloseFile(ScreenLibrary& lib, int16_t number);

}  // namespace jb::library
