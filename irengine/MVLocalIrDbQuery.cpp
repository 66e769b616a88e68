// SPDX-License-Identifier: GPL-3.0-or-later
// Keyword search, model search, match and exact match of the facade, over
// the shared query state.
#include <algorithm>
#include <climits>
#include <set>
#include <string_view>
#include <unordered_set>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/MVLocalIrDbState.h"
#include "model/MVRemoteUtil.h"
#include "net/MVNetUtil.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"

using namespace ir;

namespace {

constexpr int kMaxPageSize = 60;

std::string upperAZ(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

int utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

bool isBlank(std::string_view s) {
  for (unsigned char ch : s)
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') return false;
  return true;
}

// The keyword's words: its word-boundary pieces that are not blank, each
// once, in the order they first come, as views of its bytes (the same word
// again narrows nothing more, and a keyword of one word repeated costs one
// word). False when its pieces are not its own bytes (it is not well-formed
// UTF-8).
bool keywordWords(std::string_view keyword, std::vector<std::string_view>& words) {
  words.clear();
  std::unordered_set<std::string_view> seen;
  const bool whole = mvstring::forEachWordPiece(keyword, [&](size_t begin, size_t end) {
    const std::string_view piece = keyword.substr(begin, end - begin);
    if (!isBlank(piece) && seen.insert(piece).second) words.push_back(piece);
  });
  if (!whole) words.clear();
  return whole;
}

// A keyword word as the search reads it: a-z upper-cased, with its pinyin
// (trimmed and a-z upper-cased; none when it is the word itself).
IrDbSearchToken searchToken(std::string_view word) {
  std::string text = upperAZ(std::string(word));
  std::string pinyin = upperAZ(mvstring::trim(mvstring::toPinyin(text)));
  if (pinyin == text) pinyin.clear();
  return {std::move(text), std::move(pinyin)};
}

// The keyword the count settles on, read from the keyword's words once. The
// count tries the keyword, then the keyword without its last character
// (trimmed again), and so on until one finds something or one character is
// left. A shorter keyword of that row finds at least what a longer one finds:
// its words are the longer one's first words, the last perhaps cut short,
// and a word's head is in every text the word is in. So the words narrow
// the remotes from the first on until one leaves none, and the cut inside
// that word is found by halving, among the heads short enough to be found
// at all; the keyword's length costs one reading of it, not one per
// character dropped.
// `pieces` are the keyword's words as keywordWords reads them.
std::string halvedKeyword(const std::string& keyword, const std::vector<std::string_view>& pieces, bool offline,
                          const IrDbKindNames& kindNames) {
  const IrDbSearchIndex& index = irDbSearchIndex();
  struct Word {
    size_t begin, end;
  };
  std::vector<Word> words;
  words.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const auto begin = static_cast<size_t>(piece.data() - keyword.data());
    words.push_back({begin, begin + piece.size()});
  }
  const std::string_view text(keyword);
  std::vector<uint32_t> left = index.covered(offline), before;
  const size_t mostLetters = index.mostLetters(kindNames);
  size_t failed = words.size();
  for (size_t j = 0; j < words.size(); ++j) {
    const std::string_view word = text.substr(words[j].begin, words[j].end - words[j].begin);
    before = left;
    if (IrDbSearchIndex::letters(word) > mostLetters || !index.narrow(searchToken(word), left, kindNames)) {
      failed = j;
      break;
    }
  }
  if (failed == words.size()) return keyword;
  left.swap(before);  // what the words before it find
  const Word word = words[failed];
  // The keyword tried when cut after a character: trimmed again.
  auto triedEnd = [&](size_t cut) { return mvstring::trim(text.substr(0, cut)).size(); };
  auto finds = [&](size_t cut) {
    const size_t end = triedEnd(cut);
    if (end <= word.begin) return failed > 0;
    std::vector<uint32_t> narrowed = left;
    return index.narrow(searchToken(text.substr(word.begin, end - word.begin)), narrowed, kindNames);
  };
  // The cuts inside the word, after each of its characters but the last,
  // while the head may be found at all; those that find something come
  // first.
  std::vector<size_t> cuts;
  for (size_t p = word.begin, letters = 0; p < word.end && letters <= mostLetters;) {
    size_t next = p + 1;
    while (next < word.end && (static_cast<unsigned char>(keyword[next]) & 0xC0) == 0x80) ++next;
    letters += IrDbSearchIndex::letters(text.substr(p, next - p));
    if (next < word.end && letters <= mostLetters) cuts.push_back(next);
    p = next;
  }
  // A head is found in a text wherever a longer head is, but at the start
  // of a kind name only where it ends on a whole written character of the
  // name: "ที" and "ทีวี" begin "ทีวี", "ทีว" does not. So the halving holds
  // only among the heads too long to begin any kind name; the heads short
  // enough for one (a few, bounded by the longest name) are tried one by
  // one from the longest, as the rule tries them.
  auto folded = [&](size_t cut) {
    const size_t end = triedEnd(cut);
    return end <= word.begin ? 0 : IrDbSearchIndex::foldCase(text.substr(word.begin, end - word.begin)).size();
  };
  const size_t longestName = kindNames.longest();
  size_t firstLong = 0, past = cuts.size();
  while (firstLong < past) {
    const size_t mid = firstLong + (past - firstLong) / 2;
    if (folded(cuts[mid]) > longestName) past = mid;
    else firstLong = mid + 1;
  }
  size_t lo = firstLong, hi = cuts.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (finds(cuts[mid])) lo = mid + 1;
    else hi = mid;
  }
  if (lo > firstLong) return keyword.substr(0, triedEnd(cuts[lo - 1]));
  for (size_t i = firstLong; i > 0; --i)
    if (finds(cuts[i - 1])) return keyword.substr(0, triedEnd(cuts[i - 1]));
  if (failed > 0) return keyword.substr(0, triedEnd(word.begin));
  // Nothing found: the count ends on the first character.
  size_t first = 1;
  while (first < keyword.size() && (static_cast<unsigned char>(keyword[first]) & 0xC0) == 0x80) ++first;
  return keyword.substr(0, first);
}

// Whether the text holds a character whose words are told apart by a
// dictionary (Thai, Lao, Khmer, Burmese, Han, kana): there a keyword cut
// short is read into other words than the whole one.
bool readByDictionary(std::string_view text) {
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) continue;
    if (u_getIntPropertyValue(c, UCHAR_LINE_BREAK) == U_LB_COMPLEX_CONTEXT) return true;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    if (script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA) return true;
  }
  return false;
}

// Whether the keyword, read into words as a whole, finds anything.
bool findsAsAWhole(std::string_view keyword, bool offline, const IrDbKindNames& kindNames) {
  std::vector<std::string_view> words;
  if (!keywordWords(keyword, words) || words.empty()) return false;
  const IrDbSearchIndex& index = irDbSearchIndex();
  std::vector<uint32_t> left = index.covered(offline);
  for (const std::string_view word : words)
    if (!index.narrow(searchToken(word), left, kindNames)) return false;
  return !left.empty();
}

// The keyword the count settles on. Where the word it stops in is read by a
// dictionary, a keyword cut short may be read into words the halving never
// tried ("ทีวีซ" is read "ที" and "วีซ", while "ทีวี" is one word): the cuts
// short enough to begin a kind name, longer than the halving's answer, are
// read again as the rule reads them, one by one from the longest.
std::string shortenedKeyword(const std::string& keyword, const std::vector<std::string_view>& pieces, bool offline,
                             const IrDbKindNames& kindNames) {
  std::string settled = halvedKeyword(keyword, pieces, offline, kindNames);
  if (settled == keyword || kindNames.empty()) return settled;
  const std::string_view* stopped = nullptr;
  for (const std::string_view& piece : pieces) {
    const auto end = static_cast<size_t>(piece.data() - keyword.data()) + piece.size();
    if (end > settled.size() && (!stopped || piece.data() < stopped->data())) stopped = &piece;
  }
  if (!stopped || !readByDictionary(*stopped)) return settled;
  // The cuts from inside that word on (its end and the heads of the words
  // after it included: "ทีวีที" is read "ทีวี" and "ที"), as far as a kind
  // name reaches.
  const auto begin = static_cast<size_t>(stopped->data() - keyword.data());
  const size_t most = std::min(keyword.size() - 1, begin + kindNames.longest());
  std::vector<size_t> cuts;
  for (size_t p = begin + 1; p <= most; ++p)
    if ((static_cast<unsigned char>(keyword[p]) & 0xC0) != 0x80 && p > settled.size()) cuts.push_back(p);
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    const std::string tried = mvstring::trim(keyword.substr(0, *it));
    if (tried.size() > settled.size() && findsAsAWhole(tried, offline, kindNames)) return tried;
  }
  return settled;
}

bool offlineNow(bool force) { return force || !MVNetUtil::isConnectedToNetwork(); }

bool kind0Type(int type) { return type >= 1 && type <= 6; }
bool kind1Type(int type) { return type == 1 || type == 4 || type == 5 || type == 6 || type == 9; }

std::vector<std::string> brandNumbersOf(const MVMatchPageInfo& info) {
  std::vector<std::string> out;
  if (info._brand_numbers && info._brand_numbers->is_array()) {
    for (const auto& v : *info._brand_numbers)
      if (v.is_string()) out.push_back(v.get<std::string>());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool pairListed(const std::vector<int32_t>& pairs, int type, int32_t mark) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == type && pairs[i + 1] == mark) return true;
  return false;
}

}  // namespace

// ---- state -------------------------------------------------------------------

void MVLocalIrDb::reset() {
  prevSearchString_.reset();
  prevResultString_.reset();
  prevSearchCount_ = 0;
}

void MVLocalIrDb::close() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  reset();
  state_ = std::make_unique<State>();
}

int MVLocalIrDb::queryMode() const { return state_->mode; }
bool MVLocalIrDb::queryOpen() const { return state_->prepared; }

void MVLocalIrDb::dropMatchState() {
  auto& s = *state_;
  s.selectionComputed = false;
  s.selected.clear();
  s.brandNumbers.clear();
  s.items.clear();
  s.prepared = false;
}

void MVLocalIrDb::dropExactState() {
  auto& s = *state_;
  s.exactSet = false;
  s.okPairs.clear();
  s.wrongPairs.clear();
  if (s.mode == 2) {
    s.items.clear();
    s.prepared = false;
    s.mode = 0;
  }
}

void MVLocalIrDb::dropKeywordHits() {
  auto& s = *state_;
  s.hits.clear();
  if (s.mode == 3) {
    s.prepared = false;
    s.mode = 0;
  }
}

int MVLocalIrDb::brandSelection(int matchType, int machineType, int language, const std::vector<std::string>& numbers) {
  if (matchType < -1 || matchType > 1 || machineType < 1 || machineType > 11) return -1;
  auto& s = *state_;
  bool changed = false;
  if (matchType != s.matchType || machineType != s.machineType || !s.selectionComputed) {
    dropMatchState();
    s.matchType = matchType;
    s.machineType = machineType;
    s.language = language;
    changed = true;
  }
  const IrDbTables& t = irDbTables();
  const uint32_t bit = 1u << machineType;
  if (matchType == 0) {
    if (!s.selectionComputed) {
      s.selected.clear();
      for (size_t i = 0; i < t.brands.size(); ++i)
        if (t.brands[i].matchMask & bit) s.selected.push_back(static_cast<int>(i));
      s.selectionComputed = true;
    }
    return changed && !s.selected.empty() ? 1 : 0;
  }
  std::vector<std::string> list;
  for (const auto& n : numbers)
    if (!n.empty()) list.push_back(n);
  if (list.empty()) return -1;
  if (s.selectionComputed && list == s.brandNumbers) return 0;
  s.brandNumbers = list;
  s.selected.clear();
  std::set<std::string> wanted(list.begin(), list.end());
  for (size_t i = 0; i < t.brands.size(); ++i) {
    if (!(t.brands[i].matchMask & bit)) continue;
    bool listed = wanted.count(t.brands[i].number) > 0;
    if (listed == (matchType == 1)) s.selected.push_back(static_cast<int>(i));
  }
  s.selectionComputed = true;
  return s.selected.empty() ? 0 : 1;
}

// ---- match -------------------------------------------------------------------

int MVLocalIrDb::prepareMatch(const MVMatchPageInfo* info, int flag, bool force) {
  try {
    if (!info) return 0;
    const int machineType = info->_machineType;
    const auto numbers = brandNumbersOf(*info);
    const bool offline = offlineNow(force);
    dropExactState();
    dropKeywordHits();
    int sel = brandSelection(info->_match_type, machineType, info->_langue, numbers);
    auto& s = *state_;
    if (sel < 0 || s.selected.empty()) {
      close();
      return 0;
    }
    const int mode = flag == 2 ? 4 : 1;
    if (sel == 0 && s.prepared && s.mode == mode && s.offline == offline) return static_cast<int>(s.items.size());

    const IrDbTables& t = irDbTables();
    auto selected = [&](int brand) { return std::binary_search(s.selected.begin(), s.selected.end(), brand); };
    s.items.clear();
    auto addSerials = [&](int kind, const IrDbGroup& g, size_t gi) {
      for (const auto& v : g.variants)
        for (size_t slot = 0; slot < v.serials.size(); ++slot)
          if (v.serials[slot] != 0)
            s.items.push_back({static_cast<uint8_t>(kind), g.machineType, g.source, static_cast<uint16_t>(gi), v.key,
                               static_cast<uint16_t>(slot), 0});
    };
    if (offline && machineType != 2) {
      if (const auto* c = irDbCollection(t, 7, machineType)) {
        for (size_t gi = 0; gi < c->groups.size(); ++gi) {
          const auto& g = c->groups[gi];
          if (!selected(g.brandIndex)) continue;
          if (mode == 4) addSerials(7, g, gi);
          else
            s.items.push_back({7, g.machineType, g.source, static_cast<uint16_t>(gi), g.countOrSubId, 0, 0});
        }
      }
    }
    if (kind0Type(machineType) && (mode == 1 || machineType == 2)) {
      if (const auto* c = irDbCollection(t, 0, machineType)) {
        for (size_t gi = 0; gi < c->groups.size(); ++gi) {
          const auto& g = c->groups[gi];
          if (!selected(g.brandIndex)) continue;
          if (mode == 4) {
            addSerials(0, g, gi);
            continue;
          }
          const size_t n = std::min<size_t>(g.countOrSubId, g.members.size());
          const bool air = machineType == 2 && g.source == 1;
          for (size_t p = 0; p < n; ++p)
            s.items.push_back({0, g.machineType, g.source, static_cast<uint16_t>(gi),
                               air ? g.members[p] : static_cast<uint16_t>(p), 0, 0});
        }
      }
    }
    if (mode == 1 && kind1Type(machineType)) {
      if (const auto* c = irDbCollection(t, 1, machineType)) {
        for (size_t gi = 0; gi < c->groups.size(); ++gi) {
          const auto& g = c->groups[gi];
          if (!selected(g.brandIndex)) continue;
          for (size_t p = 0; p < g.members.size(); ++p)
            s.items.push_back({1, g.machineType, g.source, static_cast<uint16_t>(gi), static_cast<uint16_t>(p), 0, 0});
        }
      }
    }
    s.mode = mode;
    s.offline = offline;
    s.prepared = true;
    const int total = static_cast<int>(s.items.size());
    if (total == 0) close();
    reset();
    return total;
  } catch (...) {
    return 0;
  }
}

int MVLocalIrDb::getMatchCount(const MVMatchPageInfo* info, bool force) { return prepareMatch(info, 1, force); }

MVLocalIrDb::Remotes MVLocalIrDb::getMatchRemotes(const MVMatchPageInfo* info, bool force) {
  if (!info) return std::nullopt;
  const int i = info->_page_index, size = info->_page_size;
  const int count = getMatchCount(info, force);
  if (size > 0 && count > 0 && static_cast<long long>(count) >= static_cast<long long>(i) * size)
    return getMatchRemotes(i, size, true);
  close();
  return std::nullopt;
}

int MVLocalIrDb::getModelSearchCount(const MVMatchPageInfo* info, bool force) { return prepareMatch(info, 2, force); }

MVLocalIrDb::Remotes MVLocalIrDb::getModelSearchRemotes(const MVMatchPageInfo* info, bool force) {
  if (!info) return std::nullopt;
  const int i = info->_page_index, size = info->_page_size;
  const int count = getModelSearchCount(info, force);
  if (size > 0 && count > 0 && static_cast<long long>(count) >= static_cast<long long>(i) * size)
    return getMatchRemotes(i, size, false);
  close();
  return std::nullopt;
}

// ---- exact match ---------------------------------------------------------------

void MVLocalIrDb::copyMarks(DynArrayI32& out, const std::optional<std::vector<std::shared_ptr<MVMatchedIrMark>>>& marks) {
  out.ints.clear();
  if (marks)
    for (const auto& m : *marks) {
      if (!m) continue;
      out.ints.push_back(m->_key_type);
      out.ints.push_back(m->_ir_mark);
    }
  out.count = static_cast<int32_t>(out.ints.size());
  int32_t cap = 8;
  while (cap < out.count) cap *= 2;
  out.capacity = cap;
}

namespace {

struct ExactQuery {
  const IrDbTables* t;
  int kind;
  int next;
  const std::vector<int32_t>* ok;
  const std::vector<int32_t>* wrong;
};

bool isCandidate(const ExactQuery& q, const IrDbKeySet& ks) {
  const size_t okCount = q.ok->size() / 2;
  if (ks.entryCount() < okCount) return false;
  auto mark = [&](uint32_t code) { return static_cast<int32_t>(irDbCodeMark(*q.t, q.kind, code)); };
  bool hasNext = false;
  for (const auto& e : ks.plain) {
    if (e.keyType != q.next) continue;
    if (mark(e.code) == 0) return false;
    hasNext = true;
  }
  for (const auto& e : ks.toggle) {
    if (e.keyType != q.next) continue;
    if (mark(e.codeA) == 0 && mark(e.codeB) == 0) return false;
    hasNext = true;
  }
  if (!hasNext) return false;
  for (size_t i = 0; i + 1 < q.wrong->size(); i += 2) {
    const int type = (*q.wrong)[i];
    const int32_t m = (*q.wrong)[i + 1];
    for (const auto& e : ks.plain)
      if (e.keyType == type && mark(e.code) == m) return false;
    for (const auto& e : ks.toggle)
      if (e.keyType == type && (mark(e.codeA) == m || mark(e.codeB) == m)) return false;
  }
  // Met ok pairs are tracked in 32 bits, so at most 32 can be met.
  uint32_t met = 0;
  for (size_t i = 0; i < okCount && i < 32; ++i) {
    const int type = (*q.ok)[2 * i];
    const int32_t m = (*q.ok)[2 * i + 1];
    bool found = false;
    for (const auto& e : ks.plain) found = found || (e.keyType == type && mark(e.code) == m);
    for (const auto& e : ks.toggle) found = found || (e.keyType == type && (mark(e.codeA) == m || mark(e.codeB) == m));
    if (found) met |= 1u << i;
  }
  int metCount = 0;
  for (uint32_t b = met; b; b &= b - 1) ++metCount;
  return static_cast<size_t>(metCount) == okCount;
}

}  // namespace

int MVLocalIrDb::prepareExactMatch(const MVExactMatchPageInfo* info, bool force) {
  try {
    if (!info) return 0;
    const int machineType = info->_machineType;
    const auto numbers = brandNumbersOf(*info);
    DynArrayI32 ok, wrong;
    copyMarks(ok, info->_okMarks);
    copyMarks(wrong, info->_wrongMarks);
    const int next = info->_next_key;
    const bool offline = offlineNow(force);
    dropKeywordHits();
    if (machineType == 2) return 0;
    auto& s = *state_;
    ok.ints.resize(ok.ints.size() & ~size_t(1));
    wrong.ints.resize(wrong.ints.size() & ~size_t(1));
    bool stale = !s.exactSet || ok.ints != s.okPairs || wrong.ints != s.wrongPairs || next != s.nextKey ||
                 machineType != s.exactMachineType;
    s.okPairs = ok.ints;
    s.wrongPairs = wrong.ints;
    s.nextKey = next;
    s.exactMachineType = machineType;
    s.exactSet = true;
    int sel = brandSelection(info->_match_type, machineType, info->_langue, numbers);
    if (sel < 0 || s.selected.empty()) return 0;
    if (!stale && sel == 0 && s.prepared && s.mode == 2 && s.offline == offline)
      return static_cast<int>(s.items.size());

    const IrDbTables& t = irDbTables();
    auto selected = [&](int brand) { return std::binary_search(s.selected.begin(), s.selected.end(), brand); };
    s.items.clear();
    if (next >= 0) {
      if (offline) {
        if (const auto* c = irDbCollection(t, 7, machineType)) {
          ExactQuery q{&t, 7, next, &s.okPairs, &s.wrongPairs};
          for (size_t gi = 0; gi < c->groups.size() && gi < c->keySets.size(); ++gi) {
            const auto& g = c->groups[gi];
            if (!selected(g.brandIndex) || !isCandidate(q, c->keySets[gi])) continue;
            s.items.push_back({7, g.machineType, g.source, static_cast<uint16_t>(gi), g.countOrSubId, 0,
                               static_cast<uint32_t>(gi)});
          }
        }
      }
      for (int kind : {0, 1}) {
        if (kind == 0 && !kind0Type(machineType)) continue;
        if (kind == 1 && !kind1Type(machineType)) continue;
        const auto* c = irDbCollection(t, kind, machineType);
        if (!c) continue;
        ExactQuery q{&t, kind, next, &s.okPairs, &s.wrongPairs};
        std::vector<char> candidate(c->keySets.size(), 0);
        for (size_t k = 0; k < c->keySets.size(); ++k) {
          if (kind == 0 && irDbExcludedKeySet(machineType, static_cast<int>(k))) continue;
          candidate[k] = isCandidate(q, c->keySets[k]) ? 1 : 0;
        }
        for (size_t gi = 0; gi < c->groups.size(); ++gi) {
          const auto& g = c->groups[gi];
          if (!selected(g.brandIndex)) continue;
          for (size_t p = 0; p < g.members.size(); ++p) {
            const uint16_t k = g.members[p];
            if (k >= candidate.size() || candidate[k] != 1) continue;
            candidate[k] = 2;  // claimed
            s.items.push_back({static_cast<uint8_t>(kind), g.machineType, g.source, static_cast<uint16_t>(gi),
                               static_cast<uint16_t>(p), 0, k});
          }
        }
      }
    }
    s.mode = 2;
    s.offline = offline;
    s.prepared = true;
    reset();
    return static_cast<int>(s.items.size());
  } catch (...) {
    return 0;
  }
}

MVLocalIrDb::Remotes MVLocalIrDb::getExactMatchRemotes(const MVExactMatchPageInfo* info, bool force) {
  if (!info) return std::nullopt;
  const int size = info->_page_size;
  const int count = prepareExactMatch(info, force);
  if (size > 0 && count > 0) return getMatchRemotes(0, size, true);
  close();
  return std::nullopt;
}

// ---- keyword search -------------------------------------------------------------

std::vector<std::string> MVLocalIrDb::interfaceKindNames() {
  std::vector<std::string> names(kIrDbMachineTypes);
  for (int type = 1; type < kIrDbMachineTypes; ++type)
    names[static_cast<size_t>(type)] =
        IrDbSearchIndex::foldCase(MVRemoteUtil::localeMachineTypeName(type, std::nullopt, std::nullopt));
  names[7] += "\n" + IrDbSearchIndex::foldCase(platform::localized("SLR"));
  return names;
}

int MVLocalIrDb::getKeywordSearchCount0(const MVSearchPageInfo* info, bool force) {
  try {
    if (!info) return 0;
    // What was found in another interface language is not remembered.
    auto kindNames = interfaceKindNames();
    if (kindNames != state_->kindNames.names()) {
      reset();
      state_->tokensSet = false;
      state_->kindNames = IrDbKindNames(std::move(kindNames));
    }
    std::string k = info->_keyword.value_or(std::string());
    if (!k.empty()) k = upperAZ(mvstring::trim(k));
    int len = utf8Length(k);
    // The memory answers the keyword last searched and the keyword it
    // settled on, while the query state holds their hits as they were found
    // (the same network state, rows in the language asked). Any other
    // keyword is searched, one that begins with the settled keyword too:
    // "TV PHILIPS" after "TVX" (settled on "TV") finds its own remotes, and
    // a longer keyword of a dictionary script may be read into other words.
    const State& held = *state_;
    if (held.mode == 3 && held.prepared && held.offline == offlineNow(force) && held.tokenLanguage == info->_langue &&
        (prevSearchString_ == k || (len > 0 && prevResultString_ == k)))
      return prevSearchCount_;
    prevSearchString_ = k;
    // The keyword is read into words once; where all of it is kept, the
    // search reads the same words.
    std::vector<std::string_view> words;
    bool wordsRead = keywordWords(k, words);
    if (len > 1 && wordsRead) {
      std::string shortened = shortenedKeyword(k, words, offlineNow(force), state_->kindNames);
      if (shortened != k) {
        k = std::move(shortened);
        len = utf8Length(k);
        wordsRead = false;
      }
    }
    int count = wordsRead ? prepareKeywordSerach(words, info->_langue, force)
                          : prepareKeywordSerach(k, info->_langue, force);
    // Where a word reads otherwise alone than among the keyword's others
    // (the dictionary scripts), the rule goes on from there one character at
    // a time.
    while (count == 0 && len > 1) {
      // Drop the last character (a whole UTF-8 sequence).
      size_t cut = k.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(k[cut]) & 0xC0) == 0x80) --cut;
      k = mvstring::trim(k.substr(0, cut));
      len = utf8Length(k);
      if (len == 0) {
        count = 0;
        break;
      }
      count = prepareKeywordSerach(k, info->_langue, force);
    }
    prevResultString_ = len > 0 ? std::optional<std::string>(k) : std::nullopt;
    prevSearchCount_ = count;
    return count;
  } catch (...) {
    return 0;
  }
}

std::optional<MVSearchCount> MVLocalIrDb::getKeywordSearchCount(const MVSearchPageInfo* info, bool force) {
  if (!info) return std::nullopt;
  MVSearchCount out;
  out.count = getKeywordSearchCount0(info, force);
  if (out.count < 1) close();
  out.degree = prevResultString_ ? utf8Length(*prevResultString_) : 0;
  return out;
}

MVLocalIrDb::Remotes MVLocalIrDb::getKeywordSearchRemotes(const MVSearchPageInfo* info, bool force) {
  if (!info) return std::nullopt;
  const int i = info->_page_index, size = info->_page_size;
  if (size > 0) {
    const int count = getKeywordSearchCount0(info, force);
    if (count > 0 && static_cast<long long>(count) >= static_cast<long long>(i) * size)
      return getMatchRemotes(i, size, false);
  }
  close();
  return std::nullopt;
}

int MVLocalIrDb::prepareKeywordSerach(const std::string& keyword, int language, bool force) {
  try {
    std::vector<std::string_view> views;
    if (keywordWords(keyword, views)) return prepareKeywordSerach(views, language, force);
    std::vector<std::string> pieces = mvstring::arrayWithWordTokenize(keyword);
    views.assign(pieces.begin(), pieces.end());
    views.erase(std::remove_if(views.begin(), views.end(), isBlank), views.end());
    return prepareKeywordSerach(views, language, force);
  } catch (...) {
    return 0;
  }
}

int MVLocalIrDb::prepareKeywordSerach(const std::vector<std::string_view>& views, int language, bool force) {
  try {
    std::vector<std::string> words;
    words.reserve(views.size());
    for (const std::string_view w : views) words.push_back(upperAZ(std::string(w)));
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    const bool offline = offlineNow(force);
    auto& s = *state_;
    dropMatchState();
    dropExactState();
    bool changed = !s.tokensSet || words.size() != s.tokens.size();
    for (size_t i = 0; !changed && i < words.size(); ++i) changed = words[i] != s.tokens[i].text;
    if (changed) {
      s.tokens.clear();
      s.tokens.reserve(words.size());
      for (const auto& w : words) s.tokens.push_back(searchToken(w));
      s.tokensSet = true;
    }
    s.tokenLanguage = language;
    if (words.empty()) s.hits.clear();
    if (changed || s.mode != 3 || s.offline != offline) {
      s.hits.clear();
      std::vector<const IrDbSearchEntry*> found;
      irDbSearchIndex().search(s.tokens, offline, found, s.kindNames);
      s.hits.reserve(found.size());
      for (const IrDbSearchEntry* e : found)
        s.hits.push_back({e->kind, e->machineType, e->source, e->group, e->variantKey, e->slot, 0});
    }
    s.mode = 3;
    s.offline = offline;
    s.prepared = true;
    return static_cast<int>(s.hits.size());
  } catch (...) {
    return 0;
  }
}

// ---- the pager -------------------------------------------------------------------

MVLocalIrDb::Remotes MVLocalIrDb::getMatchRemotes(int pageIndex, int pageSize, bool withKey) {
  try {
    auto& s = *state_;
    const IrDbTables& t = irDbTables();
    const int size = std::min(pageSize, kMaxPageSize);
    if (size <= 0) return std::nullopt;
    const long long start = s.mode == 2 ? 0 : static_cast<long long>(std::max(pageIndex, 0)) * size;
    const auto& items = s.mode == 3 ? s.hits : s.items;
    if (!s.prepared || (s.mode != 3 && !s.selectionComputed) || static_cast<long long>(items.size()) < start)
      return std::nullopt;

    LocRemotes page;
    std::vector<int32_t> offered;
    int offeredBrand = -1, offeredKind = -1;
    std::shared_ptr<LocDbBrand> brand;
    int brandOf = -1;
    for (size_t i = static_cast<size_t>(start); i < items.size() && page.size() < static_cast<size_t>(size); ++i) {
      const IrDbQueryItem& it = items[i];
      const auto* c = irDbCollection(t, it.kind, it.machineType);
      if (!c || it.group >= c->groups.size()) continue;
      const IrDbGroup& g = c->groups[it.group];
      RemoteIdParts parts;
      parts.kind = it.kind;
      parts.machineType = it.machineType;
      parts.group = it.kind == 7 && g.brandIndex < t.brands.size() ? t.brands[g.brandIndex].brandId : it.group;
      parts.position = it.position;
      parts.slot = it.slot;
      parts.brandIndex = g.brandIndex;
      const int usedTimes = it.kind == 7 && g.members.size() >= 2 ? g.members[1] : 0;
      auto remote = std::make_shared<LocDbRemote>();
      remote->usedTimes = usedTimes;

      if (s.mode == 3 || s.mode == 4) {
        if (brandOf != g.brandIndex) {
          brand = irDbBrand(t, g.brandIndex);
          brandOf = g.brandIndex;
        }
        remote->_id = formatRemoteId(parts);
        if (s.mode == 3) remote->model_id = irDbModelId(it.machineType, it.source);
        remote->author_id = std::string(kIrDbAuthorId);
        remote->language = s.mode == 3 ? s.tokenLanguage : s.language;
        remote->brand = brand;
        remote->machine = irDbMachine(t, parts, irDbSerialIndex(g, it.position, it.slot));
        page.push_back(remote);
        continue;
      }

      parts.slot = 0;
      remote->_id = formatRemoteId(parts);
      const bool air = it.kind == 0 && it.machineType == 2 && g.source == 1;
      if (s.mode == 1) {
        if (air) {
          if (!irDbAirProtocolValid(it.position)) continue;
          size_t idx = static_cast<size_t>(irDbAirKeySetIndex(it.position));
          remote->keyList = irDbAirTestKeys(idx < c->airKeySets.size() ? &c->airKeySets[idx] : nullptr, it.position);
        } else {
          size_t k = it.kind == 7 ? it.group : (it.position < g.members.size() ? g.members[it.position] : SIZE_MAX);
          if (k >= c->keySets.size()) continue;
          if (it.kind == 0 && irDbExcludedKeySet(it.machineType, static_cast<int>(k))) continue;
          uint16_t word = it.kind == 1 && k < c->carrierWords.size() ? c->carrierWords[k] : 0;
          auto ctx = irDbKeyContext(t, it.kind, &g, word);
          remote->keyList = irDbTestKeys(ctx, it.machineType, c->keySets[k]);
        }
        page.push_back(remote);
        continue;
      }

      // Exact match: one untried code of the next key per remote.
      if (it.keySet >= c->keySets.size()) continue;
      if (offeredBrand != g.brandIndex || offeredKind != it.kind) {
        offered.clear();
        offeredBrand = g.brandIndex;
        offeredKind = it.kind;
      }
      const IrDbKeySet& ks = c->keySets[it.keySet];
      uint16_t word = it.kind == 1 && it.keySet < c->carrierWords.size() ? c->carrierWords[it.keySet] : 0;
      auto ctx = irDbKeyContext(t, it.kind, &g, word);
      auto isOffered = [&](int32_t m) { return std::find(offered.begin(), offered.end(), m) != offered.end(); };
      auto markOf = [&](uint32_t code) { return static_cast<int32_t>(irDbCodeMark(t, it.kind, code)); };
      std::shared_ptr<LocDbIrKey> chosen;
      for (size_t e = 0; e < ks.plain.size() && !chosen; ++e) {
        if (ks.plain[e].keyType != s.nextKey) continue;
        const int32_t m = markOf(ks.plain[e].code);
        if (m == 0 || isOffered(m)) continue;
        offered.push_back(m);
        if (pairListed(s.wrongPairs, s.nextKey, m)) continue;
        chosen = irDbPlainKey(ctx, ks.plain[e], e);
      }
      const size_t toggleBase = ks.plain.size() + ks.named.size();
      for (size_t e = 0; e < ks.toggle.size() && !chosen; ++e) {
        if (ks.toggle[e].keyType != s.nextKey) continue;
        const int32_t a = markOf(ks.toggle[e].codeA), b = markOf(ks.toggle[e].codeB);
        if (a == 0 && b == 0) continue;
        if (isOffered(a) && isOffered(b)) continue;
        offered.push_back(a);
        offered.push_back(b);
        if (pairListed(s.wrongPairs, s.nextKey, a) || pairListed(s.wrongPairs, s.nextKey, b)) continue;
        chosen = irDbToggleKey(ctx, ks.toggle[e], toggleBase + e);
      }
      if (!chosen) continue;
      remote->keyList.emplace();
      remote->keyList->push_back(chosen);
      page.push_back(remote);
    }

    const bool shortPage = page.size() < static_cast<size_t>(size);
    if (shortPage || s.mode == 2) {
      std::lock_guard<std::recursive_mutex> g(lock_);
      state_ = std::make_unique<State>();
    }
    if (page.size() < static_cast<size_t>(pageSize)) close();
    return convertMatchRemotes(&page, withKey);
  } catch (...) {
    return std::nullopt;
  }
}
