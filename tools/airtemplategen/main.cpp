// SPDX-License-Identifier: GPL-3.0-or-later
// airtemplategen: makes the air-conditioner templates and recognition rows of
// the encoder's protocol families (irengine/AirDerivedTemplateData.cpp).
//
//   airtemplategen OUTPUT.cpp
//
// Every protocol is encoded over a sweep of panel states and read back as
// the blob reader gives a learned signal. The signal is read as (mark, space)
// pairs; the pairs of one protocol fall into a few timing classes (the two
// bit classes, then leads, separators and gaps), each class a symbol. One
// template is made per family, class set and signal length; protocols whose
// classes agree within a few per cent share it, and it takes the name of the
// family of its first protocol. Each protocol gets recognition rows naming
// its templates, with the bits all its signals of a template share at the
// start as the pattern.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "irengine/AirDerivedTemplates.h"
#include "irengine/IrCodeBlob.h"
#include "irengine/IrFrame.h"
#include "irengine/IrRecognise.h"
#include "irengine/IrTemplates.h"
#include "irengine/ac/AirEncoder.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"
#include "tools/irdbgen/AirNaming.h"

namespace {

using ir::AirProtocolRegistry;

struct Family {
  const char* name;
  void (*add)(AirProtocolRegistry&);
};

const Family kFamilies[] = {
    {"BlockSeparated", &ir::registerBlockSeparatedProtocols},
    {"ByteComplementByte", &ir::registerByteComplementByteProtocols},
    {"ByteSumFrame", &ir::registerByteSumFrameProtocols},
    {"CheckedSingleFrame", &ir::registerCheckedSingleFrameProtocols},
    {"ComplementPair", &ir::registerComplementPairProtocols},
    {"DoubleLeadNibblePair", &ir::registerDoubleLeadNibblePairProtocols},
    {"DoubleLeadSum", &ir::registerDoubleLeadSumProtocols},
    {"DoubledByteGroup", &ir::registerDoubledByteGroupProtocols},
    {"EightAndNineteenByte", &ir::registerEightAndNineteenByteProtocols},
    {"FiftyTwoBit", &ir::registerFiftyTwoBitProtocols},
    {"FiveOneByteFrame", &ir::registerFiveOneByteFrameProtocols},
    {"FullState", &ir::registerFullStateProtocols},
    {"Header0110Pair", &ir::registerHeader0110PairProtocols},
    {"Header1463", &ir::registerHeader1463Protocols},
    {"Header23CB14Byte", &ir::registerHeader23CB14ByteProtocols},
    {"Header40001480", &ir::registerHeader40001480Protocols},
    {"Header4D75B2", &ir::registerHeader4D75B2Protocols},
    {"Header4DB2", &ir::registerHeader4DB2Protocols},
    {"Header56NibbleSum", &ir::registerHeader56NibbleSumProtocols},
    {"Header6AKeyCheck", &ir::registerHeader6AKeyCheckProtocols},
    {"Header6ANibbleSum", &ir::registerHeader6ANibbleSumProtocols},
    {"Header8306", &ir::registerHeader8306Protocols},
    {"HeaderAA12Byte", &ir::registerHeaderAA12ByteProtocols},
    {"HeaderAA5ANibbleXor", &ir::registerHeaderAA5ANibbleXorProtocols},
    {"HeaderAAFiveByte", &ir::registerHeaderAAFiveByteProtocols},
    {"HeaderAASum", &ir::registerHeaderAASumProtocols},
    {"HeaderC0Check", &ir::registerHeaderC0CheckProtocols},
    {"HeaderC3Sum", &ir::registerHeaderC3SumProtocols},
    {"KeyCodeFrame", &ir::registerKeyCodeFrameProtocols},
    {"KeyFrameSingle", &ir::registerKeyFrameSingleProtocols},
    {"KeyNibble84Bit", &ir::registerKeyNibble84BitProtocols},
    {"KeyNibble", &ir::registerKeyNibbleProtocols},
    {"LeadlessFrame", &ir::registerLeadlessFrameProtocols},
    {"LeadlessMsbGroup", &ir::registerLeadlessMsbGroupProtocols},
    {"LongLeadSingleFrame", &ir::registerLongLeadSingleFrameProtocols},
    {"ModeNibble", &ir::registerModeNibbleProtocols},
    {"Msb28Check", &ir::registerMsb28CheckProtocols},
    {"NibbleCheckFrame", &ir::registerNibbleCheckFrameProtocols},
    {"NineBitGroup", &ir::registerNineBitGroupProtocols},
    {"ParityField", &ir::registerParityFieldProtocols},
    {"PlainStateFrame", &ir::registerPlainStateFrameProtocols},
    {"PopcountCheck", &ir::registerPopcountCheckProtocols},
    {"PulseWidth", &ir::registerPulseWidthProtocols},
    {"RepeatedMsbFrame", &ir::registerRepeatedMsbFrameProtocols},
    {"ShortLead52", &ir::registerShortLead52Protocols},
    {"SingleFrame", &ir::registerSingleFrameProtocols},
    {"ThirtyFiveBit", &ir::registerThirtyFiveBitProtocols},
    {"TwiceSentAndSeparated", &ir::registerTwiceSentAndSeparatedProtocols},
    {"TwoFrame", &ir::registerTwoFrameProtocols},
};

constexpr uint16_t kFirstId = ir::kAirFirstFamilyTemplate;
constexpr size_t kMaxText = 308;
constexpr size_t kMaxPattern = 48;
constexpr size_t kMinPattern = 8;

struct Pair {
  int32_t mark = 0;
  int32_t space = 0;
};

// Two durations of one class: within `share` of the longer, and never more
// than 160 us apart (recognition would take a longer excess of a long timing
// for the start of a short one and split it).
bool close(int32_t a, int32_t b, double share) {
  const double limit = std::min(160.0, share * std::max(std::abs(a), std::abs(b)));
  return std::abs(a - b) <= std::max(48.0, limit);
}

// The panel states of the sweep.
std::vector<ir::air_state> sweep(uint16_t id) {
  static const int keys[] = {800, 811, 812, 832, 833, 834, 835, 870, 871, 872, 873,
                             874, 875, 876, 877, 878, 879, 880, 881, 882, 883};
  std::vector<ir::air_state> out;
  for (const int key : keys)
    for (int power = 0; power <= 1; ++power)
      for (int mode = 0; mode <= 4; ++mode)
        for (const int temp : {16, 24, 26, 28, 30})
          for (const int wind : {0, temp % 5 + 1}) {
            ir::air_state s;
            s.protocol = id;
            s.current_key = static_cast<int16_t>(key);
            s.power = static_cast<uint8_t>(power);
            s.mode = static_cast<uint8_t>(mode);
            s.temp = static_cast<uint8_t>(temp);
            s.wind_amount = static_cast<uint8_t>(wind);
            s.timer = key == 876 ? 1 : 0;
            s.timer_value = key == 876 ? 2 : 0;
            out.push_back(s);
          }
  return out;
}

// The signal of a state as the blob reader gives it back (empty when none).
std::vector<int32_t> readBack(const ir::air_state& s) {
  const auto bytes = irdbgen::airCodeBlob(s);
  if (!bytes) return {};
  ir::IrTimingArray back;
  const int n = ir::ir_blob_to_timings(*bytes, back);
  if (n <= 0) return {};
  return std::vector<int32_t>(back.entries.begin(), back.entries.begin() + n);
}

// The signal recognised over the air-conditioner table's own templates (the
// ones below the families'), or nothing.
std::unique_ptr<ir::IrFrame> recogniseGiven(const std::vector<int32_t>& t) {
  static const std::vector<ir::IrTemplate> given = [] {
    std::vector<ir::IrTemplate> out;
    for (const ir::IrTemplate& tpl : ir::productionIrTemplateTables().air())
      if (tpl.id < kFirstId) out.push_back(tpl);
    return out;
  }();
  ir::IrTimingArray timings;
  std::copy(t.begin(), t.end(), timings.entries.begin());
  timings.count = static_cast<int>(t.size());
  return ir::ir_recognise_in(given.data(), static_cast<int>(given.size()), timings, timings.count);
}

struct Shape {
  std::vector<Pair> classes;  // in symbol order
  std::string alphabet;
  size_t length = 0;          // symbols
  int32_t closingMark = 0;
  std::string family;
};

bool sameShape(const Shape& a, const Shape& b) {
  if (a.length != b.length || a.alphabet != b.alphabet || !close(a.closingMark, b.closingMark, 0.1)) return false;
  for (size_t i = 0; i < a.classes.size(); ++i)
    if (!close(a.classes[i].mark, b.classes[i].mark, 0.1) || !close(a.classes[i].space, b.classes[i].space, 0.1))
      return false;
  return true;
}

struct Template {
  Shape shape;
  uint16_t id = 0;
  std::string name;
};

// The bits all `texts` share at their start, within the first `limit`
// symbols (the first part of their template).
std::string commonPattern(const std::vector<std::string>& texts, size_t limit) {
  if (texts.empty()) return {};
  size_t n = texts[0].size();
  for (const std::string& t : texts) {
    size_t k = 0;
    while (k < n && k < t.size() && t[k] == texts[0][k]) ++k;
    n = k;
  }
  const std::string prefix = texts[0].substr(0, std::min(n, limit));
  // The first run of bits in the shared start.
  const size_t from = prefix.find_first_of("01");
  if (from == std::string::npos) return {};
  const size_t to = prefix.find_first_not_of("01", from);
  std::string bits = prefix.substr(from, (to == std::string::npos ? prefix.size() : to) - from);
  if (bits.size() < kMinPattern) return {};
  if (bits.size() > kMaxPattern) bits.resize(kMaxPattern);
  return bits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: airtemplategen OUTPUT.cpp\n";
    return 2;
  }
  std::map<uint16_t, std::string> familyOf;
  for (const Family& f : kFamilies) {
    AirProtocolRegistry r;
    f.add(r);
    for (const uint16_t id : r.ids()) familyOf[id] = f.name;
  }

  std::vector<Template> templates;
  std::map<std::string, int> perFamily;
  // Per protocol and template: the texts of its signals.
  std::map<uint16_t, std::map<uint16_t, std::vector<std::string>>> texts;
  std::vector<std::string> skipped;

  for (const uint16_t id : ir::kAirDispatchIds) {
    if (ir::airProtocolRegistry().find(id) == nullptr) continue;
    std::vector<std::vector<Pair>> signals;
    std::set<std::vector<int32_t>> seen;
    for (const ir::air_state& s : sweep(id)) {
      std::vector<int32_t> t = readBack(s);
      if (t.size() < 4 || !seen.insert(t).second) continue;
      // A signal a template of the table's own already describes keeps it.
      if (const auto frame = recogniseGiven(t)) {
        texts[id][frame->templateId].push_back(frame->symbols);
        continue;
      }
      if (t[0] <= 0 || t.size() % 2 != 0) {
        skipped.push_back(std::to_string(id) + ": a signal that does not open with a mark");
        continue;
      }
      std::vector<Pair> pairs;
      for (size_t k = 0; k + 1 < t.size(); k += 2) pairs.push_back({t[k], -t[k + 1]});
      signals.push_back(std::move(pairs));
    }
    // The protocol's timing classes, the closing pair aside.
    std::vector<Pair> classes;
    std::vector<size_t> counts;
    auto classOf = [&](const Pair& p) {
      for (size_t c = 0; c < classes.size(); ++c)
        if (close(p.mark, classes[c].mark, 0.1) && close(p.space, classes[c].space, 0.1)) return c;
      classes.push_back(p);
      counts.push_back(0);
      return classes.size() - 1;
    };
    for (const auto& sig : signals)
      for (size_t k = 0; k + 1 < sig.size(); ++k) ++counts[classOf(sig[k])];
    if (classes.size() > static_cast<size_t>(ir::kAirDerivedMaxSymbols)) {
      skipped.push_back(std::to_string(id) + ": " + std::to_string(classes.size()) + " timing classes");
      continue;
    }
    // Symbols: the two most frequent classes are the bits (the shorter "0"),
    // the others A, B, ... by length.
    std::vector<size_t> order(classes.size());
    for (size_t c = 0; c < order.size(); ++c) order[c] = c;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return counts[a] > counts[b]; });
    auto total = [&](size_t c) { return classes[c].mark + classes[c].space; };
    const size_t bits = std::min<size_t>(2, order.size());
    std::sort(order.begin(), order.begin() + static_cast<long>(bits),
              [&](size_t a, size_t b) { return total(a) < total(b); });
    std::sort(order.begin() + static_cast<long>(bits), order.end(),
              [&](size_t a, size_t b) { return total(a) < total(b); });
    std::vector<char> symbolOf(classes.size());
    for (size_t i = 0; i < order.size(); ++i)
      symbolOf[order[i]] = i < 2 ? static_cast<char>('0' + i) : static_cast<char>('A' + (i - 2));

    for (const auto& sig : signals) {
      Shape shape;
      shape.family = familyOf.count(id) ? familyOf[id] : "Air";
      shape.length = sig.size() - 1;
      shape.closingMark = sig.back().mark;
      std::string text;
      std::set<size_t> used;
      for (size_t k = 0; k + 1 < sig.size(); ++k) {
        const size_t c = classOf(sig[k]);
        used.insert(c);
        text += symbolOf[c];
      }
      if (text.size() > kMaxText) {
        skipped.push_back(std::to_string(id) + ": a signal of " + std::to_string(text.size()) + " pairs");
        continue;
      }
      for (const size_t c : order) {
        if (!used.count(c)) continue;
        shape.classes.push_back(classes[c]);
        shape.alphabet += symbolOf[c];
      }
      auto it = std::find_if(templates.begin(), templates.end(),
                             [&](const Template& t) { return sameShape(t.shape, shape); });
      if (it == templates.end()) {
        Template t;
        t.shape = shape;
        t.id = static_cast<uint16_t>(kFirstId + templates.size());
        templates.push_back(std::move(t));
        it = templates.end() - 1;
      }
      texts[id][it->id].push_back(std::move(text));
    }
  }

  // Names: the family, numbered when the family has more than one template.
  std::map<std::string, int> familyTemplates;
  for (const Template& t : templates) ++familyTemplates[t.shape.family];
  for (Template& t : templates) {
    t.name = "AC_" + t.shape.family;
    if (familyTemplates[t.shape.family] > 1) t.name += "_" + std::to_string(++perFamily[t.shape.family]);
  }

  std::ostringstream out;
  out << "// SPDX-License-Identifier: GPL-3.0-or-later\n"
         "// Generated by tools/airtemplategen from the air-conditioner encoder; do not edit.\n"
         "#include \"irengine/AirDerivedTemplates.h\"\n\nnamespace ir {\n\nnamespace {\n\n"
         "constexpr AirDerivedTemplate kTemplates[] = {\n";
  for (const Template& t : templates) {
    out << "    {" << t.id << ", \"" << t.name << "\", " << t.shape.length << ", " << t.shape.closingMark << ", "
        << t.shape.classes.size() << ", {";
    for (size_t i = 0; i < t.shape.classes.size(); ++i)
      out << (i ? ", " : "") << "{'" << t.shape.alphabet[i] << "', " << t.shape.classes[i].mark << ", "
          << t.shape.classes[i].space << "}";
    out << "}},\n";
  }
  out << "};\n\nconstexpr AirDerivedRow kRows[] = {\n";
  size_t rows = 0;
  for (const auto& [id, byTemplate] : texts) {
    // One row per pattern, up to five templates each.
    std::map<std::string, std::vector<uint16_t>> byPattern;
    for (const auto& [tid, list] : byTemplate) {
      const ir::IrTemplate* tpl = tid < kFirstId ? ir::ir_template_find(tid) : nullptr;
      const size_t limit = tpl != nullptr ? tpl->parts[0].symbols : kMaxText;
      byPattern[commonPattern(list, limit)].push_back(tid);
    }
    for (const auto& [pattern, tids] : byPattern) {
      for (size_t from = 0; from < tids.size(); from += 5) {
        out << "    {" << id << ", \"" << pattern << "\", {";
        for (size_t k = from; k < std::min(tids.size(), from + 5); ++k) out << (k > from ? ", " : "") << tids[k];
        out << "}},\n";
        ++rows;
      }
    }
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const AirDerivedTemplate> airDerivedTemplates() { return kTemplates; }\n"
         "std::span<const AirDerivedRow> airDerivedRows() { return kRows; }\n\n}  // namespace ir\n";

  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  if (!file) {
    std::cerr << "airtemplategen: cannot write " << argv[1] << '\n';
    return 1;
  }
  std::cout << "airtemplategen: " << texts.size() << " protocols, " << templates.size() << " templates, " << rows
            << " rows\n";
  for (const std::string& s : skipped) std::cout << "skipped: " << s << '\n';
  return 0;
}
