#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jb::report {

// Where joinbase --report writes: standard output ("-"), or a file it creates new, never
// over one that is there or through a link, so that nothing of the user's is written.
// Rows are gathered in a buffer of its own and written in large pieces; a file is sent
// to the disk as it grows and synced when it is complete.
class ReportFile {
 public:
  static constexpr size_t kPiece = size_t{1} << 20;

  // name as --report gave it, relative to directory (a descriptor of the directory the
  // program was started in, or AT_FDCWD).
  ReportFile(std::string name, int directory);
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  bool ToStandardOutput() const { return name_ == "-"; }
  const std::string& Name() const { return name_; }

  // Creates the file, readable by no one whom permissions (at most 0666) leave out, or
  // takes standard output. 0 or the errno.
  int Open(uint32_t permissions);
  // Where the next `bytes` (at most kPiece) may be written, the ones before written out
  // first when the buffer cannot take them; nullptr once a write has failed (Error()).
  char* Room(size_t bytes) {
    if (buffer_.size() - held_ >= bytes) [[likely]] {
      return buffer_.data() + held_;
    }
    return MakeRoom() ? buffer_.data() + held_ : nullptr;
  }
  // What was written at Room up to end is part of the report.
  void Took(const char* end) { held_ = static_cast<size_t>(end - buffer_.data()); }
  // Writes bytes as they are, after what Room held: 0 or the errno.
  int Write(const char* bytes, size_t size);
  // Everything written and, for a file, on the disk: 0 or the errno of what failed.
  int Complete();
  bool Completed() const { return completed_; }
  // A file that is not complete is removed, if the name still leads to it: true then.
  bool RemoveIncomplete();
  // The errno of the first write that failed, 0 while none has.
  int Error() const { return error_; }

 private:
  bool WriteOut();
  bool MakeRoom();
  bool WriteAll(const char* bytes, size_t size);

  const std::string name_;
  const int directory_;
  int fd_ = -1;
  bool owned_ = false;    // a file this created, not standard output
  bool regular_ = false;  // a file on a disk, which can be synced
  bool completed_ = false;
  int error_ = 0;
  std::vector<char> buffer_;
  size_t held_ = 0;
  uint64_t written_ = 0, sent_ = 0;  // bytes written, and bytes sent to the disk
};

}  // namespace jb::report
