/*
 * Carries out DOS searches, deletes, renames and attribute look-ups on a file system that reports
 * errno values, and answers in DOS error codes. Run wraps the file system calls: it translates the
 * errno, lets the critical-error handler choose between ignore, retry and fail, and records the
 * extended error. Errors decided here go through Fail, which records them too. A success does not
 * clear that record, so ExtendedError can still tell of an earlier failure. A search writes its
 * hit into the disk transfer area, which has to be set beforehand to receive it.
 */
#include "pc/dos/dos.h"

#include <cerrno>
#include <ctime>

#include "pc/dos/dos_error.h"
#include "pc/files/dos_name.h"

namespace jb::pc {
namespace {

bool HasWildcards(const std::string& text) {
  return text.find_first_of("?*") != std::string::npos;
}

// Matches the pattern from pi on against the name from ni on. A * recurses once for each length it
// could take: with "A*.TXT" and "AB.TXT" it first takes nothing and fails at "B", then takes "B"
// and the rest matches.
bool MatchFrom(const std::string& p, size_t pi, const std::string& n, size_t ni) {
  while (pi < p.size()) {
    const char pc = p[pi];
    if (pc == '*') {
      for (size_t k = ni; k <= n.size(); ++k) {
        if (MatchFrom(p, pi + 1, n, k)) return true;
      }
      return false;
    }
    if (ni >= n.size()) {
      // "NAME.*" and "NAME.???" also match "NAME": DOS pads the missing extension.
      if (pc == '.') {
        // Only wildcards may follow the dot: "NAME.T*" does not match "NAME", but "NAME." does.
        for (size_t k = pi + 1; k < p.size(); ++k) {
          if (p[k] != '*' && p[k] != '?') return false;
        }
        return true;
      }
      if (pc == '?') return MatchFrom(p, pi + 1, n, ni);
      return false;
    }
    if (pc != '?' && AsciiUpper(std::string(1, pc)) != AsciiUpper(std::string(1, n[ni]))) {
      return false;
    }
    ++pi;
    ++ni;
  }
  return ni == n.size();
}

void PutWord(FindBuffer& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Lays out the DOS find record, words low byte first: attributes at 21, time at 22, date at 24,
// size at 26 and name at 30. Local time 13:45:30 packs to 6DAFh, with seconds halved to fit five
// bits; 15 March 2024 packs to 586Fh, with the year counted from 1980.
void FillFindBuffer(FindBuffer& b, const std::string& name, uint8_t attributes,
                    const FileStatus& status) {
  b.fill(0);
  b[21] = attributes;
  const time_t when = static_cast<time_t>(status.modified);
  tm local{};
  localtime_r(&when, &local);
  const int year = local.tm_year + 1900 < 1980 ? 0 : local.tm_year + 1900 - 1980;
  PutWord(b, 22,
          static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)));
  PutWord(b, 24, static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday));
  // The record has 32 bits for the size, so a larger file shows the highest value instead of a
  // wrapped, small one.
  const uint32_t size =
      status.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(status.size);
  PutWord(b, 26, static_cast<uint16_t>(size & 0xFFFF));
  PutWord(b, 28, static_cast<uint16_t>(size >> 16));
  // At most 12 characters, the length of an 8.3 name, go into bytes 30 to 41; byte 42 stays 0 and
  // ends the string.
  for (size_t i = 0; i < 12 && i < name.size(); ++i) b[30 + i] = static_cast<uint8_t>(name[i]);
}

}  // namespace

bool MatchesDosPattern(const std::string& pattern, const std::string& name) {
  return MatchFrom(pattern, 0, name, 0);
}

uint16_t Dos::Fail(uint16_t code) {
  extended_error_ = code;
  return code;
}

// The operation may run several times, so it must be fit for repeating. A result of 0 can also
// mean an ignored device failure, with the operation's outputs never filled in; callers that need
// them must check.
template <typename Operation>
uint16_t Dos::Run(bool writing, Operation operation) {
  for (int attempt = 0;; ++attempt) {
    const int error = operation();
    if (error == 0) return 0;
    const DosFailure failure = DosFailureForErrno(error, writing);
    extended_error_ = failure.extended;
    if (!failure.critical) return failure.code;
    const uint8_t answer = vector_ != nullptr ? vector_->OnCriticalError(failure.critical_code)
                                              : critical_answer::kFail;
    // Ignored, DOS goes on as if the call had worked.
    if (answer == critical_answer::kIgnore) return 0;
    // At most 16 retries, 17 runs in all, so a handler that keeps answering "retry" cannot hold
    // the program here forever.
    if (answer == critical_answer::kRetry && attempt < 16) continue;
    // The extended error still names the device.
    return dos_error::kFailedOnCriticalError;
  }
}

uint8_t Dos::AttributesOf(const FileStatus& status) const {
  if (status.directory) return kDirectory;
  return static_cast<uint8_t>(kArchive | (status.writable ? 0 : kReadOnly));
}

uint16_t Dos::FindFirst(const std::string& pattern, uint8_t attribute_mask) {
  std::string path, directory, name;
  if (const int err = DosNameToPath(pattern, path); err != 0)
    return Fail(err == EINVAL ? dos_error::kInvalidDrive : dos_error::kFileNotFound);
  SplitDirectory(path, directory, name);
  if (HasWildcards(directory)) return Fail(dos_error::kPathNotFound);
  // Only the hidden, system, directory and volume bits can shut an entry out; read-only and
  // archive never do. A directory (10h) is refused with mask 0 and admitted with mask 10h.
  auto admits = [attribute_mask](uint8_t attributes) {
    return (attributes & (kHidden | kSystem | kDirectory | kVolume) & ~attribute_mask) == 0;
  };
  if (!directory.empty()) {
    FileStatus dir_status;
    // After an ignored critical error dir_status is still empty, so the search ends as "path not
    // found".
    if (const uint16_t code =
            Run(false, [&] { return file_system_.Status(directory, dir_status); });
        code != 0 || !dir_status.directory) {
      return code == 0 || code == dos_error::kFileNotFound ? Fail(dos_error::kPathNotFound) : code;
    }
  }
  if (name.empty()) return Fail(dos_error::kFileNotFound);
  if (!HasWildcards(name)) {
    FileStatus status;
    bool several = false;  // entries differing only in letter case: the search finds one
    if (const uint16_t code = Run(false,
                                  [&] {
                                    // ENOTUNIQ must be caught inside the operation: Run would turn
                                    // it into "access denied", whereas here the listing below
                                    // picks one of the entries.
                                    const int error = file_system_.Status(path, status);
                                    several = error == ENOTUNIQ;
                                    return several ? 0 : error;
                                  });
        code != 0) {
      return code;
    }
    if (!several) {
      if (!status.exists) return 0;  // a critical error that the handler ignored
      const uint8_t attributes = AttributesOf(status);
      if (!admits(attributes)) return Fail(dos_error::kFileNotFound);
      if (dta_ != nullptr) FillFindBuffer(*dta_, name, attributes, status);
      return 0;
    }
  }
  std::vector<std::string> names;
  if (const uint16_t code = Run(false, [&] { return file_system_.List(directory, names); });
      code != 0) {
    return code;
  }
  for (const std::string& entry : names) {
    if (!MatchesDosPattern(name, entry)) continue;
    FileStatus status;
    if (const uint16_t code =
            Run(false, [&] { return file_system_.Status(directory + entry, status); });
        code != 0) {
      if (code == dos_error::kFileNotFound) continue;  // gone since the listing
      return code;
    }
    const uint8_t attributes = AttributesOf(status);
    if (!admits(attributes)) continue;
    if (dta_ != nullptr) FillFindBuffer(*dta_, entry, attributes, status);
    return 0;
  }
  // A wildcard search without a hit ends in 18, where a plain name that is missing gives 2.
  return Fail(dos_error::kNoMoreFiles);
}

// A missing file is "file not found" when its directory is there, "path not found" when not.
uint16_t Dos::Missing(const std::string& name) {
  // Asks the file system directly, not through Run, so working out the right code never calls the
  // critical-error handler a second time. Any failure to look up the directory counts as "path not
  // found".
  std::string path, directory, last;
  if (DosNameToPath(name, path) != 0) return Fail(dos_error::kFileNotFound);
  SplitDirectory(path, directory, last);
  if (directory.empty()) return Fail(dos_error::kFileNotFound);
  FileStatus status;
  if (file_system_.Status(directory, status) != 0 || !status.directory) {
    return Fail(dos_error::kPathNotFound);
  }
  return Fail(dos_error::kFileNotFound);
}

uint16_t Dos::GetAttributes(const std::string& name, uint8_t& attributes) {
  FileStatus status;
  if (const uint16_t code = Run(false, [&] { return file_system_.Status(name, status); });
      code != 0) {
    return code == dos_error::kFileNotFound ? Missing(name) : code;
  }
  attributes = AttributesOf(status);
  return 0;
}

uint16_t Dos::Delete(const std::string& name) {
  if (HasWildcards(name)) return Fail(dos_error::kFileNotFound);
  FileStatus status;
  if (const uint16_t code = Run(false, [&] { return file_system_.Status(name, status); });
      code != 0) {
    return code == dos_error::kFileNotFound ? Missing(name) : code;
  }
  // A critical error that the handler ignored: the look-up found nothing to go on with,
  // and DOS deletes nothing it has not seen.
  if (!status.exists) return 0;
  // Linux lets a file without write permission be removed if its directory is writable; DOS does
  // not, so the check has to be made here.
  if (status.directory || !status.writable) return Fail(dos_error::kAccessDenied);
  return Run(true, [&] { return file_system_.Remove(name); });
}

uint16_t Dos::Rename(const std::string& from, const std::string& to) {
  if (HasWildcards(from) || HasWildcards(to)) return Fail(dos_error::kFileNotFound);
  const uint16_t code = Run(true, [&] {
    const int error = file_system_.RenameNoReplace(from, to);
    // Without this change the caller would get 80 (file exists) instead of 5 (access denied).
    return error == EEXIST ? EACCES : error;  // DOS refuses an existing target so
  });
  if (code != dos_error::kFileNotFound) return code;
  // ENOENT does not say which name caused it. The old name's directory is tried first; the last
  // Missing call also leaves the matching extended error.
  if (Missing(from) == dos_error::kPathNotFound) return dos_error::kPathNotFound;
  return Missing(to);  // the old name is missing, or the new name's directory
}

}  // namespace jb::pc
