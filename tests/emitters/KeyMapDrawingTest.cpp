// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the Bluetooth accessory's key map as a display list: which
// keys get a label and with what text, the digits of the number layer, the
// storage indicator, the red crosses of free keys and their tap areas, and
// the fixed parts of the accessory. Key names come from the shipped
// key-image table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "emitters/KeyMapDrawing.h"
#include "emitters/StdRemoteImageNames.h"
#include "model/MVIrKey.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"

namespace keymap_drawing_test {
namespace {

using LocationMap = PindleKeyMapUtil::LocationMap;
using CustomMap = PindleKeyMapUtil::CustomMap;
using P = KeyMapDrawing::Point;

// The order matters as well as the contents, since crosses are expected in this sequence: with
// only location 4 placed, the first cross is the one for 12. Digit locations such as 51 are left
// out, so they add neither labels nor crosses to the expected sets.
const std::vector<int32_t> kAllKeyPos = {4, 12, 10, 11, 9, 2, 18, 5, 13, 21, 6, 7, 14, 15, 22, 23, 16, 24};
// Symbols drawn whatever the map: the storage keys, the remote switch, the
// rockers' plus and minus, the voice symbol and the number switch.
const std::multiset<int64_t> kAlwaysDrawn = {1, 2, 3, 4, 7, 19, 19, 20, 20, 23, 24};
// Points per grid unit for a picture 375 points wide on a grid of 24 units, which is 15.625. The
// binary value is exact, so the tap-area rectangles below can be compared with plain equality.
constexpr double kPhoneUnit = 375.0 / 24;

// Sets just the two fields these tests depend on and leaves the rest of the key at its defaults. A
// display text may be absent, blank or a real name.
std::shared_ptr<MVIrKey> customKey(int32_t keyType, std::optional<std::string> displayText) {
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = keyType;
  key->_displayText = std::move(displayText);
  return key;
}

// Opens the shared data manager on the shipped databases and gives the tests helpers that reduce a
// display list to plain sets and maps. Comparing those reports a missing or surplus element
// directly, without depending on where it stands in the list.
class KeyMapDrawingTest : public testing_support::ShippedDatabasesTest {
 protected:
  // The base fixture goes first, then the shared manager is reset and opened. A failed open is
  // fatal here, so GoogleTest skips the test body. The language is fixed because the expected
  // labels are English texts.
  void SetUp() override {
    testing_support::ShippedDatabasesTest::SetUp();
    MVDataManager::resetForTesting();
    ASSERT_TRUE(MVDataManager::sharedManager()->open());
    platform::setLanguage("en");
  }
  void TearDown() override { MVDataManager::resetForTesting(); }

  // Builds one picture from a few varying inputs. A storage location of 0 leaves the choice to the
  // drawing, and an absent map is passed on as absent, which is distinct from an empty one.
  static KeyMapDrawing draw(int32_t machineType, std::optional<LocationMap> map, int32_t storeLocation = 0,
                            const CustomMap* custom = nullptr, std::vector<int32_t> allKeyPos = kAllKeyPos) {
    KeyMapDrawing::Input input;
    input.locationKeyMap = std::move(map);
    input.machineType = machineType;
    input.storeLocation = storeLocation;
    input.allKeyPos = std::move(allKeyPos);
    input.unit = kPhoneUnit;
    // Holds the custom map by pointer, so that map has to stay alive while the callback can still
    // run. The tests keep theirs as locals of the test body, declared ahead of the drawings.
    input.labelText = [machineType, custom](int32_t keyType, int32_t location) {
      return KeyMapDrawing::keyLabel(keyType, location, machineType, custom);
    };
    return KeyMapDrawing(input);
  }

  // Location -> label text of the physical keys that carry a label.
  static std::map<int32_t, std::string> keyLabels(const KeyMapDrawing& d) {
    // A label does not carry its location, so it is recovered by matching the text point exactly
    // against the table of label places. Storage indicator, remote switch and number switch match
    // no place and drop out.
    std::map<int32_t, std::string> out;
    for (const auto& label : d.all<KeyMapDrawing::Label>())
      for (const auto& place : KeyMapDrawing::labelPlaces())
        if (place.textPoint == label.textPoint) out[place.location] = label.text;
    return out;
  }
  // Returns the first match in drawing order, so it suits texts that occur once. Where two keys
  // share a text, as with "Power" at 4 and 12, the lookup by location is used instead.
  static std::optional<KeyMapDrawing::Label> labelWithText(const KeyMapDrawing& d, const std::string& text) {
    for (const auto& label : d.all<KeyMapDrawing::Label>())
      if (label.text == text) return label;
    return std::nullopt;
  }
  // A set hides order and repeats; the order of the crosses is checked separately on the raw list.
  static std::set<int32_t> crosses(const KeyMapDrawing& d) {
    std::set<int32_t> out;
    for (const auto& cross : d.all<KeyMapDrawing::Cross>()) out.insert(cross.location);
    return out;
  }
  // The symbols that depend on the map.
  static std::multiset<int64_t> placedSymbols(const KeyMapDrawing& d) {
    std::multiset<int64_t> out;
    for (const auto& s : d.all<KeyMapDrawing::Symbol>()) out.insert(s.type);
    // Erasing through an iterator removes a single entry, whereas erasing by value would remove
    // every equal one. That is why 19 and 20 stand twice in the list of constants: each of the two
    // copies is taken out on its own.
    for (const int64_t t : kAlwaysDrawn) out.erase(out.find(t));
    return out;
  }
  // Keeps the drawing order, so the comparison also fixes the sequence: "0" comes first and "-/--"
  // last.
  static std::vector<std::pair<std::string, P>> digits(const KeyMapDrawing& d) {
    std::vector<std::pair<std::string, P>> out;
    for (const auto& digit : d.all<KeyMapDrawing::Digit>()) out.emplace_back(digit.text, digit.center);
    return out;
  }
  // The complement within the physical keys. Expected crosses are mostly written this way because
  // a physical key has either a label or a cross: labels at 4 and 12 leave crosses at the other
  // sixteen locations.
  static std::set<int32_t> locationsExcept(std::set<int32_t> left) {
    std::set<int32_t> out;
    for (const int32_t l : kAllKeyPos)
      if (!left.count(l)) out.insert(l);
    return out;
  }
};

TEST(StdRemoteImageNames, TypesOneToTwentySixHaveANameAndNoOtherDoes) {
  // Covers both ends of the range, 1 and 26, and the neighbours just outside it, 0 and 27. The
  // large value needs the 64-bit literal, as shifting a plain int by 40 is undefined.
  const std::vector<std::pair<int64_t, std::optional<std::string>>> rows = {
      {1, "standard_tv.png"}, {4, "standard_other.png"}, {5, "s_power.png"}, {23, "bt_voice2.png"},
      {26, "s_setting.png"},  {0, std::nullopt},         {-1, std::nullopt}, {27, std::nullopt},
      {int64_t{1} << 40, std::nullopt}};
  for (const auto& [type, name] : rows) EXPECT_EQ(stdRemoteImageName(type), name) << type;
}

// One table drives all checks, and every case runs through the same assertions, so a new case has
// to fill in each expectation even where it is about a single detail.
TEST_F(KeyMapDrawingTest, EdgeCasesOfThePicture) {
  // The digits stand in columns at x 8, 12 and 16, with rows at y 28.5, 32.5, 41.5 and 45.5. A
  // digit is drawn only for a placed location: the fan case places key type 3 at 51 and expects
  // just "3" at (16, 28.5).
  const std::vector<std::pair<std::string, P>> allDigits = {
      {"0", {12, 45.5}}, {"1", {8, 28.5}},  {"2", {12, 28.5}}, {"3", {16, 28.5}}, {"4", {8, 32.5}},   {"5", {12, 32.5}},
      {"6", {16, 32.5}}, {"7", {8, 41.5}}, {"8", {12, 41.5}}, {"9", {16, 41.5}}, {"-/--", {16, 45.5}}};
  // A display text of blanks counts as no name. With 803 placed at 14, the label therefore falls
  // back to "Recall", while the map below with "Lamp" supplies its own text.
  const CustomMap unnamedAt14 = {{14, customKey(-3, "  ")}};
  const CustomMap lampAt14 = {{14, customKey(-3, "Lamp")}};
  // The labelled set, symbols, digits and crosses are compared in full, but someTexts checks only
  // the locations it names. An absent indicator means that none of the four indicator texts may
  // appear.
  struct Case {
    const char* name;
    int32_t machineType;
    std::optional<LocationMap> map;
    int32_t storeLocation;
    const CustomMap* custom;
    std::set<int32_t> labelled;
    std::map<int32_t, std::string> someTexts;
    std::multiset<int64_t> symbols;
    bool numberSwitch;
    std::vector<std::pair<std::string, P>> digits;
    std::set<int32_t> crosses;
    int32_t resolvedStore;
    std::optional<std::string> indicator;
  };
  // A storage location of 0 is resolved from the machine type: 1 gives 1, 5 gives 2, 2 gives 3,
  // and 3 and 8 give 4. Other values are kept as passed, even 7, which has no indicator.
  const std::vector<Case> cases = {
      {"TV, nothing placed: the default map",
       1,
       LocationMap{},
       0,
       nullptr,
       locationsExcept({12, 24}),
       {{4, "Power"}, {6, "Channel up"}, {5, "Home"}, {16, "Input"}, {10, "OK"}},
       {5, 8, 12, 9, 13, 10, 14, 11, 15, 21, 17, 18, 16, 22, 25},
       true,
       allDigits,
       {12, 24},
       1,
       "TV indicator"},
      {"IR switch, nothing placed: the power key alone",
       8,
       std::nullopt,
       0,
       nullptr,
       {4},
       {{4, "Power"}},
       {5},
       false,
       {},
       locationsExcept({4}),
       4,
       "Other indicator"},
      {"set-top box with the TV power key at 12",
       5,
       LocationMap{{4, 800}, {12, 1800}},
       0,
       nullptr,
       {4, 12},
       {{12, "TV Power"}},
       {5, 6},
       true,
       {},
       locationsExcept({4, 12}),
       2,
       "Box indicator"},
      {"IR switch with the TV power key at 12 keeps its key name",
       8,
       LocationMap{{4, 800}, {12, 1800}},
       0,
       nullptr,
       {4, 12},
       {{12, "TV power"}},
       {5, 6},
       false,
       {},
       locationsExcept({4, 12}),
       4,
       "Other indicator"},
      {"IR switch with the power key at 12",
       8,
       LocationMap{{4, 800}, {12, 800}},
       0,
       nullptr,
       {4, 12},
       {{4, "Power"}, {12, "Power"}},
       {5, 6},
       false,
       {},
       locationsExcept({4, 12}),
       4,
       "Other indicator"},
      {"fan with a digit still labels the number switch",
       3,
       LocationMap{{4, 800}, {51, 3}},
       0,
       nullptr,
       {4},
       {},
       {5},
       true,
       {{"3", {16, 28.5}}},
       locationsExcept({4}),
       4,
       "Other indicator"},
      {"air conditioner stored at 0 goes to the air-conditioner location",
       2,
       LocationMap{{4, 800}},
       0,
       nullptr,
       {4},
       {},
       {5},
       false,
       {},
       locationsExcept({4}),
       3,
       "Air indicator"},
      {"a storage location of 7 has no indicator",
       1,
       LocationMap{{4, 800}},
       7,
       nullptr,
       {4},
       {},
       {5},
       true,
       {},
       locationsExcept({4}),
       7,
       std::nullopt},
      {"a placed key without a name of its own shows the key type's name",
       1,
       LocationMap{{4, 800}, {14, 803}},
       1,
       &unnamedAt14,
       {4, 14},
       {{14, "Recall"}},
       {5, 21},
       true,
       {},
       locationsExcept({4, 14}),
       1,
       "TV indicator"},
      {"a placed user-defined key shows its own name",
       1,
       LocationMap{{4, 800}, {14, -3}},
       1,
       &lampAt14,
       {4, 14},
       {{14, "Lamp"}},
       {5, 21},
       true,
       {},
       locationsExcept({4, 14}),
       1,
       "TV indicator"},
      {"a key type without key information has an empty label",
       6,
       LocationMap{{4, 12345}},
       4,
       nullptr,
       {4},
       {{4, ""}},
       {5},
       true,
       {},
       locationsExcept({4}),
       4,
       "Other indicator"},
      {"locations outside the tables draw nothing",
       1,
       LocationMap{{4, 800}, {30, 807}, {99, 1}, {-2, 810}},
       1,
       nullptr,
       {4},
       {},
       {5},
       true,
       {},
       locationsExcept({4}),
       1,
       "TV indicator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyMapDrawing d = draw(c.machineType, c.map, c.storeLocation, c.custom);
    const auto labels = keyLabels(d);
    std::set<int32_t> labelled;
    for (const auto& [location, text] : labels) labelled.insert(location);
    EXPECT_EQ(labelled, c.labelled);
    for (const auto& [location, text] : c.someTexts) {
      // Guards the lookup below, which would throw for a missing location. A failure here leaves
      // the whole test, so later cases do not run.
      ASSERT_TRUE(labels.count(location)) << location;
      EXPECT_EQ(labels.at(location), text) << location;
    }
    EXPECT_EQ(placedSymbols(d), c.symbols);
    EXPECT_EQ(labelWithText(d, "number switch").has_value(), c.numberSwitch);
    EXPECT_EQ(digits(d), c.digits);
    EXPECT_EQ(crosses(d), c.crosses);
    std::set<int32_t> tapAreas;
    // The tap areas must cover exactly the crossed locations, so that every visible cross can be
    // tapped and no filled key reacts as a free one.
    for (const auto& [location, rect] : d.missKeyPoints()) tapAreas.insert(location);
    EXPECT_EQ(tapAreas, c.crosses);
    EXPECT_EQ(d.storeLocation(), c.resolvedStore);
    // Counts over all four texts, so a second indicator drawn beside the expected one fails too.
    int indicators = 0;
    for (const char* text : {"TV indicator", "Box indicator", "Air indicator", "Other indicator"})
      indicators += labelWithText(d, text).has_value();
    EXPECT_EQ(indicators, c.indicator ? 1 : 0);
    if (c.indicator) {
      const auto indicator = labelWithText(d, *c.indicator);
      ASSERT_TRUE(indicator);
      // Storage keys are 3 grid units apart, starting at 7.5: location 2 gives 10.5 and location 4
      // gives 16.5. Text and line end share this x, so the line is vertical and needs no pass
      // point.
      const double x = 7.5 + 3 * (c.resolvedStore - 1);
      EXPECT_EQ(indicator->textPoint, (P{x, 3}));
      EXPECT_EQ(indicator->lineEnd, (P{x, 5.5}));
      EXPECT_EQ(indicator->direction, KeyMapDrawing::kAbove);
      EXPECT_FALSE(indicator->passPoint);
    }
    const auto remoteSwitch = labelWithText(d, "remote switch");
    ASSERT_TRUE(remoteSwitch);
    EXPECT_EQ(remoteSwitch->textPoint, (P{19.5, 11.5}));
    EXPECT_EQ(remoteSwitch->lineEnd, (P{17.5, 11.5}));
    EXPECT_EQ(remoteSwitch->direction, KeyMapDrawing::kRight);
  }
}

// The air conditioner's indicator stands over the third storage key.
TEST_F(KeyMapDrawingTest, IndicatorOfTheAirConditionerLocation) {
  // No storage location is passed, so 0 resolves to 3 for this machine type and x becomes 7.5 + 3
  // * 2 = 13.5.
  const auto indicator = labelWithText(draw(2, LocationMap{}), "Air indicator");
  ASSERT_TRUE(indicator);
  EXPECT_EQ(indicator->textPoint, (P{13.5, 3}));
  EXPECT_EQ(indicator->lineEnd, (P{13.5, 5.5}));
}

TEST_F(KeyMapDrawingTest, LabelsWithAndWithoutAPassPoint) {
  // Two keys on the left, one on the right and one at the bottom give both line shapes: straight
  // ones, and ones that bend at a pass point.
  const KeyMapDrawing d = draw(1, LocationMap{{2, 820}, {5, 1010}, {12, 1800}, {16, 801}});
  struct Row {
    const char* text;
    int direction;
    P textPoint;
    std::optional<P> passPoint;
    P lineEnd;
  };
  // Without a pass point the line is level, as for "Left" from x 4 to 6 at y 21. With one, it runs
  // level to that point and then slants: "Home" goes from 19.5 to 14 at y 32.5, then to (12.7,
  // 33.3).
  for (const auto& row : std::vector<Row>{{"Left", KeyMapDrawing::kLeft, {4, 21}, std::nullopt, {6, 21}},
                                          {"Home", KeyMapDrawing::kRight, {19.5, 32.5}, P{14, 32.5}, {12.7, 33.3}},
                                          {"TV Power", KeyMapDrawing::kLeft, {4.5, 14}, P{9, 14}, {10.8, 12.5}},
                                          {"Input", KeyMapDrawing::kLeft, {4.5, 46}, P{10, 46}, {11.3, 44.8}},
                                          {"number switch", KeyMapDrawing::kLeft, {4, 43.5}, std::nullopt, {6.5, 43.5}}}) {
    SCOPED_TRACE(row.text);
    const auto label = labelWithText(d, row.text);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->direction, row.direction);
    EXPECT_EQ(label->textPoint, row.textPoint);
    EXPECT_EQ(label->passPoint, row.passPoint);
    EXPECT_EQ(label->lineEnd, row.lineEnd);
  }
  // Labels follow the locations in ascending order.
  std::vector<std::string> order;
  for (const auto& label : d.all<KeyMapDrawing::Label>()) order.push_back(label.text);
  EXPECT_EQ(order, (std::vector<std::string>{"TV indicator", "remote switch", "Left", "Home", "TV Power", "Input",
                                             "number switch"}));
}

// The tap area of a free key is 30 points square around its cross, in points
// of the picture; the cross itself stays in grid units.
TEST_F(KeyMapDrawingTest, CrossOfAFreeKeyAndItsTapArea) {
  const KeyMapDrawing d = draw(1, LocationMap{{4, 800}});
  EXPECT_DOUBLE_EQ(d.unit(), 15.625);
  EXPECT_DOUBLE_EQ(d.width(), 375);
  EXPECT_DOUBLE_EQ(d.height(), 937.5);
  const auto cross = d.all<KeyMapDrawing::Cross>();
  ASSERT_FALSE(cross.empty());
  // Crosses follow the physical keys' order.
  EXPECT_EQ(cross.front().location, 12);
  EXPECT_EQ(cross.front().center, (P{12, 11.5}));
  // The cross centre (12, 11.5) times 15.625 is (187.5, 179.6875); taking 15 from each gives the
  // corner. The 30-point size does not scale with the unit. Location 24 works the same way from
  // the centre (16, 43.5).
  EXPECT_EQ(d.missKeyPoints().at(12), (KeyMapDrawing::Rect{172.5, 164.6875, 30, 30}));
  EXPECT_EQ(d.missKeyPoints().at(24), (KeyMapDrawing::Rect{235, 664.6875, 30, 30}));
  EXPECT_TRUE(d.missKeyPoints().at(12).contains({187.5, 179.6875}));
  // 202.5 is the left edge 172.5 plus the width 30, so the right edge itself lies outside the
  // area.
  EXPECT_FALSE(d.missKeyPoints().at(12).contains({202.5, 179.6875}));

  // Once the key is filled, the next drawing has no cross and no area there.
  const KeyMapDrawing filled = draw(1, LocationMap{{4, 800}, {12, 1800}});
  EXPECT_FALSE(crosses(filled).count(12));
  EXPECT_FALSE(filled.missKeyPoints().count(12));
  // A location of the key list outside the cross table gets nothing.
  const KeyMapDrawing odd = draw(1, LocationMap{{4, 800}}, 1, nullptr, {4, 77, 12});
  // Location 4 is placed and 77 has no cross position, which leaves 12 alone.
  EXPECT_EQ(crosses(odd), (std::set<int32_t>{12}));
}

// The fixed parts: the body, the storage keys, the ring, the rockers and the
// voice symbol, and the symbols drawn as printed.
TEST_F(KeyMapDrawingTest, TheAccessory) {
  const KeyMapDrawing d = draw(1, LocationMap{{4, 800}, {12, 1800}, {11, 818}});
  const auto body = d.all<KeyMapDrawing::FillPolygon>();
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0].points, (std::vector<P>{{5, 4}, {19, 4}, {19, 60}, {5, 60}}));
  EXPECT_EQ(body[0].color, (KeyMapDrawing::Rgba{0.2, 0.2, 49.0 / 255, 1}));
  // The body is filled first, the outline stroked after the symbols.
  ASSERT_TRUE(std::holds_alternative<KeyMapDrawing::FillPolygon>(d.operations().front()));
  const auto outlines = d.all<KeyMapDrawing::StrokeOutline>();
  ASSERT_EQ(outlines.size(), 1u);
  const auto& outline = outlines[0];
  EXPECT_EQ(outline.body, body[0].points);
  EXPECT_DOUBLE_EQ(outline.width, 1);
  // Searches by exact centre and radius, so the order of the circles in the outline stays free;
  // their total is checked separately.
  const auto hasCircle = [&](P c, double r) {
    return std::find(outline.circles.begin(), outline.circles.end(), KeyMapDrawing::Circle{c, r}) !=
           outline.circles.end();
  };
  EXPECT_TRUE(hasCircle({12, 21}, 6));
  EXPECT_TRUE(hasCircle({12, 21}, 2.4));
  EXPECT_TRUE(hasCircle({7.5, 8}, 0.3));   // under the TV storage key
  EXPECT_TRUE(hasCircle({16.5, 8}, 0.3));  // under the "X" storage key
  EXPECT_TRUE(hasCircle({8, 43.5}, 1.5));  // the number switch
  EXPECT_TRUE(hasCircle({16, 43.5}, 1.5)); // a free key keeps its circle
  // 4 storage keys, 3 in the upper row, the ring's 2, 3 under the ring, 5 in the middle column and bottom row.
  EXPECT_EQ(outline.circles.size(), 17u);
  ASSERT_EQ(outline.rockers.size(), 2u);
  using E = KeyMapDrawing::PathElement;
  const double pi = std::numbers::pi;
  // Y grows downwards, so the arc from pi to 2 pi passes over the top, from (6.5, 34.5) to (9.5,
  // 34.5). The right side leads down to the lower arc, and the last line closes the shape on the
  // left.
  EXPECT_EQ(outline.rockers[0], (std::vector<E>{{E::Move, {6.5, 34.5}, {}, 0, 0, 0, true},
                                                {E::Arc, {}, {8, 34.5}, 1.5, pi, 2 * pi, true},
                                                {E::Line, {9.5, 39.5}, {}, 0, 0, 0, true},
                                                {E::Arc, {}, {8, 39.5}, 1.5, 0, pi, true},
                                                {E::Line, {6.5, 34.5}, {}, 0, 0, 0, true}}));
  EXPECT_EQ(outline.rockers[1][0].point, (P{14.5, 34.5}));

  // Grouped by type in drawing order. Reading an absent type through the brackets yields an empty
  // list, so a missing symbol shows up as a failed comparison.
  std::map<int64_t, std::vector<std::pair<KeyMapDrawing::Rect, bool>>> symbols;
  for (const auto& s : d.all<KeyMapDrawing::Symbol>()) symbols[s.type].emplace_back(s.rect, s.tinted);
  using R = KeyMapDrawing::Rect;
  EXPECT_EQ(symbols[1], (std::vector<std::pair<R, bool>>{{{6, 5, 3, 3}, true}}));
  EXPECT_EQ(symbols[4], (std::vector<std::pair<R, bool>>{{{15, 5, 3, 3}, true}}));
  EXPECT_EQ(symbols[5], (std::vector<std::pair<R, bool>>{{{6.5, 10, 3, 3}, false}}));
  EXPECT_EQ(symbols[6], (std::vector<std::pair<R, bool>>{{{10.5, 10, 3, 3}, false}}));
  EXPECT_EQ(symbols[7], (std::vector<std::pair<R, bool>>{{{14.5, 10, 3, 3}, true}}));
  // Location 11 adds two symbols, 8 and 12, stacked at x 12 between the ring's inner and outer
  // circles; locations 4 and 12 account for 5 and 6.
  EXPECT_EQ(symbols[8], (std::vector<std::pair<R, bool>>{{{10.5, 14.5, 3, 3}, true}}));
  EXPECT_EQ(symbols[12], (std::vector<std::pair<R, bool>>{{{10.5, 16, 3, 3}, true}}));
  // Each rectangle is centred on the matching rocker arc: 6.5 + 1.5 = 8 and 33 + 1.5 = 34.5. The
  // left rocker is expected first.
  EXPECT_EQ(symbols[19], (std::vector<std::pair<R, bool>>{{{6.5, 33, 3, 3}, true}, {{14.5, 33, 3, 3}, true}}));
  EXPECT_EQ(symbols[20], (std::vector<std::pair<R, bool>>{{{6.5, 38, 3, 3}, true}, {{14.5, 38, 3, 3}, true}}));
  EXPECT_EQ(symbols[23], (std::vector<std::pair<R, bool>>{{{14.5, 35.5, 3, 3}, true}}));
  EXPECT_EQ(symbols[24], (std::vector<std::pair<R, bool>>{{{6.5, 42, 3, 3}, true}}));
  // Type 9 is absent because its ring key is not placed. Counting is used since brackets would
  // insert the entry being tested for.
  EXPECT_FALSE(symbols.count(9));
  EXPECT_FALSE(symbols.count(26));
}

}  // namespace
}  // namespace keymap_drawing_test
