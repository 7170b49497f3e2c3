/*
 * Passes each file statement to the numbered channels and turns a non-zero result code into a
 * thrown RunTimeError, so code that runs on after a call can rely on its success.
 */
#include "screen/library/numbered_files.h"

#include "pc/basic/run_time_errors.h"

namespace jb::library {
namespace {

void Check(uint16_t code) {
  if (code != 0) throw RunTimeError(code);
}

}  // namespace

RunTimeError::RunTimeError(uint16_t number)
    : std::runtime_error(std::string(pc::RunTimeErrorText(number)) + " (error " +
                         std::to_string(number) + ")"),
      number_(number) {}

void OpenFile(ScreenLibrary& lib, const std::string& name, pc::ChannelMode mode, int16_t number) {
  Check(lib.dos.channels.Open(number, name, mode));
}

void LineInput(ScreenLibrary& lib, int16_t number, std::string& line) {
  Check(lib.dos.channels.ReadLine(number, line));
}

int16_t EndOfFile(ScreenLibrary& lib, int16_t number) {
  bool at_end = false;
  Check(lib.dos.channels.AtEnd(number, at_end));
  // True is -1, as in BASIC, so callers should test for non-zero and not for 1.
  return at_end ? -1 : 0;
}

void PrintLine(ScreenLibrary& lib, int16_t number, const std::string& text) {
  // Text and line end go out in one write, so one check covers both.
  Check(lib.dos.channels.Write(number, text + "\r\n"));
}

void CloseFile(ScreenLibrary& lib, int16_t number) {
  Check(lib.dos.channels.Close(number));
}

}  // namespace jb::library
