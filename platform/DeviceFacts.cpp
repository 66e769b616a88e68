// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DeviceFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include <openssl/rand.h>

#include "platform/DataFiles.h"
#include "platform/DeviceProfile.h"
#include "platform/Paths.h"
#include "platform/ServiceSlot.h"
#include "platform/UIDeviceHardware.h"

namespace platform {

namespace {

// Bytes go to std::isspace as unsigned char because a negative char, as in UTF-8 text, would be
// undefined there. Text of nothing but white space is emptied by the first loop, so the result is
// "".
std::string trim(std::string text) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  while (!text.empty() && !notSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t start = 0;
  while (start < text.size() && !notSpace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// A file that is missing, cannot be opened or is empty gives "" in each case, which model() takes
// as no answer before it falls back to uname.
std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  return trim(line);
}

// Only the shape is checked: 36 characters, hyphens at 8, 13, 18 and 23, hex digits of either case
// elsewhere. The version and variant digits are not looked at.
bool isUuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> newUuidText() {
  uint8_t b[16];
  // Without random bytes there is no identifier at all, rather than one built from a predictable
  // buffer.
  if (RAND_bytes(b, sizeof b) != 1) return std::nullopt;
  // These two lines set the version 4 and variant bits of a random UUID: 0xAB in byte 6 becomes
  // 0x4B, and 0xFF in byte 8 becomes 0xBF.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // At two digits a byte, hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18
    // and 23. isUuidText() demands these same places, so the two must change together, or a stored
    // identifier would be rejected when read back.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[b[i] >> 4]);
    out.push_back(kDigits[b[i] & 0x0F]);
  }
  return out;
}

// Held by vendorIdentifier() over its whole read, make and write, so that two threads meeting no
// stored identifier cannot each make a different one.
std::mutex& vendorMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::string languageFromPosixLocale(const std::string& localeText) {
  std::string locale = localeText;
  // The encoding and modifier go first, so "C.UTF-8" is recognised as "C" below and "zh_TW.UTF-8"
  // leaves "zh_TW".
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string::npos) locale.resize(cut);
  if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
  std::string language = locale;
  std::string region;
  const size_t sep = locale.find('_');
  if (sep != std::string::npos) {
    language = locale.substr(0, sep);
    region = locale.substr(sep + 1);
  }
  if (language.empty()) return "en";
  if (language == "zh") {
    // For Chinese the script is derived from the region: TW, HK and MO give Hant, and any other
    // region, or none, gives Hans. "zh_MO" becomes "zh-Hant-MO" and plain "zh" becomes "zh-Hans".
    if (region == "TW" || region == "HK" || region == "MO") return "zh-Hant-" + region;
    if (region.empty()) return "zh-Hans";
    return "zh-Hans-" + region;
  }
  return region.empty() ? language : language + "-" + region;
}

std::optional<std::string> DeviceFacts::vendorIdentifier() const {
  try {
    std::lock_guard<std::mutex> lock(vendorMutex());
    const std::string file = (std::filesystem::path(Paths::documents()) / "vendor-id").string();
    const StoredFile stored = readStoredFile(file, [](const std::string& text) -> std::optional<Json> {
      // Only the first line counts. Without a newline, find() gives npos and substr() takes the
      // whole text, so a file lacking the final newline still reads.
      const std::string line = trim(text.substr(0, text.find('\n')));
      if (!isUuidText(line)) return std::nullopt;
      return Json(line);
    });
    if (stored.value) return stored.value->get<std::string>();
    // One that cannot be read now is kept: the device has an identifier,
    // only not at hand.
    if (!stored.writable()) return std::nullopt;
    auto made = newUuidText();
    if (!made) return std::nullopt;
    // An identifier that was not kept would change at the next call.
    if (!writeFileAtomically(file, *made + "\n")) {
      sayWriteFailed(file, std::strerror(errno));
      return std::nullopt;
    }
    return made;
  } catch (...) {
    // An exception from the path, the file or the lock also ends as "absent", so callers have one
    // failure case to handle.
    return std::nullopt;
  }
}

std::string DeviceFacts::model() const {
  std::string product = readFirstLine("/sys/class/dmi/id/product_name");
  if (!product.empty()) return product;
  struct utsname names {};
  if (uname(&names) == 0) return names.machine;
  return {};
}

std::string DeviceFacts::systemName() const { return "Linux"; }

std::string DeviceFacts::systemVersion() const {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    // rfind() with position 0 matches only at the start of the line; the 11 below is the length of
    // "VERSION_ID=".
    if (line.rfind("VERSION_ID=", 0) != 0) continue;
    std::string value = trim(line.substr(11));
    // Only a matching pair of quotes is removed: "12" in quotes gives 12. The size check keeps a
    // lone quote from counting as both ends, where size() - 2 would wrap round.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

std::string DeviceFacts::deviceName() const {
  char name[256] = {};
  // One byte less is offered than the buffer holds, so the last one stays zero and the text is
  // terminated even if a long host name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::vector<std::string> DeviceFacts::preferredLanguages() const {
  std::vector<std::string> out;
  // Duplicates are compared after conversion, so "en_GB" and "en_GB.UTF-8" count as one language,
  // which keeps its earlier and better place.
  auto add = [&out](const std::string& locale) {
    const std::string language = languageFromPosixLocale(locale);
    for (const auto& have : out)
      if (have == language) return;
    out.push_back(language);
  };
  // LANGUAGE is a priority list; it counts only when a locale is set at all.
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::stringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ':'))
      if (!part.empty()) add(part);
  }
  // The first of these that is set and not empty wins, and the rest are ignored. With LANGUAGE
  // "de:en_GB" and LANG "de_DE.UTF-8" the result is "de", "en-GB", "de-DE".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      add(value);
      break;
    }
  }
  if (out.empty()) out.push_back("en");
  return out;
}

void DeviceFacts::sleepMs(int ms) const {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ScreenSize DeviceFacts::screenSize() const {
  const DeviceProfile profile = deviceProfile();
  return {profile.width, profile.height};
}

// The model name of the device profile's machine identifier.
std::string DeviceFacts::platformString() const {
  try {
    const std::string name = UIDeviceHardware::platformString();
    return name.empty() ? std::string(kDefaultPlatformName) : name;
  } catch (...) {
    return kDefaultPlatformName;
  }
}

ScreenSize SettableDeviceFacts::screenSize() const {
  {
    // The inner block releases mutex_ before the base class is asked, which takes the device
    // profile's own lock; the two are never held together here.
    std::lock_guard<std::mutex> lock(mutex_);
    if (size_) return *size_;
  }
  return DeviceFacts::screenSize();
}

// Unlike the base class, this does not follow the device profile: the name stays the default until
// setPlatformString() changes it.
std::string SettableDeviceFacts::platformString() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return platform_;
}

void SettableDeviceFacts::setScreenSize(ScreenSize size) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_ = size;
}

void SettableDeviceFacts::setPlatformString(std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  platform_ = std::move(name);
}

std::optional<std::string> SettableDeviceFacts::vendorIdentifier() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return vendorId_;
}

std::string SettableDeviceFacts::model() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_;
}

std::string SettableDeviceFacts::systemName() const { return "Linux"; }

std::string SettableDeviceFacts::systemVersion() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return systemVersion_;
}

std::string SettableDeviceFacts::deviceName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return deviceName_;
}

std::vector<std::string> SettableDeviceFacts::preferredLanguages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return languages_;
}

// Returns without waiting. Zero and negative times add nothing, so the total never goes down by a
// call.
void SettableDeviceFacts::sleepMs(int ms) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ms > 0) slept_ += ms;
}

void SettableDeviceFacts::setVendorIdentifier(std::optional<std::string> id) {
  std::lock_guard<std::mutex> lock(mutex_);
  vendorId_ = std::move(id);
}

void SettableDeviceFacts::setModel(std::string model) {
  std::lock_guard<std::mutex> lock(mutex_);
  model_ = std::move(model);
}

void SettableDeviceFacts::setSystemVersion(std::string version) {
  std::lock_guard<std::mutex> lock(mutex_);
  systemVersion_ = std::move(version);
}

void SettableDeviceFacts::setDeviceName(std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  deviceName_ = std::move(name);
}

void SettableDeviceFacts::setPreferredLanguages(std::vector<std::string> languages) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty list is replaced by "en", keeping the promise that preferredLanguages() is never
  // empty.
  languages_ = languages.empty() ? std::vector<std::string>{"en"} : std::move(languages);
}

long long SettableDeviceFacts::sleptMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slept_;
}

// The caller shares ownership, so the instance it got stays alive even if setDeviceFacts()
// replaces it meanwhile.
std::shared_ptr<DeviceFacts> deviceFacts() { return serviceSlot<DeviceFacts>().get(); }

void setDeviceFacts(std::shared_ptr<DeviceFacts> facts) { serviceSlot<DeviceFacts>().set(std::move(facts)); }

}  // namespace platform
