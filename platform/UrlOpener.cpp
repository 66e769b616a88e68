// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UrlOpener.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/Bundle.h"
#include "platform/ServiceSlot.h"

namespace platform {

// Decides which addresses count as openable and builds "file" addresses. A web address is judged
// by its scheme alone, while a resource address is decoded, resolved on disk and compared with the
// resources folder. The recording opener applies both tests, or accepts any non-empty address when
// told to; the base class refuses everything.
bool UrlOpener::canOpen(const std::string&) const { return false; }
bool UrlOpener::open(const std::string&) { return false; }

std::string urlScheme(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    // std::isalnum and std::tolower are undefined for negative values other than EOF, which a
    // plain char above 127 can be.
    const unsigned char c = static_cast<unsigned char>(url[i]);
    // A character such as "/" before the colon means there is no scheme: "/a:b" gives "".
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme.push_back(static_cast<char>(std::tolower(c)));
  }
  return scheme;
}

bool isWebUrl(const std::string& url) {
  const std::string scheme = urlScheme(url);
  return scheme == "http" || scheme == "https";
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a "file" address, percent-decoded; nothing for another host,
// a bad escape or an encoded NUL.
std::optional<std::string> filePath(const std::string& url) {
  if (urlScheme(url) != "file") return std::nullopt;
  std::string rest = url.substr(url.find(':') + 1);
  if (rest.rfind("//", 0) != 0) return std::nullopt;
  rest.erase(0, 2);
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  rest.erase(0, slash);
  // No query or fragment on a resource page.
  if (rest.find_first_of("?#") != std::string::npos) return std::nullopt;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int high = hexValue(rest[i + 1]);
    const int low = hexValue(rest[i + 2]);
    // A NUL would end the path early in system calls that take C strings.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, a slash. Decoding comes before the path is resolved, so an
    // encoded ".." is resolved like a plain one.
    path.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return path;
}

}  // namespace

bool isResourceFileUrl(const std::string& url) {
  namespace fs = std::filesystem;
  const auto path = filePath(url);
  if (!path) return false;
  std::error_code error;
  // canonical() fails for a path that does not exist, and follows symbolic links, so a link is
  // judged by its target.
  const fs::path file = fs::canonical(*path, error);
  if (error || !fs::is_regular_file(file, error) || error) return false;
  const fs::path root = fs::canonical(Bundle::main().resourcePath(), error);
  if (error) return false;
  // Inside: the root's parts are a prefix of the file's.
  auto r = root.begin();
  auto f = file.begin();
  // Whole parts are compared, not characters: with the root /app/res, the file /app/res2/x fails
  // at "res2", though its text starts with the root's.
  for (; r != root.end(); ++r, ++f)
    if (f == file.end() || *r != *f) return false;
  return f != file.end();
}

std::string percentEncoded(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, so that c >> 4 stays within 0 to 15 as an index: byte 0xC3 becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || keep.find(ch) != std::string_view::npos) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string fileUrl(const std::string& path) { return "file://" + percentEncoded(path, "/"); }

bool RecordingUrlOpener::canOpen(const std::string& url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Noted before the verdict, so refused addresses are listed too.
  asked_.push_back(url);
  return everything_ ? !url.empty() : isWebUrl(url) || isResourceFileUrl(url);
}

bool RecordingUrlOpener::open(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The test is written out because canOpen() would lock the non-recursive mutex_ again and add to
  // asked_.
  if (!(everything_ ? !url.empty() : isWebUrl(url) || isResourceFileUrl(url))) return false;
  opened_.push_back(url);
  return true;
}

std::vector<std::string> RecordingUrlOpener::opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

std::vector<std::string> RecordingUrlOpener::asked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_;
}

void RecordingUrlOpener::setOpensEverything(bool value) {
  std::lock_guard<std::mutex> lock(mutex_);
  everything_ = value;
}

std::shared_ptr<UrlOpener> urlOpener() { return serviceSlot<UrlOpener>().get(); }

void setUrlOpener(std::shared_ptr<UrlOpener> opener) { serviceSlot<UrlOpener>().set(std::move(opener)); }

}  // namespace platform
