// SPDX-License-Identifier: GPL-3.0-or-later
// The key groups of the layout planner: the builders of the ten group kinds
// and their savers. A group's savers and the fallback of its builder use the
// same offsets, so a group placed from a later key comes back where it was
// saved.
#include <algorithm>

#include "remote/KeyLayoutPlanner.h"
#include "remote/screens/RemoteImageNames.h"

namespace remote {

namespace {

// Places keys that belong together, such as an up and down pair or the menu cross, in one
// container, and turns a container's cell back into a cell for each of its keys. layoutGroup picks
// a builder by group number; the builder finds the container's cell from the saved or model cells
// of its keys and appends through addContainer. saveGroup goes the other way and lists key types
// with their cells. The group numbers must stay equal to those getKeyGroupType returns, because
// the layout code passes those in and they become the container tags that saving reads.
constexpr int32_t kSLR = 2;
constexpr int32_t kChannel = 3;
constexpr int32_t kVolume = 4;
constexpr int32_t kTemp = 5;
constexpr int32_t kZoom = 6;
constexpr int32_t kNav = 7;
constexpr int32_t kPlay = 8;
constexpr int32_t kProcess = 9;
constexpr int32_t kVertical = 10;
constexpr int32_t kMenu = 11;

constexpr int32_t kSLRKey = 852;
constexpr int32_t kMenuCentre = 817;
constexpr int32_t kMenuUp = 818;
constexpr int32_t kMenuDown = 819;
constexpr int32_t kMenuLeft = 820;
constexpr int32_t kMenuRight = 821;

// Where the SLR key sits relative to its container, in units.
constexpr int32_t kSLRColumnOffset = 5;
// Neither offset is scaled by `factor_`, here or in the saver, so a saved SLR cell leads back to
// the same container cell.
constexpr int32_t kSLRRowOffset = 15;

// One row describes a two-key group. `upDown` decides both the builder and whether the second key
// is offset by rows or by columns.
struct PairGroup {
  int32_t group;
  int32_t first;   // up or left
  int32_t second;  // down or right
  const char* background;
  bool upDown;
};

// `first` is the key whose cell is the container's own cell, so the order within a row matters. In
// kProcess the left key is 825 and the right one 824; swapping them would mirror the saved places.
constexpr PairGroup kPairs[] = {
    {kChannel, 807, 808, images::kGroupChannel, true},
    {kVolume, 809, 810, images::kGroupVolume, true},
    {kTemp, 811, 812, images::kGroupTemp, true},
    {kZoom, 813, 814, images::kGroupZoom, true},
    {kNav, 828, 829, images::kGroupNav, false},
    {kPlay, 826, 827, images::kGroupSideBySide, false},
    {kProcess, 825, 824, images::kGroupSideBySide, false},
    {kVertical, 830, 831, images::kGroupSideBySide, false},
};

// Null means the group is not a pair, which sends layoutGroup and saveGroup on to their menu and
// SLR branches.
const PairGroup* pairGroup(int32_t group) {
  for (const auto& pair : kPairs) {
    if (pair.group == group) return &pair;
  }
  return nullptr;
}

int32_t units(double value) { return static_cast<int32_t>(value); }

// Offsets of the keys of a group from its container, in units, as the
// savers write them; the builders' fallbacks undo exactly these.
struct Offsets {
  int32_t upDownRow;     // down key below the up key
  int32_t leftRightCol;  // right key beside the left key
  int32_t menuSide;      // menu down key's row, right key's column
  int32_t menuCentre;    // menu centre key's column and row
};

// With factor 2 this gives 16, 12, 18 and 8 units; with factor 1 it gives 8, 6, 9 and 4.
Offsets offsets(double f) { return {units(8 * f), units(6 * f), units(9 * f), units(4 * f)}; }

// getCoordinate answers (0, 0) when it finds no place, so the origin is read as "not known" and
// the builders go on to the next key.
bool isOrigin(GridPoint p) { return p.col == 0 && p.row == 0; }

}  // namespace

std::shared_ptr<MVKeyPosition> KeyLayoutPlanner::savedPosition(int32_t keyType) const {
  // Under the model layout saved cells are ignored, and the null makes getCoordinate ask the model
  // instead.
  if (useModelLayout_) return nullptr;
  auto key = findKeyByKeyType(keyType);
  return key ? key->position() : nullptr;
}

GridPoint KeyLayoutPlanner::coordinateOfType(int32_t keyType) const {
  return getCoordinate(keyType, savedPosition(keyType));
}

// Uses the first key's cell, else works back from the second. With factor 2, an up key without a
// place and a down key at (10, 20) give (10, 20 - 16) = (10, 4). If neither has a place, the clamp
// to 0 keeps the result at the origin.
GridPoint KeyLayoutPlanner::coordinateOfPair(int32_t first, int32_t second, int32_t dcol, int32_t drow) const {
  const GridPoint at = coordinateOfType(first);
  if (!isOrigin(at)) return at;
  const GridPoint p = coordinateOfType(second);
  return {std::max(0, p.col - dcol), std::max(0, p.row - drow)};
}

KeyButtonSpec KeyLayoutPlanner::groupButton(int32_t keyType, UnitRect frame) const {
  // A type the remote lacks still gets its button, with an image but no key id, so the group keeps
  // its shape.
  return keyButton(findKeyByKeyType(keyType), keyType, frame);
}

std::optional<ContainerSpec> KeyLayoutPlanner::layoutGroup(int32_t groupType) {
  const size_t before = containers_.size();
  if (const PairGroup* pair = pairGroup(groupType)) {
    if (pair->upDown) {
      layoutUpDown(pair->first, pair->second, pair->background, pair->group);
    } else {
      layoutLeftRight(pair->first, pair->second, pair->background, pair->group);
    }
  } else if (groupType == kMenu) {
    layoutGroupMenu();
  } else if (groupType == kSLR) {
    layoutGroupSLR();
  }
  // The builders return nothing, so growth of the list tells whether one ran. A group number
  // without a builder adds nothing and gives no container.
  if (containers_.size() == before) return std::nullopt;
  return containers_.back();
}

void KeyLayoutPlanner::layoutUpDown(int32_t up, int32_t down, const std::string& backImage, int32_t group) {
  const double f = factor_;
  const GridPoint at = coordinateOfPair(up, down, 0, offsets(f).upDownRow);
  KeyButtonSpec upButton = groupButton(up, {0, 0, 4 * f, 4 * f});
  upButton.pressedFiltered = false;
  upButton.pressedImageName = images::kPairUpPressed;
  // The 8 * f here must equal `upDownRow`, or a saved down key would not match where it is shown.
  // Two buttons of 4 * f with a gap of 4 * f make up the height of 12 * f.
  KeyButtonSpec downButton = groupButton(down, {0, 8 * f, 4 * f, 4 * f});
  downButton.imageName = images::kPairDown;
  downButton.pressedFiltered = false;
  downButton.pressedImageName = images::kPairDownPressed;
  if (group == kVolume) upButton.volumeTouches = downButton.volumeTouches = true;
  addContainer({group, {double(at.col), double(at.row), 4 * f, 12 * f}, backImage, true, {upButton, downButton}});
}

void KeyLayoutPlanner::layoutLeftRight(int32_t left, int32_t right, const std::string& backImage, int32_t group) {
  const double f = factor_;
  const GridPoint at = coordinateOfPair(left, right, offsets(f).leftRightCol, 0);
  // The right button starts at 6 * f, the same distance as `leftRightCol`; with its width of 4 * f
  // it ends at the container's 10 * f.
  addContainer({group,
                {double(at.col), double(at.row), 10 * f, 4 * f},
                backImage,
                true,
                {groupButton(left, {0, 0, 4 * f, 4 * f}), groupButton(right, {6 * f, 0, 4 * f, 4 * f})}});
}

void KeyLayoutPlanner::layoutGroupMenu() {
  const double f = factor_;
  const Offsets o = offsets(f);
  struct Fallback {
    int32_t keyType;
    int32_t col;
    int32_t row;
  };
  // The keys are tried in this order until one gives a cell other than the origin. Up and left
  // share the container's cell and need no correction; the others have their offset taken off.
  // With factor 2, a group where just the centre is placed, at (18, 28), comes out at (10, 20).
  const Fallback order[] = {{kMenuUp, 0, 0},
                            {kMenuDown, 0, o.menuSide},
                            {kMenuLeft, 0, 0},
                            {kMenuRight, o.menuSide, 0},
                            {kMenuCentre, o.menuCentre, o.menuCentre}};
  GridPoint at{0, 0};
  for (const auto& step : order) {
    const GridPoint p = coordinateOfType(step.keyType);
    at = {std::max(0, p.col - step.col), std::max(0, p.row - step.row)};
    if (step.keyType == kMenuUp || step.keyType == kMenuLeft) at = p;
    if (!isOrigin(at)) break;
  }
  auto pressed = [](KeyButtonSpec button, const char* name) {
    button.pressedFiltered = false;
    button.pressedImageName = name;
    return button;
  };
  // The four arms run along the full sides of the square, so they overlap in its corners, and the
  // centre button reaches 1 * f into each arm.
  addContainer({kMenu,
                {double(at.col), double(at.row), 14 * f, 14 * f},
                {},
                true,
                {pressed(groupButton(kMenuUp, {0, 0, 14 * f, 5 * f}), images::kMenuUpPressed),
                 pressed(groupButton(kMenuDown, {0, 9 * f, 14 * f, 5 * f}), images::kMenuDownPressed),
                 pressed(groupButton(kMenuLeft, {0, 0, 5 * f, 14 * f}), images::kMenuLeftPressed),
                 pressed(groupButton(kMenuRight, {9 * f, 0, 5 * f, 14 * f}), images::kMenuRightPressed),
                 groupButton(kMenuCentre, {4 * f, 4 * f, 6 * f, 6 * f})}});
}

void KeyLayoutPlanner::layoutGroupSLR() {
  const double f = factor_;
  const GridPoint p = coordinateOfType(kSLRKey);
  // Works back from the key's cell to the container's: a key at (15, 25) puts the container at
  // (10, 10).
  addContainer({kSLR,
                {double(p.col - kSLRColumnOffset), double(p.row - kSLRRowOffset), 10 * f, 20 * f},
                images::kGroupCamera,
                true,
                {groupButton(kSLRKey, {2.5 * f, 7.5 * f, 5 * f, 5 * f})}});
}

// Appends key types with cells, not ids; saveMapping looks up the keys and drops types the remote
// lacks. With factor 2, a channel group at (10, 4) gives (10, 4) for the up key and (10, 20) for
// the down key.
void KeyLayoutPlanner::saveGroup(int32_t group, GridPoint at,
                                 std::vector<std::pair<int32_t, GridPoint>>& rows) const {
  const Offsets o = offsets(factor_);
  if (const PairGroup* pair = pairGroup(group)) {
    rows.push_back({pair->first, at});
    rows.push_back({pair->second, pair->upDown ? GridPoint{at.col, at.row + o.upDownRow}
                                               : GridPoint{at.col + o.leftRightCol, at.row}});
  } else if (group == kMenu) {
    rows.push_back({kMenuCentre, {at.col + o.menuCentre, at.row + o.menuCentre}});
    rows.push_back({kMenuUp, at});
    rows.push_back({kMenuDown, {at.col, at.row + o.menuSide}});
    rows.push_back({kMenuLeft, at});
    rows.push_back({kMenuRight, {at.col + o.menuSide, at.row}});
  } else if (group == kSLR) {
    rows.push_back({kSLRKey, {at.col + kSLRColumnOffset, at.row + kSLRRowOffset}});
  }
}

}  // namespace remote
