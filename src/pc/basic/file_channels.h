#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pc/api.h"
#include "pc/files/file_system.h"
#include "pc/machine/stop_requests.h"
#include "pc/outside/printer.h"

namespace jb::pc {

enum class ChannelMode { Input, Output };

// The numbered files of DOS programs of this family (OPEN name FOR INPUT or OUTPUT AS
// #number, LINE INPUT #, EOF, PRINT #, CLOSE #), over the file interface and the
// printer. Numbers are 1 to 255. Every call answers 0 or an error number of
// run_time_errors.h: 52 for a number that is not open, 55 for one that is, 54 for the
// wrong direction, 62 for a read past the end.
class JB_API FileChannels {
 public:
  static constexpr int kHighestNumber = 255;
  // The longest text a read gives: the console's string limit.
  static constexpr size_t kStringLimit = 32767;

  // A line that goes on for long (a huge file without a line end) is read beside the
  // stop requests (null: none come).
  FileChannels(FileSystem& files, Printer& printer, StopRequests* stops = nullptr)
      : files_(files), printer_(printer), stops_(stops) {}
  // Closes the files still open; the printer's output is ended without waiting for it.
  ~FileChannels();
  FileChannels(const FileChannels&) = delete;
  FileChannels& operator=(const FileChannels&) = delete;

  // For output, "LPT1:" (also "LPT1" or "PRN", in any case) is the printer, and any
  // other name a file created for it: a file that is there already is never replaced
  // (58). For input, a file that is there.
  uint16_t Open(int number, const std::string& name, ChannelMode mode);
  // The next line, without its line end (LF, or CR and LF). A last line without a line
  // end is a line; a line longer than kStringLimit is cut there and its rest skipped.
  // Reading stops at a 1Ah byte, the DOS end-of-text mark, as at the end of the file.
  uint16_t ReadLine(int number, std::string& line);
  // Whether an input channel has nothing more to read.
  uint16_t AtEnd(int number, bool& at_end);
  // The bytes as they are, to the file or the device.
  uint16_t Write(int number, std::string_view bytes);
  // The number is free again, whatever the result; an output file is synced first.
  uint16_t Close(int number);
  bool IsOpen(int number) const;

 private:
  struct Channel {
    ChannelMode mode = ChannelMode::Input;
    std::unique_ptr<File> file;            // a file,
    std::unique_ptr<DeviceStream> device;  // or the printer
    uint64_t offset = 0;                   // where the next read or write of the file goes
    std::string ahead;                     // bytes read ahead, from `next` on not yet taken
    size_t next = 0;
    bool ended = false;  // the file's end, or its end mark, is in `ahead`
  };

  // The channel a call on an open number works on, or the error for that number.
  uint16_t Find(int number, ChannelMode mode, Channel*& channel);
  // Makes sure an input channel has a byte ahead unless it is at its end.
  uint16_t FillAhead(Channel& channel);

  FileSystem& files_;
  Printer& printer_;
  StopRequests* stops_;
  std::array<std::unique_ptr<Channel>, kHighestNumber + 1> channels_;
};

}  // namespace jb::pc
