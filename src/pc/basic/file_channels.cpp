/*
 * Keeps the numbered channels of a BASIC program, each a file or the printer, and turns failures
 * into run-time error codes, 0 meaning success. A channel is opened for one mode, and reads and
 * writes check the number and mode before they touch it. Input goes through a read-ahead buffer
 * that the end test and line reading share, so testing for the end may itself read the file.
 * Output is written straight through at a running offset, and closing a channel frees its number.
 */
#include "pc/basic/file_channels.h"

#include <algorithm>
#include <cerrno>

#include "pc/basic/run_time_errors.h"
#include "pc/files/dos_name.h"

namespace jb::pc {
namespace {

constexpr size_t kReadAhead = 4096;
constexpr char kEndOfText = '\x1A';

bool InRange(int number) {
  return number >= 1 && number <= FileChannels::kHighestNumber;
}

// Case is ignored and the colon is optional, so "lpt1:" is the printer; a name such as "LPT2" is
// opened as a file.
bool IsPrinterName(const std::string& name) {
  const std::string device = AsciiUpper(name);
  return device == "LPT1:" || device == "LPT1" || device == "PRN" || device == "PRN:";
}

uint16_t DeviceOpenError(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? run_time_error::kPermissionDenied
                                                             : run_time_error::kDeviceUnavailable;
}

}  // namespace

FileChannels::~FileChannels() {
  for (int number = 1; number <= kHighestNumber; ++number) {
    // A device's Close may wait (for a spooler), and be asked to stop: not here.
    if (IsOpen(number) && channels_[static_cast<size_t>(number)]->device) continue;
    Close(number);
  }
}

bool FileChannels::IsOpen(int number) const {
  return InRange(number) && channels_[static_cast<size_t>(number)] != nullptr;
}

uint16_t FileChannels::Open(int number, const std::string& name, ChannelMode mode) {
  if (!InRange(number)) return run_time_error::kBadFileNumber;
  if (IsOpen(number)) return run_time_error::kFileAlreadyOpen;
  // Built apart and put in its slot only at the end, so a failed open leaves the number free.
  auto channel = std::make_unique<Channel>();
  channel->mode = mode;
  if (IsPrinterName(name)) {
    // As a device is never opened for input, a channel found in Input mode has a file, which
    // FillAhead relies on.
    if (mode == ChannelMode::Input) return run_time_error::kBadFileMode;
    if (const int err = printer_.Open(channel->device); err != 0) return DeviceOpenError(err);
  } else {
    const OpenMode open_mode =
        mode == ChannelMode::Input ? OpenMode::ReadOnly : OpenMode::CreateNew;
    if (const int err = files_.Open(name, open_mode, channel->file); err != 0) {
      // Creating in a directory that is not there.
      if (err == ENOENT && mode == ChannelMode::Output) return run_time_error::kPathNotFound;
      return RunTimeErrorForErrno(err);
    }
  }
  channels_[static_cast<size_t>(number)] = std::move(channel);
  return 0;
}

uint16_t FileChannels::Find(int number, ChannelMode mode, Channel*& channel) {
  if (!IsOpen(number)) return run_time_error::kBadFileNumber;
  channel = channels_[static_cast<size_t>(number)].get();
  return channel->mode == mode ? 0 : run_time_error::kBadFileMode;
}

// After success, nothing left in the buffer means the end of the text; callers test for the end
// that way.
uint16_t FileChannels::FillAhead(Channel& channel) {
  if (channel.next < channel.ahead.size() || channel.ended) return 0;
  channel.ahead.resize(kReadAhead);
  channel.next = 0;
  size_t got = 0;
  const int err = channel.file->ReadAt(channel.ahead.data(), kReadAhead, channel.offset, got);
  channel.ahead.resize(err == 0 ? got : 0);
  // The offset has not moved and the buffer is empty, so the next call tries the same read again.
  if (err != 0) return RunTimeErrorForErrno(err);
  channel.offset += got;
  // Text stops at the first Ctrl-Z, even with more bytes behind it in the file.
  if (const size_t mark = channel.ahead.find(kEndOfText); mark != std::string::npos) {
    channel.ahead.resize(mark);
    channel.ended = true;
  }
  // Only an empty read is the end; a short one just gives a smaller block.
  if (got == 0) channel.ended = true;
  return 0;
}

uint16_t FileChannels::AtEnd(int number, bool& at_end) {
  Channel* channel = nullptr;
  if (const uint16_t code = Find(number, ChannelMode::Input, channel); code != 0) return code;
  if (const uint16_t code = FillAhead(*channel); code != 0) return code;
  at_end = channel->next >= channel->ahead.size();
  return 0;
}

uint16_t FileChannels::ReadLine(int number, std::string& line) {
  bool at_end = false;
  if (const uint16_t code = AtEnd(number, at_end); code != 0) return code;
  if (at_end) return run_time_error::kInputPastEnd;
  Channel& channel = *channels_[static_cast<size_t>(number)];
  line.clear();
  // One byte beyond the limit is kept, so that a CR before the line end can still go.
  bool cut = false, carriage_return_last = false;
  for (unsigned blocks = 1;; ++blocks) {
    // Every 64 KiB of one line, as a huge file may hold no line end at all.
    if (blocks % 16 == 0 && stops_ != nullptr) stops_->Check();
    if (const uint16_t code = FillAhead(channel); code != 0) return code;
    if (channel.next >= channel.ahead.size()) break;  // a last line without a line end
    const size_t line_feed = channel.ahead.find('\n', channel.next);
    const size_t stop = line_feed == std::string::npos ? channel.ahead.size() : line_feed;
    // When the line feed opens a new block there is nothing to take, and the flag still tells of a
    // CR that ended the block before.
    if (stop > channel.next) {
      carriage_return_last = channel.ahead[stop - 1] == '\r';
      // The line never holds more than kStringLimit + 1 bytes, so this cannot wrap. Once it is
      // full nothing more is taken, but the loop reads on to the line end so that the next call
      // starts on a new line.
      const size_t room = kStringLimit + 1 - line.size();
      const size_t take = std::min(stop - channel.next, room);
      cut = cut || take < stop - channel.next;
      line.append(channel.ahead, channel.next, take);
    }
    channel.next = line_feed == std::string::npos ? stop : line_feed + 1;
    if (line_feed != std::string::npos) break;
  }
  // With exactly kStringLimit characters and CR LF, the CR is the extra byte and goes here. In a
  // cut line the CR was among the bytes left out, and popping would take a character of the text.
  if (!cut && carriage_return_last) line.pop_back();
  if (line.size() > kStringLimit) line.resize(kStringLimit);
  return 0;
}

uint16_t FileChannels::Write(int number, std::string_view bytes) {
  Channel* channel = nullptr;
  if (const uint16_t code = Find(number, ChannelMode::Output, channel); code != 0) return code;
  if (channel->device) return channel->device->Write(bytes) == 0 ? 0 : run_time_error::kDeviceFault;
  if (const int err = channel->file->WriteAt(bytes.data(), bytes.size(), channel->offset);
      err != 0) {
    return RunTimeErrorForErrno(err);
  }
  channel->offset += bytes.size();
  return 0;
}

uint16_t FileChannels::Close(int number) {
  if (!IsOpen(number)) return run_time_error::kBadFileNumber;
  // Taken out of its slot first, so the number is free again even when closing fails.
  const std::unique_ptr<Channel> channel = std::move(channels_[static_cast<size_t>(number)]);
  if (channel->device) return channel->device->Close() == 0 ? 0 : run_time_error::kDeviceFault;
  int err = channel->mode == ChannelMode::Output ? channel->file->Sync() : 0;
  // The file is closed even if Sync failed, and the earlier error is the one reported.
  const int closed = channel->file->Close();
  if (err == 0) err = closed;
  return err == 0 ? 0 : RunTimeErrorForErrno(err);
}

}  // namespace jb::pc
