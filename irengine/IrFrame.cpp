// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrFrame.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ir {

// The count is read from `text` before `text` is moved into `symbols`, which works because members
// are initialised in declaration order. Texts longer than 32767 characters get a count of 32767,
// the int16_t limit, while the text itself stays whole.
IrFrame::IrFrame(uint16_t id, std::string text)
    : templateId(id), symbolCount(static_cast<int16_t>(std::min<size_t>(text.size(), 32767))), symbols(std::move(text)) {}

IrFrame::IrFrame(const IrFrame& other) : templateId(other.templateId), symbolCount(other.symbolCount), symbols(other.symbols) {
  // The chain is copied in a loop with `tail` on the last node made, so a long chain needs no deep
  // recursion.
  IrFrame* tail = this;
  for (const IrFrame* src = other.next.get(); src != nullptr; src = src->next.get()) {
    tail->next = std::make_unique<IrFrame>();
    tail = tail->next.get();
    tail->templateId = src->templateId;
    tail->symbolCount = src->symbolCount;
    tail->symbols = src->symbols;
  }
}

IrFrame& IrFrame::operator=(const IrFrame& other) {
  if (this != &other) {
    // The copy is complete before this frame changes, so an allocation that throws leaves the old
    // chain in place.
    IrFrame copy(other);
    *this = std::move(copy);
  }
  return *this;
}

IrFrame::~IrFrame() {
  // Each step detaches the next node before the current one is deleted, so every node is destroyed
  // with an empty `next` and the destructor never nests along the chain.
  std::unique_ptr<IrFrame> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

namespace {

int32_t clampEntry(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

char charAt(const std::string& text, int pos) {
  // Symbol counts may exceed the text, so a position outside it gives '\0' rather than an invalid
  // read.
  return pos >= 0 && pos < static_cast<int>(text.size()) ? text[static_cast<size_t>(pos)] : '\0';
}

bool appendSequence(const IrSequence& seq, IrTimingArray& timings) {
  // Entries pushed before the array ran full stay in it; ir_frame_expand puts the count back when
  // this returns false.
  for (int32_t v : seq)
    if (!timings.push(v)) return false;
  return true;
}

// Expands one frame (without its next frames and without the top-only repeat).
bool expandFrame(const IrTemplate& tpl, const IrFrame& frame, IrTimingArray& timings) {
  const int textLength = static_cast<int>(frame.symbols.size());
  const bool raw = tpl.rawMode();
  // Marks where this frame's timings begin, since the array may already hold earlier frames that
  // the gap sum must leave out.
  const int start = timings.count;
  int pos = 0;
  for (int p = 0; p < static_cast<int>(tpl.parts.size()); ++p) {
    const IrSequence* seq = tpl.sequence(tpl.parts[static_cast<size_t>(p)].sequence);
    if (seq != nullptr && !seq->empty() && !appendSequence(*seq, timings)) return false;
    // `pos` is the number of characters that earlier parts have used; each part continues from
    // there.
    const int n = tpl.partSymbols(p, pos, textLength);
    if (n > 0) {
      const bool ok = raw ? ir_expand_raw(frame.symbols, pos, n, tpl, timings)
                          : ir_expand_symbols(frame.symbols, pos, n, tpl, timings);
      if (!ok) return false;
      pos += n;
    }
  }
  if (const IrSequence* trailer = tpl.trailerSequence(); trailer != nullptr && !appendSequence(*trailer, timings))
    return false;

  const int64_t gap = std::llabs(static_cast<int64_t>(tpl.gapValue));
  // Kind 1 is a fixed space after the frame, stored negative like every space.
  if (tpl.gapKind == 1) {
    if (!timings.push(clampEntry(-gap))) return false;
  } else if (tpl.gapKind == 2) {
    // Kind 2 gives the length of frame and gap together. With a gap value of 100000 and timings
    // that add up to 60000, a space of 40000 is appended; a frame that already fills the length
    // gets none.
    int64_t sum = 0;
    for (int k = start; k < timings.count; ++k) sum += std::llabs(static_cast<int64_t>(timings.entries[static_cast<size_t>(k)]));
    if (gap > sum && !timings.push(clampEntry(-(gap - sum)))) return false;
  }
  return true;
}

}  // namespace

bool ir_expand_symbols(const std::string& text, int pos, int n, const IrTemplate& tpl, IrTimingArray& timings) {
  for (int i = 0; i < n; ++i) {
    const char c = charAt(text, pos + i);
    for (const IrSymbol& s : tpl.symbols) {
      // The scan goes on after a hit, so a character listed twice in the table appends both
      // sequences.
      if (s.character != c) continue;
      if (const IrSequence* seq = tpl.sequence(s.sequence); seq != nullptr && !appendSequence(*seq, timings))
        return false;
    }
  }
  return true;
}

bool ir_expand_raw(const std::string& text, int pos, int n, const IrTemplate& tpl, IrTimingArray& timings) {
  // Checked before the first two symbols are read, because the lines below use their sequences
  // without a null or empty check.
  if (!tpl.rawMode()) return false;
  const int64_t unitSpace = tpl.sequence(tpl.symbols[0].sequence)->front();
  const int64_t unitMark = tpl.sequence(tpl.symbols[1].sequence)->front();
  for (int i = 0; i < n; ++i) {
    const auto b = static_cast<uint8_t>(charAt(text, pos + i));
    // Bit 7 picks the unit and the low seven bits the multiple: with units of -500 and 500, byte
    // 0x03 gives -1500 and byte 0x83 gives 1500. IrMatcher::decodeRaw does the reverse.
    const int64_t unit = (b & 0x80) != 0 ? unitMark : unitSpace;
    if (!timings.push(clampEntry(static_cast<int64_t>(b & 0x7F) * unit))) return false;
  }
  return true;
}

int ir_frame_expand(const IrTemplateTables& tables, const IrFrame* frame, bool top, IrTimingArray& timings) {
  if (frame == nullptr || timings.count < 0 || timings.count > kIrTimingCapacity) return 0;
  const int before = timings.count;
  // Entries written past `before` need no erasing, as putting the count back takes them out of
  // use.
  auto refuse = [&] {
    timings.count = before;
    return 0;
  };
  const IrTemplate* topTemplate = ir_template_find(tables, frame->templateId);
  if (topTemplate == nullptr) return 0;
  for (const IrFrame* f = frame; f != nullptr; f = f->next.get()) {
    const IrTemplate* tpl = f == frame ? topTemplate : ir_template_find(tables, f->templateId);
    // A next frame without a template adds nothing.
    if (tpl == nullptr) break;
    if (static_cast<int>(f->symbols.size()) > kIrFrameMaxSymbols) return refuse();
    if (!expandFrame(*tpl, *f, timings)) return refuse();
  }
  if (top) {
    // Up to 511 timings can be doubled within the 1024 entries (2 * 511 = 1022). A longer
    // expansion skips the copy and goes on to the repeat sequence, if the template has one.
    if (topTemplate->repeatWhole != 0 && timings.count <= kIrTimingCapacity / 2 - 1) {
      const int n = timings.count;
      std::copy_n(timings.entries.begin(), n, timings.entries.begin() + n);
      timings.count = 2 * n;
    } else if (const IrSequence* repeat = topTemplate->repeatSequence();
               repeat != nullptr && !appendSequence(*repeat, timings)) {
      return refuse();
    }
  }
  return timings.count;
}

int ir_frame_expand(const IrFrame* frame, bool top, IrTimingArray& timings) {
  // An exception from the table access or the expansion reaches the caller as 0, like a refusal.
  try {
    return ir_frame_expand(irTemplateTables(), frame, top, timings);
  } catch (...) {
    return 0;
  }
}

int ir_frame_to_blob(const IrFrame* frame, IrTimingArray& timings, IrBlobBuffer& blob, CodeCipher& cipher) {
  // Clearing first makes the count returned by the expansion that of this frame alone.
  timings.clear();
  if (ir_frame_expand(frame, true, timings) <= 0) return 0;
  return ir_timings_to_blob(timings, blob, cipher);
}

int ir_frame_to_blob(const IrFrame* frame, IrBlobBuffer& blob, CodeCipher& cipher) {
  IrTimingArray timings;
  return ir_frame_to_blob(frame, timings, blob, cipher);
}

namespace {

// Compares two frame chains; `ignoreToggles` takes each template's toggle
// symbols as "0".
bool framesEqual(const IrFrame* a, const IrFrame* b, bool ignoreToggles) {
  for (; a != nullptr || b != nullptr; a = a->next.get(), b = b->next.get()) {
    // One chain ended before the other. Returning here also keeps the loop's step from following a
    // null pointer.
    if (a == nullptr || b == nullptr) return false;
    if (a->templateId != b->templateId || a->symbolCount != b->symbolCount) return false;
    // The stored count decides how far the texts are compared; a negative count compares nothing,
    // and a position past the end of a text reads as '\0'.
    const int n = std::clamp<int>(a->symbolCount, 0, kIrFrameMaxSymbols);
    std::vector<int> toggles;
    if (ignoreToggles) {
      // Both frames have the same template id at this point, so one lookup serves both texts.
      if (const IrTemplate* tpl = ir_template_find(a->templateId)) toggles = tpl->togglePositionsInText();
    }
    for (int i = 0; i < n; ++i) {
      char ca = charAt(a->symbols, i);
      char cb = charAt(b->symbols, i);
      if (std::find(toggles.begin(), toggles.end(), i) != toggles.end()) ca = cb = '0';
      if (ca != cb) return false;
    }
  }
  return true;
}

}  // namespace

bool ir_frame_equal(const IrFrame* a, const IrFrame* b) { return framesEqual(a, b, false); }

bool ir_frame_equal_ignoring_toggles(const IrFrame* a, const IrFrame* b) { return framesEqual(a, b, true); }

std::unique_ptr<IrFrame> ir_frame_toggle_by_id(const IrFrame* frame, int& first) {
  first = 1;
  if (frame == nullptr) return nullptr;
  std::unique_ptr<IrFrame> copy;
  try {
    copy = std::make_unique<IrFrame>(*frame);
  } catch (...) {
    return nullptr;
  }
  // Id 45 becomes 46 with `first` 1, and 46 becomes 45 with `first` 0. No id occurs twice, so at
  // most one pair applies.
  static constexpr uint16_t kPairs[][2] = {{45, 46}, {84, 85}, {125, 126}};
  uint16_t partner = kIrNoTemplate;
  for (const auto& pair : kPairs) {
    if (frame->templateId == pair[0]) partner = pair[1];
    if (frame->templateId == pair[1]) {
      partner = pair[0];
      first = 0;
    }
  }
  // Just the top id changes; the symbols and the chained frames stay as copied.
  copy->templateId = partner;
  return copy;
}

std::unique_ptr<IrFrame> ir_frame_toggle_bits(const IrFrame* frame, int& first) {
  first = 1;
  if (frame == nullptr) return nullptr;
  std::unique_ptr<IrFrame> copy;
  try {
    copy = std::make_unique<IrFrame>(*frame);
  } catch (...) {
    return nullptr;
  }
  if (const IrTemplate* tpl = ir_template_find(frame->templateId)) {
    for (int pos : tpl->togglePositionsInText()) {
      // A frame may hold a shorter text than its template describes, so toggle positions past its
      // end are skipped.
      if (pos >= static_cast<int>(copy->symbols.size())) continue;
      char& c = copy->symbols[static_cast<size_t>(pos)];
      // One "1" among several toggle symbols is enough to set `first` to 0, and later symbols do
      // not set it back.
      if (c == '1') {
        c = '0';
        first = 0;
      } else if (c == '0') {
        c = '1';
      }
    }
  }
  return copy;
}

}  // namespace ir
