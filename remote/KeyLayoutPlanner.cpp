// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/KeyLayoutPlanner.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "model/KeyNames.h"
#include "model/MVRemoteUtil.h"
#include "platform/DeviceProfile.h"
#include "store/MVDataManager.h"

namespace remote {

namespace {

// Lays a remote's keys out as containers on a grid, and turns placed containers back into stored
// key cells. planLayout first records the remote, its machine type and its model, which the
// lookups depend on, then places keys either from the model's layout or from the saved cells. Keys
// without a place go to the number pad, the macro list or the extended keys, and the pop-up
// builders read these later. Frames stay in grid units until `pace_` turns them into points.
// placedContainers, saveMapping and saveLayout lead from the containers back to the store.
constexpr int32_t kMacroKey = -90;
constexpr int32_t kFavoritesKey = 2001;
constexpr int32_t kNumberPadKey = 2002;
constexpr int32_t kExtendedKey = 2003;
constexpr int32_t kSingleKey = 1;
constexpr int32_t kSpecialKey = 12;
constexpr double kNavigationBarHeight = 44;
constexpr double kTitleInset = 2;

bool contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

}  // namespace

KeyLayoutPlanner::KeyLayoutPlanner(double hostWidth, double hostHeight)
    : hostWidth_(hostWidth), hostHeight_(hostHeight) {
  const auto profile = platform::deviceProfile();
  // The device width is split into 48 units, so a width of 384 gives 8 points a unit. A single key
  // is 4 * factor_ units wide: 8 units, a sixth of the width, normally, and 4 units on a pad.
  pace_ = profile.width / 48.0;
  isPad_ = profile.isPad();
  factor_ = isPad_ ? 1 : 2;
}

UnitRect KeyLayoutPlanner::unitsToPoints(const UnitRect& u) const {
  return {u.x * pace_, u.y * pace_, u.width * pace_, u.height * pace_};
}

KeyLayoutPlanner::GridSize KeyLayoutPlanner::gridSize() const {
  // Guards the divisions below. Cells that fit just partly are dropped: a host of 384 by 684 with
  // a pace of 8 gives 48 columns and (684 - 44) / 8 = 80 rows.
  if (pace_ <= 0) return {0, 0};
  return {static_cast<int32_t>(std::floor(hostWidth_ / pace_)),
          static_cast<int32_t>(std::floor((hostHeight_ - kNavigationBarHeight) / pace_))};
}

// ---------------------------------------------------------------- rules

int32_t KeyLayoutPlanner::getKeyGroupType(int32_t keyType) {
  // These numbers select the builder in layoutGroup, serve as container tags and decide in
  // saveMapping how a container is saved, so a change here must be made in all three. A type not
  // listed, digits and the macro type included, stands alone.
  switch (keyType) {
    case 852: return 2;
    case 807: case 808: return 3;
    case 809: case 810: return 4;
    case 811: case 812: return 5;
    case 813: case 814: return 6;
    case 828: case 829: return 7;
    case 826: case 827: return 8;
    case 824: case 825: return 9;
    case 830: case 831: return 10;
    case 817: case 818: case 819: case 820: case 821: return 11;
    case kFavoritesKey: case kNumberPadKey: case kExtendedKey: return kSpecialKey;
    default: return kSingleKey;
  }
}

bool KeyLayoutPlanner::hasNumberKey() const {
  // On a pad there is no number pad, so planLayout and showModelLayout do not hold digits back and
  // treat them like other keys.
  if (isPad_) return false;
  return machineType_ == 1 || machineType_ == 5 || machineType_ == 6 || machineType_ == 9 || machineType_ == 10;
}

// Differs from hasNumberKey in two ways: machine type 9 has no macro key, and being on a pad makes
// no difference.
bool KeyLayoutPlanner::hasMacroKey() const {
  return machineType_ == 1 || machineType_ == 5 || machineType_ == 6 || machineType_ == 10;
}

// The order is the order of the buttons on the number pad. The layout code also uses the list to
// tell which types to leave off the grid.
std::vector<int32_t> KeyLayoutPlanner::getNumberKeys() const {
  if (machineType_ == 1 || machineType_ == 5 || machineType_ == 10) return {1, 2, 3, 4, 5, 6, 7, 8, 9, 803, 0, 805};
  return {1, 2, 3, 4, 5, 6, 7, 8, 9, 806, 0};
}

std::shared_ptr<MVIrKey> KeyLayoutPlanner::findKeyByKeyType(int32_t keyType) const {
  if (!remote_) return nullptr;
  for (const auto& key : remote_->keys().value_or(KeyList{})) {
    // The first key in the remote's list wins when several share a type, so the order planLayout
    // gives the list decides which one is shown.
    if (key && key->_keyType == keyType) return key;
  }
  return nullptr;
}

std::shared_ptr<MVIrKey> KeyLayoutPlanner::findKeyByKeyID(const std::optional<std::string>& keyId) const {
  // A missing or empty id matches nothing, so a key without an id cannot be found by accident.
  if (!remote_ || !keyId || keyId->empty()) return nullptr;
  for (const auto& key : remote_->keys().value_or(KeyList{})) {
    if (key && key->_id && MVRemoteUtil::equalsIgnoringCase(*key->_id, *keyId)) return key;
  }
  return nullptr;
}

GridPoint KeyLayoutPlanner::getCoordinate(int32_t keyType, const std::shared_ptr<MVKeyPosition>& position) const {
  // A saved cell counts only outside the model layout. Otherwise the model's cell for the type is
  // used, and (0, 0) stands for no place at all.
  if (!position || useModelLayout_) {
    if (auto model = store()->getModelPositionByKeyType(keyType, modelId_)) return {model->_icol, model->_irow};
    return {0, 0};
  }
  return {position->_icol, position->_irow};
}

std::string KeyLayoutPlanner::keyImage(int32_t keyType) const {
  std::string name = store()->getKeyImage(keyType);
  // The store prefixes the folder even when the key type has no image name.
  if (name.empty() || name.back() == '/') return {};
  return name;
}

// ---------------------------------------------------------------- building

void KeyLayoutPlanner::showLayout(const std::shared_ptr<MVRemote>& remote) {
  // The shift must come after planning, since it needs the topmost of all the containers, the
  // special keys included.
  planLayout(remote);
  keepBelowReservedTop();
}

void KeyLayoutPlanner::keepBelowReservedTop() {
  if (reservedTop_ <= 0 || pace_ <= 0 || containers_.empty()) return;
  double top = containers_.front().frame.y;
  for (const auto& container : containers_) top = std::min(top, container.frame.y);
  // Moves everything down by the same whole number of units, which keeps the keys' distances and
  // leaves them on the grid. With 50 points reserved, a pace of 8 and the top at 2, 6.25 - 2 =
  // 4.25 rounds up to 5. Once saved at 7, the layout is not moved again, because 6.25 - 7 is
  // negative.
  const double down = std::ceil(reservedTop_ / pace_ - top);
  if (down <= 0) return;
  for (auto& container : containers_) container.frame.y += down;
  // This frame is a copy taken when the extended key was added, so it does not follow its
  // container. A width of 0 means it was not set.
  if (customKeyFrame_.width > 0) customKeyFrame_.y += down;
}

void KeyLayoutPlanner::planLayout(const std::shared_ptr<MVRemote>& remote) {
  groupSet_.clear();
  customKeyContainer_->clear();
  if (!remote) return;
  remote_ = remote;
  machineType_ = remote->machine() ? remote->machine()->_machineType : 0;
  modelId_ = remote->_model_id;

  KeyList layoutKeys;
  KeyList ordered = MVRemoteUtil::filterKeys(remote->keys().value_or(KeyList{}), &layoutKeys);
  ordered.insert(ordered.end(), layoutKeys.begin(), layoutKeys.end());
  // The joined order is written back to the remote, so findKeyByKeyType and the names built next
  // work from the same list.
  remote->setKeys(ordered);
  keyNames_ = mvkeynames::RemoteKeyNames(ordered);

  // Must be settled before any cell is looked up, because getCoordinate and savedPosition both
  // read it.
  useModelLayout_ = store()->isEmptyLayout(remote->_id);
  if (useModelLayout_) {
    showModelLayout(modelId_);
    return;
  }

  // Comes before the keys are walked, so the special containers stand ahead of the keys in the
  // list; the model layout adds them after its keys.
  showModelSpecialKey(modelId_);
  const std::vector<int32_t> numberKeys = hasNumberKey() ? getNumberKeys() : std::vector<int32_t>{};
  std::vector<int32_t> handled;
  KeyList placed;
  for (const auto& key : ordered) {
    if (!key) continue;
    const int32_t type = key->_keyType;
    // The order of these branches matters: a number key or macro key goes to its pop-up even if it
    // has a saved cell, and just the keys left over are checked for one.
    if (contains(numberKeys, type)) {
      handled.push_back(type);
    } else if (type == kMacroKey) {
      handled.push_back(kMacroKey);
      macroKeyContainer_->push_back(key);
    } else if (auto saved = store()->getKeyPositionByKeyID(key->_id.value_or(std::string()))) {
      // layoutKey and the group builders read the cell from the key itself, so it has to be set
      // before the second pass.
      key->setPosition(saved);
      placed.push_back(key);
    } else if (type >= 0 && type <= 9 && machineType_ == 8) {
      if (auto model = store()->getModelPositionByKeyType(type, modelId_)) {
        handled.push_back(type);
        layoutModelKey(key, *model);
      } else if (key->_id) {
        customKeyContainer_->push_back(*key->_id);
      }
    } else if (key->_id) {
      customKeyContainer_->push_back(*key->_id);
    }
  }
  // A second pass, because a group may take its cell from any of its members. Placed in the first
  // pass, it could miss a member whose saved cell had not been set yet.
  for (const auto& key : placed) {
    const int32_t group = getKeyGroupType(key->_keyType);
    if (group == kSingleKey) {
      if (!contains(handled, key->_keyType)) layoutKey(key);
    } else if (groupSet_.insert(group).second) {
      layoutGroup(group);
    }
  }
}

void KeyLayoutPlanner::showModelLayout(const std::optional<std::string>& modelId) {
  const auto positions = store()->getModelPositions(modelId);
  const std::vector<int32_t> numberKeys = hasNumberKey() ? getNumberKeys() : std::vector<int32_t>{};
  std::vector<int32_t> placedTypes;
  for (const auto& position : positions) {
    if (!position) continue;
    // Noted for grouped types as well, so that the loop over the remote's keys can tell which
    // types already have a place.
    placedTypes.push_back(position->_keyType);
    const int32_t group = getKeyGroupType(position->_keyType);
    if (group == kSingleKey) {
      // The key may be null when the model places a type the remote lacks; layoutModelKey then
      // takes the type from the position.
      layoutModelKey(findKeyByKeyType(position->_keyType), *position);
    } else if (groupSet_.insert(group).second) {
      layoutGroup(group);
    }
  }
  showModelSpecialKey(modelId);
  for (const auto& key : remote_->keys().value_or(KeyList{})) {
    if (!key) continue;
    const int32_t type = key->_keyType;
    if (getKeyGroupType(type) == kSingleKey) {
      if (type == kMacroKey) {
        macroKeyContainer_->push_back(key);
        continue;
      }
      // These are reached through the number pad, so they are not listed a second time among the
      // extended keys.
      if (contains(numberKeys, type)) continue;
    }
    // A placed type shows the remote's first key of that type; a second key
    // of the same type has no place of its own and joins the extended keys.
    if (contains(placedTypes, type) && findKeyByKeyType(type) == key) continue;
    if (key->_id) customKeyContainer_->push_back(*key->_id);
  }
}

void KeyLayoutPlanner::showModelSpecialKey(const std::optional<std::string>& modelId) {
  const GridSize grid = gridSize();
  const double f = factor_;
  if (hasNumberKey()) {
    // Live while one of its keys sends something: a pad of dimmed keys only
    // would open for nothing.
    const auto pad = numberPadButtons();
    const bool live = std::any_of(pad.begin(), pad.end(), [](const PopupButtonSpec& b) { return b.enabled; });
    // The fallback cell leaves one unit free at the edge for a button of 8 units: with 80 rows it
    // starts at row 71 and covers rows up to 78.
    addSpecialKey(kNumberPadKey, modelId, {1, grid.rows - 9}, 4 * f, KeyAction::NumberPad, live);
  }
  if (hasMacroKey()) {
    // Half the button's width is taken off the middle column: with 48 columns and factor 2, 24 - 6
    // = 18, and the 12 units run from 18 to 30, centred.
    addSpecialKey(kFavoritesKey, modelId, {grid.cols / 2 - static_cast<int32_t>(3 * f), 0}, 6 * f,
                  KeyAction::Favorites);
  }
  addSpecialKey(kExtendedKey, modelId, {grid.cols - 9, grid.rows - 9}, 4 * f, KeyAction::ExtendedKeys);
  // Reads the container added just before, so the extended key has to stay the last one added
  // here.
  customKeyFrame_ = containers_.back().frame;
}

void KeyLayoutPlanner::addSpecialKey(int32_t keyType, const std::optional<std::string>& modelId, GridPoint fallback,
                                     double size, KeyAction action, bool enabled) {
  GridPoint at = fallback;
  // The model's cell takes the place of the fallback, which counts just when the model does not
  // place this key type.
  if (auto model = store()->getModelPositionByKeyType(keyType, modelId)) at = {model->_icol, model->_irow};
  KeyButtonSpec button;
  button.frame = {0, 0, size, size};
  button.keyType = keyType;
  button.enabled = enabled;
  button.imageName = keyImage(keyType);
  button.action = action;
  addContainer({kSpecialKey, {double(at.col), double(at.row), size, size}, {}, false, {button}});
}

// Shared by single keys and groups. Without a key the button keeps its type and image but has no
// id. Titles are set for custom keys alone and come from `keyNames_`, so planLayout must have
// built the names first.
KeyButtonSpec KeyLayoutPlanner::keyButton(const std::shared_ptr<MVIrKey>& key, int32_t keyType,
                                          UnitRect frame) const {
  KeyButtonSpec button;
  button.frame = frame;
  button.keyType = keyType;
  if (key) {
    button.keyId = key->_id;
    button.enabled = key->needEnable();
    if (key->isCustomKey()) button.title = keyNames_.nameOf(key);
  }
  button.imageName = keyImage(keyType);
  return button;
}

ContainerSpec& KeyLayoutPlanner::addContainer(ContainerSpec spec) {
  // layoutGroup relies on new containers being added at the back: it compares sizes and then reads
  // the last one.
  containers_.push_back(std::move(spec));
  return containers_.back();
}

ContainerSpec KeyLayoutPlanner::layoutKey(const std::shared_ptr<MVIrKey>& key) {
  const double size = 4 * factor_;
  const int32_t type = key ? key->_keyType : 0;
  // The key's own cell is used if it has one, else the model's cell for the type.
  const GridPoint at = getCoordinate(type, key ? key->position() : nullptr);
  KeyButtonSpec button = keyButton(key, type, {0, 0, size, size});
  button.titleInsetLeft = kTitleInset;
  button.titleInsetRight = kTitleInset;
  return addContainer({kSingleKey, {double(at.col), double(at.row), size, size}, {}, true, {button}});
}

// Unlike layoutKey, this takes the cell straight from the given position, whatever cell the key
// may hold.
ContainerSpec KeyLayoutPlanner::layoutModelKey(const std::shared_ptr<MVIrKey>& key, const MVModelPosition& position) {
  const double size = 4 * factor_;
  const int32_t type = key ? key->_keyType : position._keyType;
  KeyButtonSpec button = keyButton(key, type, {0, 0, size, size});
  button.imageIsBackground = false;
  return addContainer(
      {kSingleKey, {double(position._icol), double(position._irow), size, size}, {}, true, {button}});
}

// ---------------------------------------------------------------- taps and pop-ups

std::shared_ptr<MVIrKey> KeyLayoutPlanner::keyForButton(int32_t tag, const std::optional<std::string>& keyId) const {
  // Several keys may share a single type, so these are told apart by id. Grouped and special
  // buttons stand for a type, and the first key of that type answers.
  if (getKeyGroupType(tag) == kSingleKey) return findKeyByKeyID(keyId);
  return findKeyByKeyType(tag);
}

std::vector<PopupButtonSpec> KeyLayoutPlanner::numberPadButtons() const {
  // Three columns share 90 percent of the device width less 40 points: a width of 400 gives (360 -
  // 40) / 3, about 106.7.
  const double width = (0.9 * platform::deviceProfile().width - 40) / 3;
  std::vector<PopupButtonSpec> buttons;
  for (int32_t type : getNumberKeys()) {
    PopupButtonSpec button;
    button.keyType = type;
    button.imageName = keyImage(type);
    auto key = findKeyByKeyType(type);
    button.keyId = key ? key->_id : std::nullopt;
    // A type without a key still gets a button, switched off, so the pad keeps its arrangement.
    // showModelSpecialKey checks this flag to decide whether the pad opens.
    button.enabled = key && key->needEnable();
    button.width = width;
    button.height = 48;
    buttons.push_back(std::move(button));
  }
  return buttons;
}

std::vector<PopupButtonSpec> KeyLayoutPlanner::extendedKeyButtons() const {
  const double d = 0.9 * platform::deviceProfile().width;
  // Four columns on a pad and three elsewhere: on a pad 1000 wide, (900 - 50) / 4 = 212.5.
  const double width = isPad_ ? (d - 50) / 4 : (d - 40) / 3;
  std::vector<PopupButtonSpec> buttons;
  KeyList onSheet;
  for (const auto& id : *customKeyContainer_) {
    PopupButtonSpec button;
    button.keyId = id;
    auto key = findKeyByKeyID(id);
    if (key) button.keyType = key->_keyType;
    // Added even when null, so that keys, buttons and titles share one index; skipping an unknown
    // id would shift the titles after it.
    onSheet.push_back(std::move(key));
    button.width = width;
    button.height = 44;
    buttons.push_back(std::move(button));
  }
  const std::vector<std::string> titles =
      extendedKeyTitles(remote_ ? remote_->keys().value_or(KeyList{}) : KeyList{}, onSheet);
  for (size_t i = 0; i < buttons.size(); ++i) buttons[i].title = titles[i];
  return buttons;
}

std::vector<std::string> KeyLayoutPlanner::extendedKeyTitles(const KeyList& keys, const KeyList& onSheet) {
  // The names as the remote's keys show them together: no reading shows a
  // key like another key of the remote.
  const mvkeynames::RemoteKeyNames names(keys);
  // The keys off the sheet first: a pad's "1" keeps its bare name and a
  // second key named "1" on the sheet is numbered apart from it.
  std::vector<std::string> all;
  for (const auto& key : keys)
    if (std::find(onSheet.begin(), onSheet.end(), key) == onSheet.end()) all.push_back(names.nameOf(key));
  // Marks where the sheet's names start in `all`. What lies before it takes part in the numbering
  // but is cut off at the end.
  const size_t first = all.size();
  for (const auto& key : onSheet) all.push_back(names.nameOf(key));
  // Two keys of one name (a remote with two "Subtitle" keys of different
  // codes) read apart: "Subtitle", "Subtitle 2", numbered in the order the
  // remote stores them, as a further key of a type is ("OK", "OK 2"). The
  // sheet lists keys by their type, and the code data's named keys take
  // their types downwards in the order stored (-101, -102, ...): the sheet
  // lists those last stored first, so they are numbered nearest the zero
  // first. Other keys keep the sheet's order.
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Ranks the names for numbering: keys off the sheet and ordinary keys get 0, while -101 gets 101
  // and -102 gets 102, so -101 is numbered first.
  const auto storedRank = [&](size_t i) -> int64_t {
    if (i < first) return 0;
    const auto& key = onSheet[i - first];
    if (!key || !MVIrKey::isCodeDataNamedKey(key->_keyType)) return 0;
    return -static_cast<int64_t>(key->_keyType);
  };
  // Has to be stable, since the many names of rank 0 must keep their order, those off the sheet
  // first.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return storedRank(a) < storedRank(b); });
  std::vector<std::string> numbered;
  numbered.reserve(all.size());
  for (const size_t i : order) numbered.push_back(all[i]);
  mvkeynames::numberRepeatedNames(numbered);
  // Puts the numbered names back in their old places. With one name off the sheet and then keys
  // -102 and -101, `order` is 0, 2, 1, so the second numbered name returns to index 2.
  for (size_t n = 0; n < order.size(); ++n) all[order[n]] = numbered[n];
  return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
}

// A single key leaves the sheet alone, while a grouped key takes along the other listed keys of
// its group, as they share one container. The result holds the containers added and the keys that
// left the sheet, for the caller to show.
MovedOut KeyLayoutPlanner::moveOutOfExtendedKeys(const std::optional<std::string>& keyId) {
  MovedOut moved;
  auto key = findKeyByKeyID(keyId);
  if (!key) return moved;
  auto& list = *customKeyContainer_;
  const int32_t group = getKeyGroupType(key->_keyType);
  if (group == kSingleKey) {
    moved.containers.push_back(layoutKey(key));
    // `keyId` has a value here, because findKeyByKeyID finds no key without one. Case is ignored,
    // as in that lookup.
    std::erase_if(list, [&](const std::string& id) { return MVRemoteUtil::equalsIgnoringCase(id, *keyId); });
    moved.keys.push_back(key);
    return moved;
  }
  if (auto container = layoutGroup(group)) moved.containers.push_back(*container);
  std::vector<std::string> kept;
  for (const auto& id : list) {
    auto member = findKeyByKeyID(id);
    if (member && getKeyGroupType(member->_keyType) == group) {
      moved.keys.push_back(member);
    } else {
      // Ids that no longer lead to a key stay in the list as well.
      kept.push_back(id);
    }
  }
  list = std::move(kept);
  return moved;
}

// ---------------------------------------------------------------- saving

int32_t KeyLayoutPlanner::gridIndex(double points, double pace) {
  if (pace <= 0) return 0;
  // Rounds to the nearest cell, so a container dropped slightly off the grid snaps to it: at a
  // pace of 8, 83 points give cell 10 and 85 points give cell 11.
  return static_cast<int32_t>(std::lroundf(static_cast<float>(points / pace)));
}

std::vector<std::shared_ptr<MVKeyPosition>> KeyLayoutPlanner::saveMapping(
    const std::vector<PlacedContainer>& placed) const {
  std::vector<std::shared_ptr<MVKeyPosition>> rows;
  std::unordered_set<const MVIrKey*> written;
  auto add = [&](const std::shared_ptr<MVIrKey>& key, GridPoint at) {
    // One row per key: the first container that names it wins.
    if (!key || !key->_id || !written.insert(key.get()).second) return;
    auto position = std::make_shared<MVKeyPosition>();
    position->_key_id = key->_id;
    position->_icol = at.col;
    position->_irow = at.row;
    rows.push_back(position);
  };
  for (const auto& container : placed) {
    const GridPoint at{gridIndex(container.x, pace_), gridIndex(container.y, pace_)};
    // A group stores a cell for each of its keys, derived from the container's cell; types the
    // remote lacks are dropped in `add`.
    if (container.tag >= 2 && container.tag <= 11) {
      std::vector<std::pair<int32_t, GridPoint>> byType;
      saveGroup(container.tag, at, byType);
      for (const auto& [type, point] : byType) add(findKeyByKeyType(type), point);
    } else if ((container.tag == kSingleKey || container.tag >= kSpecialKey) && !container.keyIds.empty()) {
      // Single containers are saved by the id of their first button. Special ones come here too,
      // but addSpecialKey gives their button no id, so the lookup finds nothing and no row is
      // written.
      add(findKeyByKeyID(container.keyIds.front()), at);
    }
  }
  return rows;
}

std::vector<PlacedContainer> KeyLayoutPlanner::placedContainers() const {
  std::vector<PlacedContainer> result;
  for (const auto& c : containers_) {
    // Multiplies by the same pace that saveMapping divides by, so an unmoved container returns to
    // its cell: cell 10 at a pace of 8 is 80 points, and then 10 again.
    PlacedContainer p{c.tag, c.frame.x * pace_, c.frame.y * pace_, {}};
    for (const auto& b : c.buttons) p.keyIds.push_back(b.keyId);
    result.push_back(std::move(p));
  }
  return result;
}

bool KeyLayoutPlanner::saveLayout(const std::vector<PlacedContainer>& placed) const {
  if (!remote_) return false;
  const auto rows = saveMapping(placed);
  auto manager = store();
  // Removing the old layout and writing the new rows share one transaction, so a failed write does
  // not leave the remote with half a layout. With no rows, this just removes the old layout.
  const bool saved = manager->runInTransaction([&] {
    if (!manager->removeLayout(remote_->_id)) return false;
    for (const auto& row : rows) {
      if (!manager->saveKeyPosition(row)) return false;
    }
    return true;
  });
  if (saved) {
    for (const auto& key : remote_->keys().value_or(KeyList{})) {
      // Done after a successful save alone: the cells held by the keys are then out of date, while
      // after a failure they still match the store.
      if (key) key->setPositions(std::nullopt);
    }
  }
  return saved;
}

}  // namespace remote
