// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/WebImageCache.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "ui/kit/ImageView.h"

namespace ui {

namespace {

// Returns the slot by reference so that resetForTesting can replace the cache in it. Callbacks of
// the old cache hold weak pointers and do nothing once it is gone.
std::shared_ptr<WebImageCache>& sharedSlot() {
  static std::shared_ptr<WebImageCache> slot = std::make_shared<WebImageCache>();
  return slot;
}

// The lower-case scheme of `url` followed by "://", or "".
std::string schemeOf(const std::string& url) {
  const auto colon = url.find("://");
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

}  // namespace

WebImageCache& WebImageCache::shared() { return *sharedSlot(); }

void WebImageCache::resetForTesting() { sharedSlot() = std::make_shared<WebImageCache>(); }

bool WebImageCache::isWebAddress(const std::string& url) {
  const std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https") return false;
  const std::string rest = url.substr(scheme.size() + 3);
  return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

// Hashes the address exactly as given, so two spellings of one address, differing only in case,
// get separate files.
std::string WebImageCache::diskPath(const std::string& url) {
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha1).toHex();
  return platform::Paths::caches() + "/WebImages/" + digest.toStdString();
}

// A linear search over at most kMemoryLimit entries. It does not change their order; load and
// setImage call remember on a hit to mark it as recent.
Image WebImageCache::cachedImage(const std::string& url) const {
  for (const auto& [key, image] : memory_)
    if (key == url) return image;
  return {};
}

void WebImageCache::clearMemory() { memory_.clear(); }

// Removing the old entry first keeps one entry per address. Adding to a full list makes 101
// entries, and the last, least recently used, is dropped.
void WebImageCache::remember(const std::string& url, const Image& image) {
  memory_.remove_if([&](const auto& entry) { return entry.first == url; });
  memory_.emplace_front(url, image);
  while (memory_.size() > kMemoryLimit) memory_.pop_back();
}

// Answers everyone waiting for `url`. The entry is erased before the waiters run, so one that
// calls load for the same address again starts afresh. A null image is not remembered, so a failed
// address is tried again on the next load.
void WebImageCache::finish(const std::string& url, const Image& image) {
  auto it = pending_.find(url);
  if (it == pending_.end()) return;
  auto waiters = std::move(it->second);
  pending_.erase(it);
  if (!image.isNull()) remember(url, image);
  for (auto& waiter : waiters)
    if (waiter) waiter(image);
}

void WebImageCache::load(const std::string& url, Completion completion) {
  auto& queue = platform::mainQueue();
  if (!isWebAddress(url)) {
    // Refusals and memory hits also go through the queue, so a completion never runs inside load
    // itself.
    queue.async([completion = std::move(completion)] {
      if (completion) completion(Image());
    });
    return;
  }
  if (Image hit = cachedImage(url); !hit.isNull()) {
    remember(url, hit);  // now the most recent
    queue.async([completion = std::move(completion), hit] {
      if (completion) completion(hit);
    });
    return;
  }
  // The first ask creates the entry and goes on to fetch; a second finds it, adds its completion
  // and returns. One finish then answers both.
  auto [it, fresh] = pending_.try_emplace(url);
  it->second.push_back(std::move(completion));
  if (!fresh) return;  // a load of this address is already under way

  std::weak_ptr<WebImageCache> weak = weak_from_this();
  const std::string path = diskPath(url);
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    Image image = Image::fromFile(path, 1);
    if (!image.isNull()) {
      // The file is decoded here, but the answer is queued, so asks made before it runs join the
      // same entry.
      queue.async([weak, url, image] {
        if (auto self = weak.lock()) self->finish(url, image);
      });
      return;
    }
    // A file that no longer decodes is fetched again.
    std::filesystem::remove(path, ec);
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // The counter gives each download of this cache its own temporary name, such as ".part1" and
  // then ".part2".
  const std::string temp = path + ".part" + std::to_string(++nextTemp_);
  platform::HttpOptions options;
  options.timeoutMs = 30000;
  // The paths are captured by value, so the file clean-up works even when the cache is gone; only
  // finish needs it.
  platform::httpClient()->download(url, path, temp, options, [weak, url, path, temp](const platform::HttpResult& r) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);  // left behind only by a failed transfer
    Image image;
    // Only status 200 to 299 is read as a picture. For a 404 the image stays null, and finish
    // passes that on as "nothing".
    if (r.ok() && r.response->status >= 200 && r.response->status < 300) {
      image = Image::fromFile(path, 1);
      // A body that is not a picture is not kept.
      if (image.isNull()) std::filesystem::remove(path, ec);
    }
    if (auto self = weak.lock()) self->finish(url, image);
  });
}

void WebImageCache::setImage(const std::shared_ptr<ImageView>& view, const std::string& url,
                             const Image& placeholder) {
  if (!view) return;
  // The newest ticket of a view wins. If it asks for A (ticket 1) and then B (ticket 2), the map
  // holds 2, so the answer for A does not match and is dropped.
  const uint64_t ticket = ++nextTicket_;
  viewTickets_[view.get()] = ticket;
  if (Image hit = isWebAddress(url) ? cachedImage(url) : Image(); !hit.isNull()) {
    // With its ticket gone, an earlier load still running for this view cannot replace the picture
    // shown now.
    viewTickets_.erase(view.get());
    remember(url, hit);
    view->setImage(hit);
    return;
  }
  view->setImage(placeholder);
  std::weak_ptr<WebImageCache> weakSelf = weak_from_this();
  std::weak_ptr<ImageView> weakView = view;
  // The raw pointer serves only as a map key and is never dereferenced; the view is reached
  // through weakView, which is null once the view is gone.
  const ImageView* key = view.get();
  load(url, [weakSelf, weakView, key, ticket](const Image& image) {
    auto self = weakSelf.lock();
    if (!self) return;
    auto it = self->viewTickets_.find(key);
    if (it == self->viewTickets_.end() || it->second != ticket) return;  // asked again since
    self->viewTickets_.erase(it);
    auto view = weakView.lock();
    if (view && !image.isNull()) view->setImage(image);
  });
}

}  // namespace ui
