/*
 * Opens or creates an index, and adds entries by letting the cursor find a key's place and the
 * tree insert there.
 */
#include "dbase/index.h"

#include <cerrno>

#include "dbase/bytes.h"
#include "dbase/status.h"

namespace jb::dbase {

int16_t Index::Create(pc::FileSystem& file_system, const std::string& name, const Description& d,
                      PageCache& cache, uint32_t id, std::unique_ptr<Index>& index) {
  // The private constructor rules out make_unique; index is set only on success.
  std::unique_ptr<Index> x(new Index(cache, id));
  if (const int16_t s = x->tree_.Create(file_system, name, d); s != status::kOk) return s;
  index = std::move(x);
  return status::kOk;
}

int16_t Index::Open(pc::FileSystem& file_system, const std::string& name, PageCache& cache,
                    uint32_t id, std::unique_ptr<Index>& index) {
  std::unique_ptr<Index> x(new Index(cache, id));
  if (const int16_t s = x->tree_.Open(file_system, name); s != status::kOk) return s;
  index = std::move(x);
  return status::kOk;
}

int16_t Index::Add(const std::string& key_text, double record) {
  IndexKey key;  // the first length bytes are used
  size_t length = 0;
  if (const int16_t s = tree_.MakeKey(key_text, false, key, length); s != status::kOk) return s;
  uint32_t number = 0;
  // Record 0 is refused: CurrentRecord answers 0 for no entry.
  if (!RecordNumber(record, number) || number == 0) return status::kRecordNumber;
  if (!tree_.Writable()) return StatusForErrno(EACCES, true);
  const TreePath* way = nullptr;
  // A unique index descends to before equal keys, as Seek's mode 0 does, so adding the key just
  // sought reuses that finger.
  if (const int16_t s = cursor_.WayDown(key.data(), length, !Describe().unique, way);
      s != status::kOk) {
    return s;
  }
  // way points at the cursor's own finger, so no other descent or tree change may come before
  // this.
  return tree_.Insert(*way, key.data(), number);
}

}  // namespace jb::dbase
