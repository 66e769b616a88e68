// SPDX-License-Identifier: GPL-3.0-or-later
// Opening addresses with the system: the desktop adapter hands "http" and
// "https" addresses, and "file" addresses of files inside the application's
// resources folder, to the browser; the default opens nothing.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Whether open(url) would open something.
  virtual bool canOpen(const std::string& url) const;
  // Opens the address; answers whether it was handed on.
  virtual bool open(const std::string& url);
};

// The scheme of `url` in lower case ("" when it has none).
std::string urlScheme(const std::string& url);
// "http" or "https".
bool isWebUrl(const std::string& url);
// A "file" address (no host, or "localhost") of an existing regular file
// inside Bundle::main().resourcePath(), after percent-decoding and resolving
// "..", "." and symbolic links. Any other "file" address is refused.
bool isResourceFileUrl(const std::string& url);
// The "file" address of an absolute path, each byte outside the unreserved
// set and "/" percent-encoded.
std::string fileUrl(const std::string& path);
// Every byte of `text` outside the unreserved set (letters, digits, "-",
// "_", ".", "~") and `keep` as "%" and two upper-case hexadecimal digits.
std::string percentEncoded(std::string_view text, std::string_view keep = {});

// Records every address it is asked to open, for tests. By default it can
// open web addresses and resource files only; setOpensEverything(true)
// accepts any scheme.
// Thread-safe.
class RecordingUrlOpener final : public UrlOpener {
 public:
  bool canOpen(const std::string& url) const override;
  bool open(const std::string& url) override;
  std::vector<std::string> opened() const;
  std::vector<std::string> asked() const;  // canOpen questions, in order
  void setOpensEverything(bool value);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  mutable std::vector<std::string> asked_;
  bool everything_ = false;
};

// The process-wide opener; nullptr restores the default.
std::shared_ptr<UrlOpener> urlOpener();
void setUrlOpener(std::shared_ptr<UrlOpener> opener);

}  // namespace platform
