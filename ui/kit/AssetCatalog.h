// SPDX-License-Identifier: GPL-3.0-or-later
// The application's images by name: a real picture in the images folder
// wins; otherwise a name of the manifest is drawn as its line says, and a
// name without a drawing gets a labelled placeholder box.
//
// Manifest ("manifest.txt" in the images folder), one line per name:
//   <name> <width> <height> <kind> <label...> [| <drawing...>]
// widths and heights in points, kind one of icon, key, background, page,
// frame, mask; the drawing's words are described in AssetArt.h. A "#" at
// the start of a line or standing alone after a space starts a comment.
// Names have no spaces.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/AssetArt.h"
#include "ui/kit/Geometry.h"
#include "ui/kit/IconFonts.h"
#include "ui/kit/Image.h"

namespace ui {

class AssetCatalog {
 public:
  struct Entry {
    std::string name;
    Size size;
    std::string kind;
    std::string label;
    std::optional<AssetArt> art = {};  // none: the placeholder
    int line = 0;                 // in the manifest
  };

  // Reads the folder's manifest; glyph names are checked against `fonts`.
  explicit AssetCatalog(std::string folder, const IconFonts& fonts = IconFonts::shared());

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
  // The drawings refused when the manifest was read, one message per line
  // ("manifest.txt:12: white/key_x.png: no glyph \"x\" in ..."); those
  // names keep their placeholder.
  const std::vector<std::string>& problems() const { return problems_; }
  // The manifest's names with neither a real picture nor a drawing.
  std::vector<std::string> namesWithoutArt() const;
  // Writes the problems and the names without art to standard error, once
  // per catalog (at start-up).
  void reportMissingArt();

  // An entry as the catalog draws it without a real picture: its drawing,
  // or its placeholder; at scale 2 (3 when the device profile asks).
  Image draw(const Entry& entry) const;
  // The placeholder of an entry, drawn at scale 2.
  static Image drawPlaceholder(const Entry& entry);

 private:
  Image lookup(const std::string& name);

  // The file of a real picture of that name and its scale (0: from its name).
  std::optional<std::pair<std::string, double>> realPicture(const std::string& name) const;

  std::string folder_;
  const IconFonts& fonts_;
  std::vector<Entry> entries_;
  std::vector<std::string> problems_;
  bool reported_ = false;
  std::map<std::string, size_t> index_;
  std::map<std::string, Image> cache_;
  int drawn_ = 0;
  std::mutex mutex_;
};

}  // namespace ui
