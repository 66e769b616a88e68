// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrDbSearchIndex.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "irengine/MVLocalIrDbConstants.h"

namespace ir {

namespace {

// Builds an in-memory index over the infrared code tables and filters its entries word by word.
// The constructor upper-cases type keywords, brand names and serial names, packs the latter two
// into zero-separated runs, and lists one entry per used serial slot, online entries first. A
// search starts from the covered entries, and narrow drops those that a word matches in neither
// type, brand nor serial, so the words combine as AND. Localised kind names take a separate path:
// they match case-folded text, only from a word start to a whole character. Search words must
// arrive upper-cased, since the index compares bytes.
std::string upperAZ(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

// An empty token text is found in every text, whereas an empty pinyin is skipped because it would
// otherwise match everything.
bool holds(std::string_view text, const IrDbSearchToken& token) {
  return text.find(token.text) != std::string_view::npos ||
         (!token.pinyin.empty() && text.find(token.pinyin) != std::string_view::npos);
}

bool blank(std::string_view piece) {
  return piece.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The boundaries `iterator` finds in `text`, as byte offsets.
std::vector<int32_t> boundaries(icu::BreakIterator* iterator, std::string_view text) {
  std::vector<int32_t> out;
  if (iterator == nullptr) return out;
  UErrorCode status = U_ZERO_ERROR;
  // The UText reads the caller's UTF-8 in place, which is why the break positions come out as byte
  // offsets. A failure here leaves the list empty.
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) iterator->setText(utext, status);
  if (U_SUCCESS(status))
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) out.push_back(at);
  iterator->setText(icu::UnicodeString());
  utext_close(utext);
  return out;
}

// Below this many remotes left, a word is looked for in their own texts
// rather than in every text.
constexpr size_t kFewLeft = 1024;

}  // namespace

// ---- the interface's kind names -----------------------------------------------

IrDbKindNames::IrDbKindNames(std::vector<std::string> names) : names_(std::move(names)) {
  // The names are stored as given, while begins compares them with folded text, so the caller has
  // to pass them already case-folded.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getDefault(), status));
  // ICU factories do nothing when handed a failed status, so it is cleared to keep a missing word
  // iterator from costing the character iterator too.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  for (const std::string& name : names_) {
    std::vector<uint32_t> starts;
    // One flag per byte offset, including the offset just past the last byte. Without a character
    // iterator all flags stay 0 and begins matches nothing in the name.
    std::vector<char> ends(name.size() + 1, 0);
    for (const int32_t at : boundaries(characters.get(), name)) {
      if (at < 0 || static_cast<size_t>(at) > name.size()) continue;
      // A Thai or Lao leading vowel is written before the consonant it
      // follows in speech: the character is not whole without it.
      UChar32 before = U_SENTINEL;
      if (at > 0) {
        int32_t i = at;
        U8_PREV(name.data(), 0, i, before);
      }
      // For a Thai leading vowel and its consonant, three bytes each, offset 3 is refused and
      // offset 6 accepted, so the vowel typed alone does not match. Offset 0 and ill-formed bytes
      // leave a negative value and count as whole.
      ends[static_cast<size_t>(at)] = before < 0 || !u_hasBinaryProperty(before, UCHAR_LOGICAL_ORDER_EXCEPTION);
    }
    size_t lineStart = 0;
    // Each line is segmented by itself and its offsets are shifted back by lineStart: "tv\nfan"
    // gives starts 0 and 3. After the last line lineStart is size + 1, which ends the loop.
    while (lineStart <= name.size()) {
      size_t lineEnd = name.find('\n', lineStart);
      if (lineEnd == std::string::npos) lineEnd = name.size();
      const std::string_view line(name.data() + lineStart, lineEnd - lineStart);
      const std::vector<int32_t> pieces = boundaries(words.get(), line);
      // With no word boundaries to go by, the line can still be matched from its beginning.
      if (pieces.empty()) starts.push_back(static_cast<uint32_t>(lineStart));
      for (size_t p = 0; p + 1 < pieces.size(); ++p) {
        const auto from = static_cast<size_t>(pieces[p]), to = static_cast<size_t>(pieces[p + 1]);
        if (to > line.size() || from >= to) continue;
        // In "air fan" the boundaries 0, 3, 4, 7 give the starts 0 and 4; the blank piece at 3 is
        // dropped. A line's first piece is kept even when blank.
        if (p == 0 || !blank(line.substr(from, to - from))) starts.push_back(static_cast<uint32_t>(lineStart + from));
      }
      lineStart = lineEnd + 1;
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    starts_.push_back(std::move(starts));
    ends_.push_back(std::move(ends));
  }
}

size_t IrDbKindNames::longest() const {
  size_t most = 0;
  for (const std::string& name : names_) most = std::max(most, name.size());
  return most;
}

// The match is a prefix test at each word start: for "air fan", "fa" matches at 4, but "an" does
// not, as no word starts at 5.
bool IrDbKindNames::begins(size_t type, std::string_view folded) const {
  if (type >= names_.size() || folded.empty()) return false;
  const std::string& name = names_[type];
  for (const uint32_t start : starts_[type]) {
    const size_t end = start + folded.size();
    // The length test has to come first, because it keeps end inside the flag table.
    if (end <= name.size() && ends_[type][end] && name.compare(start, folded.size(), folded) == 0) return true;
  }
  return false;
}

// ---- texts searched together -------------------------------------------------

void IrDbTextRun::add(std::string_view text) {
  bytes_.append(text);
  // The recorded end is the offset of the 0 byte that follows. That separator keeps a needle
  // without 0 bytes from matching across two texts.
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
  bytes_.push_back('\0');
}

void IrDbTextRun::addUpper(std::string_view text) {
  const size_t from = bytes_.size();
  add(text);
  // The bound stops before the terminator. Only a to z change, so bytes of multi-byte UTF-8
  // characters stay intact.
  for (size_t i = from; i + 1 < bytes_.size(); ++i)
    if (bytes_[i] >= 'a' && bytes_[i] <= 'z') bytes_[i] = static_cast<char>(bytes_[i] - 'a' + 'A');
}

std::string_view IrDbTextRun::text(size_t i) const {
  // For "AB" and "C" the bytes are AB0C0 with ends 2 and 4, so text 1 starts at 3 and is one byte
  // long. The view points into bytes_, so a later add may invalidate it.
  const size_t start = i == 0 ? 0 : ends_[i - 1] + 1;
  return std::string_view(bytes_).substr(start, ends_[i] - start);
}

void IrDbTextRun::reserve(size_t texts, size_t bytes) {
  ends_.reserve(texts);
  bytes_.reserve(bytes + texts);
}

// Except for an empty needle, flags are only set and never cleared, so calls for a word and its
// pinyin add up in one vector. The vector needs a slot for each text beforehand.
void IrDbTextRun::mark(std::string_view needle, std::vector<char>& found) const {
  if (needle.empty()) {
    found.assign(ends_.size(), 1);
    return;
  }
  const std::string_view all(bytes_);
  if (needle.find('\0') != std::string_view::npos) {
    // A 0 byte could join two texts: look at each alone.
    uint32_t start = 0;
    for (size_t i = 0; i < ends_.size(); ++i) {
      if (all.substr(start, ends_[i] - start).find(needle) != std::string_view::npos) found[i] = 1;
      start = ends_[i] + 1;
    }
    return;
  }
  // Without a 0 byte an occurrence lies inside one text; after a text is
  // found the search goes on after it.
  size_t text = 0;
  size_t from = 0;
  while (text < ends_.size()) {
    const size_t at = all.find(needle, from);
    if (at == std::string_view::npos) break;
    while (ends_[text] < at) ++text;
    found[text] = 1;
    // Further hits in the same text would change nothing, so the search jumps past its separator
    // and the whole run is swept once.
    from = ends_[text] + 1;
    ++text;
  }
}

// ---- the index ---------------------------------------------------------------

IrDbSearchIndex::IrDbSearchIndex(const IrDbTables& t) {
  for (const auto& info : kIrDbMachineTypeTable) typeKeywords_.push_back(upperAZ(info.keywords));
  brandCount_ = t.brands.size();
  size_t nameBytes = 0;
  for (const IrDbBrand& brand : t.brands)
    nameBytes += brand.cn.size() + brand.en.size() + brand.tw.size() + brand.pinyin.size();
  brandNames_.reserve(4 * t.brands.size(), nameBytes);
  brandOfName_.reserve(4 * t.brands.size());
  namesOfBrand_.reserve(t.brands.size() + 1);
  for (size_t b = 0; b < t.brands.size(); ++b) {
    const IrDbBrand& brand = t.brands[b];
    // Names of brand b occupy the range from namesOfBrand_[b] up to namesOfBrand_[b + 1]. Empty
    // names are skipped, so a brand may have fewer than four.
    namesOfBrand_.push_back(static_cast<uint32_t>(brandNames_.size()));
    for (const std::string* name : {&brand.cn, &brand.en, &brand.tw, &brand.pinyin}) {
      if (name->empty()) continue;
      brandNames_.addUpper(*name);
      brandOfName_.push_back(static_cast<int32_t>(b));
    }
  }
  // This extra element closes the range of the last brand, which narrow reads as b + 1.
  namesOfBrand_.push_back(static_cast<uint32_t>(brandNames_.size()));
  for (int k = 0; k < 2; ++k) {
    const std::vector<std::string>& names = k == 0 ? t.serialNames0 : t.serialNames7;
    size_t bytes = 0;
    for (const std::string& n : names) bytes += n.size();
    serials_[k].reserve(names.size(), bytes);
    for (const std::string& n : names) serials_[k].addUpper(n);
  }

  for (const std::string& keywords : typeKeywords_) longestText_ = std::max(longestText_, keywords.size());
  for (const IrDbTextRun* run : {&brandNames_, &serials_[0], &serials_[1]})
    for (size_t i = 0; i < run->size(); ++i) longestText_ = std::max(longestText_, run->text(i).size());

  auto cover = [&](int kind, int machineType) {
    const IrDbCollection* c = t.collection(kind, machineType);
    if (c == nullptr || !c->present()) return;
    for (size_t gi = 0; gi < c->groups.size(); ++gi) {
      const IrDbGroup& g = c->groups[gi];
      for (const IrDbVariant& v : g.variants)
        for (size_t slot = 0; slot < v.serials.size(); ++slot) {
          // Serial numbers count from 1 and 0 marks an unused slot; narrow relies on this when it
          // subtracts 1.
          if (v.serials[slot] == 0) continue;
          IrDbSearchEntry e;
          e.kind = static_cast<uint8_t>(kind);
          e.listType = static_cast<uint8_t>(machineType);
          e.machineType = g.machineType;
          e.source = g.source;
          e.group = static_cast<uint16_t>(gi);
          e.variantKey = v.key;
          e.slot = static_cast<uint16_t>(slot);
          // A brand index outside the table becomes -1, and narrow keeps such an entry for every
          // word.
          e.brand = g.brandIndex < t.brands.size() ? static_cast<int32_t>(g.brandIndex) : -1;
          e.serial = v.serials[slot];
          entries_.push_back(e);
        }
    }
  };
  // This call must come first: onlineCount_ then marks a prefix of entries_, and covered picks the
  // online entries by length alone.
  cover(0, 2);
  onlineCount_ = entries_.size();
  for (const int type : kIrDbKeywordTypes7) cover(7, type);
}

std::string IrDbSearchIndex::foldCase(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  // Full Unicode folding can change the length, for example "ß" becomes "ss".
  unicode.foldCase().toUTF8String(out);
  return out;
}

size_t IrDbSearchIndex::mostLetters(const IrDbKindNames& kindNames) const {
  // Both lengths are in bytes, and a letter takes at least one. With a longest text of 40 bytes
  // and a longest kind name of 90, the bound is 160.
  return std::max(4 * longestText_, kindNames.longest());
}

size_t IrDbSearchIndex::letters(std::string_view word) {
  size_t n = 0;
  const auto length = static_cast<int32_t>(std::min<size_t>(word.size(), INT32_MAX));
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(word.data(), i, length, c);
    // Non-spacing marks are not counted, so "e" followed by a combining acute accent is one
    // letter.
    if (u_charType(c) != U_NON_SPACING_MARK) ++n;
  }
  return n;
}

std::vector<uint32_t> IrDbSearchIndex::covered(bool offline) const {
  std::vector<uint32_t> all(offline ? entries_.size() : onlineCount_);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
  return all;
}

// Compacts left in place: kept never passes the read position, so survivors keep their order. Both
// branches below must apply the same matching rules, since the number left alone decides which one
// runs.
bool IrDbSearchIndex::narrow(const IrDbSearchToken& token, std::vector<uint32_t>& left,
                             const IrDbKindNames& kindNames) const {
  if (left.empty()) return false;
  bool typeFound[kIrDbMachineTypes];
  const std::string folded = kindNames.empty() || token.text.empty() ? std::string() : foldCase(token.text);
  for (size_t type = 0; type < kIrDbMachineTypes; ++type)
    typeFound[type] = (type < typeKeywords_.size() && holds(typeKeywords_[type], token)) ||
                      (!folded.empty() && kindNames.begins(type, folded));
  // A serial index past the names names the empty text.
  const bool emptyFound = token.text.empty();
  size_t kept = 0;
  if (left.size() <= kFewLeft) {
    for (const uint32_t i : left) {
      const IrDbSearchEntry& e = entries_[i];
      bool found = typeFound[e.listType] || e.brand < 0;
      // For a brand of -1 this cast yields a huge value, but found is already true then and the
      // loop never uses it as an index.
      const auto b = static_cast<size_t>(e.brand);
      for (uint32_t n = found ? 0 : namesOfBrand_[b]; !found && n < namesOfBrand_[b + 1]; ++n)
        found = holds(brandNames_.text(n), token);
      if (!found) {
        const IrDbTextRun& serials = serials_[e.kind == 0 ? 0 : 1];
        found = e.serial <= serials.size() ? holds(serials.text(e.serial - 1), token) : emptyFound;
      }
      if (found) left[kept++] = i;
    }
    left.resize(kept);
    return kept > 0;
  }
  // With many entries left, each text run is swept once and the entries then only look up flags,
  // instead of searching the same brand names repeatedly.
  std::vector<char> nameFound(brandNames_.size(), 0);
  brandNames_.mark(token.text, nameFound);
  if (!token.pinyin.empty()) brandNames_.mark(token.pinyin, nameFound);
  std::vector<char> brandFound(brandCount_, 0);
  for (size_t i = 0; i < nameFound.size(); ++i)
    if (nameFound[i]) brandFound[static_cast<size_t>(brandOfName_[i])] = 1;
  std::vector<char> serialFound[2];
  for (int k = 0; k < 2; ++k) {
    serialFound[k].assign(serials_[k].size(), 0);
    serials_[k].mark(token.text, serialFound[k]);
    if (!token.pinyin.empty()) serials_[k].mark(token.pinyin, serialFound[k]);
  }
  for (const uint32_t i : left) {
    const IrDbSearchEntry& e = entries_[i];
    // The test for a negative brand must stay ahead of the brandFound lookup, which it guards.
    bool found = typeFound[e.listType] || e.brand < 0 || brandFound[static_cast<size_t>(e.brand)];
    if (!found) {
      const std::vector<char>& serials = serialFound[e.kind == 0 ? 0 : 1];
      found = e.serial <= serials.size() ? serials[e.serial - 1] != 0 : emptyFound;
    }
    if (found) left[kept++] = i;
  }
  left.resize(kept);
  return kept > 0;
}

// With no tokens, all covered entries are returned. The results follow index order and point into
// entries_, so they are valid only while the index lives.
void IrDbSearchIndex::search(const std::vector<IrDbSearchToken>& tokens, bool offline,
                             std::vector<const IrDbSearchEntry*>& out, const IrDbKindNames& kindNames) const {
  out.clear();
  std::vector<uint32_t> left = covered(offline);
  // The same word twice asks nothing more; once none is left, no word can
  // bring one back.
  for (size_t t = 0; t < tokens.size() && !left.empty(); ++t) {
    // Only neighbouring repeats are skipped; a repeat further on is harmless, as it keeps the same
    // entries.
    if (t > 0 && tokens[t].text == tokens[t - 1].text && tokens[t].pinyin == tokens[t - 1].pinyin) continue;
    narrow(tokens[t], left, kindNames);
  }
  out.reserve(left.size());
  for (const uint32_t i : left) out.push_back(&entries_[i]);
}

}  // namespace ir
