// SPDX-License-Identifier: GPL-3.0-or-later
// Protocol templates: constant records that say how a frame of symbols
// becomes marks and spaces (which sequence opens the frame, how many symbols
// follow, what each symbol expands to, what closes the frame and how it
// repeats). Two tables exist, the general one (televisions, set-top boxes,
// audio, ...; ids below 501) and the air-conditioner one (ids 501 and up).
//
// Expansion, recognition and `ir_template_find` read the tables through
// `IrTemplateTables`. The program uses the built-in rows; tests install rows
// of their own for a scope with `ScopedIrTemplateTables`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace ir {

// One timing sequence: signed microseconds, positive a mark, negative a space.
using IrSequence = std::vector<int32_t>;

// A symbol character and the 1-based index of the sequence it expands to.
struct IrSymbol {
  char character = 0;
  uint8_t sequence = 0;
};

// Symbol number of a part that takes the rest of the frame's own text
// (variable-length raw frames).
inline constexpr uint16_t kIrFrameLength = 0xFFFF;
// Toggle positions value meaning "no toggle symbol".
inline constexpr uint16_t kIrNoToggle = 0xFFFF;
// First id of the air-conditioner table.
inline constexpr uint16_t kIrFirstAirTemplate = 501;

// Parts of a template.
inline constexpr size_t kIrTemplatePartCount = 6;

// One part of a frame: an optional sequence (1-based, 0 = none) sent before
// the part's symbols, then `symbols` characters of the frame text.
struct IrPart {
  uint8_t sequence = 0;
  uint16_t symbols = 0;
};

struct IrTemplate {
  uint16_t id = 0;
  // 1-based position in its table's name list (0 when it has no name).
  uint16_t ordinal = 0;
  // Low byte: index of the toggle symbol within part 0; high byte: within
  // part 2. 0xFF (or an index not below the part's symbol number) = none.
  uint16_t togglePositions = kIrNoToggle;
  std::array<IrPart, kIrTemplatePartCount> parts{};
  // 1: a complete signal is this frame twice.
  uint8_t frameKind = 0;
  // Non-zero: the whole expansion is sent twice.
  uint8_t repeatWhole = 0;
  // 0 none; 1 a space of the gap value; 2 a space that brings the frame to
  // the gap value in total.
  uint8_t gapKind = 0;
  // High nibble: sequence sent after the parts; low nibble: repeat sequence
  // sent once after the whole expansion (0 = none).
  uint8_t trailer = 0;
  // Least timing count a signal needs to be tried against this template, and
  // its preference among matches (larger first).
  uint16_t weight = 0;
  int32_t gapValue = 0;
  std::vector<IrSymbol> symbols;
  std::vector<IrSequence> sequences;
  // Template whose frame follows this one (none in the built-in rows).
  const IrTemplate* secondFrame = nullptr;

  // The 1-based sequence, or nullptr for 0 or an index past the list.
  const IrSequence* sequence(int index) const {
    if (index < 1 || index > static_cast<int>(sequences.size())) return nullptr;
    return &sequences[static_cast<size_t>(index - 1)];
  }
  const IrSequence* trailerSequence() const { return sequence(trailer >> 4); }
  const IrSequence* repeatSequence() const { return sequence(trailer & 0x0F); }
  // Two symbols whose sequences hold one timing each: the text holds raw
  // run-length bytes instead of symbol characters.
  bool rawMode() const;
  // Symbols part `index` takes for a frame text of `textLength` characters
  // of which `position` are already used.
  int partSymbols(int index, int position, int textLength) const;
  // Text positions of the valid toggle symbols (at most two).
  std::vector<int> togglePositionsInText() const;
};

class IrSymbolIndex;

// The tables the engine reads.
class IrTemplateTables {
 public:
  virtual ~IrTemplateTables() = default;
  virtual std::span<const IrTemplate> general() const = 0;
  virtual std::span<const IrTemplate> air() const = 0;
  // What recognition reads of a table's symbols, made with the table
  // (nullptr: recognition works it out itself).
  virtual const IrSymbolIndex* symbolIndex(bool /*air*/) const { return nullptr; }
};

// Tables held by value (the built-in ones and test fixtures).
class IrTemplateRows : public IrTemplateTables {
 public:
  IrTemplateRows();
  IrTemplateRows(std::vector<IrTemplate> general, std::vector<IrTemplate> air);
  std::span<const IrTemplate> general() const override { return general_; }
  std::span<const IrTemplate> air() const override { return air_; }
  const IrSymbolIndex* symbolIndex(bool air) const override {
    return air ? airIndex_.get() : generalIndex_.get();
  }

 private:
  std::vector<IrTemplate> general_;
  std::vector<IrTemplate> air_;
  // Worked out from the rows' values alone: a copy of the rows shares them.
  std::shared_ptr<const IrSymbolIndex> generalIndex_;
  std::shared_ptr<const IrSymbolIndex> airIndex_;
};

// The built-in tables.
const IrTemplateTables& productionIrTemplateTables();
// The tables in use: the innermost ScopedIrTemplateTables, else the built-in.
const IrTemplateTables& irTemplateTables();

// Installs `tables` for its lifetime (nests; restores the previous on exit).
// For tests; not to be used while another thread reads the tables.
class ScopedIrTemplateTables {
 public:
  explicit ScopedIrTemplateTables(const IrTemplateTables& tables);
  ~ScopedIrTemplateTables();
  ScopedIrTemplateTables(const ScopedIrTemplateTables&) = delete;
  ScopedIrTemplateTables& operator=(const ScopedIrTemplateTables&) = delete;

 private:
  const IrTemplateTables* previous_;
};

// The template with that id in the tables in use: ids of 501 and above in the
// air-conditioner table, all others in the general table; nullptr if absent.
const IrTemplate* ir_template_find(uint16_t id);
const IrTemplate* ir_template_find(const IrTemplateTables& tables, uint16_t id);

struct IrTemplateName {
  uint16_t id;
  const char* name;
};

// The protocol names of the two tables, in table order.
std::span<const IrTemplateName> ir_general_template_names();
std::span<const IrTemplateName> ir_air_template_names();
// The protocol name of a template id; "" for an id without a name.
std::string_view ir_template_name(uint16_t id);

}  // namespace ir
