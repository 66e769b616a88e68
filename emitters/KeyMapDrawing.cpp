// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/KeyMapDrawing.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "emitters/MVLiteRemote.h"
#include "model/MVIrKey.h"
#include "model/MVKeyInfo.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"

namespace {

using Point = KeyMapDrawing::Point;
using Rect = KeyMapDrawing::Rect;

// Turns a location-to-key-type map into an ordered list of drawing operations in grid units. The
// constructor does all the work: it settles the map first, because has() reads it to decide which
// symbols, labels and crosses appear, then adds the body and the symbols. Meanwhile the circles
// and rockers gather in outline_, which is copied into the list once, after the last key, so a
// shape added later would not be drawn. Labels, digits and crosses follow and therefore lie on
// top. Two static tables tie each location to its cross centre and its label position.
constexpr double kPi = std::numbers::pi;

// Symbol types (the numbering of stdRemoteImageName).
constexpr int64_t kSymTv = 1;
constexpr int64_t kSymPower = 5;
constexpr int64_t kSymSecondPower = 6;
constexpr int64_t kSymSwitchRemote = 7;
constexpr int64_t kSymUp = 8;
constexpr int64_t kSymDown = 9;
constexpr int64_t kSymLeft = 10;
constexpr int64_t kSymRight = 11;
constexpr int64_t kSymTempAdd = 12;
constexpr int64_t kSymTempDown = 13;
constexpr int64_t kSymMode = 14;
constexpr int64_t kSymWindVelocity = 15;
constexpr int64_t kSymHome = 16;
constexpr int64_t kSymBack = 17;
constexpr int64_t kSymPause = 18;
constexpr int64_t kSymAdd = 19;
constexpr int64_t kSymRemove = 20;
constexpr int64_t kSymMenu = 21;
constexpr int64_t kSymMute = 22;
constexpr int64_t kSymVoice = 23;
constexpr int64_t kSymFunction = 24;
constexpr int64_t kSymSignal = 25;
constexpr int64_t kSymSetting = 26;

constexpr int32_t kMachineIrSwitch = 8;
constexpr int32_t kKeyTvPower = 1800;
constexpr int32_t kKeyDash = 805;
constexpr int32_t kLocationTvPower = 12;

// The ring of the navigation keys.
constexpr Rect kRing{6, 15, 12, 12};
// The two rockers.
constexpr Rect kLeftRocker{6.5, 33, 3, 8};
constexpr Rect kRightRocker{14.5, 33, 3, 8};
// Symbol 23, between the halves of the right rocker.
constexpr Rect kVoice{14.5, 35.5, 3, 3};

// Where the digit of each number-layer key type stands.
std::optional<std::pair<std::string, Point>> digitPlace(int32_t keyType) {
  // Indexed by key type minus one: type 5 takes entry 4, the point (12, 32.5). The gap between the
  // rows at 32.5 and 41.5 is where the lower middle-column key stands.
  static const Point kDigits[9] = {{8, 28.5},  {12, 28.5}, {16, 28.5}, {8, 32.5}, {12, 32.5},
                                   {16, 32.5}, {8, 41.5},  {12, 41.5}, {16, 41.5}};
  if (keyType >= 1 && keyType <= 9) return std::make_pair(std::to_string(keyType), kDigits[keyType - 1]);
  if (keyType == 0) return std::make_pair(std::string("0"), Point{12, 45.5});
  if (keyType == kKeyDash) return std::make_pair(std::string("-/--"), Point{16, 45.5});
  return std::nullopt;
}

// Gives an empty string when there is no store, no information for the key type, or no name in it;
// keyLabel() can therefore return an empty text as well.
std::string localizedKeyName(int32_t keyType) {
  auto store = MVDataManager::sharedManager();
  const auto info = store ? store->getKeyInfo(keyType) : nullptr;
  if (!info || !info->_keyname || info->_keyname->empty()) return {};
  return platform::localized(*info->_keyname);
}

}  // namespace

// The four direction keys lie 4 units from the ring's centre (12, 21), between its inner circle of
// radius 2.4 and its outer one of radius 6: location 11 at (12, 17), 9 at (12, 25), 2 at (8, 21)
// and 18 at (16, 21). The other centres match the circles and rocker ends the constructor draws,
// so moving a key there means moving it here and in labelPlaces() too. A location without an entry
// gets no cross.
const std::vector<KeyMapDrawing::KeyPlace>& KeyMapDrawing::crossCenters() {
  static const std::vector<KeyPlace> kTable = {
      {4, {8, 11.5}},   {12, {12, 11.5}}, {11, {12, 17}},   {9, {12, 25}},    {2, {8, 21}},     {18, {16, 21}},
      {10, {12, 21}},   {14, {8, 30.5}},  {13, {12, 30.5}}, {21, {16, 30.5}}, {6, {8, 34.5}},   {7, {8, 39.5}},
      {22, {16, 34.5}}, {23, {16, 39.5}}, {5, {12, 34.5}},  {15, {12, 39.5}}, {16, {12, 43.5}}, {24, {16, 43.5}}};
  return kTable;
}

// Each row holds location, direction, text point, pass point and line end. The body spans x from 5
// to 19, so the text points at 4 or 4.5 and at 19.5 stand just outside it, and the leader lines
// run inwards. A location without a row is drawn without a label.
const std::vector<KeyMapDrawing::LabelPlace>& KeyMapDrawing::labelPlaces() {
  static const std::vector<LabelPlace> kTable = {
      {2, kLeft, {4, 21}, std::nullopt, {6, 21}},
      {4, kLeft, {4.5, 11.5}, std::nullopt, {6.5, 11.5}},
      {5, kRight, {19.5, 32.5}, Point{14, 32.5}, {12.7, 33.3}},
      {6, kLeft, {4.5, 34.5}, std::nullopt, {6.5, 34.5}},
      {7, kLeft, {4.5, 39.5}, std::nullopt, {6.5, 39.5}},
      {9, kLeft, {4.5, 27.5}, Point{12, 27.5}, {12, 27}},
      {10, kLeft, {4.5, 17.5}, Point{8, 17.5}, {10.5, 19}},
      {11, kRight, {19.5, 14.5}, Point{12, 14.5}, {12, 15}},
      {12, kLeft, {4.5, 14}, Point{9, 14}, {10.8, 12.5}},
      {13, kRight, {19.5, 28}, Point{14, 28}, {12.5, 29}},
      {14, kLeft, {4.5, 30.5}, std::nullopt, {6.5, 30.5}},
      {15, kLeft, {4.5, 41.5}, Point{10, 41.5}, {11, 40.5}},
      {16, kLeft, {4.5, 46}, Point{10, 46}, {11.3, 44.8}},
      {18, kRight, {19.5, 21}, std::nullopt, {18, 21}},
      {21, kRight, {19.5, 30.5}, std::nullopt, {17.5, 30.5}},
      {22, kRight, {19.5, 34.5}, std::nullopt, {17.5, 34.5}},
      {23, kRight, {19.5, 39.5}, std::nullopt, {17.5, 39.5}},
      {24, kRight, {19.5, 43.5}, std::nullopt, {17.5, 43.5}}};
  return kTable;
}

const KeyMapDrawing::Rgba& KeyMapDrawing::bodyColor() {
  static const Rgba kBody{0.2, 0.2, 49.0 / 255.0, 1};
  return kBody;
}

// The later rule wins: the translated key name, then a custom key's name at that location, then
// "TV Power". Location 12 with key type 1800 thus reads "TV Power" even where a custom key is
// placed, except on machine type 8, which keeps the name found before.
std::string KeyMapDrawing::keyLabel(int32_t keyType, int32_t location, int32_t machineType,
                                    const PindleKeyMapUtil::CustomMap* customMap,
                                    const mvkeynames::RemoteKeyNames* names) {
  std::string text = localizedKeyName(keyType);
  if (customMap) {
    if (auto it = customMap->find(location); it != customMap->end() && it->second) {
      // Without the remote's names a list of this one key is built, so the key is named with no
      // regard to its neighbours.
      text = names ? names->nameOf(it->second) : mvkeynames::RemoteKeyNames({it->second}).nameOf(it->second);
      if (text.empty()) text = localizedKeyName(keyType);
    }
  }
  if (location == kLocationTvPower && keyType == kKeyTvPower && machineType != kMachineIrSwitch)
    text = platform::localized("TV Power");
  return text;
}

KeyMapDrawing::KeyMapDrawing(const Input& input)
    : unit_(input.unit), machineType_(input.machineType), storeLocation_(input.storeLocation) {
  // 1. Nothing placed: what the machine type shows by default.
  if (input.locationKeyMap && !input.locationKeyMap->empty()) {
    // The map must be settled before the first has() call below; an empty map counts as none and
    // is replaced by the default.
    map_ = *input.locationKeyMap;
  } else {
    map_ = PindleKeyMapUtil::defaultLocationKeyMap(machineType_);
  }

  // 4. The body, on the outline too.
  const std::vector<Point> body = {{5, 4}, {19, 4}, {19, kRows}, {5, kRows}};
  // First in the list, so that the symbols, the outline and the labels are painted over the body
  // and not hidden by it.
  operations_.push_back(FillPolygon{body, bodyColor()});
  outline_.body = body;

  // 5. Storage-location keys.
  for (int i = 0; i < 4; ++i) drawMachineKey(kSymTv + i, {6.0 + 3 * i, 5, 3, 3});

  // 6. Upper row: the two power keys as printed, the remote switch tinted.
  drawKey(has(4) ? kSymPower : 0, {6.5, 10, 3, 3}, false);
  drawKey(has(12) ? kSymSecondPower : 0, {10.5, 10, 3, 3}, false);
  // The remote switch has no location in the map, so its symbol is drawn whatever the map holds.
  drawKey(kSymSwitchRemote, {14.5, 10, 3, 3}, true);

  // 7. The ring.
  drawMenu(kRing);

  // 8. The row under the ring.
  drawKey(has(14) ? kSymMenu : 0, {6.5, 29, 3, 3}, true);
  drawKey(has(13) ? kSymBack : 0, {10.5, 29, 3, 3}, true);
  drawKey(has(21) ? kSymPause : 0, {14.5, 29, 3, 3}, true);

  // 9. The rockers, and the voice symbol between the right one's halves.
  drawGroup(kLeftRocker);
  drawGroup(kRightRocker);
  // The symbol's centre is (16, 37), midway between the right rocker's end centres at y 34.5 and
  // 39.5.
  symbol(kSymVoice, kVoice, true);

  // 10. The middle column and the bottom row.
  drawKey(has(5) ? kSymHome : 0, {10.5, 33, 3, 3}, true);
  drawKey(has(15) ? kSymMute : 0, {10.5, 38, 3, 3}, true);
  drawKey(kSymFunction, {6.5, 42, 3, 3}, true);
  drawKey(has(16) ? kSymSignal : 0, {10.5, 42, 3, 3}, true);
  drawKey(has(24) ? kSymSetting : 0, {14.5, 42, 3, 3}, true);

  // 11. The outline over it all.
  operations_.push_back(outline_);

  // 12. Annotations.
  LabelText labelText = input.labelText;
  if (!labelText) {
    const int32_t machine = machineType_;
    // No custom map is passed here, so names of custom keys appear only when the caller supplies
    // its own labelText.
    labelText = [machine](int32_t keyType, int32_t location) {
      return keyLabel(keyType, location, machine, nullptr);
    };
  }
  markupKeyMap(labelText);
  markMissKey(input.allKeyPos);
}

void KeyMapDrawing::symbol(int64_t type, Rect rect, bool tinted) {
  // Type 0 means no symbol, which lets drawKey() outline a key without a picture.
  if (type == 0) return;
  operations_.push_back(Symbol{type, rect, tinted});
}

void KeyMapDrawing::drawKey(int64_t type, Rect rect, bool tinted) {
  symbol(type, rect, tinted);
  // The circle fills the rectangle: {6.5, 10, 3, 3} gives centre (8, 11.5) and radius 1.5, the
  // same centre crossCenters() has for location 4. Only the width sets the radius, so the
  // rectangles need to be square.
  outline_.circles.push_back({{rect.x + rect.width / 2, rect.y + rect.height / 2}, rect.width / 2});
}

void KeyMapDrawing::drawMachineKey(int64_t type, Rect rect) {
  symbol(type, rect, true);
  // A small dot at the middle of the rectangle's bottom edge; for the first key, {6, 5, 3, 3}, it
  // lies at (7.5, 8).
  outline_.circles.push_back({{rect.x + rect.width / 2, rect.y + rect.height}, 0.3});
}

// The ring of width 12 gives circles of radius 6 and 2.4 around (12, 21). Each direction has two
// symbols, 1.5 units apart, that appear or vanish together with its location. Location 10, the
// middle key, has no symbol of its own and shows only through its label or cross.
void KeyMapDrawing::drawMenu(Rect rect) {
  const Point c{rect.x + rect.width / 2, rect.y + rect.height / 2};
  const double w = rect.width;
  outline_.circles.push_back({c, w / 2});
  outline_.circles.push_back({c, w / 5});
  if (has(11)) {
    symbol(kSymUp, {c.x - 1.5, c.y - 6.5, 3, 3}, true);
    symbol(kSymTempAdd, {c.x - 1.5, c.y - 5, 3, 3}, true);
  }
  if (has(9)) {
    symbol(kSymDown, {c.x - 1.5, c.y + 3.5, 3, 3}, true);
    symbol(kSymTempDown, {c.x - 1.5, c.y + 2, 3, 3}, true);
  }
  if (has(2)) {
    symbol(kSymLeft, {c.x - 6.5, c.y - 1.5, 3, 3}, true);
    symbol(kSymMode, {c.x - 5, c.y - 1.5, 3, 3}, true);
  }
  if (has(18)) {
    symbol(kSymRight, {c.x + 3.5, c.y - 1.5, 3, 3}, true);
    symbol(kSymWindVelocity, {c.x + 2, c.y - 1.5, 3, 3}, true);
  }
}

// Only the rectangle's corner is used; the size of 3 by 8 is fixed in the offsets below. The path
// starts at the left side, 1.5 below the top, and each arc must end where the next line begins:
// for the left rocker at (6.5, 33) the top arc runs from (6.5, 34.5) to (9.5, 34.5), and the line
// goes on down to (9.5, 39.5).
void KeyMapDrawing::drawGroup(Rect rect) {
  const double x = rect.x, y = rect.y;
  const auto to = [](PathElement::Kind kind, Point p) { return PathElement{kind, p, {}, 0, 0, 0, true}; };
  const auto arc = [](Point c, double start, double end) {
    return PathElement{PathElement::Arc, {}, c, 1.5, start, end, true};
  };
  std::vector<PathElement> path;
  path.push_back(to(PathElement::Move, {x, y + 1.5}));
  // Over the top, from the left side to the right one.
  path.push_back(arc({x + 1.5, y + 1.5}, kPi, 2 * kPi));
  path.push_back(to(PathElement::Line, {x + 3, y + 6.5}));
  // Under the bottom, from the right side back to the left one.
  path.push_back(arc({x + 1.5, y + 6.5}, 0, kPi));
  path.push_back(to(PathElement::Line, {x, y + 1.5}));
  outline_.rockers.push_back(std::move(path));
  // Both symbols are drawn whether or not the rocker's locations are in the map.
  symbol(kSymAdd, {x, y, 3, 3}, true);
  symbol(kSymRemove, {x, y + 5, 3, 3}, true);
}

void KeyMapDrawing::label(std::string text, Point textPoint, Point lineEnd, int direction,
                          std::optional<Point> passPoint) {
  // A pass point of (0, 0) stands for none.
  if (passPoint && passPoint->x == 0 && passPoint->y == 0) passPoint.reset();
  operations_.push_back(Label{std::move(text), textPoint, passPoint, lineEnd, direction});
}

void KeyMapDrawing::markupKeyMap(const LabelText& labelText) {
  // 1. The number layer's entries.
  std::vector<int32_t> numberKeys;
  // Kept apart because these keys share the digit positions of the number layer and have no
  // physical key to label; the map's order makes them follow their locations.
  for (const auto& [location, keyType] : map_)
    if (location >= PindleKeyMapUtil::kFirstNumberLocation && location <= PindleKeyMapUtil::kLastNumberLocation)
      numberKeys.push_back(keyType);

  // 2. Where the remote is stored. 3. The remote switch.
  markupIndicator();
  label(platform::localized("remote switch"), {19.5, 11.5}, {17.5, 11.5}, kRight);

  // 4. Every physical key that holds a remote key, by location.
  const auto& places = labelPlaces();
  for (const auto& [location, keyType] : map_) {
    if (location >= PindleKeyMapUtil::kFirstNumberLocation && location <= PindleKeyMapUtil::kLastNumberLocation)
      continue;
    const auto place = std::find_if(places.begin(), places.end(),
                                    [location = location](const LabelPlace& p) { return p.location == location; });
    if (place == places.end()) continue;
    label(labelText(keyType, location), place->textPoint, place->lineEnd, place->direction, place->passPoint);
  }

  // 5. The number switch. 6. The digits.
  if (PindleKeyMapUtil::needShowFunctionKey(machineType_) || !numberKeys.empty())
    label(platform::localized("number switch"), {4, 43.5}, {6.5, 43.5}, kLeft);
  for (const int32_t keyType : numberKeys) markFunctionKey(keyType);
}

void KeyMapDrawing::markupIndicator() {
  // The default is written back to the member, so storeLocation() reports it after construction. A
  // value outside 1 to 4, given or default, leaves the indicator out.
  if (storeLocation_ == 0) storeLocation_ = MVLiteRemote::getDefaultStoreLocation(machineType_);
  static const char* const kTexts[4] = {platform::textKey("TV indicator"), platform::textKey("Box indicator"),
                                        platform::textKey("Air indicator"), platform::textKey("Other indicator")};
  if (storeLocation_ < 1 || storeLocation_ > 4) return;
  // Matches the columns of the storage-location keys, 3 units apart: location 3 gives x 13.5, the
  // middle of the rectangle starting at 12.
  const double x = 7.5 + 3 * (storeLocation_ - 1);
  label(platform::localized(kTexts[storeLocation_ - 1]), {x, 3}, {x, 5.5}, kAbove);
}

void KeyMapDrawing::markFunctionKey(int32_t keyType) {
  // A key type without a digit place, anything but 0 to 9 and 805, adds nothing.
  if (auto place = digitPlace(keyType)) operations_.push_back(Digit{place->first, place->second});
}

void KeyMapDrawing::markMissKey(const std::vector<int32_t>& allKeyPos) {
  const auto& centres = crossCenters();
  for (const int32_t location : allKeyPos) {
    if (has(location)) continue;
    const auto place = std::find_if(centres.begin(), centres.end(),
                                    [location](const KeyPlace& k) { return k.location == location; });
    if (place == centres.end()) continue;
    // The tap area is in points and keeps its 30-point side whatever the unit, while the cross
    // itself keeps grid units. With unit 10, location 4 at (8, 11.5) maps to (80, 115) and its
    // area is (65, 100, 30, 30).
    const Point p = mapPoint(place->crossCenter);
    const double half = kCrossTapSide / 2;
    // A location listed twice in allKeyPos still has one tap area, though a Cross is added for
    // each occurrence.
    missKeyPoints_[location] = Rect{p.x - half, p.y - half, kCrossTapSide, kCrossTapSide};
    operations_.emplace_back(std::in_place_type<Cross>, Cross{location, place->crossCenter});
  }
}
