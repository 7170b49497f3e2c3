#include "dbase/table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dbase/bytes.h"
#include "dbase/status.h"
#include "dbase/table_format.h"
#include "pc/files/dos_name.h"

namespace jb::dbase {
namespace {

constexpr size_t kMaxFields = 128;

constexpr uint64_t kWritebackBytes = 8u << 20;
// Appends grow to this before they are written: the system's cost of a write is mostly
// per piece of its cache, and a piece this large costs a third of what 32 KiB pieces do.
constexpr size_t kLargestAppends = 1u << 20;

// Field names in any letter case.
bool SameFieldName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool ValidFieldName(const std::string& name) {
  if (name.empty() || name.size() > 10) return false;
  if (!(name[0] >= 'A' && name[0] <= 'Z')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

int16_t Read(pc::File& file, void* data, size_t size, uint64_t offset, int16_t short_status) {
  size_t got = 0;
  if (const int err = file.ReadAt(data, size, offset, got); err != 0) {
    return StatusForErrno(err, false);
  }
  return got == size ? status::kOk : short_status;
}

}  // namespace

int16_t Table::Create(pc::FileSystem& file_system, pc::Clock& clock, const std::string& name,
                      std::unique_ptr<Table>& table) {
  pc::FileStatus existing;
  if (file_system.Status(name, existing) == 0) return status::kFileExists;
  std::unique_ptr<pc::File> file;
  if (const int err = file_system.Open(name, pc::OpenMode::CreateNew, file); err != 0) {
    return err == EEXIST ? status::kFileExists : StatusForErrno(err, true);
  }
  table.reset(new Table(clock));
  table->file_ = std::move(file);
  return status::kOk;
}

int16_t Table::Open(pc::FileSystem& file_system, pc::Clock& clock, const std::string& name,
                    std::unique_ptr<Table>& table) {
  std::unique_ptr<pc::File> file;
  bool writable = true;
  if (const int16_t s = OpenStatus(file_system, name, file, writable); s != status::kOk) return s;

  uint64_t size = 0;
  if (const int e = file->Size(size); e != 0) return StatusForErrno(e, false);
  uint8_t head[dbf::kDescriptors];
  if (size < sizeof head) return status::kNotATable;
  if (const int16_t s = Read(*file, head, sizeof head, 0, status::kNotATable); s != status::kOk) {
    return s;
  }
  // 03h and 83h are dBASE III without and with memo; the other dialects of the family
  // that keep the same layout (low bits 3) read alike.
  if ((head[dbf::kVersion] & 0x07) != 0x03) return status::kNotATable;
  const uint32_t count = Get32(head + dbf::kRecordCount);
  const uint16_t header_length = Get16(head + dbf::kHeaderLength);
  const uint16_t record_length = Get16(head + dbf::kRecordLength);
  if (header_length < dbf::kDescriptors + dbf::kDescriptorSize || header_length > size ||
      record_length < 2) {
    return status::kNotATable;
  }

  std::unique_ptr<Table> t(new Table(clock));
  t->header_.resize(header_length);
  if (const int16_t s = Read(*file, t->header_.data(), header_length, 0, status::kNotATable);
      s != status::kOk) {
    return s;
  }
  // Descriptors run to the terminator 0Dh, a 00h in its place, or the header's end.
  uint32_t offset = 1;
  for (size_t at = dbf::kDescriptors; at + dbf::kDescriptorSize <= header_length;
       at += dbf::kDescriptorSize) {
    const uint8_t* d = t->header_.data() + at;
    if (d[0] == dbf::kTerminator || d[0] == 0x00) break;
    Field f;
    for (size_t i = 0; i < dbf::kFieldNameSize && d[dbf::kFieldName + i] != 0; ++i) {
      f.name += static_cast<char>(d[dbf::kFieldName + i]);
    }
    f.type = static_cast<char>(d[dbf::kFieldType]);
    f.width = d[dbf::kFieldWidth];
    f.decimals = d[dbf::kFieldDecimals];
    f.offset = offset;
    if (f.width == 0 || t->fields_.size() >= 255) return status::kNotATable;
    offset += f.width;
    t->fields_.push_back(std::move(f));
  }
  if (t->fields_.empty() || offset > record_length) return status::kNotATable;

  // A count beyond the records the file holds was not updated on the last write: take
  // the records that are there.
  const uint64_t present = (size - header_length) / record_length;
  t->count_ = static_cast<uint32_t>(std::min<uint64_t>(count, present));
  t->on_disk_ = t->count_;
  t->file_ = std::move(file);
  t->writable_ = writable;
  t->built_ = true;
  t->numbered_ = static_cast<uint16_t>(t->fields_.size());
  t->version_ = head[dbf::kVersion];
  std::memcpy(t->date_, head + dbf::kDate, sizeof t->date_);
  t->header_length_ = header_length;
  t->record_length_ = record_length;
  table = std::move(t);
  return status::kOk;
}

int16_t Table::DefineField(int16_t number, const std::string& name, const std::string& type,
                           int16_t width, int16_t decimals) {
  if (built_) return status::kBuildState;
  if (number != static_cast<int16_t>(fields_.size() + 1) || fields_.size() >= kMaxFields) {
    return status::kFieldNumber;
  }
  const std::string upper = pc::AsciiUpper(name);
  if (!ValidFieldName(upper)) return status::kFieldName;
  for (const Field& f : fields_) {
    if (SameFieldName(f.name, upper)) return status::kDuplicateField;
  }
  const std::string kind = pc::AsciiUpper(type);
  if (kind.size() != 1 || std::string("CNDL").find(kind[0]) == std::string::npos) {
    return status::kType;
  }
  const char t = kind[0];
  const bool width_ok = (t == 'C' && width >= 1 && width <= 254) ||
                        (t == 'N' && width >= 1 && width <= 19) || (t == 'D' && width == 8) ||
                        (t == 'L' && width == 1);
  if (!width_ok) return status::kWidth;
  const bool decimals_ok =
      decimals == 0 || (t == 'N' && decimals > 0 && decimals <= 15 && decimals < width - 1);
  if (!decimals_ok) return status::kDecimals;
  if (record_length_ + static_cast<size_t>(width) > kMaxRecordLength) return status::kRecordTooLong;
  Field f;
  f.name = upper;
  f.type = t;
  f.width = static_cast<uint8_t>(width);
  f.decimals = static_cast<uint8_t>(decimals);
  f.offset = record_length_;
  record_length_ = static_cast<uint16_t>(record_length_ + width);
  fields_.push_back(std::move(f));
  return status::kOk;
}

int16_t Table::Build() {
  if (built_) return status::kBuildState;
  if (fields_.empty()) return status::kNoFields;
  header_length_ = static_cast<uint16_t>(dbf::HeaderLengthFor(fields_.size()));
  header_.assign(header_length_, 0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    uint8_t* d = header_.data() + dbf::kDescriptors + dbf::kDescriptorSize * i;
    std::memcpy(d + dbf::kFieldName, fields_[i].name.data(), fields_[i].name.size());
    d[dbf::kFieldType] = static_cast<uint8_t>(fields_[i].type);
    d[dbf::kFieldWidth] = fields_[i].width;
    d[dbf::kFieldDecimals] = fields_[i].decimals;
  }
  header_[header_length_ - 1] = dbf::kTerminator;
  changed_ = true;
  const int16_t s = WriteHeader();
  // A header that did not reach the file leaves the table unbuilt: BuildDBF may be tried
  // again, and nothing is appended to a file without one.
  built_ = s == status::kOk;
  changed_ = built_;
  numbered_ = built_ ? static_cast<uint16_t>(fields_.size()) : 0;
  return s;
}

void Table::SetBuffer(size_t bytes) {
  buffer_bytes_ = bytes;
  const size_t records = std::max<size_t>(1, bytes / record_length_ / 2);
  read_buffer_.assign(records * record_length_, 0);
  // The appends start in the buffer's half and grow as the vector grows, only as far as
  // they are used.
  append_capacity_ = static_cast<uint32_t>(std::max(records, kLargestAppends / record_length_));
  appends_.clear();
  appends_.reserve(records * record_length_);
}

int16_t Table::WriteHeader() {
  header_[dbf::kVersion] = version_;
  if (changed_) {
    const pc::LocalDateTime today = clock_.Now();
    date_[0] = static_cast<uint8_t>(today.year - 1900);
    date_[1] = static_cast<uint8_t>(today.month);
    date_[2] = static_cast<uint8_t>(today.day);
  }
  std::memcpy(header_.data() + dbf::kDate, date_, sizeof date_);
  Put32(header_.data() + dbf::kRecordCount, count_);
  Put16(header_.data() + dbf::kHeaderLength, header_length_);
  Put16(header_.data() + dbf::kRecordLength, record_length_);
  return WriteStatus(*file_, header_.data(), header_.size(), 0);
}

void Table::Stat(int16_t& type, int16_t& memo, double& count, int16_t& fields, int16_t& length,
                 std::string& date) const {
  type = 3;
  memo = (version_ & 0x80) ? -1 : 0;
  count = count_;
  fields = static_cast<int16_t>(fields_.size());
  length = static_cast<int16_t>(record_length_);
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02u", date_[1] % 100u, date_[2] % 100u,
                date_[0] % 100u);
  date = text;
}

int16_t Table::FlushAppends() {
  if (appends_.empty()) return status::kOk;
  if (const int16_t s =
          WriteStatus(*file_, appends_.data(), appends_.size(), RecordOffset(on_disk_ + 1));
      s != status::kOk) {
    return s;
  }
  on_disk_ += static_cast<uint32_t>(appends_.size() / record_length_);
  appends_.clear();
  // Appended records go to the disk while the run goes on, not all at the closing sync.
  const uint64_t end = RecordOffset(on_disk_ + 1);
  if (end - written_back_ >= kWritebackBytes) {
    file_->StartWriteback(written_back_, end - written_back_);
    written_back_ = end;
  }
  return status::kOk;
}

int16_t Table::GetRecord(double number, std::string& buffer) {
  if (!built_) return status::kBuildState;
  uint32_t n = 0;
  if (!RecordNumber(number, n) || n == 0 || n > count_) return status::kRecordNumber;
  if (n > on_disk_) {
    buffer.assign(appends_.data() + static_cast<size_t>(n - on_disk_ - 1) * record_length_,
                  record_length_);
    return status::kOk;
  }
  if (mapped_) {
    buffer.resize(record_length_);
    return Read(*file_, buffer.data(), record_length_, RecordOffset(n), status::kNotATable);
  }
  if (n < read_first_ || n >= read_first_ + read_count_) {
    // Read ahead only while the records come in order; a jump reads just the one.
    const uint32_t capacity = static_cast<uint32_t>(read_buffer_.size() / record_length_);
    const uint32_t want = n == last_read_ + 1 ? std::min(capacity, on_disk_ - n + 1) : 1;
    read_count_ = 0;
    if (const int16_t s =
            Read(*file_, read_buffer_.data(), static_cast<size_t>(want) * record_length_,
                 RecordOffset(n), status::kNotATable);
        s != status::kOk) {
      return s;
    }
    read_first_ = n;
    read_count_ = want;
  }
  last_read_ = n;
  buffer.assign(read_buffer_.data() + static_cast<size_t>(n - read_first_) * record_length_,
                record_length_);
  return status::kOk;
}

int16_t Table::AddRecord(double& number, const std::string& buffer) {
  if (!built_) return status::kBuildState;
  if (buffer.size() != record_length_) return status::kBufferLength;
  uint32_t n = 0;
  if (!RecordNumber(number, n) || n > count_) return status::kRecordNumber;
  if (!writable_) return StatusForErrno(EACCES, true);
  changed_ = true;
  if (n == 0) {
    if (appends_.size() >= static_cast<size_t>(append_capacity_) * record_length_) {
      if (const int16_t s = FlushAppends(); s != status::kOk) return s;
    }
    appends_.insert(appends_.end(), buffer.begin(), buffer.end());
    number = ++count_;
    return status::kOk;
  }
  if (n > on_disk_) {
    std::memcpy(appends_.data() + static_cast<size_t>(n - on_disk_ - 1) * record_length_,
                buffer.data(), record_length_);
    return status::kOk;
  }
  const int16_t s = WriteStatus(*file_, buffer.data(), record_length_, RecordOffset(n));
  // What was read ahead of it is now what the file holds, the rest stays as read; after a
  // failed write, which may have changed part of it, nothing read ahead does.
  if (n >= read_first_ && n < read_first_ + read_count_) {
    if (s != status::kOk) {
      read_count_ = 0;
    } else {
      std::memcpy(read_buffer_.data() + static_cast<size_t>(n - read_first_) * record_length_,
                  buffer.data(), record_length_);
    }
  }
  return s;
}

// A reader asks for a field by name once and then by the number it was given, so a
// look through the fields is all a name needs. Of two fields of one name (a file of
// another writer), the first answers.
int16_t Table::FindFieldByName(int16_t& number, const std::string& name,
                               const Field*& field) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (SameFieldName(fields_[i].name, name)) {
      number = static_cast<int16_t>(i + 1);
      field = &fields_[i];
      return status::kOk;
    }
  }
  return status::kNoSuchField;
}

int16_t Table::Close(bool force) {
  int16_t result = status::kOk;
  if (built_ && changed_) {
    result = FlushAppends();
    if (result == status::kOk) result = WriteHeader();
    const uint64_t end = RecordOffset(count_ + 1);
    if (result == status::kOk) result = WriteStatus(*file_, &dbf::kEndMark, 1, end);
    if (result == status::kOk) {
      if (const int err = file_->Truncate(end + 1); err != 0) result = StatusForErrno(err, true);
    }
    if (result == status::kOk) {
      if (const int err = file_->Sync(); err != 0) result = StatusForErrno(err, true);
    }
    if (result != status::kOk && !force) return result;
    changed_ = false;
  } else if (!built_) {
    // Closed before it was built: nothing to write, and nothing a second try could mend.
    result = status::kBuildState;
  }
  const int err = file_->Close();
  file_.reset();
  return err != 0 && result == status::kOk ? StatusForErrno(err, true) : result;
}

}  // namespace jb::dbase
