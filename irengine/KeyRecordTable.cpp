// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/KeyRecordTable.h"

#include <mutex>

namespace ir {

namespace {

// Keeps the program's key-record table and an optional scoped one behind a single mutex, and hands
// out copies of whichever applies. The lock covers the views, not the records they point to.
struct Installed {
  std::mutex mutex;
  KeyRecordTable program;
  KeyRecordTable scoped;
  bool hasScoped = false;
};

Installed& installed() {
  static Installed state;
  return state;
}

}  // namespace

KeyRecordTable keyRecordTable() {
  Installed& s = installed();
  std::lock_guard lock(s.mutex);
  return s.hasScoped ? s.scoped : s.program;
}

void installKeyRecordTable(KeyRecordTable table) {
  Installed& s = installed();
  std::lock_guard lock(s.mutex);
  // While a scoped table is active this change stays hidden, and shows once the outermost scope
  // ends.
  s.program = table;
}

ScopedKeyRecordTable::ScopedKeyRecordTable(KeyRecordTable table) {
  Installed& s = installed();
  std::lock_guard lock(s.mutex);
  previous_ = s.scoped;
  previousScoped_ = s.hasScoped;
  s.scoped = table;
  s.hasScoped = true;
}

ScopedKeyRecordTable::~ScopedKeyRecordTable() {
  Installed& s = installed();
  std::lock_guard lock(s.mutex);
  s.scoped = previous_;
  s.hasScoped = previousScoped_;
}

}  // namespace ir
