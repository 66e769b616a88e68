// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Rotation.h"

#include "platform/UserDefaults.h"

namespace app {

namespace {
// Reads "Portrait" afresh for each query without an argument, whose answer comes from the bool
// overload; an exception while reading counts as false, hence upside down.
bool portraitDefault() {
  try {
    return platform::UserDefaults::standard().boolForKey("Portrait");
  } catch (...) {
    return false;
  }
}
}  // namespace

int Rotation::supportedInterfaceOrientations() { return supportedInterfaceOrientations(portraitDefault()); }

int Rotation::preferredInterfaceOrientationForPresentation() {
  return preferredInterfaceOrientationForPresentation(portraitDefault());
}

}  // namespace app
