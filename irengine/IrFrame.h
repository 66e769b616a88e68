// SPDX-License-Identifier: GPL-3.0-or-later
// Frames: a template id with a text of symbols, and the operations on them.
//
// Expansion turns a frame (and the frames chained after it) into timings
// through its template and appends them to a timing array the caller owns;
// `ir_frame_to_blob` expands into a fresh array and writes the code blob.
// A frame whose expansion would not fit the 1024-entry array, or whose text
// is longer than 308 characters, is refused as a whole (result 0, nothing
// appended).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "irengine/IrCodeBlob.h"
#include "irengine/IrTemplates.h"

namespace ir {

// Most characters a frame text holds.
inline constexpr int kIrFrameMaxSymbols = 308;
// Template id that names no template (result of toggling an unpaired id).
inline constexpr uint16_t kIrNoTemplate = 65535;

struct IrFrame {
  uint16_t templateId = 0;
  // Number of symbols in the text (set by recognition).
  int16_t symbolCount = 0;
  // Symbol characters of the template's alphabet, or raw run-length bytes
  // for raw-mode templates. Positions past the end read as 0.
  std::string symbols;
  // The frame that follows (second frame of a two-frame signal).
  std::unique_ptr<IrFrame> next;

  IrFrame() = default;
  IrFrame(uint16_t id, std::string text);
  // Copies the whole chain.
  IrFrame(const IrFrame& other);
  IrFrame& operator=(const IrFrame& other);
  IrFrame(IrFrame&&) noexcept = default;
  IrFrame& operator=(IrFrame&&) noexcept = default;
  // Releases the chain iteratively (no recursion on long chains).
  ~IrFrame();
};

// Appends the symbols text[pos, pos + n) through the template's symbol table:
// every table entry with the character appends its sequence, a character not
// in the table appends nothing. False (array unchanged beyond its count) when
// the timings would not fit.
bool ir_expand_symbols(const std::string& text, int pos, int n, const IrTemplate& tpl, IrTimingArray& timings);
// Raw mode: each byte b appends (b AND 0x7F) times the single timing of the
// second symbol's sequence when bit 7 is set, else of the first symbol's.
bool ir_expand_raw(const std::string& text, int pos, int n, const IrTemplate& tpl, IrTimingArray& timings);

// Appends the frame chain's timings and returns the new count; 0 (and the
// count left as it was) for no frame, an unknown template, a text longer than
// kIrFrameMaxSymbols or an expansion past the array. `top` marks the
// outermost frame, which alone adds the repeat-whole copy or the repeat
// sequence.
int ir_frame_expand(const IrFrame* frame, bool top, IrTimingArray& timings);
int ir_frame_expand(const IrTemplateTables& tables, const IrFrame* frame, bool top, IrTimingArray& timings);

// Expands the frame into `timings` (cleared first) and writes the blob: the
// blob length, kErrBlobParam from the writer, or 0 when the frame gives no
// timing. `timings` holds the merged durations afterwards. The caller takes
// the bytes with ir_blob_data.
int ir_frame_to_blob(const IrFrame* frame, IrTimingArray& timings, IrBlobBuffer& blob,
                     CodeCipher& cipher = engineCipher());
int ir_frame_to_blob(const IrFrame* frame, IrBlobBuffer& blob, CodeCipher& cipher = engineCipher());

// Chains are equal when both are absent, or both present with equal template
// ids, symbol counts, texts over that count and equal next frames.
bool ir_frame_equal(const IrFrame* a, const IrFrame* b);
// The same with the template's toggle symbols taken as "0" in both texts.
bool ir_frame_equal_ignoring_toggles(const IrFrame* a, const IrFrame* b);

// A copy of the chain whose top template id is replaced by its partner
// (45/46, 84/85, 125/126; any other id becomes kIrNoTemplate). `first` is 0
// when the frame was the second of its pair (46, 85, 126), else 1.
std::unique_ptr<IrFrame> ir_frame_toggle_by_id(const IrFrame* frame, int& first);
// A copy of the chain in which every valid toggle symbol of the top frame is
// flipped ("1" <-> "0", other characters stay). `first` is 0 when a toggle
// symbol was "1" before the flip, else 1.
std::unique_ptr<IrFrame> ir_frame_toggle_bits(const IrFrame* frame, int& first);

}  // namespace ir
