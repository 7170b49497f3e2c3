// A stand-in for the programs the library starts (DISKDUP, a shell, lp): it appends to
// the file JB_STAND_IN_RECORD names what it was started with, exactly: "run", each
// argument, for lp also what came on its standard input, then "end", each ended by a
// NUL byte. It says on standard output that it ran, and exits with JB_STAND_IN_EXIT.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  std::string record("run", 4);
  for (int i = 1; i < argc; ++i) record.append(argv[i], std::strlen(argv[i]) + 1);
  const char* slash = std::strrchr(argv[0], '/');
  const std::string name = slash != nullptr ? slash + 1 : argv[0];
  if (name == "lp") {
    const std::string input{std::istreambuf_iterator<char>(std::cin), {}};
    record += "input:" + input + '\0';
  }
  record.append("end", 4);
  if (const char* path = std::getenv("JB_STAND_IN_RECORD")) {
    if (std::FILE* out = std::fopen(path, "ab")) {
      std::fwrite(record.data(), 1, record.size(), out);
      std::fclose(out);
    }
  }
  std::printf("stand-in %s ran\n", name.c_str());
  const char* status = std::getenv("JB_STAND_IN_EXIT");
  return status != nullptr ? std::atoi(status) : 0;
}
