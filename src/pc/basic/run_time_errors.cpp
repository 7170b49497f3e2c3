/*
 * Two separate look-ups work on the run-time's error numbers: one turns an errno into a number,
 * the other turns a number into words. Neither keeps state or asks the file system anything, so
 * their results can be chained: ENOSPC becomes 61, and 61 becomes "Disk full". Both answer for
 * every input, since each switch ends in a default.
 */
#include "pc/basic/run_time_errors.h"

#include <cerrno>

namespace jb::pc {

// The text is a string literal, so the pointer stays valid for the whole run and must not be
// freed. 0 and kAnyOther (127) have no case and come out as "Unprintable error".
const char* RunTimeErrorText(uint16_t number) {
  using namespace run_time_error;
  switch (number) {
    case kDeviceFault:
      return "Device fault";
    case kOutOfPaper:
      return "Out of paper";
    case kBadFileNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIoError:
      return "Device I/O error";
    case kFileAlreadyExists:
      return "File already exists";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kBadFileName:
      return "Bad file name";
    case kTooManyFiles:
      return "Too many files";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskNotReady:
      return "Disk not ready";
    case kDiskMediaError:
      return "Disk-media error";
    case kFeatureUnavailable:
      return "Advanced feature unavailable";
    case kRenameAcrossDisks:
      return "Rename across disks";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    case kInvalidDrive:
      return "Invalid drive";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kLockViolation:
      return "Lock violation";
    case kSharingViolation:
      return "Sharing violation";
    default:
      return "Unprintable error";
  }
}

// Call it only after a failure: 0 has no case and would come back as 57, a device I/O error.
uint16_t RunTimeErrorForErrno(int error) {
  using namespace run_time_error;
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EEXIST:
      return kFileAlreadyExists;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return kPathFileAccessError;
    // Kept apart from EACCES: a read-only file system gives 70, a refused file 75.
    case EROFS:
      return kPermissionDenied;  // a write-protected disk
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDiskNotReady;
    case EINVAL:  // a drive letter, or a NUL in the name
    case ENAMETOOLONG:
    case ELOOP:
      return kBadFileName;
    default:
      return kDeviceIoError;
  }
}

}  // namespace jb::pc
