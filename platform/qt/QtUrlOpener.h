// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's URL opener: "http" and "https" addresses, and "file"
// addresses of the application's own resource files, open in the browser and
// are recorded; anything else cannot be opened.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/UrlOpener.h"

namespace platform {

class QtUrlOpener final : public UrlOpener {
 public:
  bool canOpen(const std::string& url) const override;
  bool open(const std::string& url) override;
  std::vector<std::string> opened() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

}  // namespace platform
