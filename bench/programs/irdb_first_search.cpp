// SPDX-License-Identifier: GPL-3.0-or-later
// One keyword search in a process of its own, as the first search a user
// makes: the code tables load on first use, the words are prepared, the
// count found and the first page of 20 made.
//
//   irdb_first_search KEYWORD
//
// Prints one line: the milliseconds from the start of main to the end of the
// search, the count found and the size of the first page. Run and timed as a
// whole by bench_irdb.
#include <chrono>
#include <cstdio>
#include <string>

#include "irengine/MVLocalIrDb.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  MVSearchPageInfo info;
  info._keyword = argc > 1 ? argv[1] : "tv";
  info._page_size = 20;
  MVLocalIrDb db;
  const auto count = db.getKeywordSearchCount(&info, true);
  const auto page = db.getKeywordSearchRemotes(&info, true);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f %d %zu\n", took.count(), count ? count->count : -1, page ? page->size() : 0);
  return count ? 0 : 1;
}
