// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/EnteredText.h"

#include <QChar>
#include <QString>

#include <unicode/uchar.h>

#include <vector>

#include "platform/Strings.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// What a surrogate half alone or a broken UTF-8 sequence decodes to.
constexpr char32_t kBroken = 0xFFFFFFFF;

constexpr const char* kRefusedNotice = platform::textKey("Some characters can't be used here and were left out");

struct Span {
  char32_t first, last;
};
// Format characters that reorder the text around them: the embeddings and
// overrides, and the isolates.
constexpr Span kDirectionControls[] = {{0x202A, 0x202E}, {0x2066, 0x2069}};
// Characters that show nothing and join nothing: the soft hyphen, the
// Mongolian vowel separator, the zero-width space, the word joiner and the
// invisible operators, the deprecated shaping controls, the byte order mark,
// the interlinear annotation marks and the language tag.
constexpr Span kInvisibles[] = {{0x00AD, 0x00AD}, {0x180E, 0x180E}, {0x200B, 0x200B}, {0x2060, 0x2064},
                                {0x206A, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0001, 0xE0001}};

template <size_t N>
bool inSpans(char32_t c, const Span (&spans)[N]) {
  for (const Span& s : spans)
    if (c >= s.first && c <= s.last) return true;
  return false;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool isLineBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool isJoiner(char32_t c) { return c == 0x200C || c == 0x200D; }
bool isTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }
bool isNonCharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// A character a joiner may stand after or before: part of a word (a letter,
// a mark, a digit) or of an emoji sequence (a symbol, a modifier, a
// private-use emoji, one the tables do not know yet).
bool joins(char32_t c) {
  if (c == 0 || c == kBroken || c > 0x10FFFF) return false;
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Symbol_Other:
    case QChar::Symbol_Modifier:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
      return true;
    default:
      return false;
  }
}
// The base of an emoji tag sequence (the black flag) or a tag before.
bool takesTag(char32_t c) { return isTag(c) || (c != 0 && c <= 0x10FFFF && QChar::category(c) == QChar::Symbol_Other); }

// A character refused wherever it stands.
bool refusedAnywhere(char32_t c) {
  return c == kBroken || isControl(c) || isNonCharacter(c) || inSpans(c, kDirectionControls) ||
         inSpans(c, kInvisibles);
}

// A tab goes as a line break goes in the input: kept in a text view, a
// blank in a one-line field of words, refused in a field of a code, a
// number or an address.
bool isTab(char32_t c) { return c == '\t'; }
// A character that shows nothing where it stands: a format character (a
// joiner, a mark of direction, a tag) or another default-ignorable one (a
// variation selector, a filler). A field of a code takes none of them.
bool showsNothing(char32_t c) {
  if (c == kBroken || c > 0x10FFFF) return false;
  return QChar::category(c) == QChar::Other_Format ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}
// What a number pad types.
bool isPadDigit(char32_t c) { return c >= '0' && c <= '9'; }
// A character the input's kind refuses wherever it stands.
bool refusedBy(InputKind kind, char32_t c) {
  switch (kind) {
    case InputKind::Code:
      return showsNothing(c);
    case InputKind::Digits:
      return !isPadDigit(c);
    case InputKind::Text:
    case InputKind::Words:
    case InputKind::Secret:
      return false;
  }
  return false;
}
// The invisible characters that stand on the character before them (a
// variation selector, an emoji tag): one after a refused character would
// fall on whatever was kept before it, so it goes with it.
bool isVariationSelector(char32_t c) { return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF); }

Entry byRule(const std::vector<char32_t>& in, EntryRoad road, InputKind kind, EntryPlace place) {
  const bool keepsBreaks = kind == InputKind::Text;
  const bool breaksAsSpace = kind == InputKind::Words;
  std::u32string kept;
  bool refused = false;
  // Whether the character before the one walked (in what entered) was kept:
  // an invisible character beside a refused one goes with it.
  bool lastKept = !place.afterRefused;
  bool refusedFirst = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    // A joiner is judged by its neighbours as they enter: both kept and
    // parts of a word or an emoji sequence. One that stood next to a
    // refused character goes with it (it would join what the refusal
    // brought together, a text that reads like another but differs).
    const char32_t before = !lastKept ? 0 : i == 0 ? place.before : kept.back();
    if (isLineBreak(c) || isTab(c)) {
      if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;  // CR LF: one break
      lastKept = keepsBreaks || breaksAsSpace;
      if (i == 0 || (i == 1 && in[0] == '\r')) refusedFirst = !lastKept;
      if (keepsBreaks) kept += isTab(c) ? U'\t' : U'\n';
      else if (breaksAsSpace) kept += U' ';
      else refused = true;
      continue;
    }
    bool keep = true;
    if (refusedAnywhere(c) || refusedBy(kind, c)) {
      keep = false;
    } else if (isJoiner(c)) {
      const bool last = i + 1 == in.size();
      // Typed, what it joins comes with the next key.
      const bool more = road == EntryRoad::Typed && last && place.after == 0;
      const bool after = last ? joins(place.after) || more : joins(in[i + 1]) && !refusedAnywhere(in[i + 1]);
      keep = joins(before) && after;
    } else if (isTag(c)) {
      keep = takesTag(before);
    } else if (isVariationSelector(c)) {
      keep = lastKept;
    }
    lastKept = keep;
    if (i == 0) refusedFirst = !keep;
    if (keep) kept += c;
    else refused = true;
  }
  Entry entry{qt::str(QString::fromUcs4(kept.data(), static_cast<qsizetype>(kept.size()))), refused};
  // A joiner of the input beside the place goes where what enters next to
  // it is refused or joins nothing (a blank, a line break): one typed waits
  // for its next key, which decides it.
  if (!in.empty()) {
    const bool firstJoins = !refusedFirst && !kept.empty() && joins(kept.front());
    const bool lastJoins = lastKept && !kept.empty() && joins(kept.back());
    entry.dropsJoinerBefore = isJoiner(place.before) && !firstJoins;
    entry.dropsJoinerAfter = isJoiner(place.after) && !lastJoins;
    entry.refused = entry.refused || entry.dropsJoinerBefore || entry.dropsJoinerAfter;
    entry.endsRefused = !lastKept;
  }
  return entry;
}

}  // namespace

Entry enteredText(std::u16string_view units, EntryRoad road, InputKind kind, EntryPlace place) {
  std::vector<char32_t> in;
  in.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (QChar::isHighSurrogate(u) && i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1])) {
      in.push_back(QChar::surrogateToUcs4(u, units[++i]));
    } else {
      in.push_back(QChar::isSurrogate(u) ? kBroken : char32_t{u});
    }
  }
  return byRule(in, road, kind, place);
}

Entry enteredText(std::string_view utf8, EntryRoad road, InputKind kind, EntryPlace place) {
  std::vector<char32_t> in;
  in.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      in.push_back(kBroken);
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    size_t n = 1;
    for (; n < length && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80; ++n)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + n]) & 0x3F);
    if (n < length) {  // cut short: the lead alone is broken
      in.push_back(kBroken);
      ++i;
      continue;
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = c >= kLeast[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    in.push_back(valid ? c : kBroken);
    i += length;
  }
  return byRule(in, road, kind, place);
}

std::string refusedCharactersNotice() { return platform::localized(kRefusedNotice); }

}  // namespace ui
