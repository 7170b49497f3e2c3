#include "dbase/table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dbase/bytes.h"
#include "dbase/status.h"
#include "pc/dos/dos_name.h"
#include "pc/time/real_time.h"

namespace jb::dbase {
namespace {

constexpr size_t kMaxFields = 128;
constexpr char kEndOfFile = 0x1A;

constexpr size_t kSlots = 512;  // more than twice the 255 fields a table may have
constexpr uint64_t kWritebackBytes = 8u << 20;

bool ValidFieldName(const std::string& name) {
  if (name.empty() || name.size() > 10) return false;
  if (!(name[0] >= 'A' && name[0] <= 'Z')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// By record number, in two passes of 16 bits each (one for numbers below 65536): for the
// tens of thousands read ahead at a time this is several times quicker than comparing.
void SortByNumber(std::vector<std::pair<uint32_t, uint32_t>>& items,
                  std::vector<std::pair<uint32_t, uint32_t>>& spare) {
  uint32_t highest = 0;
  for (const auto& item : items) highest = std::max(highest, item.first);
  spare.resize(items.size());
  std::vector<uint32_t> counts(65536);
  for (unsigned shift = 0; shift < 32 && (highest >> shift) != 0; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const auto& item : items) ++counts[(item.first >> shift) & 0xFFFF];
    uint32_t at = 0;
    for (uint32_t& c : counts) at += std::exchange(c, at);
    for (const auto& item : items) spare[counts[(item.first >> shift) & 0xFFFF]++] = item;
    items.swap(spare);
  }
}

int16_t Read(pc::File& file, void* data, size_t size, uint64_t offset, int16_t short_status) {
  size_t got = 0;
  if (const int err = file.ReadAt(data, size, offset, got); err != 0) {
    return StatusForErrno(err, false);
  }
  return got == size ? status::kOk : short_status;
}

}  // namespace

int16_t Table::Create(pc::FileSystem& file_system, const std::string& name,
                      std::unique_ptr<Table>& table) {
  pc::FileStatus existing;
  if (file_system.Status(name, existing) == 0) return status::kFileExists;
  std::unique_ptr<pc::File> file;
  if (const int err = file_system.Open(name, pc::OpenMode::CreateNew, file); err != 0) {
    return err == EEXIST ? status::kFileExists : StatusForErrno(err, true);
  }
  table.reset(new Table());
  table->file_ = std::move(file);
  return status::kOk;
}

int16_t Table::Open(pc::FileSystem& file_system, const std::string& name,
                    std::unique_ptr<Table>& table) {
  std::unique_ptr<pc::File> file;
  bool writable = true;
  int err = file_system.Open(name, pc::OpenMode::ReadWrite, file);
  if (err == EACCES || err == EPERM || err == EROFS) {
    writable = false;
    err = file_system.Open(name, pc::OpenMode::ReadOnly, file);
  }
  if (err != 0) return StatusForErrno(err, false);

  uint64_t size = 0;
  if (const int e = file->Size(size); e != 0) return StatusForErrno(e, false);
  uint8_t head[32];
  if (size < 32) return status::kNotATable;
  if (const int16_t s = Read(*file, head, 32, 0, status::kNotATable); s != status::kOk) return s;
  // 03h and 83h are dBASE III without and with memo; the other dialects of the family
  // that keep the same layout (low bits 3) read alike.
  if ((head[0] & 0x07) != 0x03) return status::kNotATable;
  const uint32_t count = Get32(head + 4);
  const uint16_t header_length = Get16(head + 8);
  const uint16_t record_length = Get16(head + 10);
  if (header_length < 64 || header_length > size || record_length < 2) return status::kNotATable;

  std::unique_ptr<Table> t(new Table());
  t->header_.resize(header_length);
  if (const int16_t s = Read(*file, t->header_.data(), header_length, 0, status::kNotATable);
      s != status::kOk) {
    return s;
  }
  // Descriptors run to the terminator 0Dh, a 00h in its place, or the header's end.
  uint32_t offset = 1;
  for (size_t at = 32; at + 32 <= header_length; at += 32) {
    const uint8_t* d = t->header_.data() + at;
    if (d[0] == 0x0D || d[0] == 0x00) break;
    Field f;
    for (size_t i = 0; i < 11 && d[i] != 0; ++i) f.name += static_cast<char>(d[i]);
    f.type = static_cast<char>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    f.offset = offset;
    if (!FieldNameKey::From(f.name, f.key)) return status::kNotATable;
    if (f.width == 0 || t->fields_.size() >= 255) return status::kNotATable;
    offset += f.width;
    t->fields_.push_back(std::move(f));
    t->IndexFieldName(t->fields_.size() - 1);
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
  t->version_ = head[0];
  std::memcpy(t->date_, head + 1, 3);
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
  FieldNameKey key;
  FieldNameKey::From(upper, key);
  for (const Field& f : fields_) {
    if (f.key == key) return status::kDuplicateField;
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
  f.key = key;
  f.type = t;
  f.width = static_cast<uint8_t>(width);
  f.decimals = static_cast<uint8_t>(decimals);
  f.offset = record_length_;
  record_length_ = static_cast<uint16_t>(record_length_ + width);
  fields_.push_back(std::move(f));
  IndexFieldName(fields_.size() - 1);
  return status::kOk;
}

int16_t Table::Build() {
  if (built_) return status::kBuildState;
  if (fields_.empty()) return status::kNoFields;
  header_length_ = static_cast<uint16_t>(32 * (fields_.size() + 1) + 1);
  header_.assign(header_length_, 0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    uint8_t* d = header_.data() + 32 * (i + 1);
    std::memcpy(d, fields_[i].name.data(), fields_[i].name.size());
    d[11] = static_cast<uint8_t>(fields_[i].type);
    d[16] = fields_[i].width;
    d[17] = fields_[i].decimals;
  }
  header_[header_length_ - 1] = 0x0D;
  built_ = true;
  changed_ = true;
  return WriteHeader();
}

void Table::SetBuffer(size_t bytes) {
  buffer_bytes_ = bytes;
  const size_t records = std::max<size_t>(1, bytes / record_length_ / 2);
  read_ahead_.assign(records * record_length_, 0);
  append_capacity_ = static_cast<uint32_t>(records);
  appends_.clear();
  appends_.reserve(records * record_length_);
}

int16_t Table::WriteHeader() {
  const pc::LocalDateTime today = pc::RealNow();
  header_[0] = version_;
  if (changed_) {
    date_[0] = static_cast<uint8_t>(today.year - 1900);
    date_[1] = static_cast<uint8_t>(today.month);
    date_[2] = static_cast<uint8_t>(today.day);
  }
  std::memcpy(header_.data() + 1, date_, 3);
  Put32(header_.data() + 4, count_);
  Put16(header_.data() + 8, header_length_);
  Put16(header_.data() + 10, record_length_);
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
  if (const ptrdiff_t slot = AheadSlot(n); slot >= 0) {
    ahead_next_ = static_cast<size_t>(slot) + 1;
    buffer.assign(reinterpret_cast<const char*>(ahead_memory_.data()) +
                      static_cast<size_t>(slot) * record_length_,
                  record_length_);
    return status::kOk;
  }
  if (n < read_first_ || n >= read_first_ + read_count_) {
    // Read ahead only while the records come in order; a jump reads just the one.
    const uint32_t capacity = static_cast<uint32_t>(read_ahead_.size() / record_length_);
    const uint32_t want = n == last_read_ + 1 ? std::min(capacity, on_disk_ - n + 1) : 1;
    read_count_ = 0;
    if (const int16_t s =
            Read(*file_, read_ahead_.data(), static_cast<size_t>(want) * record_length_,
                 RecordOffset(n), status::kNotATable);
        s != status::kOk) {
      return s;
    }
    read_first_ = n;
    read_count_ = want;
  }
  last_read_ = n;
  buffer.assign(read_ahead_.data() + static_cast<size_t>(n - read_first_) * record_length_,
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
  if (n >= read_first_ && n < read_first_ + read_count_) read_count_ = 0;
  ahead_numbers_.clear();
  return WriteStatus(*file_, buffer.data(), record_length_, RecordOffset(n));
}

void Table::StartAhead(std::span<uint8_t> memory) {
  ahead_memory_ = memory;
  ahead_numbers_.clear();
  ahead_numbers_.reserve(AheadCapacity());
  ahead_order_.reserve(AheadCapacity());
  ahead_next_ = 0;
}

void Table::EndAhead() {
  ahead_memory_ = {};
  ahead_numbers_.clear();
  ahead_next_ = 0;
}

ptrdiff_t Table::AheadSlot(uint32_t n) const {
  // The next slot, or the last one again for a record asked for twice.
  if (ahead_next_ < ahead_numbers_.size() && ahead_numbers_[ahead_next_] == n) {
    return static_cast<ptrdiff_t>(ahead_next_);
  }
  if (ahead_next_ > 0 && ahead_next_ <= ahead_numbers_.size() &&
      ahead_numbers_[ahead_next_ - 1] == n) {
    return static_cast<ptrdiff_t>(ahead_next_ - 1);
  }
  return -1;
}

bool Table::AheadHolds(double number) const {
  uint32_t n = 0;
  return RecordNumber(number, n) && AheadSlot(n) >= 0;
}

int16_t Table::ReadAhead(const std::vector<uint32_t>& numbers) {
  ahead_numbers_.clear();
  ahead_next_ = 0;
  const size_t count = std::min(numbers.size(), AheadCapacity());
  ahead_order_.clear();
  for (size_t i = 0; i < count; ++i) {
    // Numbers the file does not hold are left to GetRecord, which answers for them.
    if (numbers[i] >= 1 && numbers[i] <= on_disk_) {
      ahead_order_.emplace_back(numbers[i], static_cast<uint32_t>(i));
    }
  }
  SortByNumber(ahead_order_, ahead_spare_);
  // Records close together in the file come in one read with what lies between them:
  // a short gap costs less to read than a call of its own.
  constexpr uint64_t kGap = 8192;
  read_count_ = 0;  // the read-ahead buffer carries the stretches now
  const uint64_t room = read_ahead_.size();
  for (size_t j = 0; j < ahead_order_.size();) {
    const uint64_t first = RecordOffset(ahead_order_[j].first);
    uint64_t end = first + record_length_;
    size_t e = j + 1;
    for (; e < ahead_order_.size(); ++e) {
      const uint64_t at = RecordOffset(ahead_order_[e].first);
      if (at > end + kGap || at + record_length_ - first > room) break;
      end = at + record_length_;
    }
    if (const int16_t s = Read(*file_, read_ahead_.data(), end - first, first, status::kNotATable);
        s != status::kOk) {
      return s;
    }
    for (; j < e; ++j) {
      std::memcpy(
          ahead_memory_.data() + static_cast<size_t>(ahead_order_[j].second) * record_length_,
          read_ahead_.data() + (RecordOffset(ahead_order_[j].first) - first), record_length_);
    }
  }
  ahead_numbers_.assign(numbers.begin(), numbers.begin() + static_cast<ptrdiff_t>(count));
  return status::kOk;
}

void Table::IndexFieldName(size_t field) {
  size_t slot = fields_[field].key.Hash();
  while (field_slots_[slot] != 0) {
    // A second field of the same name: the first one keeps answering to it.
    if (fields_[field_slots_[slot] - 1].key == fields_[field].key) return;
    slot = (slot + 1) % kSlots;
  }
  field_slots_[slot] = static_cast<uint8_t>(field + 1);
}

int16_t Table::FindFieldByName(int16_t& number, const std::string& name,
                               const Field*& field) const {
  FieldNameKey key;
  if (!FieldNameKey::From(name, key)) return status::kNoSuchField;
  for (size_t slot = key.Hash();; slot = (slot + 1) % kSlots) {
    const uint8_t n = field_slots_[slot];
    if (n == 0) break;
    if (fields_[n - 1].key == key) {
      number = n;
      field = &fields_[n - 1];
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
    if (result == status::kOk) result = WriteStatus(*file_, &kEndOfFile, 1, end);
    if (result == status::kOk) {
      if (const int err = file_->Truncate(end + 1); err != 0) result = StatusForErrno(err, true);
    }
    if (result == status::kOk) {
      if (const int err = file_->Sync(); err != 0) result = StatusForErrno(err, true);
    }
    if (result != status::kOk && !force) return result;
    changed_ = false;
  } else if (!built_) {
    // Closed before it was built: leave a file that says so rather than a header-less one.
    result = status::kBuildState;
  }
  if (const int err = file_->Close(); err != 0 && result == status::kOk) {
    result = StatusForErrno(err, true);
  }
  return result;
}

}  // namespace jb::dbase
