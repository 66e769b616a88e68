// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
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

// The held changes' file: a list of changes in their order. A change is
// [key, value] (the key set to the value; a null value for a removal) or
// [key, edit, "edit"] (a list or an object edited: see editOf).
std::optional<Json> heldChanges(const std::string& text) {
  std::optional<Json> parsed = parseJson(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  for (const Json& change : *parsed) {
    if (!change.is_array() || change.size() < 2 || !change[0].is_string()) return std::nullopt;
    if (change.size() == 2) continue;
    if (change.size() != 3 || change[2] != "edit" || !change[1].is_object() || change[1].size() != 1) return std::nullopt;
    const auto kind = change[1].begin();
    if ((kind.key() != "list" && kind.key() != "dict") || !kind.value().is_array()) return std::nullopt;
  }
  return parsed;
}

// The changes a held changes' file holds (read by heldChanges).
UserDefaults::Changes changesOf(const std::optional<Json>& held) {
  UserDefaults::Changes changes;
  if (held) {
    for (const Json& change : *held)
      changes.push_back({change[0].get<std::string>(), change[1], change.size() == 3});
  }
  return changes;
}

// ------------------------------------------------ edits of lists and objects
//
// What the user did to a list or an object while the file could not be read
// is held as an edit, laid over the file's value once it is read, so that
// nothing the user did not touch is replaced:
//   {"list": [["add", item], ["remove", item], ...]}: an item added takes the
//     place of the same item in the list (see sameItem), else is appended;
//     an item removed goes, with every copy of the same item;
//   {"dict": [["set", key, value], ["unset", key], ["edit", key, edit], ...]}:
//     a member set, removed, or itself a list or object edited.
// A value of another kind under the key is replaced by the edit laid over
// an empty value of its kind.

bool isPlainObject(const Json& value) { return value.is_object() && !isTagged(value); }
bool isCollection(const Json& value) { return value.is_array() || isPlainObject(value); }
bool sameKind(const Json& a, const Json& b) { return (a.is_array() && b.is_array()) || (isPlainObject(a) && isPlainObject(b)); }
Json emptyOfKind(const Json& value) { return value.is_array() ? Json::array() : Json::object(); }

// What names a record kept as an item of a list (a device's address, its
// token, a hub's group), the first of them it has; nothing for other items.
std::optional<Json> identityOf(const Json& item) {
  if (!isPlainObject(item)) return std::nullopt;
  for (const char* member : {"mac", "token", "groupId"}) {
    auto it = item.find(member);
    if (it == item.end() || it->is_null() || it->is_structured()) continue;
    if (it->is_string()) {
      std::string text = it->get<std::string>();
      if (text.empty()) continue;
      for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return Json::array({member, text});
    }
    return Json::array({member, *it});
  }
  return std::nullopt;
}

// Whether two items of a list stand for the same thing: equal, or records
// of the same name (one changed since the other was written).
bool sameItem(const Json& a, const Json& b) {
  if (a == b) return true;
  const auto identity = identityOf(a);
  return identity && identity == identityOf(b);
}

bool holds(const Json& list, const Json& item) { return std::find(list.begin(), list.end(), item) != list.end(); }

bool editDoesNothing(const Json& edit) { return edit.begin().value().empty(); }

// The edit that makes `before` into `after` (both lists, or both objects).
Json editOf(const Json& before, const Json& after) {
  Json ops = Json::array();
  if (after.is_array()) {
    for (const Json& item : before) {
      if (holds(after, item)) continue;
      // One changed is added in its new form below, in the old one's place.
      if (std::none_of(after.begin(), after.end(), [&item](const Json& kept) { return sameItem(item, kept); }))
        ops.push_back(Json::array({"remove", item}));
    }
    for (const Json& item : after)
      if (!holds(before, item)) ops.push_back(Json::array({"add", item}));
    return Json{{"list", ops}};
  }
  for (auto it = after.begin(); it != after.end(); ++it) {
    auto was = before.find(it.key());
    if (was != before.end() && *was == it.value()) continue;
    if (was != before.end() && isCollection(it.value()) && sameKind(*was, it.value())) {
      // Only what was done to it; a change that leaves it the same list
      // (a copy of an item dropped) is nothing to lay.
      Json edit = editOf(*was, it.value());
      if (!editDoesNothing(edit)) ops.push_back(Json::array({"edit", it.key(), std::move(edit)}));
    } else if (was == before.end() && isCollection(it.value())) {
      ops.push_back(Json::array({"edit", it.key(), editOf(emptyOfKind(it.value()), it.value())}));
    } else {
      ops.push_back(Json::array({"set", it.key(), it.value()}));
    }
  }
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (after.contains(it.key())) continue;
    // A list or an object taken away loses what the user saw of it (an
    // empty one nothing: the file's stays, and none is made where it has none).
    if (isCollection(it.value())) {
      Json edit = editOf(it.value(), emptyOfKind(it.value()));
      if (!editDoesNothing(edit)) ops.push_back(Json::array({"edit", it.key(), std::move(edit)}));
    } else {
      ops.push_back(Json::array({"unset", it.key()}));
    }
  }
  return Json{{"dict", ops}};
}

// Whether `edit` has the shape editOf writes: {"list": [...]} or {"dict": [...]}.
bool isEdit(const Json& edit) {
  if (!edit.is_object() || edit.size() != 1 || !edit.begin().value().is_array()) return false;
  return edit.begin().key() == "list" || edit.begin().key() == "dict";
}

// Whether `edit` only takes things away (items removed, members unset, down
// into nested edits): laid where there is nothing, it makes nothing.
bool onlyTakesAway(const Json& edit) {
  if (!isEdit(edit)) return true;
  for (const Json& op : edit.begin().value()) {
    if (!op.is_array() || op.empty() || !op[0].is_string()) continue;
    if (op[0] == "remove" || op[0] == "unset") continue;
    if (op[0] == "edit" && op.size() == 3 && onlyTakesAway(op[2])) continue;
    return false;
  }
  return true;
}

// `value` with `edit` laid over it. Operations of a shape not written by
// editOf are skipped: one of them never puts anything in a member's place
// (a nested edit of another shape leaves the member as the file holds it).
void applyEdit(Json& value, const Json& edit) {
  if (!isEdit(edit)) return;
  const std::string& kind = edit.begin().key();
  const Json& ops = edit.begin().value();
  if (kind == "list") {
    if (!value.is_array()) value = Json::array();
    for (const Json& op : ops) {
      if (!op.is_array() || op.size() != 2 || !op[0].is_string()) continue;
      if (op[0] != "add" && op[0] != "remove") continue;
      // The same item goes; one added stands where the first of them stood.
      Json kept = Json::array();
      std::optional<size_t> place;
      for (Json& item : value) {
        if (!sameItem(item, op[1])) kept.push_back(std::move(item));
        else if (!place) place = kept.size();
      }
      if (op[0] == "add") kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(place.value_or(kept.size())), op[1]);
      value = std::move(kept);
    }
  } else if (kind == "dict") {
    if (!isPlainObject(value)) value = Json::object();
    for (const Json& op : ops) {
      if (!op.is_array() || op.size() < 2 || !op[0].is_string() || !op[1].is_string()) continue;
      const std::string& key = op[1].get_ref<const std::string&>();
      if (op[0] == "set" && op.size() == 3) value[key] = op[2];
      else if (op[0] == "unset" && op.size() == 2) value.erase(key);
      else if (op[0] == "edit" && op.size() == 3 && isEdit(op[2])) {
        if (!value.contains(key) && onlyTakesAway(op[2])) continue;
        Json member = value.contains(key) ? value[key] : Json();
        applyEdit(member, op[2]);
        value[key] = std::move(member);
      }
    }
  }
}

void replay(Json& values, const UserDefaults::Changes& changes) {
  for (const auto& change : changes) {
    if (change.edit) {
      if (!isEdit(change.value)) continue;
      if (!values.contains(change.key) && onlyTakesAway(change.value)) continue;
      Json value = values.contains(change.key) ? values[change.key] : Json();
      applyEdit(value, change.value);
      values[change.key] = std::move(value);
    } else if (change.value.is_null()) {
      // A list or an object the session never showed is not the user's to
      // take away: what the user saw of one is removed by an edit.
      if (auto it = values.find(change.key); it != values.end() && isCollection(*it)) continue;
      values.erase(change.key);
    } else {
      values[change.key] = change.value;
    }
  }
}

// The keys `changes` touch, each once, in order.
std::vector<std::string> keysOf(const UserDefaults::Changes& changes) {
  std::vector<std::string> keys;
  for (const auto& change : changes)
    if (std::find(keys.begin(), keys.end(), change.key) == keys.end()) keys.push_back(change.key);
  return keys;
}

// The members of the settings file naming the held changes' file that was
// there when the settings were written: bookkeeping of this class, never a
// setting, and dropped on reading. "Taken": its changes are in the settings
// (it was laid over them, and its removal had not happened yet or failed);
// "seen": they are not (it could not be read then).
constexpr const char* kHeldTakenMember = "__heldChangesTaken";
constexpr const char* kHeldMarkMember = "__heldChangesSeen";

// What tells the held changes' file at `path` from any other without
// reading it: its inode, size and modification time. Nothing when absent.
std::optional<std::string> fingerprintOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// What the settings file says of the held changes' file.
struct HeldMarks {
  std::optional<std::string> taken;
  std::optional<std::string> seen;
};

// The settings as read, without the bookkeeping members; their values apart.
HeldMarks takeHeldMarks(std::optional<Json>& settings) {
  HeldMarks marks;
  if (!settings || !settings->is_object()) return marks;
  for (auto [member, mark] : {std::pair{kHeldTakenMember, &marks.taken}, std::pair{kHeldMarkMember, &marks.seen}}) {
    auto it = settings->find(member);
    if (it == settings->end()) continue;
    if (it->is_string()) *mark = it->get<std::string>();
    settings->erase(it);
  }
  return marks;
}

// The settings file of `folder` as read, its bookkeeping members taken out
// (their values to `marks`): the one way this class reads the file.
StoredFile readSettingsFile(const std::string& folder, HeldMarks* marks = nullptr) {
  StoredFile stored = readStoredFile((fs::path(folder) / kFileName).string(), storeObject);
  HeldMarks taken = takeHeldMarks(stored.value);
  if (marks) *marks = std::move(taken);
  return stored;
}

}  // namespace

std::string UserDefaults::heldPath() const { return (fs::path(folder_) / kHeldFileName).string(); }

std::string UserDefaults::heldText() const {
  Json list = Json::array();
  for (const auto& change : changes_) {
    if (change.edit) list.push_back(Json::array({change.key, change.value, "edit"}));
    else list.push_back(Json::array({change.key, change.value}));
  }
  return dumpJson(list) + "\n";
}

void UserDefaults::load() {
  values_ = Json::object();
  refused_.clear();
  heldAside_ = HeldAside{};
  const std::string file = (fs::path(folder_) / kFileName).string();
  const std::string held = heldPath();
  // The changes held from a session that could not read the file come
  // first: they are laid over the file once it is read.
  const StoredFile heldFile = readStoredFile(held, heldChanges);
  heldUnread_ = !heldFile.writable();
  heldOnDisk_ = heldFile.state == StoredRead::read;
  changes_ = changesOf(heldFile.value);
  if (heldFile.state == StoredRead::damaged) {
    // Kept aside whole; what could be read of it is said.
    heldAside_.asideAs = heldFile.asideAs;
    if (const auto text = readWholeFile(heldFile.asideAs)) {
      if (const auto list = parseJson(*text); list && list->is_array()) {
        for (const Json& change : *list)
          if (change.is_array() && !change.empty() && change[0].is_string()) {
            const std::string key = change[0].get<std::string>();
            if (std::find(heldAside_.keys.begin(), heldAside_.keys.end(), key) == heldAside_.keys.end())
              heldAside_.keys.push_back(key);
          }
      }
    }
  }
  HeldMarks marks;
  const StoredFile stored = readSettingsFile(folder_, &marks);
  const std::optional<std::string> heldPrint = fingerprintOf(held);
  heldTaken_ = false;
  if ((heldOnDisk_ || heldUnread_) && heldPrint && marks.taken == heldPrint) {
    // The settings were written with these very changes laid over them; the
    // held file outlived the write (its removal failed, or the process ended
    // between the two). Its changes are in effect: nothing is laid again,
    // and nothing is said as lost. It goes now, or at a later write.
    changes_.clear();
    if (::unlink(held.c_str()) == 0 || errno == ENOENT) {
      heldOnDisk_ = false;
      heldUnread_ = false;
    } else {
      heldTaken_ = true;
    }
  } else if (heldOnDisk_ && marks.seen && marks.seen == heldPrint) {
    // Held changes are never laid over settings written while this very
    // file was there (a replay that could not remove it, a start that could
    // not read it): kept aside, and said. A settings file put back from a
    // copy names no such file, and takes the changes.
    const std::string aside = moveAside(held);
    std::cerr << held << " is older than " << file << ": not laid over it"
              << (aside.empty() ? std::string() : ", kept as " + aside) << "\n";
    heldAside_.asideAs = aside.empty() ? held : aside;
    heldAside_.keys = keysOf(changes_);
    heldAside_.older = true;
    changes_.clear();
    heldOnDisk_ = false;
    // One that could not be moved is not written over, nor read again.
    heldUnread_ = aside.empty();
  }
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
  // What the user saw under the key before this change.
  std::optional<Json> before;
  if (auto it = values_.find(key); it != values_.end()) before = *it;
  else if (std::none_of(changes_.begin(), changes_.end(), [&key](const Change& c) { return c.key == key; }))
    if (auto standIn = whileUnread_.find(key); standIn != whileUnread_.end()) before = *standIn;
  // A list or an object is held as what was done to it.
  std::optional<Json> edit;
  if (value.is_null() && before && isCollection(*before)) edit = editOf(*before, emptyOfKind(*before));
  else if (isCollection(value) && (!before || sameKind(*before, value)))
    edit = editOf(before ? *before : emptyOfKind(value), value);
  if (!edit) {
    std::erase_if(changes_, [&key](const Change& change) { return change.key == key; });
    changes_.push_back({key, value, false});
    return;
  }
  if (editDoesNothing(*edit)) {
    // An empty stand-in removed: nothing to lay over the file's list or
    // object, but the key answers nothing from now on (see objectForKey).
    if (value.is_null() && std::none_of(changes_.begin(), changes_.end(), [&key](const Change& c) { return c.key == key; }))
      changes_.push_back({key, Json(), false});
    return;
  }
  // Joined to the key's last change when that is an edit of the same kind.
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
    if (it->key != key) continue;
    if (it->edit && it->value.begin().key() == edit->begin().key()) {
      Json& ops = it->value.begin().value();
      for (Json& op : edit->begin().value()) ops.push_back(std::move(op));
      return;
    }
    break;
  }
  changes_.push_back({key, std::move(*edit), true});
}

UserDefaults::HeldAside UserDefaults::heldSetAside() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heldAside_;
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
    if (written) refused_.clear();
  }
  // A damaged file met now is said in the window as one met at the start.
  if (!setAside.empty()) DataFolderNotice::report(DataFolderProblem::settingsSetAside, setAside);
  return written;
}

bool UserDefaults::writeFile(std::string& setAside, bool* held) {
  std::error_code ec;
  if (unread_) {
    // The file that could not be read at the start is read again; the
    // changes made since are replayed over its values in their order.
    const StoredFile stored = readSettingsFile(folder_);
    if (!stored.writable()) {
      const bool holds = holdChanges();
      if (held) *held = holds;
      return false;
    }
    if (!stored.asideAs.empty()) setAside = setAsideAs_ = stored.asideAs;
    Json merged = stored.value.value_or(Json::object());
    replay(merged, changes_);
    values_ = std::move(merged);
    changes_.clear();
    unread_ = false;
  }
  // A held changes' file still there is named in the settings before it is
  // removed: the next start does not lay it over what they now hold, and
  // knows whether its changes are among them (taken in) or not (seen, not
  // read), whatever happens between this write and the removal.
  const bool taken = heldTaken_ || (heldOnDisk_ && !heldUnread_);
  std::optional<std::string> heldMark;
  if (taken || heldUnread_) heldMark = fingerprintOf(heldPath());
  Json written = values_;
  if (heldMark) written[taken ? kHeldTakenMember : kHeldMarkMember] = *heldMark;
  const std::string text = dumpJsonPretty(written);
  if (text.empty()) return false;
  fs::create_directories(folder_, ec);
  const fs::path path = fs::path(folder_) / kFileName;
  // The file already written with these values is kept: writing it again
  // would only wait for the disk.
  const std::string content = text + "\n";
  if (!fileHolds(path, content)) {
    ++filesWritten_;
    if (!writeFileAtomically(path.string(), content).written) {
      const int error = errno;
      sayWriteFailed(path.string(), std::strerror(error));
      errno = error;
      return false;
    }
  }
  // The held changes are in the file now. One that cannot be removed is
  // named in it as taken in: never laid again, never said as lost.
  if (taken && heldMark) {
    heldTaken_ = true;
    if (::unlink(heldPath().c_str()) == 0 || errno == ENOENT) {
      heldOnDisk_ = false;
      heldUnread_ = false;
      heldTaken_ = false;
    } else {
      sayWriteFailed(heldPath(), std::string("not removed: ") + std::strerror(errno));
    }
  } else if (taken) {
    // Gone meanwhile.
    heldOnDisk_ = false;
    heldTaken_ = false;
  }
  return true;
}

bool UserDefaults::holdChanges() {
  // A held file that cannot be read is not written over; nothing to hold
  // is no file.
  if (heldUnread_) return changes_.empty();
  if (changes_.empty() && !heldOnDisk_) return true;
  const std::string path = heldPath();
  const std::string content = heldText();
  if (fileHolds(path, content)) return true;
  ++filesWritten_;
  if (writeFileAtomically(path, content).written) {
    heldOnDisk_ = true;
    heldTaken_ = false;  // a new file, of changes not in the settings
    return true;
  }
  const int error = errno;
  sayWriteFailed(path, std::strerror(error));
  errno = error;
  return false;
}

uint64_t UserDefaults::filesWritten() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return filesWritten_;
}

std::vector<std::string> UserDefaults::unsavedKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> keys;
  if (unread_) {
    // Kept: a change the held changes' file holds.
    const Changes onDisk = heldUnread_ ? Changes{} : changesOf(readStoredFile(heldPath(), heldChanges).value);
    for (const auto& change : changes_) {
      if (std::find(onDisk.begin(), onDisk.end(), change) == onDisk.end()) keys.push_back(change.key);
    }
    return keys;
  }
  // What the next start reads: the file, and the held changes laid over it.
  const StoredFile stored = readSettingsFile(folder_);
  Json next = stored.value.value_or(Json::object());
  if (heldOnDisk_ && !heldTaken_) replay(next, changesOf(readStoredFile(heldPath(), heldChanges).value));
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

namespace {

std::mutex& refusalMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const UserDefaults::Refusal&)>& refusalObserver() {
  static std::function<void(const UserDefaults::Refusal&)> observer;
  return observer;
}

}  // namespace

void UserDefaults::setRefusalObserver(std::function<void(const Refusal&)> observer) {
  std::lock_guard<std::mutex> lock(refusalMutex());
  refusalObserver() = std::move(observer);
}

bool UserDefaults::keep(std::string& setAside) {
  bool held = false;
  if (writeFile(setAside, &held)) return true;
  // The file still unread: kept when the held changes' file holds it.
  return unread_ && held;
}

bool UserDefaults::answer(std::vector<std::string> keys, bool kept, int error, const std::string& setAside) {
  // A damaged file met now is said in the window as one met at the start.
  if (!setAside.empty()) DataFolderNotice::report(DataFolderProblem::settingsSetAside, setAside);
  if (kept) return true;
  std::function<void(const Refusal&)> observer;
  {
    std::lock_guard<std::mutex> lock(refusalMutex());
    observer = refusalObserver();
  }
  if (observer) observer(Refusal{folder(), std::move(keys), error});
  return false;
}

bool UserDefaults::store(const std::string& key, Json value) {
  Json values = Json::object();
  values[key] = std::move(value);
  return change(values);
}

bool UserDefaults::change(const Json& values) {
  std::string setAside;
  bool kept = false;
  int error = 0;
  std::vector<std::string> keys;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // What the change replaces, for taking it back when it is refused.
    Before before{Json::object(), unread_ ? changes_ : Changes{}};
    for (auto it = values.begin(); it != values.end(); ++it) {
      keys.push_back(it.key());
      if (auto was = values_.find(it.key()); was != values_.end()) before.values[it.key()] = *was;
      record(it.key(), it.value());
      if (it.value().is_null()) values_.erase(it.key());
      else values_[it.key()] = it.value();
    }
    kept = keep(setAside);
    error = kept ? 0 : errno;
    if (!kept) takeBack(keys, before);
    noteAnswer(keys, kept);
  }
  return answer(std::move(keys), kept, error, setAside);
}

void UserDefaults::takeBack(const std::vector<std::string>& keys, const Before& before) {
  if (unread_) {
    // Nothing is known of the file: memory goes back to what it held, the
    // held changes (kept in their own file) with it.
    changes_ = before.changes;
  } else {
    // What the next start reads: the file, with the held changes not taken
    // in yet laid over it. A file that cannot be read at this moment leaves
    // each key as it was before the change.
    const StoredFile stored = readSettingsFile(folder_);
    if (stored.writable()) {
      Json next = stored.value.value_or(Json::object());
      if (heldOnDisk_ && !heldTaken_) replay(next, changesOf(readStoredFile(heldPath(), heldChanges).value));
      for (const std::string& key : keys) {
        if (auto it = next.find(key); it != next.end()) values_[key] = *it;
        else values_.erase(key);
      }
      return;
    }
  }
  for (const std::string& key : keys) {
    if (auto it = before.values.find(key); it != before.values.end()) values_[key] = *it;
    else values_.erase(key);
  }
}

void UserDefaults::noteAnswer(const std::vector<std::string>& keys, bool kept) {
  // Kept: the file (or the held changes' file) holds all that memory holds.
  if (kept) refused_.clear();
  else
    for (const std::string& key : keys)
      if (std::find(refused_.begin(), refused_.end(), key) == refused_.end()) refused_.push_back(key);
}

std::vector<std::string> UserDefaults::refusedKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

bool UserDefaults::setObject(const std::string& key, const Json& value) { return store(key, value); }
bool UserDefaults::setString(const std::string& key, const std::string& value) { return store(key, Json(value)); }
bool UserDefaults::setInteger(const std::string& key, int64_t value) { return store(key, Json(value)); }
bool UserDefaults::setDouble(const std::string& key, double value) { return store(key, Json(value)); }
bool UserDefaults::setBool(const std::string& key, bool value) { return store(key, Json(value)); }
bool UserDefaults::setData(const std::string& key, const Bytes& value) { return store(key, dataValue(value)); }
bool UserDefaults::setDate(const std::string& key, Date value) { return store(key, dateValue(value)); }

bool UserDefaults::setArray(const std::string& key, const Json& value) {
  if (value.is_null()) return store(key, Json::array());
  if (value.is_array()) return store(key, value);
  return true;
}

bool UserDefaults::setDictionary(const std::string& key, const Json& value) {
  if (value.is_null()) return store(key, Json::object());
  if (value.is_object()) return store(key, value);
  return true;
}

bool UserDefaults::removeObjectForKey(const std::string& key) { return store(key, Json()); }

bool UserDefaults::setValues(const Json& values) {
  if (!values.is_object() || values.empty()) return true;
  return change(values);
}

// ---------------------------------------------------------------- readers

std::optional<Json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) return *it;
  // While the file is unread, a key not changed since answers its stand-in.
  if (!unread_ || std::any_of(changes_.begin(), changes_.end(), [&key](const auto& c) { return c.key == key; }))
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
