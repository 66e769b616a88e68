// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers over ICU: word tokenising, Mandarin-to-Latin transliteration,
// trimming, splitting and joining.
//
// Every function takes and gives UTF-8. Invalid UTF-8 in an argument is read
// as U+FFFD (one per ill-formed sequence), so results are always valid UTF-8.
// None of them throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace mvstring {

// The pieces between consecutive word boundaries, in order: words, runs of
// spaces and punctuation marks are all pieces, so joining them gives the text
// back. Uses ICU's word break rules (with its dictionaries for Chinese, Thai
// and the like) under ICU's current default locale, or under `locale`
// (an ICU locale id such as "en_US"). An empty text gives no piece.
std::vector<std::string> arrayWithWordTokenize(std::string_view text);
std::vector<std::string> arrayWithWordTokenize(std::string_view text, const std::string& locale);
// The pieces of arrayWithWordTokenize(text) as byte ranges of the text, in
// order, read without copying them: piece(begin, end) for each. False when
// the text is not well-formed UTF-8 (its pieces are not its own bytes) or the
// rules could not read it; what was reported then is not the whole text.
bool forEachWordPiece(std::string_view text, const std::function<void(size_t begin, size_t end)>& piece);

// Han characters as toneless pinyin syllables separated by spaces, and other
// Latin text with its diacritics removed ("海尔空调" -> "hai er kong diao",
// "Ünïcödé" -> "Unicode"). Safe to call from any thread.
std::string toPinyin(std::string_view text);

// The text without leading and trailing white space and line breaks: the
// Unicode space, line and paragraph separators (Zs, Zl, Zp), U+0009 to
// U+000D and U+0085.
std::string trim(std::string_view text);

// The parts between occurrences of `separator`, empty parts removed. An empty
// separator gives the whole text as the only part.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// The parts between any of the code points of `chars`, empty parts removed.
// Empty `chars` gives the whole text as the only part.
std::vector<std::string> splitByChars(std::string_view text, std::string_view chars);

// The parts between runs of white space and line breaks (the characters
// trim() removes), empty parts removed.
std::vector<std::string> split(std::string_view text);

// The word-boundary pieces of arrayWithWordTokenize() joined with `separator`.
std::string separatedStringWithSeparator(std::string_view text, std::string_view separator);

// The parts that are not empty, in order.
std::vector<std::string> removeEmptyEntries(std::vector<std::string> parts);

// True when `sub` occurs in `text`. An empty `sub` is never contained.
bool contains(std::string_view text, std::string_view sub);

// True when `text` holds at least one of the code points of `chars`. Empty
// `chars` gives false.
bool containsAnyChar(std::string_view text, std::string_view chars);

// The elements joined with `separator` between them.
std::string join(std::string_view separator, const std::vector<std::string>& parts);
// The same for a JSON list: strings as they are, numbers and booleans as their
// JSON text, null as "", lists and objects as their compact JSON text. A value
// that is not a list gives "".
std::string join(std::string_view separator, const Json& list);

// True when the bytes are well-formed UTF-8: no stray continuation bytes,
// no truncated sequences, no overlong forms, no surrogates (U+D800 to
// U+DFFF) and nothing past U+10FFFF. Works on texts of any length.
bool isValidUtf8(std::string_view text);
bool isValidUtf8(const uint8_t* bytes, size_t length);

// The text itself (as valid UTF-8), so that callers reading any scalar as
// text can treat texts alike.
std::string stringValue(std::string_view text);

}  // namespace mvstring
