// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/PixelStore.h"

#include <QImage>

#include <sys/mman.h>

#include <cstdint>

namespace ui {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kAlignment = 64;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

// A region mapped fresh from the system (so it reads as zeros), aligned to
// huge pages; carved from the front and never reused.
struct PixelStore::Block {
  uint8_t* start = nullptr;
  size_t size = 0;
  size_t used = 0;

  explicit Block(size_t bytes) {
    bytes = roundUp(bytes, kHugePage);
    void* mapped = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    auto* raw = static_cast<uint8_t*>(mapped);
    auto* aligned = reinterpret_cast<uint8_t*>(roundUp(reinterpret_cast<uintptr_t>(raw), kHugePage));
    // The slack before and after the aligned region goes back at once.
    if (aligned > raw) ::munmap(raw, static_cast<size_t>(aligned - raw));
    const size_t tail = kHugePage - static_cast<size_t>(aligned - raw);
    if (tail > 0) ::munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
    start = aligned;
    size = bytes;
  }
  ~Block() {
    if (start) ::munmap(start, size);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  uint8_t* take(size_t bytes) {
    if (!start || size - used < bytes) return nullptr;
    uint8_t* out = start + used;
    used += roundUp(bytes, kAlignment);
    if (used > size) used = size;
    return out;
  }
};

PixelStore::~PixelStore() = default;

PixelStore& PixelStore::kept() {
  static auto* store = new PixelStore();
  return *store;
}

QImage PixelStore::canvas(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const size_t line = static_cast<size_t>(width) * 4;
  const size_t bytes = line * static_cast<size_t>(height);
  std::shared_ptr<Block> block;
  uint8_t* pixels = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (bytes > kBlockBytes / 2) {
      // A large picture has a block of its own; the current one goes on.
      block = std::make_shared<Block>(bytes);
      pixels = block->take(bytes);
    } else {
      if (current_) pixels = current_->take(bytes);
      if (!pixels) {
        current_ = std::make_shared<Block>(kBlockBytes);
        pixels = current_->take(bytes);
      }
      block = current_;
    }
  }
  if (!pixels) return {};
  // Each picture holds its block until the picture is gone.
  auto* holder = new std::shared_ptr<Block>(std::move(block));
  return QImage(
      pixels, width, height, static_cast<qsizetype>(line), QImage::Format_ARGB32_Premultiplied,
      [](void* info) { delete static_cast<std::shared_ptr<Block>*>(info); }, holder);
}

}  // namespace ui
