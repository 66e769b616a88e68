// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/AssetCatalog.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "platform/Bundle.h"
#include "platform/DeviceProfile.h"
#include "platform/LaunchTimes.h"
#include "ui/kit/FittingFontSize.h"
#include "ui/kit/Painter.h"
#include "ui/kit/PixelStore.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// Keeps the images of one folder under their names and makes each on first request. The
// constructor reads the manifest once into entries_ and index_, which stay unchanged afterwards;
// image() then goes through the cache, the files on disk and finally the entry's drawing or
// placeholder. One catalog is shared by the process and built on first use, in a slot with a lock
// of its own, while each catalog's mutex guards its cache and its report. Changing the shared
// folder destroys the current catalog, so a reference taken from shared() before that must not be
// used again.
struct SharedCatalog {
  std::mutex mutex;
  std::string folder;  // "" = the bundle's images folder
  std::unique_ptr<AssetCatalog> catalog;
};

SharedCatalog& sharedSlot() {
  // Never deleted, so the slot can still be used while other static objects are destroyed at exit.
  static auto* slot = new SharedCatalog();
  return *slot;
}

std::string bundleImagesFolder() {
  try {
    return platform::Bundle::main().resourcePath() + "/images";
  } catch (...) {
    return "resources/images";
  }
}

// A dot counts only after the last slash: "v1.2/key" has no extension, "white/key.png" has one.
bool hasExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The 32-bit FNV-1a hash. It depends on the bytes of the name alone, so a placeholder keeps its
// colour from run to run.
uint32_t nameHash(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The line without its comment: "#" at the start or standing alone after a
// space (a colour such as "fg=#fff" is no comment).
std::string withoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '#') continue;
    const bool atStart = line.find_first_not_of(" \t") == i;
    const bool alone = i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t') &&
                       (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t' || line[i + 1] == '\r');
    if (atStart || alone) return line.substr(0, i);
  }
  return line;
}

// Also drops the carriage return that a line with Windows endings keeps after getline.
std::string trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// Declared ahead because the catalog's drawing methods call it before its definition, which sits
// in the second unnamed namespace block; both blocks are the same namespace.
Image placeholder(const AssetCatalog::Entry& e, PixelStore* store);

}  // namespace

AssetCatalog::AssetCatalog(std::string folder, const IconFonts& fonts) : folder_(std::move(folder)), fonts_(fonts) {
  try {
    std::ifstream in(folder_ + "/manifest.txt");
    std::string line;
    int number = 0;
    std::set<std::string> missingFonts;
    while (std::getline(in, line)) {
      ++number;
      line = withoutComment(line);
      std::string drawing;
      if (const size_t bar = line.find('|'); bar != std::string::npos) {
        drawing = line.substr(bar + 1);
        line.resize(bar);
      }
      std::istringstream fields(line);
      Entry e;
      e.line = number;
      // Blank lines, pure comments and lines with fewer than four fields or a size that is no
      // number end here without a message.
      if (!(fields >> e.name >> e.size.width >> e.size.height >> e.kind)) continue;
      std::getline(fields, e.label);
      e.label = trimmed(e.label);
      if (e.size.width <= 0 || e.size.height <= 0) continue;
      // The first line of a name wins. A later one is dropped before its drawing is parsed, so it
      // adds no problem either.
      if (index_.count(e.name)) continue;
      if (!trimmed(drawing).empty()) {
        // Fresh for each line, since parse takes a filled error string for a failure.
        std::string error, missingFont;
        e.art = AssetArt::parse(drawing, e.label, fonts_, error, &missingFont);
        // A font that is not installed is told once, not on each of its lines.
        if (!e.art && (missingFont.empty() || missingFonts.insert(missingFont).second))
          problems_.push_back("manifest.txt:" + std::to_string(number) + ": " + e.name + ": " + error);
      }
      // Taken before the push, so the count so far is the position the entry is about to get.
      index_[e.name] = entries_.size();
      entries_.push_back(std::move(e));
    }
  } catch (...) {
  }
}

AssetCatalog& AssetCatalog::shared() {
  SharedCatalog& s = sharedSlot();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.catalog) {
    platform::launch_times::Phase phase("fonts");
    s.catalog = std::make_unique<AssetCatalog>(s.folder.empty() ? bundleImagesFolder() : s.folder);
  }
  return *s.catalog;
}

void AssetCatalog::setSharedFolder(const std::string& folder) {
  SharedCatalog& s = sharedSlot();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.folder = folder;
  s.catalog.reset();
}

std::optional<AssetCatalog::Entry> AssetCatalog::entry(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) return std::nullopt;
  return entries_[it->second];
}

Image AssetCatalog::image(const std::string& name) {
  if (name.empty()) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  Image found = lookup(name);
  // Asking for "white/key" tries that exact name and then "white/key.png"; a name with an
  // extension gets no second try.
  if (found.isNull() && !hasExtension(name)) found = lookup(name + ".png");
  return found;
}

bool AssetCatalog::hasFile(const std::string& name) const {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::path(folder_) / name;
  if (std::filesystem::is_regular_file(file, ec)) return true;
  if (file.extension() != ".png") return false;
  std::filesystem::path twice = file;
  twice.replace_filename(file.stem().string() + "@2x.png");
  return std::filesystem::is_regular_file(twice, ec);
}

// The caller must hold mutex_, as image() does: both the cache and the placeholder count change
// here.
Image AssetCatalog::lookup(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  // A real picture wins; "@2x" variants are taken at their scale.
  Image image;
  if (const auto picture = realPicture(name)) image = Image::fromFile(picture->first, picture->second);
  // Also reached when a picture file exists but could not be loaded; the manifest then stands in
  // for it.
  if (image.isNull()) {
    auto it = index_.find(name);
    if (it == index_.end()) return {};
    const Entry& e = entries_[it->second];
    image = draw(e);
    if (!e.art) ++drawn_;
  }
  // A name found nowhere has returned above and is not remembered, so its next request searches
  // the folder again.
  cache_[name] = image;
  return image;
}

std::optional<std::pair<std::string, double>> AssetCatalog::realPicture(const std::string& name) const {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::path(folder_) / name;
  if (std::filesystem::is_regular_file(file, ec)) return std::make_pair(file.string(), 0.0);
  if (file.extension() != ".png") return std::nullopt;
  std::filesystem::path twice = file;
  twice.replace_filename(file.stem().string() + "@2x.png");
  if (std::filesystem::is_regular_file(twice, ec)) return std::make_pair(twice.string(), 2.0);
  return std::nullopt;
}

std::vector<std::string> AssetCatalog::namesWithoutArt() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_)
    if (!e.art && !realPicture(e.name)) out.push_back(e.name);
  return out;
}

void AssetCatalog::reportMissingArt() {
  // namesWithoutArt takes no lock itself, so it can be called while this one is held; image()
  // could not, as the mutex is not recursive.
  std::lock_guard<std::mutex> lock(mutex_);
  if (reported_) return;
  reported_ = true;
  for (const std::string& problem : problems_) std::cerr << "ui: " << problem << "\n";
  const std::vector<std::string> names = namesWithoutArt();
  if (names.empty()) return;
  std::cerr << "ui: no art for";
  for (size_t i = 0; i < names.size(); ++i) std::cerr << (i ? ", " : " ") << names[i];
  std::cerr << "\n";
}

Image AssetCatalog::draw(const Entry& e) const {
  // The catalog keeps what it draws: the pixels come from the kept store.
  if (!e.art) return placeholder(e, &PixelStore::kept());
  // A device scale of 1 still draws at 2, and a scale of 3 draws at 3.
  const double scale = std::max(2.0, platform::deviceProfile().scale);
  return renderKept(PixelStore::kept(), e.size, scale, false, [&](Painter& p) { e.art->draw(p, e.size, fonts_); });
}

Image AssetCatalog::drawPlaceholder(const Entry& e) { return placeholder(e, nullptr); }

namespace {

Image placeholder(const AssetCatalog::Entry& e, PixelStore* store) {
  const uint32_t h = nameHash(e.name);
  // One byte of the hash for each channel, mapped to 0.25-0.85: byte 0 gives 0.25 and byte 255
  // gives 0.85, so no placeholder is black or pure white.
  const Color base = Color::rgba(0.25 + ((h >> 0) & 0xFF) / 255.0 * 0.6, 0.25 + ((h >> 8) & 0xFF) / 255.0 * 0.6,
                                 0.25 + ((h >> 16) & 0xFF) / 255.0 * 0.6, 1);
  const auto drawing = [&](Painter& p) {
    const Rect all(0, 0, e.size.width, e.size.height);
    if (e.kind == "mask") {
      AssetArt::drawSweepMask(p, e.size);
      return;
    }
    const double radius = std::min(all.width(), all.height()) * (e.kind == "key" || e.kind == "icon" ? 0.25 : 0.08);
    const Rect shape = e.kind == "background" || e.kind == "page" ? all : all.inset(0.5, 0.5);
    if (e.kind == "frame") {
      p.strokeRoundedRect(shape.inset(1, 1), radius, base, 2);
    } else {
      p.fillRoundedRect(shape, radius, base.withAlpha(e.kind == "background" ? 0.6 : 1));
    }
    if (!e.label.empty()) {
      // Small boxes get narrower borders: a width of 16 leaves 2 points at the sides, and from 32
      // on it stays at 4.
      const Rect inner = all.inset(std::min(4.0, all.width() / 8), std::min(2.0, all.height() / 8));
      // No smaller than a picture's texts are drawn; a label still too wide is cut at its tail.
      const double smallest = AssetArt::kSmallestTextSize;
      // The largest size allowed is 0.6 of the inner height, held between 9 and 14: a height of 16
      // allows 9.6, one of 40 stops at 14 and one of 10 is raised to 9.
      const double size = std::max(smallest, fittingFontSize(e.label, false, inner.width(),
                                                             std::min(14.0, std::max(smallest, inner.height() * 0.6)), 1,
                                                             smallest));
      const Font font = Font::system(size);
      p.drawText(truncateTail(e.label, font, inner.width()), inner, font, Color::whiteColor(), TextAlignment::Center, 1);
    }
  };
  return store ? renderKept(*store, e.size, 2, false, drawing) : Image::render(e.size, 2, false, drawing);
}

}  // namespace

}  // namespace ui
