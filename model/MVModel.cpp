// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "net/MVNetUtil.h"
#include "platform/Json.h"
#include "platform/MVStringUtil.h"

// ---------------------------------------------------------------- the field-list cache

namespace {

// Process-wide: one computed list per class. Lists handed out stay valid for
// the life of the process, also after the cache has been emptied, so readers
// never hold a dangling list.
struct FieldListCache {
  // Guards both containers below. The pointer cached in each ModelClass is atomic and can be read
  // without this lock.
  std::mutex mutex;
  // The pointers refer to lists owned by `kept`, so emptying this map frees nothing.
  std::unordered_map<const ModelClass*, const ModelFieldList*> lists;
  // Entries are added but not removed. A class whose list is computed again after clearModelCache
  // gets a further entry, and the older list stays readable.
  std::vector<std::unique_ptr<ModelFieldList>> kept;
};

FieldListCache& fieldListCache() {
  static std::once_flag once;
  static FieldListCache* cache = nullptr;
  // The cache is allocated once and not deleted, so it can still be used while other static
  // objects are destroyed at exit.
  std::call_once(once, [] { cache = new FieldListCache(); });
  return *cache;
}

// The classes from `cls` up to, not including, `stop`, nearest MVModel first.
std::vector<const ModelClass*> classChain(const ModelClass* cls, const ModelClass* stop) {
  std::vector<const ModelClass*> chain;
  // The walk goes upwards from the class, and the return below reverses it. A null `stop` walks up
  // to the root.
  for (const ModelClass* c = cls; c != nullptr && c != stop; c = c->base()) chain.push_back(c);
  return {chain.rbegin(), chain.rend()};
}

std::unique_ptr<ModelFieldList> computeFieldList(const ModelClass* cls) {
  auto list = std::make_unique<ModelFieldList>();
  // MVModel is the stop, so the list starts with the fields of the class directly below it and
  // ends with those of `cls`.
  for (const ModelClass* c : classChain(cls, &MVModel::modelClass())) {
    const auto& own = c->ownFields();
    // Fields of one class are listed in reverse order of declaration: a base with a, b and a
    // subclass with c, d give b, a, d, c.
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
      list->names.push_back(it->name);
      // Points into the vector held by the class, so that vector must not change once a list has
      // been computed.
      list->fields.push_back(&*it);
      // A name declared again further down the hierarchy reaches the nearest declaration.
      list->byName[it->name] = &*it;
    }
  }
  return list;
}

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives the index of the first character that is not white space, or the text's size when there is
// none.
size_t skipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  return i;
}

// The decimal integer at the start of the text, after white space and an
// optional sign; the magnitude saturates at the largest 64-bit value.
struct LeadingInteger {
  bool negative = false;
  uint64_t magnitude = 0;
};

LeadingInteger leadingInteger(std::string_view text) {
  LeadingInteger out;
  size_t i = skipSpace(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    out.negative = text[i] == '-';
    ++i;
  }
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // The test is rearranged so that it cannot overflow itself. With 1844674407370955161 read so
    // far, a digit 5 still fits and gives exactly the maximum, while a 6 saturates. Once
    // saturated, the value stays at the maximum for the remaining digits.
    if (out.magnitude > (kMax - digit) / 10) {
      out.magnitude = kMax;
    } else {
      out.magnitude = out.magnitude * 10 + digit;
    }
  }
  return out;
}

int64_t leadingInt64(std::string_view text) {
  const LeadingInteger n = leadingInteger(text);
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (!n.negative) return n.magnitude > kMaxPositive ? std::numeric_limits<int64_t>::max()
                                                     : static_cast<int64_t>(n.magnitude);
  // Also covers a magnitude of exactly 2^63, whose result is the minimum. Returning here keeps the
  // negation below within range.
  if (n.magnitude > kMaxPositive) return std::numeric_limits<int64_t>::min();
  return -static_cast<int64_t>(n.magnitude);
}

// For a decimal number text (digits, fraction, exponent) too far from 1 for a
// double: true when it is huge rather than tiny.
bool magnitudeIsHuge(std::string_view number) {
  const size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  int64_t exponent = 0;
  if (e != std::string_view::npos) exponent = leadingInt64(number.substr(e + 1));
  // Without a decimal point, find gives npos and the whole mantissa counts as the integer part.
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t firstNonZero = mantissa.find_first_of("123456789");
  // A mantissa of zeros is zero whatever its exponent, so it is not huge.
  if (firstNonZero == std::string_view::npos) return false;
  // Decimal position of the leading digit: 1 for "1", 3 for "123", -1 for "0.01".
  const int64_t lead = firstNonZero < point ? static_cast<int64_t>(point - firstNonZero)
                                            : -static_cast<int64_t>(firstNonZero - point - 1);
  // Both terms are far from the limits of int64 in any text that fits in memory,
  // except a saturated exponent.
  if (exponent > 0 && lead > std::numeric_limits<int64_t>::max() - exponent) return true;
  // A saturated negative exponent plus a negative lead would pass below the int64 minimum. The sum
  // is certainly negative, so the number is tiny.
  if (exponent < 0 && lead < std::numeric_limits<int64_t>::min() - exponent) return false;
  // "123e400" has lead 3 and gives 403, so it is huge. "0.01e-400" has lead -1 and gives -401, so
  // it is tiny.
  return lead + exponent > 0;
}

// The decimal number (with fraction and exponent) at the start of the text,
// after white space; 0 when the text begins with none.
double leadingDouble(std::string_view text) {
  size_t i = skipSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The number is parsed from behind the sign, because from_chars does not accept a leading plus.
  // The sign is applied at the return.
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // At least one digit is needed before or after the point: ".5" is read, while "." and "-" give
  // 0.
  if (digits == 0) return 0.0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // The exponent belongs to the number only if a digit follows it, so "5e" and "5e+" are read as
    // 5.
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      end = j;
    }
  }
  double value = 0.0;
  // from_chars does not depend on the locale, so the decimal separator is a point on every system.
  const auto result = std::from_chars(text.data() + start, text.data() + end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: huge values give infinity, tiny ones 0.
    value = magnitudeIsHuge(text.substr(start, end - start)) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// True when, after white space and a sign or leading zeros, the text begins
// with Y, y, T, t or a digit 1–9.
bool textBool(std::string_view text) {
  // "-05" is true, because the sign and the zero are skipped and 5 remains. "000" and "0.5" are
  // false: after the zeros comes the end of the text or a point.
  size_t i = skipSpace(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}


bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The id in case-folded form: ASCII letters lowered, other valid UTF-8 by
// Unicode full case folding; invalid UTF-8 only ASCII-lowered.
std::string foldCase(std::string_view text) {
  // Invalid UTF-8 takes the ASCII path, so its other bytes stay as they are and remain distinct in
  // comparisons and hashes.
  if (isAscii(text) || !mvstring::isValidUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
  }
  std::string out;
  // Full case folding may change the length of a text, for example the German sharp s becomes
  // "ss".
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .foldCase(U_FOLD_CASE_DEFAULT)
      .toUTF8String(out);
  return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    // Comparing lengths first is valid here because lowering ASCII letters keeps the length; the
    // folded comparison below cannot take this shortcut.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
  }
  return foldCase(a) == foldCase(b);
}

// A double as an integer of type T: NaN gives 0, values beyond the range
// give its ends, the fraction is dropped.
template <class T>
T saturate(double d) {
  // NaN must be handled first: it fails both range tests below, and converting it to an integer is
  // undefined.
  if (std::isnan(d)) return 0;
  constexpr double kHigh = static_cast<double>(std::numeric_limits<T>::max());
  constexpr double kLow = static_cast<double>(std::numeric_limits<T>::min());
  // The comparison includes equality because the largest int64 has no exact double and becomes
  // 2^63, which would already be out of range for the cast.
  if (d >= kHigh) return std::numeric_limits<T>::max();
  if (d <= kLow) return std::numeric_limits<T>::min();
  return static_cast<T>(d);
}

// Numeric reading shared by the number kinds. `fromText` reads text for the
// target type; the other kinds of value follow one rule.
template <class T, class FromText>
bool readNumber(const Json& value, T& out, FromText fromText) {
  // A false result means null or discarded, and `out` then keeps its value. The other kinds write
  // `out`, with 0 for lists, maps and binary.
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      out = value.get<bool>() ? T(1) : T(0);
      return true;
    case Json::value_t::number_integer:
      // Integers are cast, not clamped: 4294967297 read into an int32 keeps its low 32 bits and
      // gives 1. Floating-point numbers are clamped further down, and text follows the rule of
      // `fromText`.
      out = static_cast<T>(value.get<int64_t>());
      return true;
    case Json::value_t::number_unsigned:
      out = static_cast<T>(value.get<uint64_t>());
      return true;
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      // Chosen at compile time, because saturate drops the fraction and would spoil a
      // floating-point target.
      if constexpr (std::is_floating_point_v<T>) {
        out = static_cast<T>(d);
      } else if constexpr (std::is_unsigned_v<T>) {
        // Negative values wrap, as negative integers do.
        out = d < 0 ? static_cast<T>(saturate<int64_t>(d)) : saturate<T>(d);
      } else {
        out = saturate<T>(d);
      }
      return true;
    }
    case Json::value_t::string:
      out = fromText(value.get_ref<const std::string&>());
      return true;
    default:  // binary, lists and maps
      out = T(0);
      return true;
  }
}

float doubleToFloat(double d) {
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
  // Values beyond the range of a float are mapped to infinity by hand, as the plain cast is
  // undefined for them.
  if (d > kMax) return std::numeric_limits<float>::infinity();
  if (d < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

std::string trimJsonText(const std::string& text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && isAsciiSpace(text[b])) ++b;
  while (e > b && isAsciiSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Steps shared by the jsonEncode forms: serialise the one-element list, drop
// its brackets and the white space around the value.
std::optional<std::string> encodeWrapped(const Json& list, unsigned options) {
  const std::string text =
      (options & MVJsonPretty) ? platform::dumpJsonPretty(list) : platform::dumpJson(list);
  // An empty list is written as two characters, "[]", and means there was no value to encode.
  if (text.size() < 3) return std::nullopt;
  // Cuts the first and last character: the list "[5]" gives "5".
  return trimJsonText(text.substr(1, text.size() - 2));
}

}  // namespace

// ---------------------------------------------------------------- fields and classes

bool isNumberKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int:
    case FieldKind::LongLong:
    case FieldKind::UInt64:
    case FieldKind::Char:
    case FieldKind::Bool:
    case FieldKind::Float:
    case FieldKind::Double:
      return true;
    default:
      return false;
  }
}

const ModelField* ModelFieldList::find(const std::string& name) const {
  // The name has to match exactly, including case; an unknown name gives null rather than an
  // error.
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

ModelClass::ModelClass(std::string name, const ModelClass* base, std::optional<std::string> tableName,
                       Factory factory, std::vector<ModelField> ownFields)
    : name_(std::move(name)),
      base_(base),
      tableName_(std::move(tableName)),
      factory_(factory),
      ownFields_(std::move(ownFields)) {}

std::optional<std::string> ModelClass::tableName() const {
  // The nearest table name upwards applies, so a subclass without its own shares the table of its
  // base. The id classes at the end of this file name no table.
  for (const ModelClass* c = this; c != nullptr; c = c->base_) {
    if (c->tableName_) return c->tableName_;
  }
  return std::nullopt;
}

std::shared_ptr<MVModel> ModelClass::newInstance() const {
  return factory_ ? factory_() : nullptr;
}

bool ModelClass::isKindOf(const ModelClass& other) const {
  for (const ModelClass* c = this; c != nullptr; c = c->base_) {
    // Classes are compared by address, which relies on there being one ModelClass object per
    // class.
    if (c == &other) return true;
  }
  return false;
}

const ModelFieldList& ModelClass::fieldList() const {
  // The usual path takes no lock. The acquire pairs with the release store below, so a thread that
  // sees the pointer also sees the finished list.
  if (const ModelFieldList* list = cached_.load(std::memory_order_acquire)) return *list;
  FieldListCache& cache = fieldListCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Looked up again under the lock, since another thread may have computed the list between the
  // check above and this point.
  auto it = cache.lists.find(this);
  if (it == cache.lists.end()) {
    // Runs with the mutex held, and that mutex is not recursive, so computing a list must not ask
    // for the fieldList of a class.
    cache.kept.push_back(computeFieldList(this));
    it = cache.lists.emplace(this, cache.kept.back().get()).first;
  }
  // Stored while the lock is still held, so clearModelCache cannot run between the map entry and
  // the cached pointer and leave the two out of step.
  cached_.store(it->second, std::memory_order_release);
  return *it->second;
}

// ---------------------------------------------------------------- MVModel: class

const ModelClass& MVModel::modelClass() {
  // The root of the hierarchy: it has no base, no table and no fields. The local static is created
  // on first call, which avoids depending on the order in which static objects are initialised.
  static const ModelClass cls("MVModel", nullptr, std::nullopt,
                              []() -> std::shared_ptr<MVModel> { return std::make_shared<MVModel>(); }, {});
  return cls;
}

std::shared_ptr<MVModel> MVModel::objectWithDictionary(const Json& dict) {
  auto object = std::make_shared<MVModel>();
  object->initWithDictionary(dict);
  return object;
}

std::vector<std::shared_ptr<MVModel>> MVModel::objectsWithDictionaryArray(const Json& list) {
  std::vector<std::shared_ptr<MVModel>> out;
  if (!list.is_array()) return out;
  for (const auto& item : list) {
    // Elements that are not objects are skipped, so the result may be shorter than the list and
    // its indexes need not match.
    if (item.is_object()) out.push_back(objectWithDictionary(item));
  }
  return out;
}

std::shared_ptr<MVModel> MVModel::objectWithSQLiteRow(const MVSQLiteRow& row) {
  return objectWithDictionary(row.values());
}

std::vector<std::shared_ptr<MVModel>> MVModel::objectsWithSQLiteRowArray(const std::vector<MVSQLiteRow>& rows) {
  std::vector<std::shared_ptr<MVModel>> out;
  out.reserve(rows.size());
  // Unlike the dictionary form, this gives one object per row in the same order.
  for (const auto& row : rows) out.push_back(objectWithSQLiteRow(row));
  return out;
}

// ---------------------------------------------------------------- filling and reading

void MVModel::initWithDictionary(const Json& dict) {
  if (!dict.is_object() || dict.empty()) return;
  // Entries pass through the virtual setObject, so renamed keys are handled by the subclass. When
  // two keys lead to the same field, such as "keyType" and "key_type_value", the one visited last
  // decides.
  for (auto it = dict.begin(); it != dict.end(); ++it) setObject(it.value(), it.key());
}

void MVModel::initWithSQLiteRow(const MVSQLiteRow& row) { initWithDictionary(row.values()); }

void MVModel::setObject(const Json& value, const std::string& key) {
  const ModelField* field = fieldList().find(key);
  // Unknown keys are ignored, so a dictionary may carry more entries than the record has fields.
  if (field == nullptr) return;
  try {
    field->set(*this, value);
  } catch (...) {
    // A record's own setter failed; the field keeps what it had.
  }
}

Json MVModel::objectForKey(const std::string& key) const {
  const ModelField* field = fieldList().find(key);
  // Null is the answer both for an unknown name and for a getter that throws, so a caller cannot
  // tell the two apart.
  if (field == nullptr) return Json();
  try {
    return field->get(*this);
  } catch (...) {
    return Json();
  }
}

// ---------------------------------------------------------------- field lists

std::vector<std::string> MVModel::fetchClassFieldName(const ModelClass* cls, const ModelClass* stop) {
  std::vector<std::string> names;
  // Built afresh on each call and without the cache, because the caller chooses where the walk
  // stops. The order within a class is reversed as in computeFieldList.
  for (const ModelClass* c : classChain(cls, stop)) {
    const auto& own = c->ownFields();
    for (auto it = own.rbegin(); it != own.rend(); ++it) names.push_back(it->name);
  }
  return names;
}

std::map<std::string, std::vector<std::string>> MVModel::modelFieldNameCache() {
  FieldListCache& cache = fieldListCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  std::map<std::string, std::vector<std::string>> out;
  // Copies the names while the lock is held, so the result is a snapshot. Classes whose list has
  // not been computed since the last clearing are missing from it.
  for (const auto& [cls, list] : cache.lists) out[cls->name()] = list->names;
  return out;
}

void MVModel::clearModelCache() {
  FieldListCache& cache = fieldListCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // The class pointers are reset before the map is emptied, because the map is what tells which
  // classes have one. References handed out earlier stay valid through `kept`.
  for (const auto& entry : cache.lists) entry.first->cached_.store(nullptr, std::memory_order_release);
  cache.lists.clear();
}

// ---------------------------------------------------------------- JSON

Json MVModel::toJsonObject(unsigned options) const {
  Json out = Json::object();
  for (const ModelField* field : fieldList().fields) {
    std::optional<Json> value;
    // A field whose conversion throws is treated as absent, so one bad field does not lose the
    // rest of the record.
    try {
      value = field->toJson(*this, options);
    } catch (...) {
      value.reset();
    }
    // Three outcomes are possible: the value is written, a null stands in for it when
    // MVJsonNullForAbsent is set, or the name is left out.
    if (value && !value->is_discarded()) {
      out[field->name] = std::move(*value);
    } else if (options & MVJsonNullForAbsent) {
      out[field->name] = nullptr;
    }
  }
  return out;
}

Json MVModel::toJsonValue(const Json& value, unsigned options) {
  switch (value.type()) {
    case Json::value_t::object: {
      // dictToJsonObject works from a list of names, so converting a whole map means collecting
      // its keys first. The two functions call each other down through nested values.
      std::vector<std::string> keys;
      keys.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
      return dictToJsonObject(value, keys, options);
    }
    case Json::value_t::array:
      return objectToJsonArray(value, options);
    case Json::value_t::binary:
      // JSON text has no binary kind, so bytes become Base64 text at whatever depth they occur.
      return Json(mvmodel_detail::base64Text(value.get_binary()));
    default:
      return value;
  }
}

std::optional<std::string> MVModel::toJsonKey(const Json& key, unsigned) {
  switch (key.type()) {
    case Json::value_t::string:
      return key.get<std::string>();
    case Json::value_t::boolean:
      return std::string(key.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return std::to_string(key.get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(key.get<uint64_t>());
    case Json::value_t::number_float:
      return mvmodel_detail::numberText(key.get<double>());
    case Json::value_t::null:
      return std::string("null");
    // Lists, maps and binary have no text form as a key, so the answer is absent.
    default:
      return std::nullopt;
  }
}

Json MVModel::dictToJsonObject(const Json& dict, const std::vector<std::string>& keys, unsigned options) {
  Json out = Json::object();
  if (!dict.is_object()) return out;
  for (const auto& key : keys) {
    auto it = dict.find(key);
    // A requested key that the map does not have is left out, not written as null.
    if (it == dict.end()) continue;
    Json converted = toJsonValue(*it, options);
    if (!converted.is_discarded()) out[key] = std::move(converted);
  }
  return out;
}

Json MVModel::objectToJsonArray(const Json& list, unsigned options) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  for (const auto& item : list) {
    Json converted = toJsonValue(item, options);
    // Discarded elements are dropped, which moves the later ones forward.
    if (!converted.is_discarded()) out.push_back(std::move(converted));
  }
  return out;
}

Json MVModel::objectToJsonObject(const MVModel& object, const std::vector<std::string>& keys, unsigned options) {
  Json out = Json::object();
  const ModelFieldList& list = object.fieldList();
  for (const auto& key : keys) {
    std::optional<Json> value;
    // A name that is not a field leaves `value` absent, so it is treated like a field without a
    // value: null with MVJsonNullForAbsent, otherwise omitted.
    if (const ModelField* field = list.find(key)) {
      try {
        value = field->toJson(object, options);
      } catch (...) {
        value.reset();
      }
    }
    if (value && !value->is_discarded()) {
      out[key] = std::move(*value);
    } else if (options & MVJsonNullForAbsent) {
      out[key] = nullptr;
    }
  }
  return out;
}

std::string MVModel::charToJsonString(int code) {
  switch (code) {
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '"':
      return "\\\"";
    case '/':
      return "\\/";
    case '\\':
      return "\\\\";
    default:
      break;
  }
  // Printable ASCII stands for itself. Code 127 and those above it fall through to the numeric
  // escape, as do the control codes without a short form.
  if (code >= 32 && code <= 126) return std::string(1, static_cast<char>(code));
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(code) & 0xFFFFu);
  return buffer;
}

std::optional<std::string> MVModel::jsonEncode(const Json& value, unsigned options) {
  // Answered before the conversion, so null and discarded both give the text "null" and not an
  // absent result.
  if (value.is_null() || value.is_discarded()) return std::string("null");
  try {
    // The value is wrapped in a list so that a bare number or text takes the same path as a map;
    // encodeWrapped removes the brackets again.
    Json list = Json::array();
    Json converted = toJsonValue(value, options);
    if (!converted.is_discarded()) list.push_back(std::move(converted));
    return encodeWrapped(list, options);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> MVModel::jsonEncode(const MVModel& record, unsigned options) {
  try {
    Json list = Json::array();
    // toJsonObject is virtual, so a subclass's renamed keys and added entries appear in the text.
    list.push_back(record.toJsonObject(options));
    return encodeWrapped(list, options);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Json> MVModel::jsonDecode(std::string_view text) {
  // Empty text gives an absent result, the same as text that fails to parse.
  if (text.empty()) return std::nullopt;
  try {
    return platform::parseJson(text);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Json> MVModel::jsonDecodeData(const Bytes& data) {
  // The view refers to the caller's bytes without copying them.
  return jsonDecode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// ---------------------------------------------------------------- dictionaries

Json MVModel::toDictionary() const {
  Json out = Json::object();
  for (const ModelField* field : fieldList().fields) {
    Json value;
    try {
      // Reads the field directly and not through objectForKey, so entries carry the field names
      // and none of the exchange names a subclass adds.
      value = field->get(*this);
    } catch (...) {
      continue;
    }
    // Absent values are left out, and bytes stay binary instead of becoming Base64 text as in
    // toJsonObject.
    if (!value.is_null() && !value.is_discarded()) out[field->name] = std::move(value);
  }
  return out;
}

Json MVModel::toDictValue(const Json& value) {
  if (value.is_discarded()) return Json();
  return value;
}

Json MVModel::dictToDictionary(const Json& dict, const std::vector<std::string>& keys) {
  Json out = Json::object();
  if (!dict.is_object()) return out;
  for (const auto& key : keys) {
    auto it = dict.find(key);
    // A null in the source map is kept, unlike in toDictionary, which leaves nulls out.
    if (it != dict.end() && !it->is_discarded()) out[key] = toDictValue(*it);
  }
  return out;
}

Json MVModel::objectToDictArray(const Json& list) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  for (const auto& item : list) {
    if (!item.is_discarded()) out.push_back(toDictValue(item));
  }
  return out;
}

Json MVModel::objectToDictionary(const MVModel& object, const std::vector<std::string>& keys) {
  Json out = Json::object();
  for (const auto& key : keys) {
    // Goes through the virtual objectForKey, so exchange names work as keys here: "clmn" finds the
    // column of a key position. Unknown names give null and are left out.
    Json value = object.objectForKey(key);
    if (!value.is_null()) out[key] = toDictValue(value);
  }
  return out;
}

// ---------------------------------------------------------------- description

std::string MVModel::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  std::string text = "<" + className() + ": " + address + "> {\n";
  for (const ModelField* field : fieldList().fields) {
    std::string value;
    try {
      value = field->describe(*this);
    } catch (...) {
      value = "(null)";
    }
    text += "  " + field->name + ": " + value + ",\n";
  }
  // Removes the comma after the last field. A record without fields ends in a brace and a line
  // break at this point and is left unchanged.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ",\n") == 0) {
    text.erase(text.size() - 2);
    text += "\n";
  }
  return text + "}";
}

std::string MVModel::describeClass(const ModelClass& cls) {
  std::string text = cls.name() + ": [";
  const auto& names = cls.fieldList().names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += ", ";
    text += names[i];
  }
  return text + "]";
}

// Hashes the address, so two separate records with equal content usually hash differently.
// Subclasses that compare by id replace this.
size_t MVModel::hash() const { return std::hash<const void*>()(static_cast<const void*>(this)); }

// ---------------------------------------------------------------- id variants

bool MVStringIdModel::isEqualTo(const MVModel& other) const {
  // The other record must be of this record's class or derived from it, so equal ids in unrelated
  // classes do not match.
  if (!other.getModelClass().isKindOf(getModelClass())) return false;
  const auto* o = dynamic_cast<const MVStringIdModel*>(&other);
  // A missing id on either side means not equal, so two new records without ids are not taken for
  // one another.
  if (o == nullptr || !_id || !o->_id) return false;
  return equalIgnoringCase(*_id, *o->_id);
}

size_t MVStringIdModel::hash() const {
  if (!_id) return MVModel::hash();
  // The id is folded exactly as in isEqualTo, because equal records must have equal hashes: "AB1"
  // and "ab1" are the same id.
  return std::hash<std::string>()(foldCase(*_id));
}

bool MVCaseStringIdModel::isEqualTo(const MVModel& other) const {
  if (!other.getModelClass().isKindOf(getModelClass())) return false;
  const auto* o = dynamic_cast<const MVCaseStringIdModel*>(&other);
  if (o == nullptr || !_id || !o->_id) return false;
  // Compares byte by byte, so ids that differ only in case are different records; the hash below
  // uses the unfolded text to match.
  return *_id == *o->_id;
}

size_t MVCaseStringIdModel::hash() const {
  if (!_id) return MVModel::hash();
  return std::hash<std::string>()(*_id);
}

bool MVLongIdModel::isEqualTo(const MVModel& other) const {
  if (!other.getModelClass().isKindOf(getModelClass())) return false;
  const auto* o = dynamic_cast<const MVLongIdModel*>(&other);
  // Number ids have no missing state here: two records with the same number are equal, 0 included.
  return o != nullptr && _id == o->_id;
}

size_t MVLongIdModel::hash() const { return std::hash<int64_t>()(_id); }

bool MVIntIdModel::isEqualTo(const MVModel& other) const {
  if (!other.getModelClass().isKindOf(getModelClass())) return false;
  const auto* o = dynamic_cast<const MVIntIdModel*>(&other);
  return o != nullptr && _id == o->_id;
}

size_t MVIntIdModel::hash() const { return std::hash<int64_t>()(_id); }

// ---------------------------------------------------------------- conversions

namespace mvmodel_detail {

std::string stripFieldName(std::string_view declared) {
  // Two underscores are tested before one, so "__x" gives "x" and not "_x". "_id" gives "id", and
  // a name without an underscore stays as it is.
  if (declared.size() >= 2 && declared[0] == '_' && declared[1] == '_') return std::string(declared.substr(2));
  if (!declared.empty() && declared[0] == '_') return std::string(declared.substr(1));
  return std::string(declared);
}

bool readInt32(const Json& value, int32_t& out) {
  return readNumber(value, out, [](const std::string& text) {
    // The text is read as 64 bits and then clamped, so "99999999999" gives 2147483647. Characters
    // after the digits are ignored: "12abc" gives 12.
    const int64_t v = leadingInt64(text);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
  });
}

bool readInt64(const Json& value, int64_t& out) {
  return readNumber(value, out, [](const std::string& text) { return leadingInt64(text); });
}

bool readUInt64(const Json& value, uint64_t& out) {
  return readNumber(value, out, [](const std::string& text) {
    const LeadingInteger n = leadingInteger(text);
    // A minus sign wraps around as in unsigned arithmetic: "-1" gives the largest 64-bit value.
    return n.negative ? uint64_t{0} - n.magnitude : n.magnitude;
  });
}

bool readInt8(const Json& value, int8_t& out) {
  // Text keeps the low 8 bits and is not clamped, so "300" gives 44, whereas the floating-point
  // number 300.0 gives 127.
  return readNumber(value, out, [](const std::string& text) { return static_cast<int8_t>(leadingInt64(text)); });
}

bool readBool(const Json& value, bool& out) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      out = value.get<bool>();
      return true;
    case Json::value_t::number_integer:
      out = value.get<int64_t>() != 0;
      return true;
    case Json::value_t::number_unsigned:
      out = value.get<uint64_t>() != 0;
      return true;
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      // NaN reads as false. A fraction such as 0.5 is true as a number, although textBool reads
      // the text "0.5" as false.
      out = !std::isnan(d) && d != 0.0;
      return true;
    }
    case Json::value_t::string:
      out = textBool(value.get_ref<const std::string&>());
      return true;
    default:
      out = false;
      return true;
  }
}

bool readFloat(const Json& value, float& out) {
  double d = 0.0;
  // Reading through readDouble gives floats the same rules for text, booleans and lists; only the
  // narrowing is added here.
  if (!readDouble(value, d)) return false;
  out = doubleToFloat(d);
  return true;
}

bool readDouble(const Json& value, double& out) {
  return readNumber(value, out, [](const std::string& text) { return leadingDouble(text); });
}

std::optional<std::string> readText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::boolean:
      // As field text a boolean is "1" or "0", while toJsonKey writes "true" or "false".
      return std::string(value.get<bool>() ? "1" : "0");
    case Json::value_t::number_integer:
      return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float:
      return numberText(value.get<double>());
    case Json::value_t::binary: {
      const auto& bytes = value.get_binary();
      // Bytes become text only if they are valid UTF-8; otherwise the result is absent.
      if (!mvstring::isValidUtf8(bytes.data(), bytes.size())) return std::nullopt;
      return std::string(bytes.begin(), bytes.end());
    }
    default:
      return std::nullopt;
  }
}

std::optional<Bytes> readBytes(const Json& value) {
  if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    return Bytes(bytes.begin(), bytes.end());
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // Takes the bytes of the text as they stand, without decoding Base64. MVInfrared decodes its
    // "infraredValues" text itself.
    return Bytes(text.begin(), text.end());
  }
  return std::nullopt;
}

std::optional<Date> readDate(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return MVNetUtil::parseDateString(value.get_ref<const std::string&>());
}

std::optional<Json> readJsonValue(const Json& value) {
  if (value.is_null() || value.is_discarded()) return std::nullopt;
  return value;
}

double floatAsDouble(float value) {
  // Infinity and NaN are passed straight on, since they have no decimal digits to go through.
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buffer[64];
  // Goes through the shortest decimal text that identifies the float. A float 0.1 then gives the
  // double 0.1, where a direct cast would give 0.10000000149011612.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (written.ec != std::errc()) return static_cast<double>(value);
  double out = 0.0;
  const auto read = std::from_chars(buffer, written.ptr, out);
  if (read.ec != std::errc()) return static_cast<double>(value);
  return out;
}

std::string dateText(Date date) { return MVNetUtil::formatDateTime(date); }

std::string base64Text(const Bytes& data) { return MVNetUtil::base64Encode(data); }

std::string numberText(double value) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back to the same double: 0.5
  // gives "0.5" and 2.0 gives "2".
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (written.ec != std::errc()) return "0";
  return std::string(buffer, written.ptr);
}

std::string describeBytes(const Bytes& data) {
  static const char* kDigits = "0123456789abcdef";
  std::string text = "<";
  text.reserve(data.size() * 2 + 2);
  // Two lowercase hexadecimal digits per byte, high half first: the bytes 10 and 255 give
  // "<0aff>".
  for (uint8_t b : data) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text + ">";
}

std::string describeJson(const Json& value) {
  // Text is shown without quotes or escapes. Other values pass through toJsonValue first, so that
  // bytes inside them print as Base64.
  if (value.is_string()) return value.get<std::string>();
  return platform::dumpJson(MVModel::toJsonValue(value));
}

}  // namespace mvmodel_detail

// ---------------------------------------------------------------- fields

MV_MODEL_FIELDS(MVStringIdModel, std::nullopt, MV_FIELD(_id))

MV_MODEL_FIELDS(MVCaseStringIdModel, std::nullopt, MV_FIELD(_id))

MV_MODEL_FIELDS(MVLongIdModel, std::nullopt, MV_FIELD(_id))

MV_MODEL_FIELDS(MVIntIdModel, std::nullopt, MV_FIELD(_id))
