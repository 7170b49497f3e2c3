/*
 * Serves dBASE tables and indexes by number: one row of slots holds both kinds, and a handle is
 * its slot's place plus one. Operations run their body inside Guard, which starts the engine at
 * first use and turns memory exhaustion into a status. The body looks its handle up, hands the
 * work to the table or index and passes that one's status on. Opening and closing also keep the
 * shared accounts: the heap lent to tables, the count of indexes against the page cache, and the
 * reader that may be following a walk.
 */
#include "dbase/engine.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "dbase/read_ahead.h"
#include "dbase/status.h"

namespace jb::dbase {
namespace {

// Each open index keeps this many page buffers of the pool to itself.
constexpr size_t kFramesPerIndex = 4;
// A table's record buffers, while DBHEAP lasts.
constexpr size_t kTableBuffer = 64 * 1024;
constexpr size_t kMaxNameLength = 64;

// A NUL inside the name would end it early wherever it is used as a C string.
bool UsableName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.find('\0') == std::string::npos;
}

}  // namespace

// Null when the variable is not set.
const char* ProcessEnvironment(const char* name) {
  return std::getenv(name);
}

// Nothing is read or allocated yet. The file system and the clock are held by reference, so both
// must outlive the engine, whose destructor still closes files.
Engine::Engine(pc::FileSystem& file_system, pc::Clock& clock, Environment environment)
    : file_system_(file_system), clock_(clock), environment_(std::move(environment)) {}

Engine::~Engine() {
  // Whatever is still open is written and closed, as at the end of a DOS program.
  for (size_t i = 0; i < slots_.size(); ++i) {
    // A copy, since closing sets the handle it is given to 0.
    auto handle = static_cast<int16_t>(i + 1);
    int16_t status = 0;
    // Option 1, so that a failed write cannot keep the table open; nobody is left to hear the
    // status.
    if (std::holds_alternative<std::unique_ptr<Table>>(slots_[i])) CloseDBF(handle, status, 1);
    if (std::holds_alternative<std::unique_ptr<Index>>(slots_[i])) CloseNDX(handle, status);
  }
}

void Engine::StartOnce() {
  settings_ = ReadSettings(environment_);
  slots_.resize(static_cast<size_t>(settings_.handles));
  // Memory the system refuses here leaves the engine unstarted: the next operation tries
  // again rather than finding no page cache.
  cache_ = std::make_unique<PageCache>(settings_.pool_kib * 1024 / kPageSize);
  heap_left_ = settings_.heap_kib * 1024;
  // Set last, so that an exception above leaves Start to run all of this again.
  started_ = true;
}

// A table's buffers: up to 64 KiB, as DBHEAP allows, never less than one record.
size_t Engine::BufferFor() const {
  return std::min(kTableBuffer, heap_left_);
}
bool Engine::HeapServes(const Table& table) const {
  return BufferFor() >= table.RecordLength();
}
// HeapServes must have agreed first, as this lends whatever is left. With a heap of 100 KiB the
// first table gets 64 KiB, the second 36 KiB, and a third finds 0 and is refused.
void Engine::LendBuffer(Table& table) {
  const size_t bytes = BufferFor();
  table.SetBuffer(bytes);
  // Counted after SetBuffer: should that throw, the heap is still whole.
  heap_left_ -= bytes;
}

// Finds the lowest free handle but reserves nothing. The caller fills the slot once its open has
// succeeded, so a failed open has no slot to give back.
int16_t Engine::FreeHandle(int16_t& handle) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (std::holds_alternative<std::monostate>(slots_[i])) {
      handle = static_cast<int16_t>(i + 1);
      return status::kOk;
    }
  }
  return status::kNoHandleFree;
}

// Null for a number out of range, an empty slot and a table's handle alike, so callers answer all
// three with kHandle.
Index* Engine::IndexAt(int16_t handle) {
  if (handle < 1 || static_cast<size_t>(handle) > slots_.size()) return nullptr;
  auto* x = std::get_if<std::unique_ptr<Index>>(&slots_[static_cast<size_t>(handle - 1)]);
  return x != nullptr ? x->get() : nullptr;
}

// What both opens check before the file: mode 0 opens, create_mode creates a type 3
// file; a usable name; a free handle.
int16_t Engine::CheckOpen(int16_t mode, int16_t create_mode, int16_t type, const std::string& name,
                          int16_t& handle) {
  // The order decides which status a call with several mistakes gets: mode, then type, then name,
  // then handles.
  if (mode != 0 && mode != create_mode) return status::kMode;
  if (mode == create_mode && type != 3) return status::kType;
  if (!UsableName(name)) return status::kFileName;
  return FreeHandle(handle);
}

void Engine::OpenDBF(int16_t& handle, int16_t& status, const std::string& name, int16_t& type,
                     int16_t mode) {
  // Cleared outside Guard, so that every failure, lack of memory included, leaves 0 in it.
  handle = 0;
  Guard(status, [&]() -> int16_t {
    int16_t h = 0;
    if (const int16_t s = CheckOpen(mode, 1, type, name, h); s != status::kOk) return s;
    std::unique_ptr<Table> table;
    const int16_t s = mode == 1 ? Table::Create(file_system_, clock_, name, table)
                                : Table::Open(file_system_, clock_, name, table);
    if (s != status::kOk) return s;
    // A table being created has no fields yet and so no record length to measure the heap against;
    // BuildDBF checks and lends for it.
    if (mode == 0) {
      if (!HeapServes(*table)) {
        table->Close(true);
        return status::kHeapExhausted;
      }
      LendBuffer(*table);
      type = 3;
    }
    slots_[static_cast<size_t>(h - 1)] = std::move(table);
    handle = h;
    return status::kOk;
  });
}

void Engine::DefineFLD(int16_t handle, int16_t& status, int16_t number, const std::string& name,
                       const std::string& type, int16_t width, int16_t decimals) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    if (t == nullptr) return status::kHandle;
    return t->DefineField(number, name, type, width, decimals);
  });
}

void Engine::BuildDBF(int16_t handle, int16_t& status) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    if (t == nullptr) return status::kHandle;
    if (t->Built()) return status::kBuildState;
    // Asked before Build, so that a refusal leaves the table unbuilt and the call can be repeated
    // once another table has given its buffer back.
    if (!HeapServes(*t)) return status::kHeapExhausted;
    if (const int16_t s = t->Build(); s != status::kOk) return s;
    LendBuffer(*t);
    return status::kOk;
  });
}

// The slow path of GetFLD, for a field whose number is not yet known or a value not of the field's
// width.
void Engine::GetFieldAnyWay(int16_t handle, int16_t& status, int16_t& number,
                            const std::string& name, std::string& value,
                            const std::string& buffer) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    return t == nullptr ? status::kHandle : t->GetField(number, name, value, buffer);
  });
}

void Engine::PutFieldAnyWay(int16_t handle, int16_t& status, int16_t& number,
                            const std::string& name, const std::string& value,
                            std::string& buffer) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    return t == nullptr ? status::kHandle : t->PutField(number, name, value, buffer);
  });
}

void Engine::StatDBF(int16_t handle, int16_t& status, int16_t& type, int16_t& memo, double& count,
                     int16_t& fields, int16_t& length, std::string& date) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    if (t == nullptr) return status::kHandle;
    if (!t->Built()) return status::kBuildState;
    t->Stat(type, memo, count, fields, length, date);
    return status::kOk;
  });
}

void Engine::GetREC(int16_t handle, int16_t& status, double record, std::string& buffer) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    if (t == nullptr) return status::kHandle;
    uint32_t n = 0;
    // The reader is asked only for the table it follows and a whole record number. Anything else,
    // such as 2.5 or a record it does not serve, goes to the table, whose status then counts.
    if (ahead_ != nullptr && ahead_->Reads(*t) && RecordNumber(record, n) &&
        ahead_->Serve(n, buffer)) {
      return status::kOk;
    }
    return t->GetRecord(record, buffer);
  });
}

void Engine::FollowNDX(int16_t table, int16_t& status, int16_t index) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(table);
    Index* x = IndexAt(index);
    if (t == nullptr || x == nullptr) return status::kHandle;
    t->MapForReads();
    // Made once and kept; a later call only points it at another table and walk.
    if (ahead_ == nullptr) ahead_ = std::make_unique<ReadAhead>();
    ahead_->Follow(*t, x->Cursor());
    return status::kOk;
  });
}

void Engine::PlaceFLD(int16_t handle, int16_t& status, int16_t number, const std::string& buffer,
                      int16_t& offset, int16_t& width) {
  Guard(status, [&]() -> int16_t {
    const Field* f = KnownField(handle, number, buffer);
    // KnownField gives null for a bad handle as well as for an unfit number, so the handle is
    // looked up again to tell which.
    if (f == nullptr) return TableAt(handle) == nullptr ? status::kHandle : status::kFieldNumber;
    offset = static_cast<int16_t>(f->offset);
    width = static_cast<int16_t>(f->width);
    return status::kOk;
  });
}

void Engine::AddREC(int16_t handle, int16_t& status, double& record, const std::string& buffer) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    if (t == nullptr) return status::kHandle;
    return t->AddRecord(record, buffer);
  });
}

void Engine::CloseDBF(int16_t& handle, int16_t& status, int16_t option) {
  Guard(status, [&]() -> int16_t {
    Table* t = TableAt(handle);
    if (t == nullptr) return status::kHandle;
    // The reader must let go before the table it reads is closed and destroyed.
    if (ahead_ != nullptr && ahead_->Reads(*t)) ahead_->Leave();
    const int16_t s = t->Close(option == 1);
    if (t->IsOpen()) return s;  // option 0 after a failed write: the caller may try again
    // Read before the slot is emptied, which destroys the table and leaves t dangling.
    heap_left_ += t->BufferBytes();
    slots_[static_cast<size_t>(handle - 1)] = std::monostate{};
    handle = 0;
    return s;
  });
}

void Engine::OpenNDX(int16_t& handle, int16_t& status, const std::string& name, int16_t& type,
                     int16_t& unique, std::string& expression, int16_t& key_length,
                     int16_t& numeric, int16_t mode) {
  handle = 0;
  Guard(status, [&]() -> int16_t {
    int16_t h = 0;
    if (const int16_t s = CheckOpen(mode, 2, type, name, h); s != status::kOk) return s;
    // Each index needs four frames: with 40 in the cache a tenth index still opens (40), an
    // eleventh (44) does not.
    if ((open_indexes_ + 1) * kFramesPerIndex > cache_->Frames()) return status::kPoolTooSmall;
    std::unique_ptr<Index> index;
    // Counted up even when the open then fails, so a later open does not pass the shared cache the
    // same number.
    const uint32_t id = next_index_id_++;
    int16_t s = status::kOk;
    if (mode == 2) {
      Index::Description d;
      d.expression = expression;
      // A negative length becomes 0; the cast alone would make 65535 of -1.
      d.key_length = key_length < 0 ? 0 : static_cast<uint16_t>(key_length);
      d.numeric = numeric != 0;
      d.unique = unique != 0;
      s = Index::Create(file_system_, name, d, *cache_, id, index);
    } else {
      s = Index::Open(file_system_, name, *cache_, id, index);
    }
    if (s != status::kOk) return s;
    // The caller's arguments are filled from the index itself, after a creation too, and stay
    // untouched when opening fails.
    const Index::Description& d = index->Describe();
    type = 3;
    unique = d.unique ? 1 : 0;
    expression = d.expression;
    key_length = static_cast<int16_t>(d.key_length);
    numeric = d.numeric ? 1 : 0;
    slots_[static_cast<size_t>(h - 1)] = std::move(index);
    ++open_indexes_;
    handle = h;
    return status::kOk;
  });
}

void Engine::AddNDX(int16_t handle, int16_t& status, const std::string& key, double record) {
  Guard(status, [&]() -> int16_t {
    Index* x = IndexAt(handle);
    return x == nullptr ? status::kHandle : x->Add(key, record);
  });
}

void Engine::SeekNDX(int16_t handle, int16_t& status, std::string& key, double& record,
                     int16_t mode) {
  Guard(status, [&]() -> int16_t {
    Index* x = IndexAt(handle);
    return x == nullptr ? status::kHandle : x->Seek(key, record, mode);
  });
}

// Unlike CloseDBF this has no way to keep the file open: the slot and its share of the frames are
// freed whatever Close reports, and the status still tells of a failure.
void Engine::CloseNDX(int16_t& handle, int16_t& status) {
  Guard(status, [&]() -> int16_t {
    Index* x = IndexAt(handle);
    if (x == nullptr) return status::kHandle;
    // The reader walks with this index's cursor, so it leaves before the index goes.
    if (ahead_ != nullptr && ahead_->Walks(x->Cursor())) ahead_->Leave();
    const int16_t s = x->Close();
    slots_[static_cast<size_t>(handle - 1)] = std::monostate{};
    --open_indexes_;
    handle = 0;
    return s;
  });
}

}  // namespace jb::dbase
