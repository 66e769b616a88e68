// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrTemplates.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "irengine/AirDerivedTemplates.h"
#include "irengine/IrRecognise.h"

namespace ir {

bool IrTemplate::rawMode() const {
  if (symbols.size() != 2) return false;
  for (const IrSymbol& s : symbols) {
    const IrSequence* seq = sequence(s.sequence);
    if (seq == nullptr || seq->size() != 1) return false;
  }
  return true;
}

int IrTemplate::partSymbols(int index, int position, int textLength) const {
  if (index < 0 || index >= static_cast<int>(parts.size())) return 0;
  const uint16_t n = parts[static_cast<size_t>(index)].symbols;
  if (n == kIrFrameLength) return std::max(textLength - position, 0);
  return n;
}

std::vector<int> IrTemplate::togglePositionsInText() const {
  std::vector<int> out;
  auto fixed = [this](int part) {
    const uint16_t n = parts[static_cast<size_t>(part)].symbols;
    return n == kIrFrameLength ? 0 : static_cast<int>(n);
  };
  // Each byte is a signed index: negative means none.
  const int low = static_cast<int8_t>(togglePositions & 0xFF);
  const int high = static_cast<int8_t>(togglePositions >> 8);
  if (low >= 0 && low < fixed(0)) out.push_back(low);
  if (high >= 0 && high < fixed(2)) out.push_back(fixed(0) + fixed(1) + high);
  return out;
}

namespace {

// Compact row builder.
struct Row {
  uint16_t id;
  std::vector<IrSequence> sequences;
  std::vector<IrSymbol> symbols;
  std::vector<IrPart> parts;
  uint8_t trailer = 0;
  uint16_t weight = 0;
  uint16_t toggle = kIrNoToggle;
};

IrTemplate make(Row r) {
  IrTemplate t;
  t.id = r.id;
  t.sequences = std::move(r.sequences);
  t.symbols = std::move(r.symbols);
  for (size_t i = 0; i < r.parts.size() && i < t.parts.size(); ++i) t.parts[i] = r.parts[i];
  t.trailer = r.trailer;
  t.weight = r.weight;
  t.togglePositions = r.toggle;
  return t;
}

// Symbol "0" to sequence a, "1" to sequence b.
std::vector<IrSymbol> bits(uint8_t a, uint8_t b) { return {{'0', a}, {'1', b}}; }

// Toggle symbol k of part 0 / of part 2.
constexpr uint16_t togglePart0(uint8_t k) { return static_cast<uint16_t>(0xFF00 | k); }
constexpr uint16_t togglePart2(uint8_t k) { return static_cast<uint16_t>((k << 8) | 0xFF); }

// Lead, stop mark and the two pulse-distance bits.
std::vector<IrSequence> pulseDistance(int32_t leadMark, int32_t leadSpace, int32_t mark, int32_t zero, int32_t one) {
  return {{leadMark, -leadSpace}, {mark}, {mark, -zero}, {mark, -one}};
}

// Stop mark and the two pulse-distance bits, no lead.
std::vector<IrSequence> pulseDistanceNoLead(int32_t mark, int32_t zero, int32_t one) {
  return {{mark}, {mark, -zero}, {mark, -one}};
}

std::vector<IrSequence> rc6(bool trailerMarkFirst) {
  return {{2664, -880}, trailerMarkFirst ? IrSequence{880, -880} : IrSequence{-880, 880}, {-440, 440}, {440, -440}};
}

// The same with the half-bits of receivers that stretch marks and shorten
// spaces.
std::vector<IrSequence> rc6Wide(bool trailerMarkFirst) {
  return {{2664, -880}, trailerMarkFirst ? IrSequence{1000, -760} : IrSequence{-760, 1000}, {-380, 500}, {500, -380}};
}

std::vector<IrSequence> rcMm() { return {{400, -320}, {144}, {144, -320}, {144, -464}, {144, -624}, {144, -788}}; }
std::vector<IrSymbol> rcMmSymbols() { return {{'0', 3}, {'1', 4}, {'2', 5}, {'3', 6}}; }

std::vector<IrSequence> sony() { return {{2400, -600}, {600, -600}, {1200, -600}}; }
std::vector<IrSequence> sonyShortSpaces() { return {{2600, -380}, {760, -420}, {1360, -420}}; }

std::vector<IrTemplate> generalRows() {
  std::vector<IrTemplate> rows;
  rows.push_back(make({1, pulseDistance(4500, 4500, 560, 560, 1680), bits(3, 4), {{1, 32}}, 0x20, 33}));
  // The same frame with wide marks and short spaces, and with narrow marks
  // behind a short mark and a pause in place of the lead.
  rows.push_back(make({187, pulseDistance(4900, 4300, 815, 316, 1420), bits(3, 4), {{1, 32}}, 0x20, 33}));
  rows.push_back(make({188, {{290, -4940}, {290}, {290, -1010}, {290, -2140}}, bits(3, 4), {{1, 32}}, 0x20, 33}));
  rows.push_back(make({2, pulseDistance(9000, 4500, 560, 560, 1680), bits(3, 4), {{1, 16}, {0, 16}}, 0x20, 33}));
  // The same frame from remotes that stretch marks and shorten spaces, and
  // from remotes whose lead pause is the short one of the repeat frame.
  rows.push_back(make({177, pulseDistance(9000, 4300, 720, 360, 1450), bits(3, 4), {{1, 16}, {0, 16}}, 0x20, 33}));
  rows.push_back(make({178, pulseDistance(9000, 2200, 600, 500, 1650), bits(3, 4), {{1, 16}, {0, 16}}, 0x20, 33}));
  // Wider still, with very short spaces; and behind a short mark and a long
  // pause in place of the lead.
  rows.push_back(make({185, pulseDistance(9300, 4150, 870, 260, 1370), bits(3, 4), {{1, 16}, {0, 16}}, 0x20, 33}));
  rows.push_back(
      make({186, {{80, -13400}, {552}, {552, -579}, {552, -1683}}, bits(3, 4), {{1, 16}, {0, 16}}, 0x20, 33}));
  rows.push_back(make({3, pulseDistance(4000, 4000, 500, 1000, 2000), bits(3, 4), {{1, 24}}, 0x20, 25}));
  // The same frame with wide marks (and spaces the narrower for it).
  rows.push_back(make({164, pulseDistance(4000, 4000, 700, 800, 1800), bits(3, 4), {{1, 24}}, 0x20, 25}));
  // Older 24-bit frames: a 17 ms lead and a wide closing mark, or a 9 ms lead
  // with short spaces.
  rows.push_back(make({165, {{17300, -4000}, {900}, {420, -1050}, {420, -2025}}, bits(3, 4), {{1, 24}}, 0x20, 25}));
  rows.push_back(make({166, pulseDistance(8900, 4400, 500, 440, 1400), bits(3, 4), {{1, 24}}, 0x20, 25}));
  rows.push_back(make({5, {{880, -880}, {-880, 880}}, bits(1, 2), {{0, 3}, {0, 5}, {0, 6}}, 0, 14, togglePart0(2)}));
  rows.push_back(
      make({6, {{880}, {880, -880}, {-880, 880}}, bits(2, 3), {{1, 2}, {0, 5}, {0, 6}}, 0, 12, togglePart0(1)}));
  rows.push_back(make({8, pulseDistanceNoLead(264, 792, 1848), bits(2, 3), {{0, 15}}, 0x10, 16}));
  // The same frame from remotes with wide marks.
  rows.push_back(make({167, pulseDistanceNoLead(430, 740, 2000), bits(2, 3), {{0, 15}}, 0x10, 16}));
  {
    // Sixteen symbols 0-F: a 192 us mark and a space of 768 us plus 128 us per step.
    std::vector<IrSequence> seqs = {{192}, {192, -13024}};
    std::vector<IrSymbol> symbols;
    const char* digits = "0123456789ABCDEF";
    for (int k = 3; k <= 18; ++k) {
      seqs.push_back({192, -(768 + 128 * (k - 3))});
      symbols.push_back({digits[k - 3], static_cast<uint8_t>(k)});
    }
    rows.push_back(make({11, std::move(seqs), std::move(symbols), {{0, 8}, {2, 8}}, 0x10, 17}));
  }
  rows.push_back(make({12, pulseDistance(3456, 1728, 432, 432, 1296), bits(3, 4), {{1, 48}}, 0x20, 49}));
  // The same frame from remotes whose marks run long and whose short spaces
  // run short.
  rows.push_back(make({163, pulseDistance(3456, 1728, 560, 320, 1250), bits(3, 4), {{1, 48}}, 0x20, 49}));
  rows.push_back(make({14, pulseDistance(9000, 4500, 560, 560, 1680), bits(3, 4), {{1, 42}}, 0x20, 43}));
  // The same 42 bits of narrow marks behind a short mark and a long pause.
  rows.push_back(make({189, {{290, -13400}, {290}, {290, -1030}, {290, -2130}}, bits(3, 4), {{1, 42}}, 0x20, 43}));
  // Pulse-distance frames of 11 bits with long spaces; the mark width differs
  // widely from remote to remote, so one row per width.
  for (const auto& [id, mark] : {std::pair<uint16_t, int32_t>{16, 158}, {170, 240}, {171, 460}, {172, 100}})
    rows.push_back(make({id, pulseDistanceNoLead(mark, 4898, 7426), bits(2, 3), {{0, 11}}, 0x10, 12, togglePart0(1)}));
  // The same frame on a slower clock.
  rows.push_back(make({179, pulseDistanceNoLead(500, 7900, 11850), bits(2, 3), {{0, 11}}, 0x10, 12, togglePart0(1)}));
  // The same frame of single-cycle pulses on a quicker clock.
  rows.push_back(make({190, pulseDistanceNoLead(26, 5710, 8600), bits(2, 3), {{0, 11}}, 0x10, 12, togglePart0(1)}));
  rows.push_back(make({22, rc6(false), bits(3, 4), {{1, 4}, {2, 16}, {0, 8}, {0, 8}}, 0, 38, togglePart2(0)}));
  rows.push_back(make({23, rc6(true), bits(3, 4), {{1, 4}, {2, 16}, {0, 8}, {0, 8}}, 0, 38, togglePart2(0)}));
  rows.push_back(make({173, rc6Wide(false), bits(3, 4), {{1, 4}, {2, 16}, {0, 8}, {0, 8}}, 0, 38, togglePart2(0)}));
  rows.push_back(make({174, rc6Wide(true), bits(3, 4), {{1, 4}, {2, 16}, {0, 8}, {0, 8}}, 0, 38, togglePart2(0)}));
  rows.push_back(make({30, pulseDistance(3332, 3332, 833, 833, 2499), bits(3, 4), {{1, 22}}, 0x20, 23}));
  rows.push_back(make({31, pulseDistance(8400, 4200, 525, 525, 1575), bits(3, 4), {{1, 16}}, 0x20, 17}));
  // The same frame with wide marks and short spaces.
  rows.push_back(make({180, pulseDistance(8600, 4100, 740, 330, 1380), bits(3, 4), {{1, 16}}, 0x20, 17}));
  {
    IrTemplate t = make({33,
                         {{256, -256}, {256}, {256}, {256, -784}, {256, -1840}},
                         bits(4, 5),
                         {{1, 14}, {3, 14}},
                         0x20,
                         60});
    t.frameKind = 1;
    rows.push_back(std::move(t));
  }
  rows.push_back(make({34, pulseDistanceNoLead(500, 2000, 4500), bits(2, 3), {{0, 12}}, 0x10, 13, togglePart0(4)}));
  // The same frame of single-cycle pulses.
  rows.push_back(make({191, pulseDistanceNoLead(26, 2500, 5000), bits(2, 3), {{0, 12}}, 0x10, 13, togglePart0(4)}));
  rows.push_back(make({54, pulseDistance(3488, 3488, 872, 872, 2616), bits(3, 4), {{1, 24}}, 0x20, 25}));
  rows.push_back(make({55, pulseDistanceNoLead(300, 900, 2100), bits(2, 3), {{0, 16}}, 0x10, 17}));
  // The same frame of very narrow marks behind a short mark and a 12.5 ms
  // pause.
  rows.push_back(make({168, {{80, -12500}, {80}, {80, -970}, {80, -2030}}, bits(3, 4), {{1, 16}}, 0x20, 35}));
  rows.push_back(make({63, {{1600, -1600, 1600}, {-1600}, {1600}}, bits(2, 3), {{1, 5}}, 0, 4}));
  {
    IrTemplate t = make({86,
                         {{3000, -1500}, {380}, {3000, -3000, 380}, {380, -388}, {380, -1142}},
                         bits(4, 5),
                         {{1, 8}, {0, 8}, {0, 24}},
                         0x23,
                         41});
    t.gapKind = 1;
    t.gapValue = 51817;
    rows.push_back(std::move(t));
  }
  rows.push_back(make({113, pulseDistance(9000, 4500, 560, 560, 1680), bits(3, 4), {{1, 48}}, 0x20, 49}));
  rows.push_back(make({169, pulseDistance(4500, 4500, 560, 560, 1680), bits(3, 4), {{1, 48}}, 0x20, 49}));
  rows.push_back(make({125, rc6(false), bits(3, 4), {{1, 4}, {2, 16}}, 0, 22}));
  rows.push_back(make({126, rc6(true), bits(3, 4), {{1, 4}, {2, 16}}, 0, 22}));
  rows.push_back(make({175, rc6Wide(false), bits(3, 4), {{1, 4}, {2, 16}}, 0, 22}));
  rows.push_back(make({176, rc6Wide(true), bits(3, 4), {{1, 4}, {2, 16}}, 0, 22}));
  // 32 bits as 16 four-level symbols; timings between the two families of
  // remotes that send it (short lead, narrow marks / longer lead, wider marks).
  rows.push_back(
      make({156, {{460, -300}, {180}, {180, -300}, {180, -460}, {180, -620}, {180, -780}}, rcMmSymbols(), {{1, 16}},
            0x20, 17}));
  // The same 32 bits from remotes with very narrow marks behind a short lead.
  rows.push_back(
      make({181, {{368, -316}, {131}, {131, -316}, {131, -473}, {131, -657}, {131, -815}}, rcMmSymbols(), {{1, 16}},
            0x20, 17}));
  rows.push_back(make({159, rcMm(), rcMmSymbols(), {{1, 12}}, 0x20, 13}));
  rows.push_back(make({160, sony(), bits(2, 3), {{1, 12}}, 0, 13}));
  rows.push_back(make({161, sony(), bits(2, 3), {{1, 15}}, 0, 16}));
  rows.push_back(make({162, sony(), bits(2, 3), {{1, 20}}, 0, 21}));
  // The same frames from remotes with wide marks and short spaces.
  rows.push_back(make({182, sonyShortSpaces(), bits(2, 3), {{1, 12}}, 0, 13}));
  rows.push_back(make({183, sonyShortSpaces(), bits(2, 3), {{1, 15}}, 0, 16}));
  rows.push_back(make({184, sonyShortSpaces(), bits(2, 3), {{1, 20}}, 0, 21}));
  // Raw run-length bytes in 16 us units; heavier than any signal, so never
  // tried by recognition.
  rows.push_back(make({254, {{-16}, {16}}, bits(1, 2), {{0, kIrFrameLength}}, 0, 1025}));
  return rows;
}

std::vector<IrTemplate> airRows() {
  std::vector<IrTemplate> rows;
  rows.push_back(make({501,
                       {{9000, -4500}, {624}, {624, -19900}, {624, -560}, {624, -1664}},
                       bits(4, 5),
                       {{1, 35}, {3, 32}},
                       0x20,
                       68}));
  for (const AirDerivedTemplate& d : airDerivedTemplates()) rows.push_back(airTemplateOf(d));
  return rows;
}

void assignOrdinals(std::vector<IrTemplate>& rows, std::span<const IrTemplateName> names) {
  for (IrTemplate& t : rows) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].id == t.id) {
        t.ordinal = static_cast<uint16_t>(i + 1);
        break;
      }
    }
  }
}

std::atomic<const IrTemplateTables*> gInstalled{nullptr};

std::string_view nameIn(std::span<const IrTemplateName> names, uint16_t id) {
  for (const IrTemplateName& n : names)
    if (n.id == id) return n.name;
  return {};
}

}  // namespace

IrTemplateRows::IrTemplateRows() : IrTemplateRows({}, {}) {}

IrTemplateRows::IrTemplateRows(std::vector<IrTemplate> general, std::vector<IrTemplate> air)
    : general_(std::move(general)),
      air_(std::move(air)),
      generalIndex_(std::make_shared<IrSymbolIndex>(general_)),
      airIndex_(std::make_shared<IrSymbolIndex>(air_)) {}

const IrTemplateTables& productionIrTemplateTables() {
  static const IrTemplateRows tables = [] {
    std::vector<IrTemplate> general = generalRows();
    std::vector<IrTemplate> air = airRows();
    assignOrdinals(general, ir_general_template_names());
    assignOrdinals(air, ir_air_template_names());
    return IrTemplateRows(std::move(general), std::move(air));
  }();
  return tables;
}

const IrTemplateTables& irTemplateTables() {
  const IrTemplateTables* t = gInstalled.load(std::memory_order_acquire);
  return t != nullptr ? *t : productionIrTemplateTables();
}

ScopedIrTemplateTables::ScopedIrTemplateTables(const IrTemplateTables& tables)
    : previous_(gInstalled.exchange(&tables, std::memory_order_acq_rel)) {}

ScopedIrTemplateTables::~ScopedIrTemplateTables() { gInstalled.store(previous_, std::memory_order_release); }

const IrTemplate* ir_template_find(const IrTemplateTables& tables, uint16_t id) {
  const std::span<const IrTemplate> rows = id >= kIrFirstAirTemplate ? tables.air() : tables.general();
  for (const IrTemplate& t : rows)
    if (t.id == id) return &t;
  return nullptr;
}

const IrTemplate* ir_template_find(uint16_t id) { return ir_template_find(irTemplateTables(), id); }

std::string_view ir_template_name(uint16_t id) {
  return id >= kIrFirstAirTemplate ? nameIn(ir_air_template_names(), id) : nameIn(ir_general_template_names(), id);
}

}  // namespace ir
