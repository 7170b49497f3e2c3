#pragma once

#include <cstddef>
#include <cstdint>

// Where things are in a dBASE III table (.DBF). Numbers are little-endian.
namespace jb::dbase::dbf {

// The header: 32 bytes, one 32-byte descriptor per field, the terminator.
inline constexpr size_t kVersion = 0;        // 03h; 83h with a memo file
inline constexpr size_t kDate = 1;           // 3 bytes: year - 1900, month, day
inline constexpr size_t kRecordCount = 4;    // 32 bits
inline constexpr size_t kHeaderLength = 8;   // 16 bits: where the first record starts
inline constexpr size_t kRecordLength = 10;  // 16 bits, the deletion flag included
inline constexpr size_t kDescriptors = 32;   // the first descriptor
inline constexpr size_t kDescriptorSize = 32;
inline constexpr uint8_t kTerminator = 0x0D;  // after the last descriptor

// Within a field descriptor.
inline constexpr size_t kFieldName = 0;  // 11 bytes, NUL-padded
inline constexpr size_t kFieldNameSize = 11;
inline constexpr size_t kFieldType = 11;  // C, N, D, L or M
inline constexpr size_t kFieldWidth = 16;
inline constexpr size_t kFieldDecimals = 17;

// The records, from the header length on: the deletion flag, then the fields in order.
inline constexpr char kLiveRecord = ' ';
inline constexpr char kEndMark = 0x1A;  // after the last record

// The header of a table of n fields, as dBASE III writes it.
constexpr size_t HeaderLengthFor(size_t fields) {
  return kDescriptors + kDescriptorSize * fields + 1;
}

}  // namespace jb::dbase::dbf
