// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "platform/Base64.h"
#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "platform/DataFolderNotice.h"
#include "platform/Json.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kFileName = "UserDefaults.json";
constexpr const char* kHeldFileName = "UserDefaults.held.json";
constexpr const char* kDataTag = "$data";
constexpr const char* kDateTag = "$date";

// Dates beyond this many milliseconds from 1970 (about ±285 years) cannot be held.
constexpr int64_t kMaxDateMs = 9'000'000'000'000LL;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isTagged(const Json& value) {
  if (!value.is_object() || value.size() != 1) return false;
  auto it = value.begin();
  return (it.key() == kDataTag && it.value().is_string()) || (it.key() == kDateTag && it.value().is_number());
}

// The leading integer of a text: white space, an optional sign, digits.
// Overflow saturates; no digits gives 0.
int64_t leadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  bool saturated = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (saturated || magnitude > (limit - digit) / 10) {
      saturated = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  if (negative) return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                                         : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

// The leading decimal number of a text: white space, an optional sign, digits
// with an optional fraction, an optional exponent. No digits gives 0. Does not
// depend on the process locale.
double leadingDouble(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  size_t intDigits = 0, fracDigits = 0;
  int64_t leadingZeros = 0;  // zeros before the first significant digit
  bool significant = false;
  int64_t significantIntDigits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i, ++intDigits) {
    if (text[i] != '0') significant = true;
    if (significant) ++significantIntDigits;
  }
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    for (; j < text.size() && isDigit(text[j]); ++j, ++fracDigits) {
      if (!significant) {
        if (text[j] == '0') ++leadingZeros;
        else significant = true;
      }
    }
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) return 0.0;
  int64_t exponent = 0;
  bool negativeExponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    if (j < text.size() && isDigit(text[j])) {
      for (; j < text.size() && isDigit(text[j]); ++j)
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
      negativeExponent = expNegative;
      i = j;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (!significant) value = 0.0;
    else {
      // Decimal magnitude decides between overflow and underflow.
      const int64_t magnitude =
          (significantIntDigits > 0 ? significantIntDigits : -leadingZeros) + (negativeExponent ? -exponent : exponent);
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

int64_t integerFromDouble(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

std::string textFromDouble(double d) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  if (result.ec != std::errc()) return std::string();
  return std::string(buffer, result.ptr);
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

struct StandardSlot {
  std::mutex mutex;
  std::unique_ptr<UserDefaults> instance;
};

StandardSlot& standardSlot() {
  static StandardSlot slot;
  return slot;
}

}  // namespace

// ---------------------------------------------------------------- the shared store

UserDefaults& UserDefaults::standard() {
  StandardSlot& slot = standardSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.instance) slot.instance = std::make_unique<UserDefaults>(Paths::documents());
  return *slot.instance;
}

void UserDefaults::resetForTesting(const std::string& folder) {
  StandardSlot& slot = standardSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.instance) {
    slot.instance = std::make_unique<UserDefaults>(folder);
    return;
  }
  // The instance stays in place so references to standard() remain valid.
  UserDefaults& defaults = *slot.instance;
  std::lock_guard<std::mutex> storeLock(defaults.mutex_);
  defaults.folder_ = folder;
  defaults.load();
}

// ---------------------------------------------------------------- construction and file

UserDefaults::UserDefaults(std::string folder) : folder_(std::move(folder)), values_(Json::object()) {
  std::lock_guard<std::mutex> lock(mutex_);
  load();
}

std::string UserDefaults::folder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return folder_;
}

std::string UserDefaults::filePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (fs::path(folder_) / kFileName).string();
}

namespace {

std::optional<Json> storeObject(const std::string& text) {
  std::optional<Json> parsed = parseJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

// The held changes' file: a list of [key, value] pairs in their order, a
// null value for a removal.
std::optional<Json> heldChanges(const std::string& text) {
  std::optional<Json> parsed = parseJson(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  for (const Json& change : *parsed) {
    if (!change.is_array() || change.size() != 2 || !change[0].is_string()) return std::nullopt;
  }
  return parsed;
}

using Changes = std::vector<std::pair<std::string, Json>>;

// The changes a held changes' file holds (read by heldChanges).
Changes changesOf(const std::optional<Json>& held) {
  Changes changes;
  if (held) {
    for (const Json& change : *held) changes.emplace_back(change[0].get<std::string>(), change[1]);
  }
  return changes;
}

void replay(Json& values, const Changes& changes) {
  for (const auto& [key, value] : changes) {
    if (value.is_null()) values.erase(key);
    else values[key] = value;
  }
}

}  // namespace

std::string UserDefaults::heldPath() const { return (fs::path(folder_) / kHeldFileName).string(); }

std::string UserDefaults::heldText() const {
  Json list = Json::array();
  for (const auto& [key, value] : changes_) list.push_back(Json::array({key, value}));
  return dumpJson(list) + "\n";
}

void UserDefaults::load() {
  values_ = Json::object();
  // The changes held from a session that could not read the file come
  // first: they are laid over the file once it is read.
  const StoredFile held = readStoredFile(heldPath(), heldChanges);
  heldUnread_ = !held.writable();
  heldOnDisk_ = held.state == StoredRead::read;
  changes_ = changesOf(held.value);
  const StoredFile stored = readStoredFile((fs::path(folder_) / kFileName).string(), storeObject);
  // A file that cannot be read now is kept: nothing is written over it
  // until it has been read.
  unread_ = !stored.writable();
  setAsideAs_ = stored.asideAs;
  if (stored.value) values_ = *stored.value;
  replay(values_, changes_);
  if (!unread_) changes_.clear();
}

void UserDefaults::record(const std::string& key, const Json& value) {
  if (!unread_) return;
  std::erase_if(changes_, [&key](const auto& change) { return change.first == key; });
  changes_.emplace_back(key, value);
}

bool UserDefaults::isUnread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unread_;
}

std::string UserDefaults::setAsideAs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return setAsideAs_;
}

void UserDefaults::setValuesWhileUnread(Json values) {
  std::lock_guard<std::mutex> lock(mutex_);
  whileUnread_ = values.is_object() ? std::move(values) : Json::object();
}

namespace {

// Whether the plain file at `path` holds exactly `content`.
bool fileHolds(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular || ec) return false;
  if (fs::file_size(path, ec) != content.size() || ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::string held(content.size(), '\0');
  return in && in.read(held.data(), static_cast<std::streamsize>(held.size())) && held == content;
}

}  // namespace

bool UserDefaults::synchronize() {
  std::string setAside;
  bool written = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    written = writeFile(setAside);
  }
  // A damaged file met now is said in the window as one met at the start.
  if (!setAside.empty()) DataFolderNotice::report(DataFolderProblem::settingsSetAside, setAside);
  return written;
}

bool UserDefaults::writeFile(std::string& setAside) {
  std::error_code ec;
  if (unread_) {
    // The file that could not be read at the start is read again; the
    // changes made since are replayed over its values in their order.
    const StoredFile stored = readStoredFile((fs::path(folder_) / kFileName).string(), storeObject);
    if (!stored.writable()) {
      holdChanges();
      return false;
    }
    if (!stored.asideAs.empty()) setAside = setAsideAs_ = stored.asideAs;
    Json merged = stored.value.value_or(Json::object());
    replay(merged, changes_);
    values_ = std::move(merged);
    changes_.clear();
    unread_ = false;
  }
  const std::string text = dumpJsonPretty(values_);
  if (text.empty()) return false;
  fs::create_directories(folder_, ec);
  const fs::path path = fs::path(folder_) / kFileName;
  // The file already written with these values is kept: writing it again
  // would only wait for the disk.
  const std::string content = text + "\n";
  if (!fileHolds(path, content) && !writeFileAtomically(path.string(), content).written) {
    sayWriteFailed(path.string(), std::strerror(errno));
    return false;
  }
  // The held changes are in the file now.
  if (heldOnDisk_ && !heldUnread_ && ::unlink(heldPath().c_str()) == 0) heldOnDisk_ = false;
  return true;
}

void UserDefaults::holdChanges() {
  // A held file that cannot be read is not written over; nothing to hold
  // is no file.
  if (heldUnread_ || (changes_.empty() && !heldOnDisk_)) return;
  const std::string path = heldPath();
  const std::string content = heldText();
  if (fileHolds(path, content)) return;
  if (writeFileAtomically(path, content).written) {
    heldOnDisk_ = true;
    return;
  }
  sayWriteFailed(path, std::strerror(errno));
}

std::vector<std::string> UserDefaults::unsavedKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> keys;
  if (unread_) {
    // Kept: a change the held changes' file holds.
    const Changes onDisk = heldUnread_ ? Changes{} : changesOf(readStoredFile(heldPath(), heldChanges).value);
    for (const auto& change : changes_) {
      if (std::find(onDisk.begin(), onDisk.end(), change) == onDisk.end()) keys.push_back(change.first);
    }
    return keys;
  }
  // What the next start reads: the file, and the held changes laid over it.
  const StoredFile stored = readStoredFile((fs::path(folder_) / kFileName).string(), storeObject);
  Json next = stored.value.value_or(Json::object());
  if (heldOnDisk_) replay(next, changesOf(readStoredFile(heldPath(), heldChanges).value));
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    auto there = next.find(it.key());
    if (there == next.end() || *there != it.value()) keys.push_back(it.key());
  }
  for (auto it = next.begin(); it != next.end(); ++it) {
    if (!values_.contains(it.key())) keys.push_back(it.key());
  }
  return keys;
}

// ---------------------------------------------------------------- stored forms

Json UserDefaults::dataValue(const Bytes& bytes) { return Json{{kDataTag, base64Encode(bytes)}}; }

Json UserDefaults::dateValue(Date date) { return Json{{kDateTag, millisecondsSinceEpoch(date)}}; }

std::optional<Bytes> UserDefaults::bytesFromValue(const Json& value) {
  if (!isTagged(value) || !value.contains(kDataTag)) return std::nullopt;
  const std::string& text = value.at(kDataTag).get_ref<const std::string&>();
  if (text.empty()) return Bytes();
  return base64Decode(text);
}

std::optional<Date> UserDefaults::dateFromValue(const Json& value) {
  if (!isTagged(value) || !value.contains(kDateTag)) return std::nullopt;
  const Json& ms = value.at(kDateTag);
  int64_t millis = 0;
  if (ms.is_number_integer() && !ms.is_number_unsigned()) {
    millis = ms.get<int64_t>();
  } else if (ms.is_number_unsigned()) {
    if (ms.get<uint64_t>() > static_cast<uint64_t>(kMaxDateMs)) return std::nullopt;
    millis = static_cast<int64_t>(ms.get<uint64_t>());
  } else {
    const double d = ms.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(kMaxDateMs)) return std::nullopt;
    millis = static_cast<int64_t>(std::floor(d));
  }
  if (millis > kMaxDateMs || millis < -kMaxDateMs) return std::nullopt;
  return dateFromMilliseconds(millis);
}

// ---------------------------------------------------------------- setters

void UserDefaults::store(const std::string& key, Json value) {
  std::lock_guard<std::mutex> lock(mutex_);
  record(key, value);
  if (value.is_null()) values_.erase(key);
  else values_[key] = std::move(value);
}

void UserDefaults::setObject(const std::string& key, const Json& value) { store(key, value); }
void UserDefaults::setString(const std::string& key, const std::string& value) { store(key, Json(value)); }
void UserDefaults::setInteger(const std::string& key, int64_t value) { store(key, Json(value)); }
void UserDefaults::setDouble(const std::string& key, double value) { store(key, Json(value)); }
void UserDefaults::setBool(const std::string& key, bool value) { store(key, Json(value)); }
void UserDefaults::setData(const std::string& key, const Bytes& value) { store(key, dataValue(value)); }
void UserDefaults::setDate(const std::string& key, Date value) { store(key, dateValue(value)); }

void UserDefaults::setArray(const std::string& key, const Json& value) {
  if (value.is_null()) store(key, Json::array());
  else if (value.is_array()) store(key, value);
}

void UserDefaults::setDictionary(const std::string& key, const Json& value) {
  if (value.is_null()) store(key, Json::object());
  else if (value.is_object()) store(key, value);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  record(key, Json());
  values_.erase(key);
}

// ---------------------------------------------------------------- readers

std::optional<Json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) return *it;
  // While the file is unread, a key not changed since answers its stand-in.
  if (!unread_ || std::any_of(changes_.begin(), changes_.end(), [&key](const auto& c) { return c.first == key; }))
    return std::nullopt;
  auto standIn = whileUnread_.find(key);
  if (standIn == whileUnread_.end()) return std::nullopt;
  return *standIn;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  const std::optional<Json> value = objectForKey(key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number_unsigned()) return std::to_string(value->get<uint64_t>());
  if (value->is_number_integer()) return std::to_string(value->get<int64_t>());
  if (value->is_number_float()) return textFromDouble(value->get<double>());
  return std::nullopt;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  const std::optional<Json> value = objectForKey(key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_unsigned()) {
    const uint64_t u = value->get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                           : static_cast<int64_t>(u);
  }
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) return integerFromDouble(value->get<double>());
  if (value->is_string()) return leadingInteger(value->get_ref<const std::string&>());
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  const std::optional<Json> value = objectForKey(key);
  if (!value) return 0.0;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return leadingDouble(value->get_ref<const std::string&>());
  return 0.0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  const std::optional<Json> value = objectForKey(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number_unsigned()) return value->get<uint64_t>() != 0;
  if (value->is_number_integer()) return value->get<int64_t>() != 0;
  if (value->is_number_float()) return value->get<double>() != 0.0;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    return equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true") || text == "1";
  }
  return false;
}

std::optional<Json> UserDefaults::arrayForKey(const std::string& key) const {
  std::optional<Json> value = objectForKey(key);
  if (!value || !value->is_array()) return std::nullopt;
  return value;
}

std::optional<Json> UserDefaults::dictionaryForKey(const std::string& key) const {
  std::optional<Json> value = objectForKey(key);
  if (!value || !value->is_object() || isTagged(*value)) return std::nullopt;
  return value;
}

std::optional<Bytes> UserDefaults::dataForKey(const std::string& key) const {
  const std::optional<Json> value = objectForKey(key);
  if (!value) return std::nullopt;
  return bytesFromValue(*value);
}

std::optional<Date> UserDefaults::dateForKey(const std::string& key) const {
  const std::optional<Json> value = objectForKey(key);
  if (!value) return std::nullopt;
  return dateFromValue(*value);
}

Json UserDefaults::dictionaryRepresentation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_;
}

}  // namespace platform
