#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbase/bytes.h"
#include "dbase/status.h"
#include "pc/files/file_system.h"
#include "pc/time/clock.h"

namespace jb::dbase {

struct Field {
  std::string name;  // as the file has it, without the NUL padding
  char type = 'C';
  uint8_t width = 0;
  uint8_t decimals = 0;
  uint32_t offset = 0;  // within a record, after the deletion flag
};

// One open dBASE III table. Records are read from a mapping of the file when asked for,
// else ahead while they are read in order; they are appended through a buffer; the
// header, the end mark and a sync follow on close.
class Table {
 public:
  static constexpr size_t kMaxRecordLength = 4096;

  // A new, empty file in the defining state: fields, then Build.
  static int16_t Create(pc::FileSystem& file_system, pc::Clock& clock, const std::string& name,
                        std::unique_ptr<Table>& table);
  static int16_t Open(pc::FileSystem& file_system, pc::Clock& clock, const std::string& name,
                      std::unique_ptr<Table>& table);

  int16_t DefineField(int16_t number, const std::string& name, const std::string& type,
                      int16_t width, int16_t decimals);
  // Writes the header; the table is built only when that succeeded.
  int16_t Build();
  // Gives the table its record buffers; bytes holds at least one record.
  void SetBuffer(size_t bytes);
  size_t BufferBytes() const { return buffer_bytes_; }

  void Stat(int16_t& type, int16_t& memo, double& count, int16_t& fields, int16_t& length,
            std::string& date) const;
  int16_t GetRecord(double number, std::string& buffer);
  int16_t AddRecord(double& number, const std::string& buffer);
  int16_t GetField(int16_t& number, const std::string& name, std::string& value,
                   const std::string& buffer) const;
  int16_t PutField(int16_t& number, const std::string& name, const std::string& value,
                   std::string& buffer) const;
  // The field of a number, when the buffer has this table's record length; else nullptr.
  const Field* FieldNumbered(int16_t number, const std::string& buffer) const {
    const auto index = static_cast<uint16_t>(number - 1);  // 0 and below wrap to large
    if (index >= numbered_ || buffer.size() != record_length_) return nullptr;
    return &fields_[index];
  }
  // Writes what changed and closes. On a write failure the file is closed anyway when
  // force is set; otherwise the table stays open, so the caller may try again.
  int16_t Close(bool force);
  bool IsOpen() const { return file_ != nullptr; }

  // The records will be read in bulk: they come from a mapping of the file where the
  // system gives one, else through the read buffer while they come in order.
  void MapForReads() { mapped_ = file_->MapForReads(); }
  bool ReadsMapped() const { return mapped_; }
  bool Writable() const { return writable_; }
  // Reads record number, one of the file's, into what it points at; false when it cannot.
  // Touches nothing that changes while a table that is only read stays open, so another
  // thread may call it meanwhile.
  bool ReadInto(uint32_t number, uint8_t* into) const {
    size_t got = 0;
    return number >= 1 && number <= on_disk_ &&
           file_->ReadAt(into, record_length_, RecordOffset(number), got) == 0 &&
           got == record_length_;
  }

  bool Built() const { return built_; }
  uint16_t RecordLength() const { return record_length_; }

 private:
  explicit Table(pc::Clock& clock) : clock_(clock) {}
  int16_t FindField(int16_t& number, const std::string& name, const std::string& buffer,
                    const Field*& field) const;
  int16_t FindFieldByName(int16_t& number, const std::string& name, const Field*& field) const;
  uint64_t RecordOffset(uint32_t number) const {
    return header_length_ + static_cast<uint64_t>(number - 1) * record_length_;
  }
  int16_t FlushAppends();
  int16_t WriteHeader();

  pc::Clock& clock_;
  std::unique_ptr<pc::File> file_;
  bool writable_ = true;
  bool mapped_ = false;  // its records are read from a mapping
  bool built_ = false;
  bool changed_ = false;
  uint8_t version_ = 0x03;
  uint8_t date_[3] = {0, 1, 1};
  uint32_t count_ = 0;    // records of the table, pending appends included
  uint32_t on_disk_ = 0;  // records in the file
  uint16_t header_length_ = 0;
  uint16_t record_length_ = 1;
  std::vector<Field> fields_;
  uint16_t numbered_ = 0;        // fields that answer by number: all of them, once built
  std::vector<uint8_t> header_;  // as read, so bytes of other writers survive a rewrite

  size_t buffer_bytes_ = 0;
  std::vector<char> read_buffer_;
  uint32_t read_first_ = 0, read_count_ = 0, last_read_ = 0;
  std::vector<char> appends_;  // records on_disk_ + 1 to count_
  uint32_t append_capacity_ = 1;
  uint64_t written_back_ = 0;  // appended bytes before this were sent to the disk
};

// The field operations are here, to be inlined: a merge makes about fifty of them a
// record, by number after the first.
inline int16_t Table::FindField(int16_t& number, const std::string& name, const std::string& buffer,
                                const Field*& field) const {
  if (!built_) return status::kBuildState;
  if (buffer.size() != record_length_) return status::kBufferLength;
  if (number == 0) return FindFieldByName(number, name, field);
  if (number < 0 || static_cast<size_t>(number) > fields_.size()) return status::kFieldNumber;
  field = &fields_[static_cast<size_t>(number - 1)];
  return status::kOk;
}

inline int16_t Table::GetField(int16_t& number, const std::string& name, std::string& value,
                               const std::string& buffer) const {
  const Field* f = nullptr;
  if (const int16_t s = FindField(number, name, buffer, f); s != status::kOk) return s;
  value.resize(f->width);
  CopyShort(value.data(), buffer.data() + f->offset, f->width);
  return status::kOk;
}

inline int16_t Table::PutField(int16_t& number, const std::string& name, const std::string& value,
                               std::string& buffer) const {
  const Field* f = nullptr;
  if (const int16_t s = FindField(number, name, buffer, f); s != status::kOk) return s;
  if (value.size() != f->width) return status::kWidth;
  CopyShort(buffer.data() + f->offset, value.data(), f->width);
  return status::kOk;
}

}  // namespace jb::dbase
