/*
 * Turns the errno values of failed file calls into the library's status words, and status words
 * into text. WriteStatus and OpenStatus make the file call and pass a nonzero result through
 * StatusForErrno, so their callers handle only statuses. StatusText and IsAccessError work on the
 * number alone, so both depend on how the constants are laid out: a status added to the list needs
 * a text here and a place on the right side of the access ranges. Nothing here keeps state between
 * calls.
 */
#include "dbase/status.h"

#include <cerrno>

#include "pc/dos/dos_error.h"

namespace jb::dbase {

std::string_view StatusText(int16_t status) {
  using namespace status;
  switch (status) {
    case kOk:
      return "no error";
    // Needs its own case although 4 is also a DOS number: the default would give DOS's words,
    // which do not name the setting to raise.
    case kNoHandleFree:
      return "too many files are open; raise DBFILES";
    case kPoolTooSmall:
      return "DBPOOL leaves too little memory for an index: raise it";
    case kHeapExhausted:
      return "DBHEAP leaves too little memory for a table: raise it";
    case kFileName:
      return "the file name is not valid";
    case kType:
      return "the type of a table or of a field is not one dBASE has";
    case kHandle:
      return "a table or an index was used that is not open";
    case kBuildState:
      return "a table was used before it was built, or built twice";
    case kFieldName:
      return "a field name is not valid";
    case kNoFields:
      return "a table was to be built without fields";
    case kDuplicateField:
      return "two fields have one name";
    case kWidth:
      return "a field's width, or a value for it, is not the field's";
    case kDecimals:
      return "a field's decimals are not valid";
    case kRecordTooLong:
      return "a record of the table is longer than 4096 bytes";
    case kRecordNumber:
      return "a record number that the table does not have";
    case kBufferLength:
      return "a record buffer is not as long as the table's records";
    case kNotATable:
      return "the file is not a dBASE table, or is damaged";
    case kFieldNumber:
      return "a field number that the table does not have";
    case kMode:
      return "a mode that the operation does not have";
    case kNoSuchField:
      return "the table has no field of that name";
    case kNotAnIndex:
      return "the file is not a dBASE index, or is damaged; rebuild it with your dBASE program";
    case kExpressionTooLong:
      return "the index's key expression is longer than 100 characters";
    case kNotFound:
      return "the key is not in the index";
    case kEndOfIndex:
      return "the index has no more entries";
    case kDuplicateKey:
      return "the unique index has that key already";
    case kKeyLength:
      return "a key is not as long as the index's keys";
    case kOutOfMemory:
      return "the system refused memory";
    case kNoDescriptorLeft:
      return "the system lets the process open no more files: raise its limit of open files"
             " (ulimit -n)";
    case kFileTooLarge:
      return "a file would grow past the largest size allowed: the file-size limit (ulimit -f),"
             " or the largest file the file system holds (4 GiB on FAT)";
    default:
      // DOS numbers run from 1 to 99, so 2 gets DOS's text, while -1 and an unassigned 108 give an
      // empty one.
      return status > 0 && status < kPoolTooSmall ? pc::DosErrorText(static_cast<uint16_t>(status))
                                                  : "";
  }
}

// Expects a real error: callers test for 0 first. The writing flag matters only in the default
// case, where it helps to choose the DOS error.
int16_t StatusForErrno(int error, bool writing) {
  switch (error) {
    case ENOMEM:
      return status::kOutOfMemory;
    case EMFILE:
    case ENFILE:
      return status::kNoDescriptorLeft;
    case EFBIG:
      return status::kFileTooLarge;
    default:
      return static_cast<int16_t>(pc::DosFailureForErrno(error, writing).code);
  }
}

bool IsAccessError(int16_t status) {
  using namespace status;
  // True for 1 to 101 and from 127 up: 101 (heap exhausted) is an access error, 115 (not a table)
  // is not. A new status from 130 on counts as one without a change here.
  return (status > kOk && status < kFileName) || status >= kOutOfMemory;
}

int16_t WriteStatus(pc::File& file, const void* data, size_t size, uint64_t offset) {
  const int err = file.WriteAt(data, size, offset);
  return err == 0 ? status::kOk : StatusForErrno(err, true);
}

int16_t OpenStatus(pc::FileSystem& file_system, const std::string& name,
                   std::unique_ptr<pc::File>& file, bool& writable) {
  writable = true;
  int err = file_system.Open(name, pc::OpenMode::ReadWrite, file);
  // Only a refusal of permission or a read-only file system earns a second try; a missing file,
  // say, fails at once with writable still true. The second error replaces the first, so writable
  // means something only when the status is kOk.
  if (err == EACCES || err == EPERM || err == EROFS) {
    writable = false;
    err = file_system.Open(name, pc::OpenMode::ReadOnly, file);
  }
  return err == 0 ? status::kOk : StatusForErrno(err, false);
}

}  // namespace jb::dbase
