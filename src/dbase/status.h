#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pc/dos/dos_error.h"
#include "pc/files/file_system.h"

namespace jb::dbase {

// Status words of the database operations: 0 success, DOS error numbers below 100
// (critical disk errors 19 to 31), and the library's own from 100 on. The handle table's
// own limit (DBFILES) is 4, as DOS's is; the system's limits have numbers of their own,
// so that the words say which limit to raise.
namespace status {
inline constexpr int16_t kOk = 0;
inline constexpr int16_t kFileNotFound = pc::dos_error::kFileNotFound;
inline constexpr int16_t kNoHandleFree = 4;
inline constexpr int16_t kFileExists = pc::dos_error::kFileExists;
inline constexpr int16_t kPoolTooSmall = 100;   // DBPOOL cannot hold an index's working pages
inline constexpr int16_t kHeapExhausted = 101;  // DBHEAP cannot give a table its buffer
inline constexpr int16_t kFileName = 102;
inline constexpr int16_t kType = 103;
inline constexpr int16_t kHandle = 104;
inline constexpr int16_t kBuildState = 105;  // table not built, or built already
inline constexpr int16_t kFieldName = 106;
inline constexpr int16_t kNoFields = 107;
inline constexpr int16_t kDuplicateField = 109;
inline constexpr int16_t kWidth = 110;
inline constexpr int16_t kDecimals = 111;
inline constexpr int16_t kRecordTooLong = 112;
inline constexpr int16_t kRecordNumber = 113;
inline constexpr int16_t kBufferLength = 114;
inline constexpr int16_t kNotATable = 115;
inline constexpr int16_t kFieldNumber = 116;
inline constexpr int16_t kMode = 117;
inline constexpr int16_t kNoSuchField = 119;
inline constexpr int16_t kNotAnIndex = 120;
inline constexpr int16_t kExpressionTooLong = 121;
inline constexpr int16_t kNotFound = 122;
inline constexpr int16_t kEndOfIndex = 123;
inline constexpr int16_t kDuplicateKey = 124;
inline constexpr int16_t kKeyLength = 125;
inline constexpr int16_t kOutOfMemory = 127;       // the system refused memory
inline constexpr int16_t kNoDescriptorLeft = 128;  // EMFILE, ENFILE: ulimit -n, not DBFILES
inline constexpr int16_t kFileTooLarge = 129;      // EFBIG: ulimit -f, or the file system's
}  // namespace status

// A status in words, as a part of a sentence for someone who knows neither dBASE nor DOS,
// with what to do where that is plain ("too many files are open; raise DBFILES"); the
// DOS errors in DOS's words. Empty for a number that is no status.
std::string_view StatusText(int16_t status);

// The status for a failed file call: the DOS error its errno stands for, but the
// system's own refusals (memory, descriptors, a file's size) their statuses.
int16_t StatusForErrno(int error, bool writing);

// Whether a status says that a file could not be read or written at all (the system, a
// device, the settings or memory refused), rather than what was found in its bytes: such
// a file is never to be called damaged.
bool IsAccessError(int16_t status);

// Writes and answers with the status.
int16_t WriteStatus(pc::File& file, const void* data, size_t size, uint64_t offset);

// Opens an existing file to be updated, or only to be read where writing it is refused
// (writable false then), and answers with the status.
int16_t OpenStatus(pc::FileSystem& file_system, const std::string& name,
                   std::unique_ptr<pc::File>& file, bool& writable);

}  // namespace jb::dbase
