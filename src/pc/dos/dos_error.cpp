/*
 * Translates Linux errors into DOS ones and DOS error codes into plain words, without keeping any
 * state. An errno becomes a DosFailure, which either fails the call outright or is marked
 * critical, so that the critical-error handler is asked first. The words are looked up separately,
 * from the DOS code alone, so errnos that share a code also share a text.
 */
#include "pc/dos/dos_error.h"

#include <cerrno>

namespace jb::pc {

// The views point at string literals and stay valid for the whole run. An empty result marks a
// code without words, 0 included.
std::string_view DosErrorText(uint16_t code) {
  switch (code) {
    case dos_error::kInvalidFunction:
      return "the system reported an error that DOS has no name for";
    case dos_error::kFileNotFound:
      return "a file was not found";
    case dos_error::kPathNotFound:
      return "a directory of the path was not found";
    case dos_error::kTooManyOpenFiles:
      return "too many files are open";
    case dos_error::kAccessDenied:
      return "access was denied: see the permissions of the files and of the directory";
    case dos_error::kInvalidHandle:
      return "a file was used that is not open";
    case dos_error::kNotEnoughMemory:
      return "there was not enough memory";
    case dos_error::kInvalidDrive:
      return "the system found the request not valid (on DOS, a drive that is not there)";
    case dos_error::kNotSameDevice:
      return "a file cannot be renamed to another disk";
    case dos_error::kNoMoreFiles:
      return "no more files answer to the name";
    case dos_error::kWriteProtected:
      return "the disk is write-protected (a read-only file system)";
    case dos_error::kDriveNotReady:
      return "the drive is not ready";
    case dos_error::kWriteFault:
      return "the disk reported a write fault";
    case dos_error::kReadFault:
      return "the disk reported a read fault";
    case dos_error::kSharingViolation:
    case dos_error::kLockViolation:
      return "another program is using the file";
    case dos_error::kDiskFull:
      return "the disk is full: make room on it";
    case dos_error::kFileExists:
      return "a file of that name already exists";
    case dos_error::kFailedOnCriticalError:
      return "a device failed, and the call was given up";
    default:
      return "";
  }
}

// The critical flag alone tells whether the handler is to be asked: critical_code 0 is a real
// value, the one for a write-protected disk.
DosFailure DosFailureForErrno(int error, bool writing) {
  auto fails = [](uint16_t code) { return DosFailure{code, code, false, 0}; };
  // Takes the handler's code first and the extended error second; the two number the same
  // condition differently, such as 2 and 21 for a drive that is not ready. The extended error
  // doubles as the function's code, which the caller may replace once the handler has answered.
  auto critical = [](uint8_t code, uint16_t extended) {
    return DosFailure{extended, extended, true, code};
  };
  switch (error) {
    case 0:
      return {};
    case ENOENT:
      return fails(dos_error::kFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return fails(dos_error::kPathNotFound);
    case EMFILE:
    case ENFILE:
      return fails(dos_error::kTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    // Access is refused because the name does not settle which of the files is meant.
    case ENOTUNIQ:  // a name that several files answer to in different letter case
      return fails(dos_error::kAccessDenied);
    case EBADF:
      return fails(dos_error::kInvalidHandle);
    case ENOMEM:
      return fails(dos_error::kNotEnoughMemory);
    case EINVAL:
      return fails(dos_error::kInvalidDrive);  // a drive letter: there are no drives
    case EXDEV:
      return fails(dos_error::kNotSameDevice);
    case EEXIST:
      return fails(dos_error::kFileExists);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file size limit (ulimit -f): no more room, for this file
      return fails(dos_error::kDiskFull);
    case EROFS:
      return critical(critical_error::kWriteProtected, dos_error::kWriteProtected);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return critical(critical_error::kDriveNotReady, dos_error::kDriveNotReady);
    case EIO:
      // The same EIO gives 10 to the handler and 29 as extended error when writing, 11 and 30 when
      // reading, so the caller has to pass the right direction.
      return writing ? critical(critical_error::kWriteFault, dos_error::kWriteFault)
                     : critical(critical_error::kReadFault, dos_error::kReadFault);
    case EBUSY:
    case ETXTBSY:
      // The handler hears only a general failure (12) for busy files and for locks; the extended
      // error, 32 or 33, tells them apart.
      return critical(critical_error::kGeneralFailure, dos_error::kSharingViolation);
    case EDEADLK:
    case ENOLCK:
    // On Linux EAGAIN has the same value, so it is covered here, and a case of its own would not
    // compile.
    case EWOULDBLOCK:
      return critical(critical_error::kGeneralFailure, dos_error::kLockViolation);
    // An errno without a case becomes code 1 and is not critical, so the handler is not asked
    // about it.
    default:
      return fails(dos_error::kInvalidFunction);
  }
}

}  // namespace jb::pc
