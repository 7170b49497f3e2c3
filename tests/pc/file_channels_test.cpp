/*
 * Tests numbered BASIC file channels over a file system in memory and a printer that keeps its
 * output. A channel is opened on a name for input or output, used by its number, and closed, which
 * frees the number. Input is split into lines across read-ahead blocks; output passes through byte
 * for byte. Errors from the files or the printer must come out as BASIC run-time error numbers.
 */
#include "pc/basic/file_channels.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "pc/basic/run_time_errors.h"
#include "pc/testing/fault_injecting_file_system.h"
#include "pc/testing/memory_file_system.h"

namespace jb::pc {
namespace {

// A printer that keeps what it was sent, or cannot be opened.
struct KeptPrinter : Printer {
  struct Stream : DeviceStream {
    explicit Stream(KeptPrinter& owner) : printer(owner) {}
    int Write(std::string_view bytes) override {
      // The bytes are kept even when an error is then returned, so printed shows what was sent,
      // not what succeeded.
      printer.printed += bytes;
      return printer.write_error;
    }
    int Close() override {
      // Jobs are counted at the close, so a stream that is opened and not closed adds none.
      ++printer.jobs;
      return 0;
    }
    KeptPrinter& printer;
  };
  int Open(std::unique_ptr<DeviceStream>& stream) override {
    // A failed open leaves the caller's stream untouched.
    if (open_error != 0) return open_error;
    stream = std::make_unique<Stream>(*this);
    return 0;
  }
  std::string printed;
  int jobs = 0, open_error = 0, write_error = 0;
};

// A fresh set of channels with the files and printer behind them. The channels are built on the
// two members declared above them, so that order has to stay: they are constructed last and
// destroyed first.
struct Channels {
  MemoryFileSystem files;
  KeptPrinter printer;
  FileChannels channels{files, printer};

  // Every line of a file with these bytes, as reads give them.
  std::vector<std::string> Lines(const std::string& bytes) {
    files.Put("TEXT.DAT", bytes);
    EXPECT_EQ(channels.Open(1, "TEXT.DAT", ChannelMode::Input), 0);
    std::vector<std::string> lines;
    std::string line;
    // The end is asked for before each read, as a BASIC program does with EOF. An error from AtEnd
    // ends the loop too, and the checks after it then fail.
    for (bool at_end = false; channels.AtEnd(1, at_end) == 0 && !at_end;) {
      EXPECT_EQ(channels.ReadLine(1, line), 0);
      lines.push_back(line);
    }
    // Reading on at the end must be an error and not an empty line; the channel stays open after
    // it and can still be closed.
    EXPECT_EQ(channels.ReadLine(1, line), run_time_error::kInputPastEnd);
    EXPECT_EQ(channels.Close(1), 0);
    return lines;
  }
};

using Lines = std::vector<std::string>;

TEST(FileChannels, ReadsLinesEndedByCrLfOrLfAndALastOneWithoutAnEnd) {
  // Longer than one read-ahead of 4096 bytes, so a single line has to be put together from two
  // blocks.
  const std::string long_line(5000, 'x');
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"\r\n\r\nthree\r\n", {"", "", "three"}},
      {"a\rb\r\n", {"a\rb"}},
      {"last\r", {"last"}},
      {"text\r\nend mark\r\n\x1A"
       "after it",
       {"text", "end mark"}},
      {"\x1A", {}},
      // Line ends and the end mark where the read-ahead of 4096 bytes is cut.
      {std::string(4095, 'a') + "\r\nb", {std::string(4095, 'a'), "b"}},
      {std::string(4096, 'a') + "\nb", {std::string(4096, 'a'), "b"}},
      {long_line + "\r\n" + long_line, {long_line, long_line}},
      {std::string(4096, 'a') + "\x1A", {std::string(4096, 'a')}},
  };
  // After 4095 letters the CR is the last byte of the first block and its LF the first of the
  // second; after 4096 letters the LF or the end mark opens the second block. A CR inside a line
  // is data, but one before an LF or at the end of the file is dropped. Bytes after 1Ah are not
  // read.
  for (const auto& c : cases) {
    Channels t;
    EXPECT_EQ(t.Lines(c.bytes), c.lines) << c.bytes.substr(0, 40);
  }
}

TEST(FileChannels, ALineBeyondTheStringLimitIsCutAndTheNextLineReadWhole) {
  const size_t limit = FileChannels::kStringLimit;
  const struct {
    std::string first;
    std::string read;
  } cases[] = {
      {std::string(limit, 'a') + "\r", std::string(limit, 'a')},
      {std::string(limit + 1, 'a'), std::string(limit, 'a')},
      {std::string(limit, 'a') + "b\r", std::string(limit, 'a')},
      {std::string(100000, 'a'), std::string(limit, 'a')},
  };
  // A line of exactly the limit followed by CR LF loses nothing, because the CR belongs to the
  // line end. One letter more is dropped, and so is the rest of 100000 letters, up to the LF.
  // Reading "next" whole shows that the excess did not spill into the following line.
  for (const auto& c : cases) {
    Channels t;
    EXPECT_EQ(t.Lines(c.first + "\nnext\r\n"), (Lines{c.read, "next"})) << c.first.size();
  }
}

TEST(FileChannels, NumbersAreCheckedAsDosChecksThem) {
  Channels t;
  t.files.Put("IN.DAT", "x\r\n");
  std::string line;
  bool at_end = false;
  // Valid numbers run from 1 to 255: 0 and 256 are refused here and 255 is accepted below.
  EXPECT_EQ(t.channels.Open(0, "IN.DAT", ChannelMode::Input), run_time_error::kBadFileNumber);
  EXPECT_EQ(t.channels.Open(256, "IN.DAT", ChannelMode::Input), run_time_error::kBadFileNumber);
  // A number in range but not open gives the same error as one out of range.
  EXPECT_EQ(t.channels.ReadLine(1, line), run_time_error::kBadFileNumber) << "not open";
  EXPECT_EQ(t.channels.AtEnd(-1, at_end), run_time_error::kBadFileNumber);
  EXPECT_EQ(t.channels.Close(1), run_time_error::kBadFileNumber);
  EXPECT_EQ(t.channels.Open(255, "IN.DAT", ChannelMode::Input), 0);
  EXPECT_EQ(t.channels.Open(255, "IN.DAT", ChannelMode::Input), run_time_error::kFileAlreadyOpen);
  // The mode is checked on an open channel, so this differs from the error for a number that is
  // not open.
  EXPECT_EQ(t.channels.Write(255, "no"), run_time_error::kBadFileMode) << "open for input";
  EXPECT_EQ(t.channels.Open(2, "OUT.DAT", ChannelMode::Output), 0);
  EXPECT_EQ(t.channels.ReadLine(2, line), run_time_error::kBadFileMode) << "open for output";
  EXPECT_EQ(t.channels.AtEnd(2, at_end), run_time_error::kBadFileMode);
  EXPECT_EQ(t.channels.Close(255), 0);
  EXPECT_FALSE(t.channels.IsOpen(255));
  EXPECT_EQ(t.channels.Open(255, "IN.DAT", ChannelMode::Input), 0) << "free again";
}

TEST(FileChannels, OutputCreatesANewFileAndNeverReplacesOne) {
  Channels t;
  ASSERT_EQ(t.channels.Open(3, "NEW.TXT", ChannelMode::Output), 0);
  EXPECT_EQ(t.channels.Write(3, "line\r\n"), 0);
  EXPECT_EQ(t.channels.Write(3, "\xB0\x1B"), 0);
  EXPECT_EQ(t.channels.Close(3), 0);
  EXPECT_EQ(t.files.Get("NEW.TXT"), "line\r\n\xB0\x1B") << "the bytes unchanged";

  t.files.Put("USER.TXT", "the user's");
  EXPECT_EQ(t.channels.Open(3, "USER.TXT", ChannelMode::Output),
            run_time_error::kFileAlreadyExists);
  EXPECT_EQ(t.files.Get("USER.TXT"), "the user's");
  // The refused open must leave number 3 free, or the next open would report it as already open
  // instead of the missing file.
  EXPECT_FALSE(t.channels.IsOpen(3));
  EXPECT_EQ(t.channels.Open(3, "MISSING.TXT", ChannelMode::Input), run_time_error::kFileNotFound);
}

TEST(FileChannels, FailuresOfTheFilesBecomeDosErrorNumbers) {
  const struct {
    int error;
    uint16_t number;
  } cases[] = {
      {EIO, run_time_error::kDeviceIoError},      {ENOSPC, run_time_error::kDiskFull},
      {EROFS, run_time_error::kPermissionDenied}, {EACCES, run_time_error::kPathFileAccessError},
      {ENOMEDIUM, run_time_error::kDiskNotReady}, {EMFILE, run_time_error::kTooManyFiles}};
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    memory.Put("IN.DAT", "a\r\nb\r\n");
    FaultInjectingFileSystem files(memory);
    KeptPrinter printer;
    FileChannels channels(files, printer);
    std::string line;
    // The count starts at the next operation and the fault strikes once, so the second open
    // succeeds. It also shows that a failed open does not keep channel 1 occupied.
    files.FailOperation(1, c.error);
    EXPECT_EQ(channels.Open(1, "IN.DAT", ChannelMode::Input), c.number) << c.error;
    ASSERT_EQ(channels.Open(1, "IN.DAT", ChannelMode::Input), 0);
    files.FailOperation(1, c.error);
    // The fault is set after the open, so it can only be met if the first read of the file waits
    // for ReadLine.
    EXPECT_EQ(channels.ReadLine(1, line), c.number) << "the read " << c.error;
    ASSERT_EQ(channels.Open(2, "OUT.DAT", ChannelMode::Output), 0);
    files.FailOperation(1, c.error);
    // The error must come from Write itself: output may not be held back until Close.
    EXPECT_EQ(channels.Write(2, "x"), c.number) << "the write " << c.error;
  }
}

TEST(FileChannels, Lpt1IsThePrinterForOutput) {
  Channels t;
  // The device name is recognized in either case, and LPT1 with or without its colon.
  for (const char* name : {"LPT1:", "lpt1", "PRN"}) {
    ASSERT_EQ(t.channels.Open(4, name, ChannelMode::Output), 0) << name;
    EXPECT_EQ(t.channels.Write(4, std::string(name) + "\r\n"), 0);
    EXPECT_EQ(t.channels.Close(4), 0);
  }
  EXPECT_EQ(t.printer.printed, "LPT1:\r\nlpt1\r\nPRN\r\n");
  EXPECT_EQ(t.printer.jobs, 3);
  EXPECT_FALSE(t.files.Has("LPT1:")) << "no file of that name";
  // Reading from the printer is a wrong mode, not a missing file.
  EXPECT_EQ(t.channels.Open(4, "LPT1:", ChannelMode::Input), run_time_error::kBadFileMode);

  t.printer.write_error = EPIPE;
  ASSERT_EQ(t.channels.Open(4, "LPT1:", ChannelMode::Output), 0);
  EXPECT_EQ(t.channels.Write(4, "x"), run_time_error::kDeviceFault);
  t.printer.open_error = ENOENT;
  // Channel 4 is still open after its failed write, hence number 5. The failed open leaves 5 free
  // for the next try.
  EXPECT_EQ(t.channels.Open(5, "LPT1:", ChannelMode::Output), run_time_error::kDeviceUnavailable);
  t.printer.open_error = EACCES;
  // EACCES from the printer is "permission denied", whereas the same error from a file is a
  // path/file access error.
  EXPECT_EQ(t.channels.Open(5, "LPT1:", ChannelMode::Output), run_time_error::kPermissionDenied);
}

TEST(FileChannels, ErrorNumbersHaveTheirWords) {
  EXPECT_STREQ(RunTimeErrorText(run_time_error::kFileNotFound), "File not found");
  EXPECT_STREQ(RunTimeErrorText(run_time_error::kDeviceUnavailable), "Device unavailable");
  EXPECT_STREQ(RunTimeErrorText(run_time_error::kInputPastEnd), "Input past end of file");
  EXPECT_STREQ(RunTimeErrorText(1), "Unprintable error");
}

}  // namespace
}  // namespace jb::pc
