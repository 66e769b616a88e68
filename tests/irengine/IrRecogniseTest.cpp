// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrRecognise.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CipherTestUtil.h"
#include "IrFrameTestUtil.h"
#include "irengine/AirDerivedTemplates.h"

using namespace ir;
using irtest::arrayOf;
using irtest::bitText;
using irtest::entriesOf;
using irtest::pulseDistanceRow;

namespace {

class IrRecogniseTest : public ::testing::Test {
 protected:
  CodeCipher cipher{irtest::kTestKey, irtest::kTestReadings};

  Bytes blobOf(const IrFrame& frame) {
    IrBlobBuffer blob;
    const int len = ir_frame_to_blob(&frame, blob, cipher);
    EXPECT_GT(len, 0) << "template " << frame.templateId;
    return len > 0 ? *ir_blob_data(blob, len) : Bytes{};
  }
  Bytes blobOf(const std::vector<int32_t>& timings) { return *timingsToBlob(timings, cipher); }

  // What the reader makes of a frame: its timings closed by the long space.
  IrTimingArray signalOf(const IrFrame& frame) {
    IrTimingArray a;
    EXPECT_GT(ir_blob_to_timings(blobOf(frame), a, cipher), 0);
    return a;
  }

  std::unique_ptr<IrFrame> recognise(const IrFrame& frame, bool air = false) {
    return ir_recognise(blobOf(frame), air, cipher);
  }
};

std::unique_ptr<IrFrame> recogniseIn(std::span<const IrTemplate> rows, const IrTimingArray& a) {
  return ir_recognise_in(rows.data(), static_cast<int>(rows.size()), a, a.count);
}

std::span<const IrTemplate> general() { return productionIrTemplateTables().general(); }

std::span<const IrTemplate> only(uint16_t id) {
  const IrTemplate* t = ir_template_find(productionIrTemplateTables(), id);
  return t != nullptr ? std::span<const IrTemplate>(t, 1) : std::span<const IrTemplate>();
}

// A clean template-2 signal with every timing scaled by (10000 + permyriad) / 10000.
IrTimingArray necSignal(const std::string& bits, int permyriad) {
  std::vector<int32_t> v = {9000, -4500};
  for (char c : bits) {
    v.push_back(560);
    v.push_back(c == '1' ? -1680 : -560);
  }
  v.push_back(560);
  v.push_back(-10000);
  for (int32_t& x : v) {
    const int64_t m = std::llabs(static_cast<int64_t>(x));
    const int64_t scaled = m + m * permyriad / 10000;
    x = static_cast<int32_t>(x < 0 ? -scaled : scaled);
  }
  return arrayOf(v);
}

}  // namespace

TEST_F(IrRecogniseTest, CleanTemplate2SignalIsTemplate2WithItsBits) {
  const std::string bits = bitText({0x00, 0xFF, 0x10, 0xEF});
  const IrFrame sent(2, bits);
  const auto got = recognise(sent);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->templateId, 2);
  EXPECT_EQ(got->symbolCount, 32);
  EXPECT_EQ(got->symbols, bits);
  EXPECT_EQ(got->next, nullptr);

  // The longer templates of the same opening run out of symbols; a lighter
  // one matches the opening alone but loses on weight.
  const IrTimingArray signal = signalOf(sent);
  EXPECT_EQ(recogniseIn(only(14), signal), nullptr);
  EXPECT_EQ(recogniseIn(only(113), signal), nullptr);
  const auto victor = recogniseIn(only(31), signal);
  ASSERT_NE(victor, nullptr);
  EXPECT_EQ(victor->templateId, 31);
}

TEST(IrRecogniseTolerance, DeviationDecidesThePass) {
  const std::string bits = bitText({0x20, 0xDF, 0x10, 0xEF});
  struct Case {
    const char* what;
    int permyriad;
    bool firstPass;
    bool recognised;
  };
  const Case cases[] = {
      {"exact", 0, true, true},
      {"20 % short", -2000, true, true},
      {"26 % long", 2599, true, true},
      {"29 % long", 2900, false, true},
      {"35 % long", 3500, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IrTimingArray signal = necSignal(bits, c.permyriad);
    IrMatcher matcher(signal, signal.count);
    const IrMatchPass first = matcher.matchTemplates(general().data(), static_cast<int>(general().size()),
                                                     kIrFirstTolerance);
    EXPECT_EQ(first.found == 1, c.firstPass);
    const auto got = recogniseIn(general(), signal);
    ASSERT_EQ(got != nullptr, c.recognised);
    if (got) {
      EXPECT_EQ(got->templateId, 2);
      EXPECT_EQ(got->symbols, bits);
    }
  }
}

TEST_F(IrRecogniseTest, MergedRc5HalfBitsAreSplit) {
  // "...1 0..." puts two marks of 880 side by side: one 1760 us timing.
  const IrFrame sent(5, "11010011001010");
  const std::vector<int32_t> runs = entriesOf(signalOf(sent));
  EXPECT_NE(std::find(runs.begin(), runs.end(), 1760), runs.end());
  EXPECT_NE(std::find(runs.begin(), runs.end(), -1760), runs.end());
  const auto got = recognise(sent);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->templateId, 5);
  EXPECT_EQ(got->symbols, sent.symbols);
}

TEST_F(IrRecogniseTest, Rc5ResultBecomesTemplate6WhenItAloneMatches) {
  // Template 6 is RC5 without its leading half-bit. A frame of thirteen "1"
  // symbols alternates evenly, so template 5 (heavier) reads it too, as
  // fourteen "0" symbols; the retry with template 6 alone wins.
  const IrFrame sent(6, std::string(13, '1'));
  const IrTimingArray signal = signalOf(sent);
  const auto asRc5 = recogniseIn(only(5), signal);
  ASSERT_NE(asRc5, nullptr);
  EXPECT_EQ(asRc5->symbols, std::string(14, '0'));

  const auto got = recognise(sent);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->templateId, 6);
  EXPECT_EQ(got->symbols, sent.symbols);
}

TEST_F(IrRecogniseTest, PioneerTypeResultWithRepeatedHalvesBecomesTemplate2) {
  const std::string x = bitText({0xA5, 0x5A, 0x01, 0xFE});
  const std::string y = bitText({0xA5, 0x5A, 0x02, 0xFD});
  auto twoFrames = [](uint16_t id) {
    // Two 32-bit frames: stop mark, gap and the second lead between them.
    IrTemplate t = pulseDistanceRow(id, 9000, 4500, 560, 560, 1680, 32, 67);
    t.sequences.push_back({560, -25000, 9000, -4500});
    t.parts[1] = {5, 32};
    return t;
  };
  const IrTemplate nec = pulseDistanceRow(2, 9000, 4500, 560, 560, 1680, 32, 33);
  const IrTemplate otherLead = pulseDistanceRow(2, 3000, 3000, 560, 560, 1680, 32, 33);
  struct Case {
    uint16_t id;
    IrTemplate two;
    std::string text;
    uint16_t expected;
  };
  const Case cases[] = {
      {95, nec, x + x, 2},   {112, nec, x + x, 2},       {120, nec, x + x, 2}, {127, nec, x + x, 2},
      {95, nec, x + y, 95},  {95, otherLead, x + x, 95}, {127, nec, x + y, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " -> " << c.expected);
    const IrTemplateRows rows({c.two, twoFrames(c.id)}, {});
    ScopedIrTemplateTables scope(rows);
    const auto got = recognise(IrFrame(c.id, c.text));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->templateId, c.expected);
    EXPECT_EQ(got->symbols, c.expected == 2 ? x : c.text);
  }
}

TEST_F(IrRecogniseTest, Rc5xResultBecomesTheMinusVariantWhenItAloneMatches) {
  const IrTemplate rc5x = pulseDistanceRow(114, 2000, 1000, 500, 500, 1500, 20, 21);
  const IrTemplate minus = pulseDistanceRow(115, 2000, 1000, 500, 500, 1500, 16, 17);
  const IrTemplate otherMinus = pulseDistanceRow(115, 4000, 1000, 500, 500, 1500, 16, 17);
  const std::string text = "10110011100011110000";
  {
    const IrTemplateRows rows({rc5x, minus}, {});
    ScopedIrTemplateTables scope(rows);
    const auto got = recognise(IrFrame(114, text));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->templateId, 115);
    EXPECT_EQ(got->symbols, text.substr(0, 16));
  }
  {
    const IrTemplateRows rows({rc5x, otherMinus}, {});
    ScopedIrTemplateTables scope(rows);
    const auto got = recognise(IrFrame(114, text));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->templateId, 114);
    EXPECT_EQ(got->symbols, text);
  }
}

TEST_F(IrRecogniseTest, TooShortOrUndecodableSignalsGiveNothing) {
  // Fewer than 2 entries: not even a one-timing template is tried.
  IrTemplate single;
  single.id = 40;
  single.sequences = {{560}};
  single.weight = 1;
  const IrTimingArray one = arrayOf({560});
  EXPECT_EQ(ir_recognise_in(&single, 1, one, 0), nullptr);
  EXPECT_EQ(ir_recognise_in(&single, 1, one, 1), nullptr);
  const IrTimingArray two = arrayOf({560, -10000});
  EXPECT_NE(ir_recognise_in(&single, 1, two, 2), nullptr);

  // Shorter than every weight of the production table.
  EXPECT_EQ(ir_recognise(blobOf(std::vector<int32_t>{560}), false, cipher), nullptr);
  EXPECT_EQ(ir_recognise(blobOf(std::vector<int32_t>{1600, -1600}), false, cipher), nullptr);
  // Not a blob.
  EXPECT_EQ(ir_recognise(Bytes(16, 0x11), false, cipher), nullptr);
  EXPECT_EQ(ir_recognise(Bytes(48, 0x11), false, cipher), nullptr);
  EXPECT_EQ(ir_recognise(Bytes{}, true, cipher), nullptr);
  // Nothing matches.
  EXPECT_EQ(ir_recognise(blobOf(std::vector<int32_t>(60, 100)), false, cipher), nullptr);
}

TEST(IrRecogniseTie, EqualWeightsUnresolvedByTighteningGoToTheFirstInTableOrder) {
  const std::string bits = bitText({0x3C, 0xC3});
  const IrTemplate a = pulseDistanceRow(200, 8400, 4200, 525, 525, 1575, 16, 17);
  const IrTemplate b = pulseDistanceRow(201, 8400, 4200, 525, 525, 1575, 16, 17);
  // The same row with a lead 10 % long: matches until tightening drops it.
  const IrTemplate off = pulseDistanceRow(202, 9240, 4200, 525, 525, 1575, 16, 17);

  std::vector<int32_t> v = {8400, -4200};
  for (char c : bits) {
    v.push_back(525);
    v.push_back(c == '1' ? -1575 : -525);
  }
  v.push_back(525);
  v.push_back(-10000);
  const IrTimingArray signal = arrayOf(v);

  struct Case {
    std::vector<IrTemplate> rows;
    uint16_t expected;
  };
  const Case cases[] = {
      {{a, b}, 200},
      {{b, a}, 201},
      {{off, a}, 200},
      {{off, b, a}, 201},
  };
  for (const Case& c : cases) {
    const auto got = recogniseIn(c.rows, signal);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->templateId, c.expected);
    EXPECT_EQ(got->symbols, bits);
  }
  // The identical pair still ties at the tightest tolerance.
  const std::vector<IrTemplate> pair = {a, b};
  IrMatcher matcher(signal, signal.count);
  EXPECT_EQ(matcher.matchTemplates(pair.data(), 2, kIrTighteningTolerances.back()).found, 2);
}

namespace {

// A few symbol texts for a row: two pseudo-random ones, all-first and
// all-last symbols.
std::vector<std::unique_ptr<IrFrame>> sampleFrames(const IrTemplate& t) {
  std::vector<std::unique_ptr<IrFrame>> frames;
  if (t.rawMode()) {
    // Bytes of alternating polarity after the lead's mark, the last space
    // long enough to survive as the closing one.
    for (const std::string& text : {std::string("\x02\x83\x01\x85\x07"), std::string("\x7f\x81\x05\xff\x08")})
      frames.push_back(std::make_unique<IrFrame>(t.id, text));
    return frames;
  }
  int total = 0;
  for (const IrPart& p : t.parts) total += p.symbols;
  std::string alphabet;
  for (const IrSymbol& s : t.symbols) alphabet.push_back(s.character);
  uint32_t x = t.id * 2654435761u + 17;
  for (int k = 0; k < 4; ++k) {
    std::string text;
    for (int i = 0; i < total; ++i) {
      x = x * 1103515245u + 12345u;
      const size_t pick = k == 2 ? 0 : k == 3 ? alphabet.size() - 1 : (x >> 16) % alphabet.size();
      text.push_back(alphabet[pick]);
    }
    // An RC5 frame always opens with a "1" (else it reads as template 6).
    if (t.id == 5) text[0] = '1';
    auto frame = std::make_unique<IrFrame>(t.id, text);
    // A complete signal of a frame-kind-1 template is the frame twice.
    if (t.frameKind == 1) frame->next = std::make_unique<IrFrame>(t.id, text);
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace

TEST_F(IrRecogniseTest, EveryProductionRowRoundTrips) {
  for (bool air : {false, true}) {
    const auto rows = air ? productionIrTemplateTables().air() : general();
    for (const IrTemplate& t : rows) {
      if (t.weight > kIrTimingCapacity) continue;  // raw bytes of any length: never recognised
      if (air && t.id >= kAirFirstFamilyTemplate) continue;  // the next test
      for (const auto& frame : sampleFrames(t)) {
        SCOPED_TRACE(testing::Message() << "template " << t.id << " text " << frame->symbols);
        const auto got = recognise(*frame, air);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->templateId, t.id);
        EXPECT_TRUE(ir_frame_equal(got.get(), frame.get())) << got->symbols;
      }
    }
  }
}

// A matcher keeps what it decoded at one tolerance for the tighter passes
// that follow: each pass finds what a matcher made for that pass alone finds,
// for clean and for unevenly stretched signals of every general row.
TEST_F(IrRecogniseTest, TighterPassesFindWhatAFreshMatcherFinds) {
  uint32_t x = 12345;
  for (const IrTemplate& t : general()) {
    if (t.weight > kIrTimingCapacity) continue;
    for (const auto& frame : sampleFrames(t)) {
      for (int stretch = 0; stretch < 3; ++stretch) {
        IrTimingArray signal = signalOf(*frame);
        // Each timing by 80 % to 120 % (none changed in the clean signal).
        for (int i = 0; stretch > 0 && i < signal.count; ++i) {
          x = x * 1103515245u + 12345u;
          const int64_t percent = 80 + static_cast<int64_t>((x >> 16) % 41);
          signal.entries[static_cast<size_t>(i)] =
              static_cast<int32_t>(signal.entries[static_cast<size_t>(i)] * percent / 100);
        }
        IrMatcher walked(signal, signal.count);
        std::vector<float> tolerances = {kIrFirstTolerance};
        tolerances.insert(tolerances.end(), kIrTighteningTolerances.begin(), kIrTighteningTolerances.end());
        const int rows = static_cast<int>(general().size());
        for (const float tolerance : tolerances) {
          SCOPED_TRACE(testing::Message() << "template " << t.id << " text " << frame->symbols << " stretch "
                                          << stretch << " tolerance " << tolerance);
          const IrMatchPass got = walked.matchTemplates(general().data(), rows, tolerance);
          IrMatcher fresh(signal, signal.count);
          const IrMatchPass want = fresh.matchTemplates(general().data(), rows, tolerance);
          EXPECT_EQ(got.found, want.found);
          EXPECT_EQ(got.bestWeight, want.bestWeight);
          ASSERT_EQ(got.best == nullptr, want.best == nullptr);
          if (got.best) {
            EXPECT_TRUE(ir_frame_equal(got.best.get(), want.best.get()));
          }
        }
      }
    }
  }
}

// The templates of the encoder's families share their bit symbols: a frame
// of bits alone (no lead, unlike any real one) may come back as a sibling of
// the same length. The template found describes its bits all the same (each
// timing within 8 %; the closing mark may be taken in part).
TEST_F(IrRecogniseTest, EveryFamilyTemplateDescribesItsBitFrames) {
  for (const IrTemplate& t : productionIrTemplateTables().air()) {
    if (t.id < kAirFirstFamilyTemplate) continue;
    uint32_t x = t.id * 2654435761u + 17;
    for (int k = 0; k < 2; ++k) {
      std::string text;
      for (int i = 0; i < t.parts[0].symbols; ++i) {
        x = x * 1103515245u + 12345u;
        text.push_back(((x >> 16) & 1) != 0 ? '1' : '0');
      }
      const IrFrame frame(t.id, text);
      SCOPED_TRACE(testing::Message() << "template " << t.id << " text " << text);
      const auto got = recognise(frame, true);
      ASSERT_NE(got, nullptr);
      const std::vector<int32_t> want = irtest::expansionOf(frame);
      const std::vector<int32_t> back = irtest::expansionOf(*got);
      ASSERT_EQ(back.size(), want.size()) << "template " << got->templateId;
      for (size_t i = 0; i + 1 < want.size(); ++i)
        EXPECT_LE(std::abs(back[i] - want[i]), std::abs(want[i]) * 8 / 100) << "entry " << i;
    }
  }
}

TEST(IrRecogniseRobustness, ArbitraryTimingsAndFramesAreHandled) {
  // Deterministic pseudo-random input: timings of any length and value, and
  // frames of any id and text. Nothing may crash or read past an array.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  const int32_t extremes[] = {0, 1, -1, INT32_MAX, INT32_MIN, 16, -16, 880, -1760};
  for (int round = 0; round < 300; ++round) {
    IrTimingArray a;
    const int n = static_cast<int>(next() % (kIrTimingCapacity + 1));
    for (int i = 0; i < n; ++i) {
      const uint64_t r = next();
      a.push(r % 7 == 0 ? extremes[r % std::size(extremes)]
                        : static_cast<int32_t>(r % 20000) * ((i % 2 == 0) ? 1 : -1));
    }
    const int count = round % 3 == 0 ? kIrTimingCapacity + 5 : a.count;
    (void)ir_recognise_timings(a, count, round % 2 == 0);

    std::string text(next() % 400, '\0');
    for (char& c : text) c = static_cast<char>(next());
    const IrFrame frame(static_cast<uint16_t>(next() % 700), text);
    IrTimingArray out;
    const int expanded = ir_frame_expand(&frame, true, out);
    EXPECT_LE(expanded, kIrTimingCapacity);
    if (text.size() > static_cast<size_t>(kIrFrameMaxSymbols)) {
      EXPECT_EQ(expanded, 0);
    }
  }
}
