#include "dbase/status.h"

#include <cerrno>

#include "pc/dos/dos_error.h"

namespace jb::dbase {

int16_t StatusForErrno(int error, bool writing) {
  if (error == ENOMEM) return status::kOutOfMemory;
  return static_cast<int16_t>(pc::DosFailureForErrno(error, writing).code);
}

int16_t WriteStatus(pc::File& file, const void* data, size_t size, uint64_t offset) {
  const int err = file.WriteAt(data, size, offset);
  return err == 0 ? status::kOk : StatusForErrno(err, true);
}

}  // namespace jb::dbase
