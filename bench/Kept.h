// SPDX-License-Identifier: GPL-3.0-or-later
// What a benchmark's setup or loop stores must be stored: a run on what the
// store refused would measure nothing and be read as a measure.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace bench_support {

inline void kept(bool stored, const char* what) {
  if (stored) return;
  std::fprintf(stderr, "the benchmark's %s was not stored\n", what);
  std::abort();
}

}  // namespace bench_support
