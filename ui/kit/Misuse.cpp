// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Misuse.h"

#include <cstdio>

namespace ui {

namespace {
// Keeps the one handler in a function-local static; reports go to it, or to standard error when it
// is empty or throws.
MisuseHandler& handler() {
  static MisuseHandler h;
  return h;
}
}  // namespace

void reportMisuse(const std::string& message) {
  if (const auto& h = handler()) {
    try {
      h(message);
      return;
    } catch (...) {
    }
  }
  std::fprintf(stderr, "ui: misuse: %s\n", message.c_str());
}

void setMisuseHandler(MisuseHandler h) { handler() = std::move(h); }

}  // namespace ui
