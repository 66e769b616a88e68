// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures by web address: the memory cache first, then a file in the caches
// folder named by the SHA-1 of the address, else a download through the
// installed platform::HttpClient. Answers come on the main queue. Only http
// and https addresses load; any other address answers nothing and sends no
// request. A failed download, or a body that is not a picture, answers
// nothing and leaves no file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Image.h"

namespace ui {

class ImageView;

class WebImageCache : public std::enable_shared_from_this<WebImageCache> {
 public:
  // The null image stands for "nothing".
  using Completion = std::function<void(const Image&)>;

  // Pictures kept in memory; the least recently used goes first.
  static constexpr size_t kMemoryLimit = 100;

  static WebImageCache& shared();
  // A fresh shared cache (memory and pending work dropped; disk files stay).
  static void resetForTesting();

  // Answers the picture of `url` on the main queue, always after this call
  // returns. Asks for the same address while a download runs share it.
  void load(const std::string& url, Completion completion);

  // Shows `placeholder` at once (a picture already in memory instead), then
  // the picture once it arrives. An address that gives nothing leaves the
  // placeholder. A later call for the same view wins over an earlier one
  // still loading, so reused cells never show a stale picture.
  void setImage(const std::shared_ptr<ImageView>& view, const std::string& url, const Image& placeholder);

  // The picture in memory for `url`, or the null image.
  Image cachedImage(const std::string& url) const;
  // Keeps `image` in memory as the picture of `url` (one this program just
  // put there), so that it shows without being fetched back.
  void keep(const std::string& url, const Image& image) {
    if (isWebAddress(url) && !image.isNull()) remember(url, image);
  }
  // Whether a load of `url` is still to answer.
  bool isLoading(const std::string& url) const { return pending_.count(url) != 0; }
  void clearMemory();

  // Whether `url` is an http or https address with a host.
  static bool isWebAddress(const std::string& url);
  // <caches>/WebImages/<40 lower-case hex digits of the SHA-1 of url>.
  static std::string diskPath(const std::string& url);

 private:
  void remember(const std::string& url, const Image& image);
  void finish(const std::string& url, const Image& image);

  std::list<std::pair<std::string, Image>> memory_;  // most recent first
  std::map<std::string, std::vector<Completion>> pending_;
  std::map<const ImageView*, uint64_t> viewTickets_;
  uint64_t nextTicket_ = 0;
  uint64_t nextTemp_ = 0;
};

}  // namespace ui
