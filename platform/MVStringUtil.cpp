// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MVStringUtil.h"
#include "platform/PinyinWarmUp.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace mvstring {
namespace {

// ICU indexes text with 32-bit integers; longer texts are cut at that size.
std::string_view clampLength(std::string_view text) {
  constexpr size_t kMax = static_cast<size_t>(INT32_MAX);
  return text.size() > kMax ? text.substr(0, kMax) : text;
}

// Calls f(codePoint, begin, end) for every code point of the UTF-8 text; an
// ill-formed sequence is reported once as U+FFFD.
template <typename F>
void forEachCodePoint(std::string_view text, F&& f) {
  text = clampLength(text);
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t begin = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) c = 0xFFFD;
    f(c, static_cast<size_t>(begin), static_cast<size_t>(i));
  }
}

void appendUtf8(std::string& out, UChar32 c) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buffer, n, c);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// The text as valid UTF-8: unchanged when it already is, else with every
// ill-formed sequence replaced by U+FFFD.
std::string sanitize(std::string_view text) {
  text = clampLength(text);
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  forEachCodePoint(text, [&](UChar32 c, size_t, size_t) { appendUtf8(out, c); });
  return out;
}

std::vector<UChar32> codePoints(std::string_view text) {
  std::vector<UChar32> out;
  forEachCodePoint(text, [&](UChar32 c, size_t, size_t) { out.push_back(c); });
  return out;
}

icu::UnicodeString toUnicode(std::string_view text) {
  text = clampLength(text);
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool isTrimmed(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  const auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// A word break iterator for the locale, kept per thread (break iterators hold
// their text and position, so they cannot be shared).
icu::BreakIterator* wordIterator(const icu::Locale& locale) {
  thread_local std::map<std::string, std::unique_ptr<icu::BreakIterator>> cache;
  const std::string key = locale.getName();
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createWordInstance(locale, status));
  if (U_FAILURE(status) || !iterator) return nullptr;
  if (cache.size() >= 16) cache.clear();
  return cache.emplace(key, std::move(iterator)).first->second.get();
}

std::vector<std::string> tokenize(std::string_view text, const icu::Locale& locale) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  const icu::UnicodeString unicode = toUnicode(text);
  icu::BreakIterator* iterator = wordIterator(locale);
  if (iterator == nullptr) {
    pieces.push_back(toUtf8(unicode));
    return pieces;
  }
  iterator->setText(unicode);
  int32_t start = iterator->first();
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
    pieces.push_back(toUtf8(unicode.tempSubStringBetween(start, end)));
  }
  // The iterator keeps no reference to the caller's text past this call.
  iterator->setText(icu::UnicodeString());
  return pieces;
}

// The nonspacing marks the text brings are removed first, so that a long run
// of them, which the Han rules would read again at each character, costs no
// more than its length. That is not the same outcome as reading them: the
// Han rules read the characters around a mark as one word once it is gone,
// so "重\u0301庆" reads "chong qing" as "重庆" does (with the mark in place
// each character was read alone, "zhong qing"). ("Any-Null" first, so that
// the set filters only its own step, not the whole chain.)
constexpr const char* kPinyinRules =
    "Any-Null; [:Nonspacing Mark:] Remove; Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC";

// The transliterator is built once; every thread works on its own clone,
// because a transliterator must not be used by two threads at once.
const icu::Transliterator* pinyinPrototype() {
  static std::once_flag once;
  static icu::Transliterator* prototype = nullptr;
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* created = icu::Transliterator::createInstance(
        icu::UnicodeString(kPinyinRules, -1, US_INV), UTRANS_FORWARD, status);
    if (U_SUCCESS(status)) prototype = created;
    else delete created;
  });
  return prototype;
}

icu::Transliterator* pinyinTransliterator() {
  static std::mutex cloneMutex;
  const icu::Transliterator* prototype = pinyinPrototype();
  if (prototype == nullptr) return nullptr;
  thread_local std::unique_ptr<icu::Transliterator> local;
  if (!local) {
    std::lock_guard<std::mutex> lock(cloneMutex);
    local.reset(prototype->clone());
  }
  return local.get();
}

// True when the rules leave the text as it is, so that it needs no
// transliterator: plain ASCII without brackets and sentence marks. The rules
// change no other ASCII character; between a letter and an opening bracket,
// and between a closing bracket or sentence mark and a letter, they put a
// space.
bool passesPinyinRulesUnchanged(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    switch (c) {
      case '!': case '(': case ')': case ',': case '.': case ':': case ';':
      case '?': case '[': case ']': case '{': case '}':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

void preparePinyin() {
  // The thread is joined when the process ends (this object's destructor runs
  // with the other statics), so that no static of the program or of ICU is
  // destroyed while the warm-up is still inside ICU.
  struct WarmUp {
    std::thread thread;
    ~WarmUp() {
      if (thread.joinable()) thread.join();
    }
  };
  static std::once_flag started;
  try {
    std::call_once(started, [] {
      static WarmUp warmUp;
      warmUp.thread = std::thread([] { pinyinPrototype(); });
    });
  } catch (...) {
  }
}

std::vector<std::string> arrayWithWordTokenize(std::string_view text) {
  try {
    return tokenize(text, icu::Locale::getDefault());
  } catch (...) {
    return {};
  }
}

std::vector<std::string> arrayWithWordTokenize(std::string_view text, const std::string& locale) {
  try {
    return tokenize(text, icu::Locale(locale.c_str()));
  } catch (...) {
    return {};
  }
}

bool forEachWordPiece(std::string_view text, const std::function<void(size_t begin, size_t end)>& piece) {
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(INT32_MAX) || !isValidUtf8(text)) return false;
  UText* utext = nullptr;
  icu::BreakIterator* iterator = nullptr;
  bool whole = false;
  try {
    iterator = wordIterator(icu::Locale::getDefault());
    if (iterator == nullptr) {
      piece(0, text.size());
      return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status)) iterator->setText(utext, status);
    if (U_SUCCESS(status)) {
      int32_t start = iterator->first();
      for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        piece(static_cast<size_t>(start), static_cast<size_t>(end));
      whole = static_cast<size_t>(start) == text.size();
    }
  } catch (...) {
    whole = false;
  }
  // The iterator keeps no reference to the caller's text past this call.
  if (iterator != nullptr) iterator->setText(icu::UnicodeString());
  utext_close(utext);
  return whole;
}

std::string toPinyin(std::string_view text) {
  try {
    if (text.empty()) return {};
    if (passesPinyinRulesUnchanged(text)) return std::string(text);
    icu::UnicodeString unicode = toUnicode(text);
    if (icu::Transliterator* transliterator = pinyinTransliterator()) transliterator->transliterate(unicode);
    return toUtf8(unicode);
  } catch (...) {
    return {};
  }
}

std::string trim(std::string_view text) {
  try {
    const std::string valid = sanitize(text);
    size_t first = valid.size();
    size_t last = 0;
    forEachCodePoint(valid, [&](UChar32 c, size_t begin, size_t end) {
      if (isTrimmed(c)) return;
      first = std::min(first, begin);
      last = end;
    });
    if (first >= last) return {};
    return valid.substr(first, last - first);
  } catch (...) {
    return {};
  }
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  try {
    const std::string valid = sanitize(text);
    const std::string sep = sanitize(separator);
    std::vector<std::string> parts;
    if (sep.empty()) {
      if (!valid.empty()) parts.push_back(valid);
      return parts;
    }
    size_t start = 0;
    while (start <= valid.size()) {
      const size_t found = valid.find(sep, start);
      const size_t end = found == std::string::npos ? valid.size() : found;
      if (end > start) parts.push_back(valid.substr(start, end - start));
      if (found == std::string::npos) break;
      start = found + sep.size();
    }
    return parts;
  } catch (...) {
    return {};
  }
}

std::vector<std::string> splitByChars(std::string_view text, std::string_view chars) {
  try {
    const std::string valid = sanitize(text);
    const std::vector<UChar32> separators = codePoints(chars);
    std::vector<std::string> parts;
    size_t start = 0;
    forEachCodePoint(valid, [&](UChar32 c, size_t begin, size_t end) {
      if (std::find(separators.begin(), separators.end(), c) == separators.end()) return;
      if (begin > start) parts.push_back(valid.substr(start, begin - start));
      start = end;
    });
    if (valid.size() > start) parts.push_back(valid.substr(start));
    return parts;
  } catch (...) {
    return {};
  }
}

std::vector<std::string> split(std::string_view text) {
  try {
    const std::string valid = sanitize(text);
    std::vector<std::string> parts;
    size_t start = 0;
    forEachCodePoint(valid, [&](UChar32 c, size_t begin, size_t end) {
      if (!isTrimmed(c)) return;
      if (begin > start) parts.push_back(valid.substr(start, begin - start));
      start = end;
    });
    if (valid.size() > start) parts.push_back(valid.substr(start));
    return parts;
  } catch (...) {
    return {};
  }
}

std::string separatedStringWithSeparator(std::string_view text, std::string_view separator) {
  try {
    return join(separator, arrayWithWordTokenize(text));
  } catch (...) {
    return {};
  }
}

std::vector<std::string> removeEmptyEntries(std::vector<std::string> parts) {
  parts.erase(std::remove_if(parts.begin(), parts.end(), [](const std::string& s) { return s.empty(); }),
              parts.end());
  return parts;
}

bool contains(std::string_view text, std::string_view sub) {
  try {
    if (sub.empty()) return false;
    // Valid UTF-8 never matches in the middle of a character, so a byte
    // search finds exactly the code point sequences.
    return sanitize(text).find(sanitize(sub)) != std::string::npos;
  } catch (...) {
    return false;
  }
}

bool containsAnyChar(std::string_view text, std::string_view chars) {
  try {
    const std::vector<UChar32> wanted = codePoints(chars);
    if (wanted.empty()) return false;
    bool found = false;
    forEachCodePoint(text, [&](UChar32 c, size_t, size_t) {
      if (!found && std::find(wanted.begin(), wanted.end(), c) != wanted.end()) found = true;
    });
    return found;
  } catch (...) {
    return false;
  }
}

std::string join(std::string_view separator, const std::vector<std::string>& parts) {
  try {
    const std::string sep = sanitize(separator);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) out += sep;
      out += sanitize(parts[i]);
    }
    return out;
  } catch (...) {
    return {};
  }
}

std::string join(std::string_view separator, const Json& list) {
  try {
    if (!list.is_array()) return {};
    std::vector<std::string> parts;
    parts.reserve(list.size());
    for (const Json& element : list) {
      if (element.is_string()) parts.push_back(element.get_ref<const std::string&>());
      else if (element.is_null()) parts.emplace_back();
      else parts.push_back(element.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return join(separator, parts);
  } catch (...) {
    return {};
  }
}

std::string stringValue(std::string_view text) {
  try {
    return sanitize(text);
  } catch (...) {
    return {};
  }
}

bool isValidUtf8(const uint8_t* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = s[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The lead byte fixes the length and the range the second byte may take:
    // narrower ranges after E0, ED, F0 and F4 shut out overlong forms,
    // surrogates and code points past U+10FFFF.
    size_t more = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i <= more) return false;
    if (s[i + 1] < low || s[i + 1] > high) return false;
    for (size_t k = 2; k <= more; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

bool isValidUtf8(std::string_view text) {
  return isValidUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace mvstring
