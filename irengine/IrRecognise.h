// SPDX-License-Identifier: GPL-3.0-or-later
// Recognition of learned signals: runs the templates backwards over the
// timings of a code and finds the heaviest template that produces them, with
// the symbols the signal carries.
//
// Each template is matched with a relative tolerance; the tolerance is then
// loosened (nothing matched) or tightened (several templates of the top
// weight matched) within fixed bounds. Real recordings are absorbed by two
// devices: a timing longer than expected may be split so that its excess
// serves the next expected timing, and symbols are chosen by the closest fit
// when several match. Every call works on a matcher of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "irengine/IrCodeBlob.h"
#include "irengine/IrFrame.h"
#include "irengine/IrTemplates.h"

namespace ir {

// The tolerances tried: the first pass, the loosening passes in order, the
// tightening passes in order.
inline constexpr float kIrFirstTolerance = 0.26f;
inline constexpr std::array<float, 6> kIrLooseningTolerances = {0.27f, 0.28f, 0.29f, 0.30f, 0.31f, 0.32f};
inline constexpr std::array<float, 20> kIrTighteningTolerances = {0.25f, 0.24f, 0.23f, 0.22f, 0.21f, 0.20f, 0.19f,
                                                                  0.18f, 0.17f, 0.16f, 0.15f, 0.14f, 0.13f, 0.12f,
                                                                  0.11f, 0.10f, 0.09f, 0.08f, 0.07f, 0.06f};

// The outcome of one pass over a list of templates.
struct IrMatchPass {
  int found = 0;                   // 0 no match, 1 one best, 2 a tie
  std::unique_ptr<IrFrame> best;   // the best frame chain (found > 0)
  int bestWeight = 0;
};

// What recognition reads of the symbols of a table's templates, worked out
// once for the table: templates with the same symbols (same characters, same
// timings) share one set.
class IrSymbolIndex {
 public:
  // One set of symbols: their number, whether the text holds raw bytes, the
  // distinct first marks and spaces, and for symbols that are each one mark
  // and one space, their magnitudes (0 mark: no sequence).
  struct Set {
    bool raw = false;
    bool markSpace = false;
    size_t count = 0;  // symbols
    std::array<int64_t, 8> marks{};
    int markCount = 0;
    std::array<int64_t, 8> spaces{};
    int spaceCount = 0;
    std::array<int64_t, 16> symbolMarks{};
    std::array<int64_t, 16> symbolSpaces{};
    // Their inverses, rounded up (for the tolerance a fit surely holds at).
    std::array<double, 8> markInverses{};
    std::array<double, 8> spaceInverses{};
    std::array<double, 16> symbolMarkInverses{};
    std::array<double, 16> symbolSpaceInverses{};
    // Per symbol: its character and its sequence (absent: no sequence).
    std::vector<char> characters;
    std::vector<IrSequence> sequences;
    std::vector<bool> hasSequence;
    // Whether the excess of a mark (or space) over what was expected fits
    // the first timing of a symbol (when it does, the tolerance above which
    // the fit surely holds is raised into `holdsAbove`).
    bool startsSymbol(bool mark, int64_t excess, float tolerance, double* holdsAbove = nullptr) const;
  };
  // What follows a part of a template: the first timing of the next sequence
  // (0: none), or whether symbols follow.
  struct Follow {
    int64_t expected = 0;
    bool symbols = false;
  };

  explicit IrSymbolIndex(std::span<const IrTemplate> templates);

  static Set describe(const IrTemplate& tpl);
  static Follow follow(const IrTemplate& tpl, int part);

  int setOf(size_t position) const { return templateSets_[position]; }
  const Set& set(int index) const { return sets_[static_cast<size_t>(index)]; }
  int setCount() const { return static_cast<int>(sets_.size()); }
  const Follow& follows(size_t position, int part) const {
    return follows_[position * kIrTemplatePartCount + static_cast<size_t>(part)];
  }

 private:
  std::vector<Set> sets_;
  std::vector<int> templateSets_;
  std::vector<Follow> follows_;
};

// Matcher state over one signal. Made per recognition; the timings are only
// read.
class IrMatcher {
 public:
  // `count` is clamped to the array's capacity.
  IrMatcher(const IrTimingArray& timings, int count);

  // One pass over templates[0, number) at `tolerance`.
  IrMatchPass matchTemplates(const IrTemplate* templates, int number, float tolerance);

 private:
  // Prepares a match of one template from the start of the signal.
  void reset(float tolerance);
  // One frame of the template (and the frame following it for two-frame
  // signals); nullptr when it does not decode.
  std::unique_ptr<IrFrame> decodeFrames(const IrTemplate& tpl);
  std::unique_ptr<IrFrame> decodeFrame(const IrTemplate& tpl);
  // Matches the expected timings from the cursor (mode 1: a lead, trailer or
  // repeat sequence; mode 2: a symbol).
  bool matchSequence(const int32_t* expected, int n);
  bool matchSequence(const IrSequence& expected) {
    return matchSequence(expected.data(), static_cast<int>(expected.size()));
  }
  // Appends n symbols (or raw bytes) of the current template to the frame
  // text being decoded.
  bool decodeSymbols(int n);
  bool decodeRaw(int n);
  // Sets what follows part `part` of the current template.
  void expectNext(int part);

  // Finds the index of the table the passes go over.
  void useTable(const IrTemplate* templates, int number);
  void useTemplate(const IrTemplate& tpl);
  // The slot of a set in the step memory, taken on first use (-1: all taken).
  int slotOf(int set);
  static constexpr int kSlotUnknown = -2;

  const IrTimingArray& timings_;
  int end_ = 0;
  int cursor_ = 0;
  float tolerance_ = kIrFirstTolerance;
  int64_t carry_ = 0;
  int mode_ = 1;
  bool symbolsNext_ = false;
  int64_t expectedNext_ = 0;
  int64_t expectedNextMagnitude_ = 0;
  const IrTemplate* current_ = nullptr;
  // The position of the current template in the index (-1: not of the
  // table), its set and the set's slot in the step memory (-1: none).
  int position_ = -1;
  int symbolSet_ = -1;
  int stepSlot_ = -1;
  const IrSymbolIndex::Set* symbols_ = nullptr;
  // The table the passes go over and its index (the tables' own or one made
  // for it); templates outside it (a following frame's) are described here.
  const IrTemplate* table_ = nullptr;
  int tableSize_ = 0;
  const IrSymbolIndex* index_ = nullptr;
  size_t indexBase_ = 0;
  std::unique_ptr<IrSymbolIndex> ownIndex_;
  std::vector<std::pair<const IrTemplate*, IrSymbolIndex::Set>> outsiders_;

  // One symbol from the cursor: false when none is accepted. Below this
  // tolerance the outcome surely stays the same at tolerances above
  // `holdsAbove` (infinite: at this tolerance only).
  bool decodeSymbolStep(char& choice, double& holdsAbove);
  // The same step for symbols that are each one mark and one space, from a
  // timing not already partly used and with nothing looked at past it.
  bool decodeMarkSpaceStep(char& choice, double& holdsAbove);
  // The closest of the symbols that fit one step, and how many times a
  // closer one came up.
  struct SymbolChoice {
    int candidates = 0;
    float score = 0;
    char character = 0;
    int cursor = 0;
    int64_t carry = 0;
    void consider(int64_t deviation, int64_t total, char symbol, int atCursor, int64_t withCarry);
  };
  // Moves past the chosen symbol when the choice holds.
  bool take(const SymbolChoice& best, char& choice);
  // A symbol step at a timing decodes the same way for every template with
  // the same symbols, so its outcome is kept for the first sets met:
  // steps_[slot * end_ + i] for the set in `slot` at timing i, valid once its
  // bit in stepKnown_ is set, at `tolerance` and the tighter ones above
  // `holdsAbove`.
  struct SymbolStep {
    float tolerance;
    double holdsAbove;
    uint8_t state;  // 1 no symbol, 2 `character`
    char character;
    int16_t cursor;
    int64_t startCarry;
    int64_t carry;
  };
  static constexpr int kMaxSymbolSets = 8;
  std::array<int, kMaxSymbolSets> slotSets_{};
  int slotsUsed_ = 0;
  std::unique_ptr<SymbolStep[]> steps_;
  std::vector<uint64_t> stepKnown_;
  // The text of the frame being decoded (no allocation per try).
  std::array<char, kIrFrameMaxSymbols> text_{};
  int textLength_ = 0;
};

// The tolerance search over templates[0, number) for the first `count`
// timings: the best frame chain, or nullptr.
std::unique_ptr<IrFrame> ir_recognise_in(const IrTemplate* templates, int number, const IrTimingArray& timings,
                                         int count);

// Recognises decoded timings: with `air` over the air-conditioner table, else
// over the general table followed by the retry rules (Pioneer-type and
// Saijodenki results whose two halves repeat -> 2; 114 -> 115; 5 -> 6, each
// only when the retried template alone matches).
std::unique_ptr<IrFrame> ir_recognise_timings(const IrTimingArray& timings, int count, bool air);

// Decodes the blob and recognises it; nullptr when the blob does not decode
// or nothing matches.
std::unique_ptr<IrFrame> ir_recognise(std::span<const uint8_t> blob, bool air, CodeCipher& cipher = engineCipher());

}  // namespace ir
