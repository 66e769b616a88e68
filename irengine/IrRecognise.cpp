// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrRecognise.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

namespace ir {

namespace {

// An expected 0 counts as a mark, and so does an actual 0.
bool isMark(int64_t v) { return v >= 0; }

// |difference| within `reference` times the tolerance (single precision).
bool within(int64_t difference, int64_t reference, float tolerance) {
  // The limit is inclusive: a reference of 500 at tolerance 0.25 accepts a difference of 125. A
  // reference of 0 accepts no difference but 0.
  return static_cast<float>(std::llabs(difference)) <= static_cast<float>(std::llabs(reference)) * tolerance;
}

// Timings below this are held exactly in single precision.
constexpr int64_t kExactInFloat = int64_t{1} << 24;

// 1 / |reference| rounded up (infinite for 0 and for magnitudes that single
// precision does not hold exactly).
double inverseUp(int64_t reference) {
  const int64_t r = std::llabs(reference);
  // Infinity makes withinFrom report that the result holds at no other tolerance, which costs a
  // repeated decode but never reuses a doubtful one.
  if (r == 0 || r >= kExactInFloat) return std::numeric_limits<double>::infinity();
  // The division may round down, so the next larger double is taken to stay at or above the true
  // reciprocal.
  return std::nextafter(1.0 / static_cast<double>(r), std::numeric_limits<double>::infinity());
}

// within(), and when it holds, a tolerance above which it surely holds raised
// into `holdsAbove` (nullptr: not wanted). `inverse` is inverseUp(reference).
// Above |difference| * inverse (raised past its rounding), t * |reference|
// exceeds |difference| before rounding, and rounding keeps it at least
// |difference|, a number single precision holds exactly.
bool withinFrom(int64_t difference, int64_t reference, double inverse, float tolerance, double* holdsAbove) {
  if (!within(difference, reference, tolerance)) return false;
  if (holdsAbove == nullptr) return true;
  const int64_t d = std::llabs(difference);
  // An exact hit fits at every tolerance from 0 up and puts no bound on reuse.
  if (d == 0) return true;
  // A difference of 50 from a reference of 500 gives a bound just above 0.1. The maximum over
  // several checks is the bound above which all of them still hold.
  const double from = d >= kExactInFloat ? std::numeric_limits<double>::infinity()
                                         : static_cast<double>(d) * inverse * (1.0 + 0x1p-50);
  *holdsAbove = std::max(*holdsAbove, from);
  return true;
}

int partSymbolsFor(const IrTemplate& tpl, int part, int remainingTimings, int textLength) {
  const uint16_t n = tpl.parts[static_cast<size_t>(part)].symbols;
  // A variable-length raw part takes one byte per remaining timing.
  if (n == kIrFrameLength) return std::clamp(remainingTimings, 0, kIrFrameMaxSymbols - textLength);
  return n;
}

// Templates with the same symbols hash alike.
uint64_t symbolHash(const IrTemplate& tpl) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
  for (const IrSymbol& symbol : tpl.symbols) {
    mix(static_cast<uint8_t>(symbol.character));
    const IrSequence* seq = tpl.sequence(symbol.sequence);
    // The length is mixed in so that the same timings divided differently between symbols hash
    // apart, and a missing sequence gets a value of its own, distinct from an empty one.
    mix(seq == nullptr ? ~0ull : seq->size());
    if (seq != nullptr)
      for (int32_t v : *seq) mix(static_cast<uint32_t>(v));
  }
  return hash;
}

bool sameSymbols(const IrTemplate& a, const IrTemplate& b) {
  // Contents are compared rather than sequence numbers, so templates that reach equal timings
  // through different table entries share one set. The order of the symbols counts too.
  if (a.symbols.size() != b.symbols.size()) return false;
  for (size_t k = 0; k < a.symbols.size(); ++k) {
    if (a.symbols[k].character != b.symbols[k].character) return false;
    const IrSequence* x = a.sequence(a.symbols[k].sequence);
    const IrSequence* y = b.sequence(b.symbols[k].sequence);
    if ((x == nullptr) != (y == nullptr) || (x != nullptr && *x != *y)) return false;
  }
  return true;
}

// Whether `tpl` lies in [table, table + size).
bool inTable(const IrTemplate* tpl, const IrTemplate* table, size_t size) {
  // The pointer may belong to another array, where the built-in < has no defined order; std::less
  // gives a total order for such pointers.
  const std::less<const IrTemplate*> before;
  return !before(tpl, table) && before(tpl, table + size);
}

}  // namespace

IrSymbolIndex::IrSymbolIndex(std::span<const IrTemplate> templates) {
  // `hashes` and `firsts` run parallel to sets_: entry k holds the hash and the first template of
  // set k. They serve the grouping alone and end with the constructor.
  std::vector<uint64_t> hashes;
  std::vector<const IrTemplate*> firsts;
  templateSets_.reserve(templates.size());
  follows_.reserve(templates.size() * kIrTemplatePartCount);
  for (const IrTemplate& tpl : templates) {
    const uint64_t hash = symbolHash(tpl);
    int found = -1;
    // The hash rules out most sets cheaply, and sameSymbols confirms a hit, so two tables whose
    // hashes collide are still kept apart.
    for (size_t k = 0; k < sets_.size() && found < 0; ++k)
      if (hashes[k] == hash && sameSymbols(*firsts[k], tpl)) found = static_cast<int>(k);
    if (found < 0) {
      found = static_cast<int>(sets_.size());
      sets_.push_back(describe(tpl));
      hashes.push_back(hash);
      firsts.push_back(&tpl);
    }
    templateSets_.push_back(found);
    // One entry is stored for each part, template after template, so a row has a fixed width and
    // can be found by arithmetic.
    for (int part = 0; part < static_cast<int>(kIrTemplatePartCount); ++part) follows_.push_back(follow(tpl, part));
  }
}

IrSymbolIndex::Set IrSymbolIndex::describe(const IrTemplate& tpl) {
  Set set;
  set.raw = tpl.rawMode();
  // Keeps each value once and at most eight in a list; further values are dropped.
  auto add = [](std::array<int64_t, 8>& list, int& count, int64_t v) {
    for (int i = 0; i < count; ++i)
      if (list[static_cast<size_t>(i)] == v) return;
    if (count < static_cast<int>(list.size())) list[static_cast<size_t>(count++)] = v;
  };
  for (const IrSymbol& s : tpl.symbols) {
    const IrSequence* seq = tpl.sequence(s.sequence);
    set.characters.push_back(s.character);
    set.hasSequence.push_back(seq != nullptr);
    set.sequences.push_back(seq != nullptr ? *seq : IrSequence{});
    if (seq == nullptr || seq->empty()) continue;
    // The first timings of the symbols are what startsSymbol compares an excess with. Spaces are
    // stored as positive magnitudes, like the excess.
    const int64_t first = seq->front();
    if (first > 0)
      add(set.marks, set.markCount, first);
    else
      add(set.spaces, set.spaceCount, -first);
  }
  set.count = tpl.symbols.size();
  // Decides whether decodeMarkSpaceStep may be used: each symbol that has a sequence must be
  // exactly one mark followed by one space, and the symbols must fit the fixed arrays.
  set.markSpace = !set.raw && set.count <= set.symbolMarks.size();
  for (size_t k = 0; set.markSpace && k < set.count; ++k) {
    const IrSequence* seq = tpl.sequence(tpl.symbols[k].sequence);
    // A mark of 0 stands for a symbol without a sequence; decodeMarkSpaceStep passes over it.
    set.symbolMarks[k] = 0;
    if (seq == nullptr) continue;
    if (seq->size() != 2 || (*seq)[0] <= 0 || (*seq)[1] >= 0) {
      set.markSpace = false;
      break;
    }
    set.symbolMarks[k] = (*seq)[0];
    set.symbolSpaces[k] = -static_cast<int64_t>((*seq)[1]);
  }
  // The reciprocals are worked out once here, so the checks during matching multiply instead of
  // divide.
  for (size_t i = 0; i < set.marks.size(); ++i) {
    set.markInverses[i] = inverseUp(set.marks[i]);
    set.spaceInverses[i] = inverseUp(set.spaces[i]);
  }
  for (size_t k = 0; k < set.symbolMarks.size(); ++k) {
    set.symbolMarkInverses[k] = inverseUp(set.symbolMarks[k]);
    set.symbolSpaceInverses[k] = inverseUp(set.symbolSpaces[k]);
  }
  return set;
}

IrSymbolIndex::Follow IrSymbolIndex::follow(const IrTemplate& tpl, int part) {
  Follow next;
  for (int q = part + 1; q < static_cast<int>(tpl.parts.size()); ++q) {
    const IrPart& p = tpl.parts[static_cast<size_t>(q)];
    const IrSequence* seq = tpl.sequence(p.sequence);
    // A slot with neither sequence nor symbols adds no timings, so the search looks past it.
    if (seq == nullptr && p.symbols == 0) continue;
    // The first slot in use decides. With a sequence, its first timing is what must follow; with
    // symbols alone, any symbol may start there, so no single timing can be expected.
    if (seq != nullptr) {
      if (!seq->empty()) next.expected = seq->front();
    } else {
      next.symbols = true;
    }
    return next;
  }
  // Only the last slot looks on to the trailer. An earlier part with nothing but empty slots
  // behind it gets no expectation.
  if (part == static_cast<int>(tpl.parts.size()) - 1) {
    if (const IrSequence* trailer = tpl.trailerSequence(); trailer != nullptr && !trailer->empty())
      next.expected = trailer->front();
  }
  return next;
}

// `end_` bounds every cursor move, so a count outside 0 to the array's capacity is brought into
// range before matching starts.
IrMatcher::IrMatcher(const IrTimingArray& timings, int count)
    : timings_(timings), end_(std::clamp(count, 0, kIrTimingCapacity)) {}

// Restores the state one attempt at a template starts from. The remembered steps stay, because
// each carries the tolerance and carry it was decoded with and is checked against them before
// reuse.
void IrMatcher::reset(float tolerance) {
  cursor_ = 0;
  carry_ = 0;
  tolerance_ = tolerance;
  mode_ = 1;
  symbolsNext_ = false;
  expectedNext_ = 0;
  expectedNextMagnitude_ = 0;
}

void IrMatcher::useTable(const IrTemplate* templates, int number) {
  table_ = templates;
  tableSize_ = std::max(number, 0);
  // Positions, set numbers and step slots all refer to the index in use, so everything derived
  // from the previous table is forgotten here. The step array itself is kept, with its known bits
  // cleared.
  current_ = nullptr;
  outsiders_.clear();
  slotsUsed_ = 0;
  std::fill(stepKnown_.begin(), stepKnown_.end(), 0);
  ownIndex_.reset();
  // The tables in use carry an index of their own.
  const IrTemplateTables& tables = irTemplateTables();
  for (const bool air : {false, true}) {
    const std::span<const IrTemplate> rows = air ? tables.air() : tables.general();
    const IrSymbolIndex* index = tables.symbolIndex(air);
    // The first and the last row must both lie in the same table, so a part of a table, down to a
    // single template, can use the ready index as well.
    if (index != nullptr && tableSize_ > 0 && inTable(templates, rows.data(), rows.size()) &&
        inTable(templates + tableSize_ - 1, rows.data(), rows.size())) {
      index_ = index;
      // Row numbers in the index count from the start of the full table: for a part that starts at
      // row 40, its third template is row 42.
      indexBase_ = static_cast<size_t>(templates - rows.data());
      return;
    }
  }
  // Templates from elsewhere get an index of their own, which this matcher owns until the next
  // table change.
  ownIndex_ = std::make_unique<IrSymbolIndex>(std::span<const IrTemplate>(templates, static_cast<size_t>(tableSize_)));
  index_ = ownIndex_.get();
  indexBase_ = 0;
}

void IrMatcher::useTemplate(const IrTemplate& tpl) {
  if (current_ == &tpl) return;
  current_ = &tpl;
  // The slot is looked up by decodeSymbols when first needed, so templates that fail before their
  // symbols, and raw ones, do not use one up.
  stepSlot_ = kSlotUnknown;
  if (inTable(&tpl, table_, static_cast<size_t>(tableSize_))) {
    position_ = static_cast<int>(indexBase_ + static_cast<size_t>(&tpl - table_));
    symbolSet_ = index_->setOf(static_cast<size_t>(position_));
    symbols_ = &index_->set(symbolSet_);
    return;
  }
  // A template from outside the table (the frame that follows another).
  position_ = -1;
  size_t k = 0;
  while (k < outsiders_.size() && outsiders_[k].first != &tpl) ++k;
  // Each outside template is described once, found again by its address and kept until the table
  // changes.
  if (k == outsiders_.size()) outsiders_.emplace_back(&tpl, IrSymbolIndex::describe(tpl));
  // Numbers after the index's own sets cannot clash with them: with 12 sets in the index, the
  // first outsider becomes set 12.
  symbolSet_ = index_->setCount() + static_cast<int>(k);
  // The address is taken after the list has grown, so it points at the entry's present place.
  symbols_ = &outsiders_[k].second;
}

int IrMatcher::slotOf(int set) {
  for (int i = 0; i < slotsUsed_; ++i)
    if (slotSets_[static_cast<size_t>(i)] == set) return i;
  // Without a free slot the steps of this set are decoded each time instead of remembered; the
  // result is the same.
  if (slotsUsed_ == kMaxSymbolSets) return -1;
  if (!steps_) {
    // Allocated on first use, with one row of `end_` steps per slot. The bits in stepKnown_ tell
    // which entries have been filled.
    steps_.reset(new SymbolStep[static_cast<size_t>(kMaxSymbolSets) * static_cast<size_t>(end_)]);
    stepKnown_.assign(static_cast<size_t>(kMaxSymbolSets) * static_cast<size_t>(end_ + 63) / 64 + 1, 0);
  }
  slotSets_[static_cast<size_t>(slotsUsed_)] = set;
  return slotsUsed_++;
}

// Matches `n` expected timings from the cursor. A measured timing may cover two expected ones of
// the same sign; carry_ then holds how much of it is used, and the cursor stays on it. On failure
// the cursor and carry stay where matching stopped, so callers either restore them or give up the
// template.
bool IrMatcher::matchSequence(const int32_t* expected, int n) {
  if (end_ - cursor_ < n) return false;
  for (int j = 0; j < n; ++j) {
    if (cursor_ >= end_) return false;
    const int64_t x = expected[j];
    const int64_t a = timings_.entries[static_cast<size_t>(cursor_)];
    if (isMark(x) != isMark(a)) return false;
    const int64_t ax = std::llabs(x);
    const int64_t aa = std::llabs(a);

    if (carry_ > 0) {
      // The rest of a timing already partly used by the previous expected one.
      const int64_t usable = aa - carry_;
      carry_ = 0;
      if (usable < 1 || !within(usable - ax, ax, tolerance_)) return false;
      ++cursor_;
      continue;
    }

    bool split = false;
    bool decided = false;
    // How much longer the measured timing is than expected. An excess of 1 or more may belong to
    // what comes next: an expected 900 and a measured 1800 leave 900.
    const int64_t excess = aa - ax;
    // Splits inside a sequence are allowed only while matching symbols.
    if (excess >= 1 && (j == n - 1 || mode_ != 1)) {
      // At the last symbol of a part, what follows may be a known timing. When it has the same
      // sign, the two run together into one measured timing, so the excess is held against that
      // timing.
      if (mode_ == 2 && expectedNextMagnitude_ != 0 && isMark(a) == isMark(expectedNext_)) {
        // The excess should be the start of what follows the part.
        if (within(expectedNextMagnitude_ - excess, expectedNextMagnitude_, tolerance_)) split = decided = true;
      } else {
        // The excess should be the start of another symbol.
        if (symbols_->startsSymbol(isMark(a), excess, tolerance_)) split = decided = true;
      }
    }
    if (!decided) {
      // When nothing explains the excess, a whole timing within tolerance is preferred. Failing
      // that, more than 1.4 times the expected length counts as a split at any place in the
      // sequence: with 500 expected, 800 splits and leaves 300, while 650 fails if it is outside
      // the tolerance.
      if (within(ax - aa, ax, tolerance_)) {
        split = false;
      } else if (static_cast<double>(aa) > 1.4 * static_cast<double>(ax)) {
        split = true;
      } else {
        return false;
      }
    }
    if (split)
      carry_ = ax;  // the cursor stays: the next expected timing takes the rest
    else
      ++cursor_;
  }
  // The match may end with carry_ above 0; the next sequence, symbol or gap then has to account
  // for the rest.
  return true;
}

void IrMatcher::expectNext(int part) {
  // Rows of the index have the answer ready; for a template outside the table it is worked out
  // now.
  const IrSymbolIndex::Follow next =
      position_ >= 0 ? index_->follows(static_cast<size_t>(position_), part) : IrSymbolIndex::follow(*current_, part);
  symbolsNext_ = next.symbols;
  expectedNext_ = next.expected;
  // Stays 0 until the last symbol of the part, so earlier symbols match without looking past the
  // part.
  expectedNextMagnitude_ = 0;
}

bool IrMatcher::decodeSymbolStep(char& choice, double& holdsAbove) {
  // The short form needs a step that starts on a whole timing, looks at nothing beyond the symbol
  // and has both a mark and a space left. Other steps go through matchSequence.
  if (symbols_->markSpace && carry_ == 0 && mode_ == 2 && expectedNextMagnitude_ == 0 && end_ - cursor_ >= 2)
    return decodeMarkSpaceStep(choice, holdsAbove);
  // Said of this tolerance alone.
  holdsAbove = std::numeric_limits<double>::infinity();
  // Every symbol is tried from the same place, and matchSequence moves both values, so they are
  // put back before each try.
  const int startCursor = cursor_;
  const int64_t startCarry = carry_;
  SymbolChoice best;
  for (size_t k = 0; k < symbols_->count; ++k) {
    if (!symbols_->hasSequence[k]) continue;
    const IrSequence* seq = &symbols_->sequences[k];
    cursor_ = startCursor;
    carry_ = startCarry;
    if (!matchSequence(*seq)) continue;
    // Closeness is judged on the measured timings as they stand, whether split or not. Expected
    // 500 and -500 against 520 and -480 give a deviation of 40 over a total of 2000, that is 0.02.
    int64_t deviation = 0;
    int64_t total = 0;
    for (size_t j = 0; j < seq->size(); ++j) {
      const int64_t x = std::llabs(static_cast<int64_t>((*seq)[j]));
      const int64_t a = std::llabs(static_cast<int64_t>(timings_.entries[static_cast<size_t>(startCursor) + j]));
      deviation += std::llabs(a - x);
      total += x + a;
    }
    best.consider(deviation, total, symbols_->characters[k], cursor_, carry_);
  }
  return take(best, choice);
}

bool IrMatcher::decodeMarkSpaceStep(char& choice, double& holdsAbove) {
  // A check that fails at this tolerance fails at every tighter one: the
  // outcome holds as long as every check that held still holds.
  holdsAbove = 0.0;
  const int startCursor = cursor_;
  const int64_t mark = timings_.entries[static_cast<size_t>(startCursor)];
  const int64_t space = -static_cast<int64_t>(timings_.entries[static_cast<size_t>(startCursor) + 1]);
  // A measured 0 passes as a mark, as in isMark, but not as a space.
  if (mark < 0 || space <= 0) return false;
  const IrSymbolIndex::Set& set = *symbols_;
  const float tolerance = tolerance_;
  SymbolChoice best;
  int64_t judgedMark = 0;
  bool markFits = false;
  for (size_t k = 0; k < set.count; ++k) {
    const int64_t m = set.symbolMarks[k];
    // This symbol has no sequence and cannot be chosen.
    if (m == 0) continue;
    const int64_t s = set.symbolSpaces[k];
    // The mark is taken whole: a split of it leaves a mark where the space
    // is expected. Symbols mostly share their mark: it is judged once.
    if (m != judgedMark) {
      judgedMark = m;
      // The mark has to fit within tolerance, and its excess must not look like the start of
      // another symbol. Each check that held raises holdsAbove, including one that rules the mark
      // out, since the outcome depends on it as well.
      markFits = !(mark - m >= 1 && set.startsSymbol(true, mark - m, tolerance, &holdsAbove)) &&
                 withinFrom(m - mark, m, set.symbolMarkInverses[k], tolerance, &holdsAbove);
    }
    if (!markFits) continue;
    // The space whole, or its start with the rest left to the next symbol.
    bool split = space - s >= 1 && set.startsSymbol(false, space - s, tolerance, &holdsAbove);
    if (!split && !withinFrom(s - space, s, set.symbolSpaceInverses[k], tolerance, &holdsAbove)) {
      // The ratio does not depend on the tolerance, so it leaves holdsAbove alone.
      if (!(static_cast<double>(space) > 1.4 * static_cast<double>(s))) continue;
      split = true;
    }
    const int64_t deviation = std::llabs(mark - m) + std::llabs(space - s);
    const int64_t total = m + mark + s + space;
    // After a split the cursor stays on the space with `s` of it used; otherwise it moves past
    // both timings. The result is the one matchSequence would leave.
    best.consider(deviation, total, set.characters[k], split ? startCursor + 1 : startCursor + 2, split ? s : 0);
  }
  return take(best, choice);
}

bool IrMatcher::take(const SymbolChoice& best, char& choice) {
  // Two symbols that both fit are told apart only when the closer one ends
  // on a whole timing (or there are more than two symbols to choose from).
  const bool accepted = best.candidates == 1 || (best.candidates >= 2 && (symbols_->count > 2 || best.carry == 0));
  // On a refusal the cursor and carry are not restored; decodeSymbols then fails and the attempt
  // at the template ends.
  if (!accepted) return false;
  choice = best.character;
  cursor_ = best.cursor;
  carry_ = best.carry;
  return true;
}

bool IrSymbolIndex::Set::startsSymbol(bool mark, int64_t excess, float tolerance, double* holdsAbove) const {
  const auto& list = mark ? marks : spaces;
  const auto& inverses = mark ? markInverses : spaceInverses;
  const int n = mark ? markCount : spaceCount;
  // Stops at the first value that fits, so holdsAbove is raised for that value alone.
  for (int i = 0; i < n; ++i) {
    const int64_t v = list[static_cast<size_t>(i)];
    if (withinFrom(v - excess, v, inverses[static_cast<size_t>(i)], tolerance, holdsAbove)) return true;
  }
  return false;
}

void IrMatcher::SymbolChoice::consider(int64_t deviation, int64_t total, char symbol, int atCursor, int64_t withCarry) {
  // Closeness of the symbol to the timings at the step's start.
  const float closeness = deviation == 0 ? 0.0f : static_cast<float>(deviation) / static_cast<float>(total);
  // A symbol counts as a candidate only when it is closer than the best so far, so a later, poorer
  // fit does not raise the count. On equal closeness the symbol that comes first in the table
  // stays.
  if (candidates == 0 || closeness < score) {
    ++candidates;
    character = symbol;
    score = closeness;
    cursor = atCursor;
    carry = withCarry;
  }
}

bool IrMatcher::decodeSymbols(int n) {
  if (current_ == nullptr || cursor_ >= end_) return false;
  if (stepSlot_ == kSlotUnknown) stepSlot_ = slotOf(symbolSet_);
  for (int i = 0; i < n; ++i) {
    // Only the last symbol can touch what follows the part, and only when that is a known timing
    // other than 0. From here on the step depends on the template and is not shared.
    if (i == n - 1 && !symbolsNext_ && expectedNext_ != 0) expectedNextMagnitude_ = std::llabs(expectedNext_);
    if (cursor_ >= end_) return false;

    char choice = 0;
    bool accepted = false;
    // A step that does not look past its symbol is the same for every
    // template with these symbols.
    if (stepSlot_ >= 0 && mode_ == 2 && expectedNextMagnitude_ == 0) {
      // One entry per slot and cursor: slot 2 with 100 timings and cursor 7 is entry 207, whose
      // known bit is bit 15 of word 3.
      const size_t index = static_cast<size_t>(stepSlot_) * static_cast<size_t>(end_) + static_cast<size_t>(cursor_);
      SymbolStep& step = steps_[index];
      uint64_t& known = stepKnown_[index / 64];
      const uint64_t bit = uint64_t{1} << (index % 64);
      // A step decoded at a looser tolerance holds at this one while every
      // check that held there still holds.
      const bool holds =
          (known & bit) != 0 && step.startCarry == carry_ &&
          (step.tolerance == tolerance_ ||
           (tolerance_ < step.tolerance && static_cast<double>(tolerance_) > step.holdsAbove));
      // A step decoded at 0.3 that holds above 0.1 serves 0.2 as well, but not 0.05. An entry that
      // does not hold is overwritten, so the latest result for the position remains.
      if (!holds) {
        known |= bit;
        // Tolerance and carry are stored before decoding, because decodeSymbolStep changes carry_.
        step.tolerance = tolerance_;
        step.startCarry = carry_;
        accepted = decodeSymbolStep(choice, step.holdsAbove);
        // Rejections are remembered too (1 for rejected, 2 for accepted), so a dead end is not
        // decoded again for each template that shares these symbols.
        step.state = accepted ? 2 : 1;
        step.character = choice;
        step.cursor = static_cast<int16_t>(cursor_);
        step.carry = carry_;
      } else {
        accepted = step.state == 2;
        choice = step.character;
        // Replaying a step has to move the cursor and carry exactly as decoding it did.
        cursor_ = step.cursor;
        carry_ = step.carry;
      }
    } else {
      double holdsAbove = 0;
      accepted = decodeSymbolStep(choice, holdsAbove);
    }
    if (!accepted || textLength_ >= kIrFrameMaxSymbols) return false;
    text_[static_cast<size_t>(textLength_++)] = choice;
  }
  return true;
}

bool IrMatcher::decodeRaw(int n) {
  // Raw mode is what makes it valid to read the first timing of the first two symbols below.
  if (current_ == nullptr || !symbols_->raw) return false;
  const int64_t u0 = current_->sequence(current_->symbols[0].sequence)->front();
  const int64_t u1 = current_->sequence(current_->symbols[1].sequence)->front();
  // The nearest multiple of u (halves up), within the tolerance.
  auto multiple = [this](int64_t e, int64_t u, int64_t& g) {
    if (u == 0) return false;
    // Adding half a unit before dividing rounds to the nearest multiple: for -1600 with a unit of
    // -500, (-1600 - 250) / -500 gives 3, and the 100 left over is then held against 1500.
    g = (e + u / 2) / u;
    // The multiple must fit the seven low bits of the byte, as bit 7 names the unit.
    if (g >= 128 || g < 0) return false;
    return within(u * g - e, u * g, tolerance_);
  };
  for (int i = 0; i < n; ++i) {
    if (cursor_ >= end_) return false;
    const int64_t e = timings_.entries[static_cast<size_t>(cursor_)];
    int64_t g = 0;
    if (isMark(e) == isMark(u0)) {
      if (!multiple(e, u0, g)) return false;
    } else {
      // With both units of the same sign, a timing of the other sign matches neither. Otherwise
      // the second unit is used and marked by bit 7, the form ir_expand_raw reads.
      if (isMark(u1) == isMark(u0) || !multiple(e, u1, g)) return false;
      g |= 0x80;
    }
    if (textLength_ >= kIrFrameMaxSymbols) return false;
    text_[static_cast<size_t>(textLength_++)] = static_cast<char>(static_cast<uint8_t>(g));
    ++cursor_;
  }
  return true;
}

std::unique_ptr<IrFrame> IrMatcher::decodeFrame(const IrTemplate& tpl) {
  useTemplate(tpl);
  // The start is kept for a gap that is measured over the whole frame. Cursor and carry go on from
  // the previous frame, while the text begins anew.
  const int frameStart = cursor_;
  textLength_ = 0;

  for (int p = 0; p < static_cast<int>(tpl.parts.size()); ++p) {
    const IrPart& part = tpl.parts[static_cast<size_t>(p)];
    if (const IrSequence* seq = tpl.sequence(part.sequence)) {
      if (p > 0 && cursor_ >= end_) return nullptr;
      // Mode 1 keeps fixed sequences from splitting an inner timing because its excess resembles a
      // symbol.
      mode_ = 1;
      if (!matchSequence(*seq)) return nullptr;
      // The opening sequence alone is no frame: something must follow it.
      if (p == 0 && cursor_ >= end_) return nullptr;
    }
    const int n = partSymbolsFor(tpl, p, end_ - cursor_, textLength_);
    if (n <= 0) continue;
    if (p > 0 && cursor_ >= end_) return nullptr;
    if (textLength_ + n > kIrFrameMaxSymbols) return nullptr;
    // Must run before the symbols are decoded, as the last symbol of the part uses what it finds.
    expectNext(p);
    mode_ = 2;
    if (!(symbols_->raw ? decodeRaw(n) : decodeSymbols(n))) return nullptr;
  }

  if (const IrSequence* trailer = tpl.trailerSequence()) {
    if (cursor_ >= end_) return nullptr;
    mode_ = 1;
    if (!matchSequence(*trailer)) return nullptr;
  }

  if (tpl.gapKind == 1 || tpl.gapKind == 2) {
    // A template with a gap needs the closing space among the timings; a recording that ends
    // before it does not match.
    if (cursor_ >= end_) return nullptr;
    const int64_t e = timings_.entries[static_cast<size_t>(cursor_)];
    if (e >= 0) return nullptr;
    const int64_t u = std::llabs(static_cast<int64_t>(tpl.gapValue));
    int64_t deviation = 0;
    if (tpl.gapKind == 1) {
      // The part of this timing already used does not count towards the gap: for a gap of 40000, a
      // measured -40500 and a carry of 500, the deviation is 0.
      deviation = u + e + carry_;
    } else {
      int64_t sum = 0;
      for (int k = frameStart; k < cursor_; ++k) sum += std::llabs(static_cast<int64_t>(timings_.entries[static_cast<size_t>(k)]));
      // Here the value covers frame and gap together: 100000 less a measured gap of 40000 and
      // earlier timings of 60000 leaves 0. A carry needs no correction, because the whole timing
      // at the cursor is counted once, in `e`.
      deviation = u + e - sum;
    }
    // The tolerance applies to the full gap value, so for kind 2 it scales with the length of the
    // whole frame.
    if (!within(deviation, u, tolerance_)) return nullptr;
    carry_ = 0;
    ++cursor_;
  }

  // The frame is made only once the whole template matched.
  auto frame = std::make_unique<IrFrame>(tpl.id, std::string(text_.data(), static_cast<size_t>(textLength_)));
  frame->symbolCount = static_cast<int16_t>(textLength_);
  return frame;
}

std::unique_ptr<IrFrame> IrMatcher::decodeFrames(const IrTemplate& tpl) {
  std::unique_ptr<IrFrame> first = decodeFrame(tpl);
  if (!first) return nullptr;
  // A frame kind of 1 expects the same template again; otherwise the template may name another one
  // for the second frame. Without either, one frame is the whole signal.
  const IrTemplate* following = tpl.frameKind == 1 ? &tpl : tpl.secondFrame;
  if (following == nullptr) return first;
  // The second frame is required: a first frame alone does not match a two-frame template.
  if (cursor_ >= end_) return nullptr;
  std::unique_ptr<IrFrame> second = decodeFrame(*following);
  if (!second) return nullptr;
  first->next = std::move(second);
  return first;
}

IrMatchPass IrMatcher::matchTemplates(const IrTemplate* templates, int number, float tolerance) {
  IrMatchPass pass;
  // Fewer than two timings match no template.
  if (templates == nullptr || end_ < 2) return pass;
  // Passes over the same table at other tolerances keep the index and the remembered steps.
  if (table_ != templates || tableSize_ != std::max(number, 0)) useTable(templates, number);
  for (int i = 0; i < number; ++i) {
    const IrTemplate& tpl = templates[i];
    if (tpl.weight > end_) continue;
    // A match lighter than the best, or as heavy as a best already tied,
    // changes nothing.
    if (pass.found > 0 && (tpl.weight < pass.bestWeight || (tpl.weight == pass.bestWeight && pass.found == 2)))
      continue;
    // Each template starts from the first timing. Timings left over after a match do not reject
    // it.
    reset(tolerance);
    std::unique_ptr<IrFrame> frame = decodeFrames(tpl);
    if (!frame) continue;
    if (tpl.repeatWhole != 0) {
      if (cursor_ >= end_) continue;
      std::unique_ptr<IrFrame> again = decodeFrames(tpl);
      // The signal has to be received twice with equal frames; the second reading continues where
      // the first one ended.
      if (!again || !ir_frame_equal(frame.get(), again.get())) continue;
    } else if (const IrSequence* repeat = tpl.repeatSequence()) {
      if (cursor_ >= end_) continue;
      // The symbols may have left mode 2 behind, and the repeat is a fixed sequence.
      mode_ = 1;
      if (!matchSequence(*repeat)) continue;
    }
    if (pass.found == 0) {
      pass.best = std::move(frame);
      pass.bestWeight = tpl.weight;
      pass.found = 1;
    } else if (tpl.weight > pass.bestWeight) {
      pass.best = std::move(frame);
      pass.bestWeight = tpl.weight;
    } else if (tpl.weight == pass.bestWeight && pass.found == 1) {
      // On a tie the frame found first stays the best, and the 2 tells recogniseIn to tighten the
      // tolerance.
      pass.found = 2;
    }
  }
  return pass;
}

namespace {

std::unique_ptr<IrFrame> recogniseIn(const IrTemplate* templates, int number, const IrTimingArray& timings, int count) {
  if (templates == nullptr || number <= 0) return nullptr;
  IrMatcher matcher(timings, count);
  IrMatchPass pass = matcher.matchTemplates(templates, number, kIrFirstTolerance);

  if (pass.found == 0) {
    // Nothing matched, so the tolerance is widened step by step and the first pass with a match is
    // taken, tied or not.
    for (float t : kIrLooseningTolerances) {
      pass = matcher.matchTemplates(templates, number, t);
      if (pass.found > 0) break;
    }
  } else if (pass.found == 2) {
    // Tighten until one template of the top weight is left. A pass that
    // loses every match, or whose best is lighter than two passes before,
    // went too far: the previous tolerance decides.
    float t = kIrFirstTolerance;
    // Starts at 0 so the first tightened pass has no earlier weight to fall below. With best
    // weights 30, 30 and 20, the second tightened pass is rejected because 20 < 30, and the first
    // tightened tolerance decides.
    int weightTwoBack = 0;
    int weightOneBack = pass.bestWeight;
    for (float next : kIrTighteningTolerances) {
      pass = matcher.matchTemplates(templates, number, next);
      if (pass.found == 0 || pass.bestWeight < weightTwoBack) {
        // The failed pass has replaced the earlier result, so the matching is run again at the
        // last tolerance that was accepted.
        pass = matcher.matchTemplates(templates, number, t);
        break;
      }
      t = next;
      if (pass.found == 1) break;
      weightTwoBack = weightOneBack;
      weightOneBack = pass.bestWeight;
    }
  }
  // When the tightening steps run out with a tie still open, the best frame of the last pass
  // stands.
  return pass.found > 0 ? std::move(pass.best) : nullptr;
}

}  // namespace

std::unique_ptr<IrFrame> ir_recognise_in(const IrTemplate* templates, int number, const IrTimingArray& timings,
                                         int count) {
  try {
    return recogniseIn(templates, number, timings, count);
  } catch (...) {
    return nullptr;
  }
}

namespace {

std::unique_ptr<IrFrame> retryWith(uint16_t id, const IrTimingArray& timings, int count) {
  const IrTemplate* tpl = ir_template_find(id);
  if (tpl == nullptr) return nullptr;
  // The template is passed as a table of one, so it goes through the whole sequence of tolerances
  // without any competitor.
  return ir_recognise_in(tpl, 1, timings, count);
}

}  // namespace

namespace {

std::unique_ptr<IrFrame> recogniseTimings(const IrTimingArray& timings, int count, bool air) {
  const IrTemplateTables& tables = irTemplateTables();
  // The air table's result is returned as it is; the retries below apply to the general table.
  if (air) return ir_recognise_in(tables.air().data(), static_cast<int>(tables.air().size()), timings, count);

  std::unique_ptr<IrFrame> result =
      ir_recognise_in(tables.general().data(), static_cast<int>(tables.general().size()), timings, count);
  if (!result) return nullptr;

  std::unique_ptr<IrFrame> retried;
  switch (result->templateId) {
    case 95:
    case 112:
    case 120:
    case 127: {
      // A frame sent twice: the plain 32-bit code when it alone matches.
      const IrTemplate* tpl = ir_template_find(result->templateId);
      // `n` is the symbol count of the first part. With n = 4, a text of "10101010" repeats its
      // first four symbols and leads to the retry, while "10101011" keeps its result.
      const int n = tpl != nullptr ? static_cast<int>(tpl->parts[0].symbols) : 0;
      const std::string& s = result->symbols;
      if (tpl != nullptr && static_cast<int>(s.size()) >= 2 * n &&
          s.compare(0, static_cast<size_t>(n), s, static_cast<size_t>(n), static_cast<size_t>(n)) == 0)
        retried = retryWith(2, timings, count);
      break;
    }
    case 114:
      // A match of template 114 is tried again as 115, and in the next case 5 as 6; the second
      // template wins whenever it matches by itself.
      retried = retryWith(115, timings, count);
      break;
    case 5:
      retried = retryWith(6, timings, count);
      break;
    default:
      break;
  }
  // A retry that finds nothing leaves the first result in place.
  return retried ? std::move(retried) : std::move(result);
}

}  // namespace

std::unique_ptr<IrFrame> ir_recognise_timings(const IrTimingArray& timings, int count, bool air) {
  try {
    return recogniseTimings(timings, count, air);
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<IrFrame> ir_recognise(std::span<const uint8_t> blob, bool air, CodeCipher& cipher) {
  IrTimingArray timings;
  const int count = ir_blob_to_timings(blob, timings, cipher);
  // A negative count means the blob gave no timings. Counts of 0 and 1 go on and end as no match,
  // because matching needs at least two timings.
  if (count < 0) return nullptr;
  return ir_recognise_timings(timings, count, air);
}

}  // namespace ir
