// SPDX-License-Identifier: GPL-3.0-or-later
// Where the application keeps its data and its caches.
#pragma once

#include <string>

namespace platform {

// Both folders are absolute, have no trailing slash and are created (with
// their parents) when asked for; a folder that cannot be created is still named.
class Paths {
 public:
  // $MORVEK_HOME when set and not empty (made absolute), else
  // ${XDG_DATA_HOME:-$HOME/.local/share}/morvek. When HOME is unset or empty
  // the account's home folder is used. A relative XDG_DATA_HOME is ignored.
  static std::string documents();
  // The same folder, named without being created.
  static std::string documentsNamed();
  // $MORVEK_HOME/Caches when MORVEK_HOME is set and not empty, else
  // ${XDG_CACHE_HOME:-$HOME/.cache}/morvek (a relative XDG_CACHE_HOME is ignored).
  static std::string caches();
  // The user's home folder: $HOME when set and not empty, else the account's.
  static std::string home();
  // Called first at start-up: whatever the process creates from then on is
  // its user's alone (file mode creation mask 077: folders 700, files 600,
  // also files written aside and renamed, databases and caches), and the
  // data and cache folders are made, or tightened when they exist, to 700.
  static void keepPrivate();
};

}  // namespace platform
