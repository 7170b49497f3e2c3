#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbase/index_cursor.h"
#include "dbase/index_tree.h"
#include "dbase/page_cache.h"
#include "pc/files/file_system.h"

namespace jb::dbase {

// One open dBASE III index: its tree, and the cursor that holds the walk's place and the
// finger. Every page read is checked (page numbers, key counts, leaf depth), and a walk
// refuses to enter a page twice, so a damaged file answers "not an index" rather than
// looping.
class Index {
 public:
  using Description = IndexDescription;

  static int16_t Create(pc::FileSystem& file_system, const std::string& name, const Description& d,
                        PageCache& cache, uint32_t id, std::unique_ptr<Index>& index);
  static int16_t Open(pc::FileSystem& file_system, const std::string& name, PageCache& cache,
                      uint32_t id, std::unique_ptr<Index>& index);

  // A key of exactly the key length (a number's text for a numeric index), put where the
  // cursor's WayDown leads: after the keys equal to it in an index that is not unique.
  int16_t Add(const std::string& key, double record);
  // -2 first entry, 1 next entry, 0 the first key that starts with key.
  int16_t Seek(std::string& key, double& record, int16_t mode) {
    return cursor_.Seek(key, record, mode);
  }
  // Writes the changed pages and the header, syncs, closes; the file is closed anyway.
  int16_t Close() { return tree_.Close(); }
  // The walk, for a reader that reads ahead of it.
  IndexCursor& Cursor() { return cursor_; }

  const Description& Describe() const { return tree_.Describe(); }

 private:
  Index(PageCache& cache, uint32_t id) : tree_(cache, id), cursor_(tree_) {}

  IndexTree tree_;
  IndexCursor cursor_;
};

}  // namespace jb::dbase
