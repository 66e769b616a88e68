// SPDX-License-Identifier: GPL-3.0-or-later
// The application's images by name: real pictures in the images folder win;
// otherwise a name of the manifest gets a drawn placeholder.
//
// Manifest ("manifest.txt" in the images folder), one line per name:
//   <name> <width> <height> <kind> <label...>
// widths and heights in points, kind one of icon, key, background, page,
// frame, mask; "#" starts a comment. Names have no spaces.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Geometry.h"
#include "ui/kit/Image.h"

namespace ui {

class AssetCatalog {
 public:
  struct Entry {
    std::string name;
    Size size;
    std::string kind;
    std::string label;
  };

  explicit AssetCatalog(std::string folder);

  // The catalog of the bundle's "images" folder, or of the folder given to
  // setSharedFolder (tests point it at fixtures); "" restores the bundle's.
  static AssetCatalog& shared();
  static void setSharedFolder(const std::string& folder);

  // Exact name first, then name + ".png" when the name has no extension.
  // A real file wins over the manifest; a name in neither gives a null image.
  Image image(const std::string& name);
  std::optional<Entry> entry(const std::string& name) const;
  // Whether a real picture of that name (or its "@2x" form) is in the
  // folder, as opposed to a drawn placeholder or nothing.
  bool hasFile(const std::string& name) const;
  const std::vector<Entry>& entries() const { return entries_; }
  const std::string& folder() const { return folder_; }
  // How many placeholders were drawn so far (each at most once).
  int drawnPlaceholders() const { return drawn_; }

  // The placeholder of an entry, drawn at scale 2.
  static Image drawPlaceholder(const Entry& entry);

 private:
  Image lookup(const std::string& name);

  std::string folder_;
  std::vector<Entry> entries_;
  std::map<std::string, size_t> index_;
  std::map<std::string, Image> cache_;
  int drawn_ = 0;
  std::mutex mutex_;
};

}  // namespace ui
