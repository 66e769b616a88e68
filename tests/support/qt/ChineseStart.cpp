// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the screen tests of the folders whose screens speak simplified
// Chinese first (the socket, the family, the hub, the guide): their harnesses
// start in that language, as their texts are written; the tests of the other
// languages set theirs.
#include "ui/kit/testing/AppHarness.h"

namespace {
const bool kStarted = [] {
  ui::test::AppHarness::setStartLanguage("zh-Hans");
  return true;
}();
}  // namespace
