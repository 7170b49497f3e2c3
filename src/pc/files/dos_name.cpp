/*
 * Converts DOS names to Linux paths, splits off directories and upper-cases ASCII, all as plain
 * text without looking at the disk.
 */
#include "pc/files/dos_name.h"

#include <cerrno>

namespace jb::pc {

int DosNameToPath(const std::string& dos_name, std::string& path) {
  if (dos_name.empty()) return ENOENT;
  if (dos_name.find('\0') != std::string::npos) return EINVAL;
  if (dos_name.size() >= 2 && dos_name[1] == ':') return EINVAL;
  path = dos_name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return 0;
}

void SplitDirectory(const std::string& path, std::string& directory, std::string& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    directory.clear();
    name = path;
  } else {
    // The slash stays with the directory, so joining both gives the path again: DATA/CUST becomes
    // DATA/ and CUST.
    directory = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace jb::pc
