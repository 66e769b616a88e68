// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PropertyList.h"

#include <expat.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Base64.h"
#include "platform/DataFiles.h"

namespace platform {

namespace {

// Converts between Json values and XML property lists, in memory and on disk. Writing recurses
// through writeValue(), which indents by depth and escapes text. Reading lets expat call onStart,
// onText and onEnd, which feed one Reader; it keeps the open containers on a stack and hands each
// finished value to its parent until the root is complete. Json has no date type, so an object
// whose single member is "$date" with a number stands for a date in both directions.
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Appends `text` as XML character data that reads back equal: the markup
// characters and the carriage return (which a parser would turn into a line
// feed) as references. What XML 1.0 cannot hold, a control character other
// than tab, line feed and carriage return, U+FFFE, U+FFFF, or bytes that are
// not UTF-8, is written as U+FFFD.
void appendEscaped(std::string& out, std::string_view text) {
  // Read as unsigned, since a plain char above 0x7F may be negative and would pass for ASCII
  // below.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int64_t>(text.size());
  int64_t i = 0;
  while (i < length) {
    const uint8_t c = bytes[i];
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r': out += "&#13;"; break;
        case '\t':
        case '\n': out += static_cast<char>(c); break;
        default:
          if (c < 0x20) {
            out += kReplacement;
          } else {
            out += static_cast<char>(c);
          }
      }
      continue;
    }
    const int64_t begin = i;
    UChar32 point = 0;
    // U8_NEXT takes 32-bit offsets: each sequence is read from its own start.
    int32_t at = 0;
    // Four bytes hold the longest UTF-8 sequence; near the end the window shrinks so that nothing
    // past the text is read.
    const auto window = static_cast<int32_t>(std::min<int64_t>(length - begin, 4));
    U8_NEXT(bytes + begin, at, window, point);
    i = begin + at;
    // U8_NEXT makes the point negative for ill-formed bytes but still advances, so the loop always
    // moves on.
    if (point < 0 || point == 0xFFFE || point == 0xFFFF) {
      out += kReplacement;
    } else {
      out.append(text.data() + begin, static_cast<size_t>(at));
    }
  }
}

// Seventeen significant digits bring any finite double back unchanged: 0.1 becomes
// "0.10000000000000001", 3 becomes "3.0", and 1e20 stays "1e+20".
std::string realText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  std::string text = buffer;
  // Keep a real recognisable as a real when it has no fraction.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// The user-defaults form of a date: {"$date": <milliseconds since 1970>}.
constexpr const char* kDateTag = "$date";

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01: y = 1969, era = 4,
  // yoe = 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years; January of year 0 counts as
  // year -1 and needs era -1.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before it: 0, 31, 61, 92
  // and so on.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Moves day 0 to 0000-03-01, the start of an era of 146097 days (400 years).
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 does not run into the next
  // year. Day 0 has doe = 135080: (135080 - 92 + 3 - 0) / 365 = 369, which leads back to
  // 1970-01-01.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// The dates a <date> element can hold (four-digit years): 0000-01-01T00:00:00Z
// to 9999-12-31T23:59:59.999Z, in milliseconds since 1970.
constexpr int64_t kFirstDateMs = daysFromCivil(0, 1, 1) * 86'400'000;
constexpr int64_t kLastDateMs = daysFromCivil(10000, 1, 1) * 86'400'000 - 1;

// What a value is as a date: not one, or {"$date": n} with its milliseconds
// (none when the reader could not take them back).
struct TaggedDate {
  bool isDate = false;
  std::optional<int64_t> ms;
};

TaggedDate taggedDate(const Json& value) {
  // An object with another member beside "$date" is an ordinary dict.
  if (!value.is_object() || value.size() != 1) return {};
  auto it = value.find(kDateTag);
  if (it == value.end() || !it->is_number()) return {};
  TaggedDate date{true, std::nullopt};
  // Tested first because is_number_integer() is true of unsigned numbers too.
  if (it->is_number_unsigned()) {
    const uint64_t ms = it->get<uint64_t>();
    // Compared before the cast: a value above INT64_MAX would turn negative and could look like an
    // early date.
    if (ms <= static_cast<uint64_t>(kLastDateMs)) date.ms = static_cast<int64_t>(ms);
  } else if (it->is_number_integer()) {
    const int64_t ms = it->get<int64_t>();
    if (ms >= kFirstDateMs && ms <= kLastDateMs) date.ms = ms;
  } else {
    // Fractions of a millisecond go down, before 1970 as well: -0.5 becomes -1.
    const double ms = std::floor(it->get<double>());
    // The range check must precede the cast, which is undefined for a double that int64_t cannot
    // hold. Both bounds are below 2^53 in size and so exact as doubles.
    if (std::isfinite(ms) && ms >= static_cast<double>(kFirstDateMs) && ms <= static_cast<double>(kLastDateMs)) {
      date.ms = static_cast<int64_t>(ms);
    }
  }
  return date;
}

// C++ division rounds toward zero; this takes one off when the signs differ and a remainder is
// left, so floorDiv(-1, 1000) is -1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// "2016-01-01T00:00:00Z"; milliseconds, when there are any, as ".mmm".
std::string dateText(int64_t ms) {
  // Rounding down keeps the parts non-negative before 1970: -1 ms gives second -1 and 999 ms, then
  // day -1 and second 86399 of it, "1969-12-31T23:59:59.999Z".
  const int64_t seconds = floorDiv(ms, 1000);
  const int64_t millis = ms - seconds * 1000;
  const int64_t days = floorDiv(seconds, 86400);
  const int64_t inDay = seconds - days * 86400;
  int64_t y = 0;
  unsigned m = 0;
  unsigned d = 0;
  civilFromDays(days, y, m, d);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(inDay / 3600), static_cast<long long>(inDay / 60 % 60),
                static_cast<long long>(inDay % 60));
  std::string text = buffer;
  if (millis != 0) {
    std::snprintf(buffer, sizeof buffer, ".%03lld", static_cast<long long>(millis));
    text += buffer;
  }
  return text + "Z";
}

// The milliseconds of "YYYY-MM-DDTHH:MM:SS[.fff]Z"; nothing for other text.
std::optional<int64_t> parseDateText(std::string_view text) {
  auto digits = [&](size_t at, size_t n) -> std::optional<int> {
    // A field running past the end counts as missing, so short text is refused without being read
    // beyond its size.
    if (at + n > text.size()) return std::nullopt;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  auto y = digits(0, 4);
  auto mo = digits(5, 2);
  auto d = digits(8, 2);
  auto h = digits(11, 2);
  auto mi = digits(14, 2);
  auto s = digits(17, 2);
  // The size test comes before the separators are indexed and guarantees that text[19] exists for
  // the fraction test.
  if (!y || !mo || !d || !h || !mi || !s || text.size() < 20 || text[4] != '-' || text[7] != '-' ||
      text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  // Second 60 admits a leap second, which comes out as the first second of the next minute.
  if (*mo < 1 || *mo > 12 || *d < 1 || *d > 31 || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
  size_t at = 19;
  int64_t millis = 0;
  if (text[at] == '.') {
    ++at;
    int64_t scale = 100;
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      millis += (text[at] - '0') * scale;
      // The weights run 100, 10, 1 and then 0, so digits after the third are accepted but add
      // nothing: ".1239" is 123 ms.
      scale /= 10;
      ++at;
    }
    if (at == start) return std::nullopt;
  }
  if (at + 1 != text.size() || text[at] != 'Z') return std::nullopt;
  const int64_t days = daysFromCivil(*y, static_cast<unsigned>(*mo), static_cast<unsigned>(*d));
  return (days * 86400 + *h * 3600 + *mi * 60 + *s) * 1000 + millis;
}

// False when the value holds a date outside the range a <date> holds.
bool writeValue(std::string& out, const Json& value, int depth) {
  const std::string indent(static_cast<size_t>(depth), '\t');
  // Comes before the switch, which would write the tagged object as a dict.
  if (const TaggedDate date = taggedDate(value); date.isDate) {
    if (!date.ms) return false;
    out += indent + "<date>" + dateText(*date.ms) + "</date>\n";
    return true;
  }
  switch (value.type()) {
    case Json::value_t::object: {
      if (value.empty()) {
        out += indent + "<dict/>\n";
        return true;
      }
      out += indent + "<dict>\n";
      for (auto it = value.begin(); it != value.end(); ++it) {
        // A property list has no null, so the key is left out together with its value.
        if (it.value().is_null() || it.value().is_discarded()) continue;
        out += indent + "\t<key>";
        appendEscaped(out, it.key());
        out += "</key>\n";
        // The text written so far stays in `out`; toXml() throws it away.
        if (!writeValue(out, it.value(), depth + 1)) return false;
      }
      out += indent + "</dict>\n";
      return true;
    }
    case Json::value_t::array: {
      if (value.empty()) {
        out += indent + "<array/>\n";
        return true;
      }
      out += indent + "<array>\n";
      for (const auto& item : value) {
        // Later items move up: [1, null, 2] reads back as [1, 2].
        if (item.is_null() || item.is_discarded()) continue;
        if (!writeValue(out, item, depth + 1)) return false;
      }
      out += indent + "</array>\n";
      return true;
    }
    case Json::value_t::string:
      out += indent + "<string>";
      appendEscaped(out, value.get_ref<const std::string&>());
      out += "</string>\n";
      return true;
    case Json::value_t::boolean:
      out += indent + (value.get<bool>() ? "<true/>\n" : "<false/>\n");
      return true;
    case Json::value_t::number_integer:
      out += indent + "<integer>" + std::to_string(value.get<int64_t>()) + "</integer>\n";
      return true;
    case Json::value_t::number_unsigned:
      // Kept apart from the signed case so that numbers above INT64_MAX are not printed as
      // negative.
      out += indent + "<integer>" + std::to_string(value.get<uint64_t>()) + "</integer>\n";
      return true;
    case Json::value_t::number_float:
      out += indent + "<real>" + realText(value.get<double>()) + "</real>\n";
      return true;
    case Json::value_t::binary: {
      const auto& bin = value.get_binary();
      out += indent + "<data>" + base64Encode(Bytes(bin.begin(), bin.end())) + "</data>\n";
      return true;
    }
    default:
      // Nulls and discarded values write nothing; the callers filter them out beforehand.
      return true;
  }
}

// Builds the value while expat walks the document.
struct Reader {
  struct Frame {
    Json value;              // the open dict or array
    std::string pendingKey;  // dict: the key read last
    // A flag of its own, because an empty key is a valid key.
    bool hasKey = false;
  };
  // Innermost open container last; empty again once the root is closed.
  std::vector<Frame> stack;
  std::optional<Json> root;
  // Character data of the leaf element being read.
  std::string text;
  bool inPlist = false;
  bool collecting = false;
  // Once set it stays set: start() and end() then do nothing, and fromXml() refuses the result
  // after the parse.
  bool failed = false;

  // Puts a finished value where it belongs: as the root, at the end of the open array, or under
  // the open dict's waiting key. A repeated key replaces the earlier value.
  void add(Json value) {
    if (stack.empty()) {
      // A plist holds one top-level value.
      if (root) failed = true;
      root = std::move(value);
      return;
    }
    Frame& top = stack.back();
    if (top.value.is_array()) {
      top.value.push_back(std::move(value));
    } else if (top.hasKey) {
      top.value[top.pendingKey] = std::move(value);
      top.hasKey = false;
    } else {
      failed = true;  // a value without its key
    }
  }

  void start(const std::string& name) {
    if (failed) return;
    if (name == "plist") {
      if (inPlist) failed = true;
      inPlist = true;
      return;
    }
    // Refuses elements outside the plist and elements nested in a leaf, such as a dict inside a
    // string.
    if (!inPlist || collecting) {
      failed = true;
      return;
    }
    if (name == "dict") {
      // The container fills up in its own frame and reaches its parent only at the end tag.
      stack.push_back({Json::object(), {}, false});
    } else if (name == "array") {
      stack.push_back({Json::array(), {}, false});
    } else if (name == "key" || name == "string" || name == "integer" || name == "real" || name == "data" ||
               name == "date") {
      collecting = true;
      text.clear();
    } else if (name == "true" || name == "false") {
      // handled at the end tag
    } else {
      failed = true;
    }
  }

  // Leaf values are made here, once their text is complete. Expat has already checked that the
  // tags match, so the name is one start() accepted.
  void end(const std::string& name) {
    if (failed) return;
    if (name == "plist") return;
    if (name == "dict" || name == "array") {
      if (stack.empty()) {
        failed = true;
        return;
      }
      Json done = std::move(stack.back().value);
      // The frame must be gone before add(), which would otherwise put the container into itself
      // rather than its parent.
      stack.pop_back();
      add(std::move(done));
      return;
    }
    if (name == "true" || name == "false") {
      add(Json(name == "true"));
      return;
    }
    collecting = false;
    if (name == "key") {
      // A key is valid only directly in a dict with no other key waiting for its value.
      if (stack.empty() || !stack.back().value.is_object() || stack.back().hasKey) {
        failed = true;
        return;
      }
      stack.back().pendingKey = text;
      stack.back().hasKey = true;
    } else if (name == "string") {
      add(Json(text));
    } else if (name == "date") {
      auto ms = parseDateText(text);
      if (!ms) {
        failed = true;
        return;
      }
      // The same tagged object that taggedDate() recognises, so a date read here is written as a
      // date again.
      add(Json{{kDateTag, *ms}});
    } else if (name == "integer") {
      // strtoll and strtoull report overflow through errno and never clear it, so an old error
      // would look like a new one.
      errno = 0;
      char* endPtr = nullptr;
      // strtoull accepts a minus sign and wraps, turning "-1" into 18446744073709551615, so
      // negative text goes to strtoll.
      const bool negative = text.find('-') != std::string::npos;
      if (negative) {
        long long v = std::strtoll(text.c_str(), &endPtr, 10);
        if (errno != 0 || endPtr == text.c_str()) failed = true;
        add(Json(static_cast<int64_t>(v)));
      } else {
        unsigned long long v = std::strtoull(text.c_str(), &endPtr, 10);
        if (errno != 0 || endPtr == text.c_str()) failed = true;
        // Signed wherever it fits; from 9223372036854775808 on, the number is kept as unsigned.
        if (v <= static_cast<unsigned long long>(INT64_MAX)) {
          add(Json(static_cast<int64_t>(v)));
        } else {
          add(Json(static_cast<uint64_t>(v)));
        }
      }
    } else if (name == "real") {
      char* endPtr = nullptr;
      // Also takes the "nan", "+infinity" and "-infinity" that realText() writes.
      double v = std::strtod(text.c_str(), &endPtr);
      if (endPtr == text.c_str()) failed = true;
      add(Json(v));
    } else if (name == "data") {
      std::string compact;
      // Base64 in a property list may be wrapped and indented; the white space goes before
      // decoding.
      for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact += c;
      }
      auto bytes = base64Decode(compact);
      if (!bytes) {
        failed = true;
        return;
      }
      add(Json::binary(*bytes));
    }
  }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
  static_cast<Reader*>(data)->start(name);
}

void XMLCALL onEnd(void* data, const XML_Char* name) { static_cast<Reader*>(data)->end(name); }

void XMLCALL onText(void* data, const XML_Char* s, int len) {
  auto* reader = static_cast<Reader*>(data);
  // Expat may deliver one text in several pieces, hence the append. Indentation between elements
  // arrives here too and is dropped.
  if (reader->collecting) reader->text.append(s, static_cast<size_t>(len));
}

}  // namespace

std::optional<std::string> PropertyList::toXml(const Json& value) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  // A null at the top becomes an empty dict, so it reads back as an empty object.
  if (value.is_null() || value.is_discarded()) {
    out += "<dict/>\n";
  } else if (!writeValue(out, value, 0)) {
    return std::nullopt;
  }
  out += "</plist>\n";
  return out;
}

std::optional<Json> PropertyList::fromXml(std::string_view xml) {
  try {
    // The encoding given here overrides the one the document declares.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (parser == nullptr) return std::nullopt;
    Reader reader;
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    // The 1 marks this as the final piece, so a document that breaks off is a parse error.
    const bool parsed =
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // Well-formed XML is not enough: a plist without a value leaves no root and is refused too.
    if (!parsed || reader.failed || !reader.stack.empty() || !reader.root) return std::nullopt;
    return reader.root;
  } catch (...) {
    return std::nullopt;
  }
}

bool PropertyList::writeFile(const std::string& path, const Json& value) {
  try {
    // The whole value is converted before the file is touched, so a date out of range leaves an
    // existing file as it was.
    const std::optional<std::string> xml = toXml(value);
    return xml && writeFileAtomically(path, *xml);
  } catch (...) {
    return false;
  }
}

// A file that cannot be read and one that is not a valid property list give the same nullopt.
std::optional<Json> PropertyList::readFile(const std::string& path) {
  try {
    const std::optional<std::string> text = readWholeFile(path);
    if (!text) return std::nullopt;
    return fromXml(*text);
  } catch (...) {
    return std::nullopt;
  }
}

StoredFile PropertyList::readStoredFile(const std::string& path) {
  // The qualifier is needed: the bare name would find this member function instead of the one in
  // the namespace.
  return platform::readStoredFile(path, [](const std::string& text) { return fromXml(text); });
}

}  // namespace platform
