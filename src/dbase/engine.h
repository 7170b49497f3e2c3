#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dbase/index.h"
#include "dbase/page_cache.h"
#include "dbase/settings.h"
#include "dbase/status.h"
#include "dbase/table.h"
#include "pc/files/file_system.h"
#include "pc/time/clock.h"

namespace jb::dbase {

class ReadAhead;

// The dBASE file services: tables and indexes under handles 1 to 15 (DBFILES - 5), each
// operation reporting through its status word. DBFILES, DBPOOL and DBHEAP are read from
// the environment at first use; the date a changed table is stamped with comes from the
// clock.
class Engine {
 public:
  Engine(pc::FileSystem& file_system, pc::Clock& clock, Environment environment);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void OpenDBF(int16_t& handle, int16_t& status, const std::string& name, int16_t& type,
               int16_t mode);
  void DefineFLD(int16_t handle, int16_t& status, int16_t number, const std::string& name,
                 const std::string& type, int16_t width, int16_t decimals);
  void BuildDBF(int16_t handle, int16_t& status);
  void StatDBF(int16_t handle, int16_t& status, int16_t& type, int16_t& memo, double& count,
               int16_t& fields, int16_t& length, std::string& date);
  void GetREC(int16_t handle, int16_t& status, double record, std::string& buffer);
  void AddREC(int16_t handle, int16_t& status, double& record, const std::string& buffer);
  void GetFLD(int16_t handle, int16_t& status, int16_t& number, const std::string& name,
              std::string& value, const std::string& buffer);
  void PutFLD(int16_t handle, int16_t& status, int16_t& number, const std::string& name,
              const std::string& value, std::string& buffer);
  // Option 1 closes even when writing fails (the status still tells); option 0 keeps the
  // table open then, so the caller may try again.
  void CloseDBF(int16_t& handle, int16_t& status, int16_t option);
  void OpenNDX(int16_t& handle, int16_t& status, const std::string& name, int16_t& type,
               int16_t& unique, std::string& expression, int16_t& key_length, int16_t& numeric,
               int16_t mode);
  void AddNDX(int16_t handle, int16_t& status, const std::string& key, double record);
  void SeekNDX(int16_t handle, int16_t& status, std::string& key, double& record, int16_t mode);
  void CloseNDX(int16_t& handle, int16_t& status);
  // Not one of the dBASE operations but a hint: GetREC on the table will ask for the
  // records in the order of a walk of the index, most of them or all. The table's records
  // are then read from a mapping of it where the system gives one, as indexes' pages
  // always are; else they are read ahead while they come in file order. Where a table
  // that is only read has its records scattered over the file, a ReadAhead reads those
  // the walk comes to next beside it. One table follows one index at a time, until either
  // is closed or FollowNDX is asked again. GetREC serves the same records with it or
  // without.
  void FollowNDX(int16_t table, int16_t& status, int16_t index);
  // Not one of the dBASE operations either, but a help for a caller that copies the same
  // fields of many records: where field number (as GetFLD and PutFLD found it) lies in a
  // record buffer of the table, its first byte's offset and its width. GetFLD and PutFLD
  // copy those bytes as they are.
  void PlaceFLD(int16_t handle, int16_t& status, int16_t number, const std::string& buffer,
                int16_t& offset, int16_t& width);

 private:
  using Slot = std::variant<std::monostate, std::unique_ptr<Table>, std::unique_ptr<Index>>;
  void Start() {
    if (!started_) StartOnce();
  }
  void StartOnce();
  int16_t FreeHandle(int16_t& handle);
  int16_t CheckOpen(int16_t mode, int16_t create_mode, int16_t type, const std::string& name,
                    int16_t& handle);
  size_t BufferFor() const;
  bool HeapServes(const Table& table) const;
  void LendBuffer(Table& table);
  Table* TableAt(int16_t handle) const;
  const Field* KnownField(int16_t handle, int16_t number, const std::string& buffer) const;
  void GetFieldAnyWay(int16_t handle, int16_t& status, int16_t& number, const std::string& name,
                      std::string& value, const std::string& buffer);
  void PutFieldAnyWay(int16_t handle, int16_t& status, int16_t& number, const std::string& name,
                      const std::string& value, std::string& buffer);
  Index* IndexAt(int16_t handle);
  template <typename Operation>
  void Guard(int16_t& status, Operation operation);

  pc::FileSystem& file_system_;
  pc::Clock& clock_;
  Environment environment_;
  Settings settings_;
  bool started_ = false;
  std::vector<Slot> slots_;  // slot 0 is handle 1
  std::unique_ptr<PageCache> cache_;
  size_t heap_left_ = 0;
  size_t open_indexes_ = 0;
  uint32_t next_index_id_ = 1;
  // The reader beside a walk, from the first FollowNDX on. Last: it uses the files, so it
  // goes before them.
  std::unique_ptr<ReadAhead> ahead_;
};

// The process environment, for Engine.
const char* ProcessEnvironment(const char* name);

// What every operation runs through, and the field operations, are here to be inlined:
// a merge makes about fifty field operations a record.
template <typename Operation>
void Engine::Guard(int16_t& status, Operation operation) {
  try {
    Start();
    status = operation();
  } catch (const std::bad_alloc&) {
    status = status::kOutOfMemory;
  }
}

inline Table* Engine::TableAt(int16_t handle) const {
  const auto slot = static_cast<uint16_t>(handle - 1);  // 0 and below wrap to large
  if (slot >= slots_.size()) return nullptr;
  auto* t = std::get_if<std::unique_ptr<Table>>(&slots_[slot]);
  return t != nullptr ? t->get() : nullptr;
}

// A field asked for by the number it was given, into a value of its width (every call
// for a field after its first) needs none of the checks and look-ups of the others.
inline const Field* Engine::KnownField(int16_t handle, int16_t number,
                                       const std::string& buffer) const {
  const Table* t = TableAt(handle);
  return t == nullptr ? nullptr : t->FieldNumbered(number, buffer);
}

inline void Engine::GetFLD(int16_t handle, int16_t& status, int16_t& number,
                           const std::string& name, std::string& value, const std::string& buffer) {
  if (const Field* f = KnownField(handle, number, buffer); f != nullptr && value.size() == f->width)
      [[likely]] {
    CopyShort(value.data(), buffer.data() + f->offset, f->width);
    status = status::kOk;
    return;
  }
  GetFieldAnyWay(handle, status, number, name, value, buffer);
}

inline void Engine::PutFLD(int16_t handle, int16_t& status, int16_t& number,
                           const std::string& name, const std::string& value, std::string& buffer) {
  if (const Field* f = KnownField(handle, number, buffer); f != nullptr && value.size() == f->width)
      [[likely]] {
    CopyShort(buffer.data() + f->offset, value.data(), f->width);
    status = status::kOk;
    return;
  }
  PutFieldAnyWay(handle, status, number, name, value, buffer);
}

}  // namespace jb::dbase
