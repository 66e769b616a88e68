// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/AssetCatalog.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/Bundle.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

struct SharedCatalog {
  std::mutex mutex;
  std::string folder;  // "" = the bundle's images folder
  std::unique_ptr<AssetCatalog> catalog;
};

SharedCatalog& sharedSlot() {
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

bool hasExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

uint32_t nameHash(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

}  // namespace

AssetCatalog::AssetCatalog(std::string folder) : folder_(std::move(folder)) {
  try {
    std::ifstream in(folder_ + "/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
      const size_t hash = line.find('#');
      if (hash != std::string::npos) line.resize(hash);
      std::istringstream fields(line);
      Entry e;
      if (!(fields >> e.name >> e.size.width >> e.size.height >> e.kind)) continue;
      std::getline(fields, e.label);
      const size_t start = e.label.find_first_not_of(" \t");
      e.label = start == std::string::npos ? std::string() : e.label.substr(start);
      while (!e.label.empty() && (e.label.back() == ' ' || e.label.back() == '\r')) e.label.pop_back();
      if (e.size.width <= 0 || e.size.height <= 0) continue;
      if (index_.count(e.name)) continue;
      index_[e.name] = entries_.size();
      entries_.push_back(std::move(e));
    }
  } catch (...) {
  }
}

AssetCatalog& AssetCatalog::shared() {
  SharedCatalog& s = sharedSlot();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.catalog) s.catalog = std::make_unique<AssetCatalog>(s.folder.empty() ? bundleImagesFolder() : s.folder);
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

Image AssetCatalog::lookup(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  // A real picture wins; "@2x" variants are taken at their scale.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::path(folder_) / name;
  Image image;
  if (std::filesystem::is_regular_file(file, ec)) image = Image::fromFile(file.string());
  if (image.isNull() && file.extension() == ".png") {
    std::filesystem::path twice = file;
    twice.replace_filename(file.stem().string() + "@2x.png");
    if (std::filesystem::is_regular_file(twice, ec)) image = Image::fromFile(twice.string(), 2);
  }
  if (image.isNull()) {
    auto it = index_.find(name);
    if (it == index_.end()) return {};
    image = drawPlaceholder(entries_[it->second]);
    ++drawn_;
  }
  cache_[name] = image;
  return image;
}

Image AssetCatalog::drawPlaceholder(const Entry& e) {
  const uint32_t h = nameHash(e.name);
  const Color base = Color::rgba(0.25 + ((h >> 0) & 0xFF) / 255.0 * 0.6, 0.25 + ((h >> 8) & 0xFF) / 255.0 * 0.6,
                                 0.25 + ((h >> 16) & 0xFF) / 255.0 * 0.6, 1);
  return Image::render(e.size, 2, false, [&](Painter& p) {
    const Rect all(0, 0, e.size.width, e.size.height);
    if (e.kind == "mask") {
      // An alpha sweep around the centre, so that a turning mask shows.
      QPainter& q = p.qpainter();
      QConicalGradient sweep(QPointF(all.midX(), all.midY()), 90);
      sweep.setColorAt(0, QColor(0, 0, 0, 255));
      sweep.setColorAt(1, QColor(0, 0, 0, 0));
      q.setPen(Qt::NoPen);
      q.setBrush(sweep);
      q.drawEllipse(qt::rect(all));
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
      const Rect inner = all.inset(std::min(4.0, all.width() / 8), std::min(2.0, all.height() / 8));
      double size = std::min(14.0, std::max(4.0, inner.height() * 0.6));
      while (size > 4 && textWidth(e.label, Font::system(size)) > inner.width()) size -= 1;
      p.drawText(e.label, inner, Font::system(size), Color::whiteColor(), TextAlignment::Center, 1);
    }
  });
}

}  // namespace ui
