#pragma once

// The inputs of the merge fuzzer: a script of steps on a directory of the program's eight
// names, held in memory. A step is a byte, its high half the kind and its low half the
// argument, then what the kind reads:
//   Put n, a 24-bit length, the bytes: file n holds them (n, the low three bits, names one
//     of the eight in the order of kProgramNames: KVARDB.DAT, KVARNDX.DAT, KVARDB.DEF,
//     KVARNDX.DEF, KVARDB.NEW, KVARNDX.NEW, KVARDB.OLD, KVARNDX.OLD);
//   Rename n, a byte m: file n takes the name m, if that is free;
//   Remove n;
//   Cut n, a 24-bit length: file n is cut to it;
//   Poke n, a 24-bit offset, a byte: that byte of file n is changed, if it has one;
//   Copy n, a byte m: name m takes a copy of file n, if it is free;
//   Run c, a byte count, the keys: the program runs there (c: the command in the low two
//     bits, the answer in the next two), the keys typed after its first notes.
// What is not a step is passed over. A run leaves what it made (a new pair, an exchange,
// an undo) for the steps after it: the leftovers of an earlier run, then changed.

#include <cstddef>
#include <cstdint>
#include <string>

namespace jb::test::merge_script {

enum Kind : uint8_t { kPut = 0, kRename, kRemove, kCut, kPoke, kCopy, kRun };

enum Command : uint8_t { kMerge = 0, kUndo = 1, kCheck = 2, kMergeDebug = 3 };
enum Answer : uint8_t { kAsked = 0, kYes = 1, kNo = 2 };

inline uint8_t Step(Kind kind, unsigned argument) {
  return static_cast<uint8_t>(kind << 4 | (argument & 0x0F));
}

inline void Append24(std::string& script, size_t value) {
  for (int shift = 0; shift < 24; shift += 8) script += static_cast<char>(value >> shift & 0xFF);
}

// Writing a script, for the seeds.
inline void Put(std::string& script, unsigned file, const std::string& bytes) {
  script += static_cast<char>(Step(kPut, file));
  Append24(script, bytes.size());
  script += bytes;
}
inline void RenameTo(std::string& script, unsigned from, unsigned to) {
  script += static_cast<char>(Step(kRename, from));
  script += static_cast<char>(to);
}
inline void Remove(std::string& script, unsigned file) {
  script += static_cast<char>(Step(kRemove, file));
}
inline void Poke(std::string& script, unsigned file, size_t offset, uint8_t value) {
  script += static_cast<char>(Step(kPoke, file));
  Append24(script, offset);
  script += static_cast<char>(value);
}
inline void Run(std::string& script, Command command, Answer answer, const std::string& keys) {
  script += static_cast<char>(Step(kRun, command | answer << 2));
  script += static_cast<char>(keys.size());
  script += keys;
}

}  // namespace jb::test::merge_script
