// The merge's job and nothing else, for merge_bench to time joinbase against: in the
// current directory the user's pair (KVARDB.DAT, KVARNDX.DAT) and the supplied pair
// (KVARDB.DEF, KVARNDX.DEF) become KVARDB.NEW and KVARNDX.NEW, the user's companies
// first, then the supplied ones the user lacks, the first record of a company winning,
// its fields taken by name and fitted to the sixteen-field layout. The sources are mapped
// and read in the order of their indexes; the table is written in large pieces, the
// index built bottom-up in full pages; both are synced, the names exchanged as joinbase
// exchanges them (the user's pair kept as .OLD) and the directory synced.
//
// It is a yardstick, not a merge to use: it checks no more than it needs to stay within
// the files, and it takes both indexes to walk in COMPANY order (the bench's do), so that
// a company is looked up by going along the user's walk instead of through a search.
//
// --each-entry adds, at its cheapest, the work joinbase must do for every source entry
// beyond that: the record read into a buffer of its own, the company searched for among
// the keys of one leaf of the new index (as a search that starts where the last one ended
// would end), the new record made in a buffer of its own and then appended, and the
// entry's two rows and the bar written into the cells of a 25 x 80 screen. The files it
// writes are the same; what it costs over the plain run is the least that work can cost.
//   lean_merge [--each-entry]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "company/layout.h"
#include "dbase/bytes.h"
#include "dbase/index_format.h"
#include "dbase/table_format.h"

namespace {

namespace dbf = jb::dbase::dbf;
namespace ndx = jb::dbase::ndx;
using jb::company::kLayout;
using jb::dbase::Get16;
using jb::dbase::Get32;
using jb::dbase::Put16;
using jb::dbase::Put32;

constexpr size_t kKeyLength = jb::company::kCompanyWidth;
constexpr size_t kRecordLength = 330;
constexpr size_t kEntrySize = ndx::EntrySizeFor(kKeyLength);
constexpr size_t kMaxKeys = ndx::MaxKeysFor(kEntrySize);
constexpr size_t kWriteBytes = 1u << 20;  // written, and sent to the disk, at a time

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lean_merge: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void Damaged(const std::string& what) {
  std::fprintf(stderr, "lean_merge: %s\n", what.c_str());
  std::exit(1);
}

using Key = std::array<uint8_t, kKeyLength>;  // compared as the index compares keys

// A file read through a mapping.
struct Mapped {
  const uint8_t* data = nullptr;
  size_t size = 0;
  explicit Mapped(const char* name) {
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) Fail(name);
    size = static_cast<size_t>(st.st_size);
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) Fail(name);
    data = static_cast<const uint8_t*>(p);
    close(fd);
  }
};

// One source pair: its records in index order, as pointers into the table's mapping.
struct Source {
  Mapped table, index;
  uint32_t count = 0;
  uint16_t header_length = 0, record_length = 0;
  std::array<int, kLayout.size()> offset{};  // of each layout field in a record
  std::array<size_t, kLayout.size()> width{};
  // What a record of the layout takes from a record here: fields next to each other in
  // both, each whole, as one copy.
  struct Copy {
    size_t from, to, size;
  };
  std::vector<Copy> copies;

  Source(const char* table_name, const char* index_name) : table(table_name), index(index_name) {
    const uint8_t* h = table.data;
    if (table.size < dbf::kDescriptors) Damaged(std::string(table_name) + " is not a table");
    header_length = Get16(h + dbf::kHeaderLength);
    record_length = Get16(h + dbf::kRecordLength);
    count = Get32(h + dbf::kRecordCount);
    if (header_length > table.size || record_length == 0) Damaged(table_name);
    count = static_cast<uint32_t>(
        std::min<uint64_t>(count, (table.size - header_length) / record_length));
    for (size_t f = 0; f < kLayout.size(); ++f) {
      int at = 1;
      offset[f] = -1;
      for (size_t d = dbf::kDescriptors;
           d + dbf::kDescriptorSize <= header_length && h[d] != dbf::kTerminator && h[d] != 0;
           d += dbf::kDescriptorSize) {
        if (strncasecmp(reinterpret_cast<const char*>(h + d), kLayout[f].name,
                        dbf::kFieldNameSize) == 0) {
          offset[f] = at;
          width[f] = h[d + dbf::kFieldWidth];
          break;
        }
        at += h[d + dbf::kFieldWidth];
      }
      if (offset[f] < 0 || offset[f] + width[f] > record_length) {
        Damaged(std::string(table_name) + " lacks " + kLayout[f].name);
      }
    }
    for (size_t f = 0, to = 1; f < kLayout.size(); to += static_cast<size_t>(kLayout[f++].width)) {
      const auto from = static_cast<size_t>(offset[f]);
      const size_t size = std::min(width[f], static_cast<size_t>(kLayout[f].width));
      if (!copies.empty() && copies.back().from + copies.back().size == from &&
          copies.back().to + copies.back().size == to) {
        copies.back().size += size;
      } else {
        copies.push_back({from, to, size});
      }
    }
    if (index.size < 2 * ndx::kPageSize || Get16(index.data + ndx::kEntrySize) < ndx::kKey + 1) {
      Damaged(std::string(index_name) + " is not an index");
    }
  }

  // Calls visit with each entry's record, in the order of the index.
  template <typename Visit>
  void Walk(Visit visit) const {
    const uint8_t* h = index.data;
    const uint32_t pages = static_cast<uint32_t>(index.size / ndx::kPageSize);
    const size_t entry_size = Get16(h + ndx::kEntrySize);
    struct Step {
      uint32_t page, next;
    };
    std::vector<Step> stack{{Get32(h + ndx::kRoot), 0}};
    while (!stack.empty()) {
      Step& step = stack.back();
      if (step.page == 0 || step.page >= pages || stack.size() > 32) Damaged("a damaged index");
      const uint8_t* node = h + size_t{step.page} * ndx::kPageSize;
      const uint32_t keys = std::min<uint32_t>(ndx::KeyCount(node), 509 / entry_size);
      if (ndx::IsLeaf(node)) {
        for (uint32_t i = 0; i < keys; ++i) {
          const uint32_t r = ndx::RecordOf(node + ndx::kEntries + i * entry_size);
          if (r == 0 || r > count) Damaged("an entry past the table");
          visit(table.data + header_length + size_t{r - 1} * record_length);
        }
        stack.pop_back();
      } else if (step.next > keys) {
        stack.pop_back();
      } else {
        const uint32_t child = ndx::ChildOf(node + ndx::kEntries + step.next++ * entry_size);
        stack.push_back({child, 0});
      }
    }
  }

  void Company(const uint8_t* record, Key& key) const {
    key.fill(' ');
    std::memcpy(key.data(), record + offset[0], std::min(width[0], kKeyLength));
  }

  void Convert(const uint8_t* record, char* out) const {
    std::memset(out, ' ', kRecordLength);
    for (const Copy& c : copies) std::memcpy(out + c.to, record + c.from, c.size);
  }
};

// The work of each entry beside the plain run's, or none.
class EachEntry {
 public:
  explicit EachEntry(bool on) : on_(on) {}

  // The record as it is read into a buffer, the place to take its fields from.
  const uint8_t* Read(const uint8_t* record, size_t length) {
    if (!on_) return record;
    source_.assign(record, record + length);
    return source_.data();
  }
  // Whether key is among the first end keys, searched for in the last leaf's worth of
  // them (a search of the new index that starts from the leaf of the one before); false,
  // and no search, when off.
  bool Found(const std::vector<Key>& keys, size_t end, const Key& key) const {
    if (!on_) return false;
    size_t low = end > kMaxKeys ? end - kMaxKeys : 0, high = end;
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      if (keys[middle] < key) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < end && keys[low] == key;
  }
  // Where the new record is made before it is appended.
  char* Record(char* appended) { return on_ ? fresh_.data() : appended; }
  void Append(char* appended) {
    if (on_) std::memcpy(appended, fresh_.data(), kRecordLength);
  }
  void Show(const Key& key, uint32_t record, double entries, double count) {
    if (!on_) return;
    Write(15, 20, "MENU ID: ");
    Write(15, 29, {reinterpret_cast<const char*>(key.data()), key.size()});
    Write(16, 20, "Record:  ");
    char number[16] = {' '};
    char* end = std::to_chars(number + 1, number + sizeof number - 1, record).ptr;
    *end++ = ' ';
    Write(16, 29, {number, static_cast<size_t>(end - number)});
    const float cells = std::nearbyint(static_cast<float>(entries / count) * 80.0f);
    Write(25, 1, {kBlocks.data(), cells > 0.0f ? static_cast<size_t>(std::min(cells, 80.0f)) : 0});
  }

 private:
  static constexpr std::array<char, 80> kBlocks = [] {
    std::array<char, 80> row{};
    row.fill('\xDB');
    return row;
  }();
  void Write(int row, int column, std::string_view text) {
    uint16_t* at = screen_.data() + (row - 1) * 80 + (column - 1);
    const size_t room = static_cast<size_t>(81 - column);
    for (size_t i = 0; i < text.size() && i < room; ++i) {
      at[i] = static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(text[i]));
    }
  }

  bool on_;
  std::vector<uint8_t> source_;
  std::array<char, kRecordLength> fresh_{};
  std::array<uint16_t, 25 * 80> screen_{};
};

bool Exists(const char* name) {
  return access(name, F_OK) == 0;
}

// A file written from the start in large pieces, each sent to the disk as it is full.
class Output {
 public:
  explicit Output(const char* name) : name_(name) {
    fd_ = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail(name);
    buffer_.reserve(kWriteBytes);
  }
  void Append(const void* data, size_t size) {
    if (buffer_.size() + size > kWriteBytes) Flush();
    buffer_.insert(buffer_.end(), static_cast<const char*>(data),
                   static_cast<const char*>(data) + size);
  }
  char* Grow(size_t size) {
    if (buffer_.size() + size > kWriteBytes) Flush();
    buffer_.resize(buffer_.size() + size);
    return buffer_.data() + buffer_.size() - size;
  }
  void Flush() {
    if (buffer_.empty()) return;
    if (pwrite(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(at_)) !=
        static_cast<ssize_t>(buffer_.size())) {
      Fail(name_);
    }
    sync_file_range(fd_, static_cast<off_t>(at_), static_cast<off_t>(buffer_.size()),
                    SYNC_FILE_RANGE_WRITE);
    at_ += buffer_.size();
    buffer_.clear();
  }
  void WriteAt(const void* data, size_t size, uint64_t offset) {
    if (pwrite(fd_, data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) {
      Fail(name_);
    }
  }
  void Close() {
    Flush();
    if (fsync(fd_) != 0 || close(fd_) != 0) Fail(name_);
  }

 private:
  const char* name_;
  int fd_ = -1;
  uint64_t at_ = 0;
  std::vector<char> buffer_;
};

// The new index, built from its entries in key order: full leaves, then each level above.
class IndexBuilder {
 public:
  explicit IndexBuilder(Output& out) : out_(out) {
    out_.Grow(ndx::kPageSize);  // the header, written last
  }
  void Add(const Key& key, uint32_t record) {
    if (leaf_ == nullptr) {
      leaf_ = out_.Grow(ndx::kPageSize);
      std::memset(leaf_, 0, ndx::kPageSize);
      level_.push_back({key, next_page_++});
    }
    uint8_t* node = reinterpret_cast<uint8_t*>(leaf_);
    const uint32_t n = ndx::KeyCount(node);
    uint8_t* entry = node + ndx::kEntries + n * kEntrySize;
    Put32(entry + ndx::kRecord, record);
    std::memcpy(entry + ndx::kKey, key.data(), kKeyLength);
    ndx::SetKeyCount(node, n + 1);
    level_.back().highest = key;
    if (n + 1 == kMaxKeys) leaf_ = nullptr;
  }
  void Finish() {
    if (level_.empty()) {  // no company at all: the root is an empty leaf
      std::memset(out_.Grow(ndx::kPageSize), 0, ndx::kPageSize);
      level_.push_back({Key{}, next_page_++});
    }
    while (level_.size() > 1) {
      std::vector<Child> above;
      const size_t per = kMaxKeys + 1;
      const size_t nodes = (level_.size() + per - 1) / per;
      for (size_t i = 0, at = 0; i < nodes; ++i) {
        const size_t take = (level_.size() - at) / (nodes - i);
        uint8_t* node = reinterpret_cast<uint8_t*>(out_.Grow(ndx::kPageSize));
        std::memset(node, 0, ndx::kPageSize);
        ndx::SetKeyCount(node, static_cast<uint32_t>(take - 1));
        for (size_t c = 0; c < take; ++c) {
          uint8_t* entry = node + ndx::kEntries + c * kEntrySize;
          Put32(entry + ndx::kChild, level_[at + c].page);
          if (c + 1 < take)
            std::memcpy(entry + ndx::kKey, level_[at + c].highest.data(), kKeyLength);
        }
        above.push_back({level_[at + take - 1].highest, next_page_++});
        at += take;
      }
      level_.swap(above);
    }
    out_.Flush();
    std::array<uint8_t, ndx::kPageSize> h{};
    Put32(h.data() + ndx::kRoot, level_.front().page);
    Put32(h.data() + ndx::kPageCount, next_page_);
    Put16(h.data() + ndx::kKeyLength, kKeyLength);
    Put16(h.data() + ndx::kMaxKeys, kMaxKeys);
    Put16(h.data() + ndx::kEntrySize, kEntrySize);
    h[ndx::kUnique] = 0xFF;
    std::memcpy(h.data() + ndx::kExpression, "COMPANY", 7);
    out_.WriteAt(h.data(), h.size(), 0);
  }

 private:
  struct Child {
    Key highest;
    uint32_t page;
  };
  Output& out_;
  char* leaf_ = nullptr;
  uint32_t next_page_ = 1;
  std::vector<Child> level_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool each_entry = argc == 2 && std::strcmp(argv[1], "--each-entry") == 0;
  if (argc > 1 && !each_entry) {
    std::fprintf(stderr, "usage: lean_merge [--each-entry]\n");
    return 64;
  }
  EachEntry entry(each_entry);
  Output table("KVARDB.NEW");
  std::vector<uint8_t> header(dbf::HeaderLengthFor(kLayout.size()), 0);
  header[dbf::kVersion] = 0x03;
  size_t at = 1;
  for (size_t f = 0; f < kLayout.size(); ++f) {
    uint8_t* d = header.data() + dbf::kDescriptors + f * dbf::kDescriptorSize;
    std::memcpy(d + dbf::kFieldName, kLayout[f].name, std::strlen(kLayout[f].name));
    d[dbf::kFieldType] = 'C';
    d[dbf::kFieldWidth] = static_cast<uint8_t>(kLayout[f].width);
    at += static_cast<size_t>(kLayout[f].width);
  }
  header.back() = dbf::kTerminator;
  table.Append(header.data(), header.size());
  Output index_file("KVARNDX.NEW");
  IndexBuilder index(index_file);

  // The user's companies, each once, kept in walk order for the supplied pass.
  std::vector<Key> user_keys;
  uint32_t records = 0;
  Key key{}, previous{};
  if (Exists("KVARDB.DAT")) {
    const Source user("KVARDB.DAT", "KVARNDX.DAT");
    user_keys.reserve(user.count);
    double entries = 0;
    user.Walk([&](const uint8_t* found) {
      const uint8_t* record = entry.Read(found, user.record_length);
      user.Company(record, key);
      ++entries;
      if (!user_keys.empty() && key <= user_keys.back()) {
        if (key != user_keys.back()) Damaged("KVARNDX.DAT is not in COMPANY order");
        entry.Show(key, records, entries, user.count);
        return;
      }
      if (entry.Found(user_keys, user_keys.size(), key)) Damaged("a company found twice");
      user_keys.push_back(key);
      char* appended = table.Grow(kRecordLength);
      user.Convert(record, entry.Record(appended));
      entry.Append(appended);
      entry.Show(key, ++records, entries, user.count);
    });
  }
  // The supplied pass, going along the user's companies: what lies before a supplied
  // company goes into the index first.
  size_t u = 0;
  const auto user_record = [](size_t user) { return static_cast<uint32_t>(user + 1); };
  bool any = false;
  if (Exists("KVARDB.DEF")) {
    const Source supplied("KVARDB.DEF", "KVARNDX.DEF");
    double entries = 0;
    uint32_t added = 0;  // the last record this pass added
    supplied.Walk([&](const uint8_t* found) {
      const uint8_t* record = entry.Read(found, supplied.record_length);
      supplied.Company(record, key);
      ++entries;
      if (any && key <= previous) {
        if (key != previous) Damaged("KVARNDX.DEF is not in COMPANY order");
        entry.Show(key, added, entries, supplied.count);
        return;
      }
      previous = key;
      any = true;
      for (; u < user_keys.size() && user_keys[u] < key; ++u)
        index.Add(user_keys[u], user_record(u));
      const bool present = u < user_keys.size() && user_keys[u] == key;
      if (each_entry && entry.Found(user_keys, std::min(u + 1, user_keys.size()), key) != present) {
        Damaged("a search that went wrong");
      }
      if (!present) {
        char* appended = table.Grow(kRecordLength);
        supplied.Convert(record, entry.Record(appended));
        entry.Append(appended);
        index.Add(key, added = ++records);
      }
      entry.Show(key, added, entries, supplied.count);
    });
  }
  for (; u < user_keys.size(); ++u) index.Add(user_keys[u], user_record(u));
  index.Finish();
  index_file.Close();

  table.Append(&dbf::kEndMark, 1);
  table.Flush();
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  header[dbf::kDate] = static_cast<uint8_t>(local.tm_year);
  header[dbf::kDate + 1] = static_cast<uint8_t>(local.tm_mon + 1);
  header[dbf::kDate + 2] = static_cast<uint8_t>(local.tm_mday);
  Put32(header.data() + dbf::kRecordCount, records);
  Put16(header.data() + dbf::kHeaderLength, static_cast<uint16_t>(header.size()));
  Put16(header.data() + dbf::kRecordLength, static_cast<uint16_t>(at));
  table.WriteAt(header.data(), header.size(), 0);
  table.Close();

  for (const auto& [from, to] : {std::pair{"KVARDB.DAT", "KVARDB.OLD"},
                                 {"KVARNDX.DAT", "KVARNDX.OLD"},
                                 {"KVARDB.NEW", "KVARDB.DAT"},
                                 {"KVARNDX.NEW", "KVARNDX.DAT"}}) {
    if (Exists(from) && renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) Fail(to);
  }
  const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) Fail("the directory");
  close(dir);
  return 0;
}
