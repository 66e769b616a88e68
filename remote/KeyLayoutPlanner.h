// SPDX-License-Identifier: GPL-3.0-or-later
// The key layout planner: turns one stored remote into the plan of its key
// screen, free of any widget. The key layout views build one container view
// per ContainerSpec and one key button per KeyButtonSpec, then read the
// containers' frames back to save them.
//
// Grid. One unit is `pace` points (main-screen width ÷ 48); a key is
// 4 × `factor` units square (`factor` 2 on a phone, 1 on a pad). Every frame
// of a spec is in units: multiply by pace() for points (unitsToPoints). A
// container's frame is in the host view; a button's frame is inside its
// container.
//
// Use:
//   KeyLayoutPlanner planner(hostWidth, hostHeight);  // pace/factor from the device profile
//   planner.showLayout(remote);                       // fills containers()
//   for (const ContainerSpec& c : planner.containers()) ... build views ...
//   // edit mode, extended-key pop-up:  auto moved = planner.moveOutOfExtendedKeys(keyId);
//   // a tap:                          auto key = planner.keyForButton(tag, keyId);
//   // saving: collect the host view's subviews as PlacedContainer (frame origin
//   // in points, tag, the key ids of its buttons) and call saveLayout(placed).
//
// Container tags: 1 single key, 2 to 11 the key group of that type, 12 a
// special key (number pad 2002, favourites 2001, extended keys 2003), 0 a
// view that is not a key (never saved). Containers of tags 1 to 11 take the
// pan recogniser of the delegate (`draggable`); special keys do not.
//
// Button tag = key type. `keyId` is the id of the remote's key the button
// stands for; none for special keys and for template keys the remote lacks
// (such buttons are disabled, never reach the delegate and are never saved).
//
// The planner holds the remote's keys by reference (std::shared_ptr) and
// reorders the remote's key list (ordinary keys, user-defined keys, layout
// keys). The extended-key and macro-key lists are shared mutable lists: the
// views and other screens change the planner's own lists through them.
//
// Nothing here throws; a missing remote, keys without ids, unknown key
// types, far-off or negative places and a host of zero size are planned as
// far as they go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/KeyNames.h"
#include "model/MVIrKey.h"
#include "model/MVKeyPosition.h"
#include "model/MVModelPosition.h"
#include "model/MVRemote.h"

namespace remote {

// A rectangle in grid units (or points, where said).
struct UnitRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const UnitRect&) const = default;
};

// A whole-unit grid place (column, row).
struct GridPoint {
  int32_t col = 0;
  int32_t row = 0;
  bool operator==(const GridPoint&) const = default;
};

// What a touch up inside the button does.
enum class KeyAction {
  SendKey,         // the engine's key tap: keyForButton(tag, keyId) -> delegate's onRequestSendKeySignal
  NumberPad,       // opens the number-key pop-up (numberPadButtons())
  Favorites,       // the delegate's btnFavorites
  ExtendedKeys,    // opens the extended-key pop-up (extendedKeyButtons()); nothing when the list is empty
};

struct KeyButtonSpec {
  UnitRect frame;                    // units, inside the container
  int32_t keyType = 0;               // the button's tag
  std::optional<std::string> keyId;  // the "keyid" text property; none = empty
  bool enabled = false;
  // Image name as the store gives it ("white/..."); empty = no image (the
  // button still works). Looked up by name among the application's images.
  std::string imageName;
  // true: set as the background image, stretched to the button (single keys
  // of the saved layout, group buttons, special keys); false: set as the
  // button's foreground image (template keys).
  bool imageIsBackground = true;
  // Pressed state: the named image when pressedFiltered is false, else the
  // normal image through the colour-controls filter (highlightedImage).
  bool pressedFiltered = true;
  std::string pressedImageName;
  // A user-defined key's name, drawn in black, shrinking to 8 ÷ font size,
  // cut at the end; empty = no title.
  std::string title;
  double titleInsetLeft = 0;  // points; top and bottom are 0
  double titleInsetRight = 0;
  KeyAction action = KeyAction::SendKey;
  // Volume group buttons: also volumeTouchBegin on touch down, and
  // volumeTouchEnd on touch up inside, up outside and cancel.
  bool volumeTouches = false;
};

struct ContainerSpec {
  int32_t tag = 0;
  UnitRect frame;               // units in the host view; x, y whole units
  std::string backgroundImage;  // group background picture at (0, 0) of the container size; empty = none
  bool draggable = false;       // carries the delegate's pan recogniser (tags 1 to 11)
  std::vector<KeyButtonSpec> buttons;  // in adding order (later ones on top)
};

// A button of the number-key or extended-key pop-up. Sizes in points.
struct PopupButtonSpec {
  int32_t keyType = 0;
  std::optional<std::string> keyId;
  bool enabled = true;
  std::string imageName;  // number keys: aspect-fit foreground image
  std::string title;      // extended keys: the key's localeName
  double width = 0;
  double height = 0;
};

// One container of the host view as the views read it back for saving.
struct PlacedContainer {
  int32_t tag = 0;
  double x = 0;  // frame origin in points
  double y = 0;
  std::vector<std::optional<std::string>> keyIds;  // the key ids of its buttons, in order
};

// The result of taking a key out of the extended keys in edit mode.
struct MovedOut {
  std::vector<ContainerSpec> containers;             // to add to the host view (also in containers())
  std::vector<std::shared_ptr<MVIrKey>> keys;        // one onKeyMovedOutFromMore each, in this order
};

class KeyLayoutPlanner {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;

  // The host view's size in points. pace and factor come from
  // platform::deviceProfile().
  KeyLayoutPlanner(double hostWidth, double hostHeight);

  // Plans the whole layout: the template layout while none of the remote's
  // keys has a saved position (useModelLayout), else the saved layout. Call
  // once per planner. A null remote plans nothing.
  void showLayout(const std::shared_ptr<MVRemote>& remote);
  // Keeps the band above `points` (from the host's top) free of keys: a
  // layout that starts higher moves down as a whole, by whole grid units.
  // Set before showLayout; 0 (the default) keeps the places as they are.
  void setReservedTop(double points) { reservedTop_ = points; }

  const std::vector<ContainerSpec>& containers() const { return containers_; }
  double pace() const { return pace_; }
  double factor() const { return factor_; }
  bool useModelLayout() const { return useModelLayout_; }
  int32_t machineType() const { return machineType_; }
  const std::shared_ptr<MVRemote>& remote() const { return remote_; }
  // Ids of the keys without a place on the grid, in order.
  const std::shared_ptr<std::vector<std::string>>& customKeyContainer() const { return customKeyContainer_; }
  // The remote's macro keys (key type -90).
  const std::shared_ptr<KeyList>& macroKeyContainer() const { return macroKeyContainer_; }
  // The extended-keys key's container frame, in units and in points.
  const UnitRect& customKeyFrameUnits() const { return customKeyFrame_; }
  UnitRect customKeyFrame() const { return unitsToPoints(customKeyFrame_); }
  UnitRect unitsToPoints(const UnitRect& units) const;

  // ---- rules
  static int32_t getKeyGroupType(int32_t keyType);
  bool hasNumberKey() const;
  bool hasMacroKey() const;
  std::vector<int32_t> getNumberKeys() const;
  // The first key of the remote's list with this type, or null.
  std::shared_ptr<MVIrKey> findKeyByKeyType(int32_t keyType) const;
  // The first key whose id equals `keyId` ignoring case; null for an empty
  // or absent id.
  std::shared_ptr<MVIrKey> findKeyByKeyID(const std::optional<std::string>& keyId) const;
  // The place of a key type: the template place (or (0, 0)) when no saved
  // position is given or the template layout is shown, else the saved one.
  GridPoint getCoordinate(int32_t keyType, const std::shared_ptr<MVKeyPosition>& position) const;

  // ---- pieces (each also appends its container to containers())
  // Builds the key group of that type (2 to 11); nothing for any other value.
  std::optional<ContainerSpec> layoutGroup(int32_t groupType);
  ContainerSpec layoutKey(const std::shared_ptr<MVIrKey>& key);
  ContainerSpec layoutModelKey(const std::shared_ptr<MVIrKey>& key, const MVModelPosition& position);

  // ---- taps and pop-ups
  // The key a tap on a button reaches: by keyId for a single-key type, else
  // the first key of the tag's type; null when there is none.
  std::shared_ptr<MVIrKey> keyForButton(int32_t tag, const std::optional<std::string>& keyId) const;
  // Number-key pop-up buttons in pad order, (0.9 W − 40) ÷ 3 × 48 points.
  std::vector<PopupButtonSpec> numberPadButtons() const;
  // Extended-key pop-up buttons in list order: (D − 40) ÷ 3 on a phone,
  // (D − 50) ÷ 4 on a pad, × 44 points, D = 0.9 W.
  std::vector<PopupButtonSpec> extendedKeyButtons() const;
  // The titles of the keys `onSheet` on the extended-key sheet of a remote
  // whose keys are `keys`: their names as the remote's keys show them
  // together, two of one name numbered apart.
  static std::vector<std::string> extendedKeyTitles(const KeyList& keys, const KeyList& onSheet);
  // Edit mode: moves the key of the extended list to the grid (a single
  // key at its last saved place, else template place, else (0, 0); a group
  // key brings its whole group and every key of that group leaves the list).
  MovedOut moveOutOfExtendedKeys(const std::optional<std::string>& keyId);

  // ---- saving
  // Grid index of a point offset: nearest whole number of (points ÷ pace),
  // the quotient narrowed to single precision first.
  static int32_t gridIndex(double points, double pace);
  // The positions to write for the containers of the host view: tags 2 to
  // 11 through their group's saver, tags 1 and 12 or more by the first
  // button's key id, tag 0 skipped; one new row per key (screen 0,
  // orientation 0), keys found by the remote's key list.
  std::vector<std::shared_ptr<MVKeyPosition>> saveMapping(const std::vector<PlacedContainer>& placed) const;
  // Replaces the remote's saved layout by saveMapping(placed) in one store
  // transaction: on any failure nothing changes. Clears the keys' cached
  // positions on success. Whether it was saved.
  [[nodiscard]] bool saveLayout(const std::vector<PlacedContainer>& placed) const;
  // containers() as the host view holds them before any drag.
  std::vector<PlacedContainer> placedContainers() const;

 private:
  struct GridSize {
    int32_t cols;
    int32_t rows;
  };
  GridSize gridSize() const;
  void planLayout(const std::shared_ptr<MVRemote>& remote);
  void keepBelowReservedTop();
  void showModelLayout(const std::optional<std::string>& modelId);
  void showModelSpecialKey(const std::optional<std::string>& modelId);
  void addSpecialKey(int32_t keyType, const std::optional<std::string>& modelId, GridPoint fallback, double size,
                     KeyAction action, bool enabled = true);
  KeyButtonSpec keyButton(const std::shared_ptr<MVIrKey>& key, int32_t keyType, UnitRect frame) const;
  ContainerSpec& addContainer(ContainerSpec spec);
  std::string keyImage(int32_t keyType) const;
  std::shared_ptr<MVKeyPosition> savedPosition(int32_t keyType) const;
  GridPoint coordinateOfType(int32_t keyType) const;

  // key groups
  // The coordinate of `first`; when (0, 0), that of `second` moved back by
  // (dcol, drow), not below 0.
  GridPoint coordinateOfPair(int32_t first, int32_t second, int32_t dcol, int32_t drow) const;
  void layoutUpDown(int32_t up, int32_t down, const std::string& backImage, int32_t group);
  void layoutLeftRight(int32_t left, int32_t right, const std::string& backImage, int32_t group);
  void layoutGroupMenu();
  void layoutGroupSLR();
  KeyButtonSpec groupButton(int32_t keyType, UnitRect frame) const;
  void saveGroup(int32_t group, GridPoint at, std::vector<std::pair<int32_t, GridPoint>>& rows) const;

  double hostWidth_;
  double hostHeight_;
  double reservedTop_ = 0;
  double pace_;
  double factor_;
  bool isPad_;
  std::set<int32_t> groupSet_;
  std::shared_ptr<MVRemote> remote_;
  // The remote's keys' names read together, as the sheet reads them.
  mvkeynames::RemoteKeyNames keyNames_;
  std::optional<std::string> modelId_;
  bool useModelLayout_ = false;
  int32_t machineType_ = 0;
  std::shared_ptr<std::vector<std::string>> customKeyContainer_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<KeyList> macroKeyContainer_ = std::make_shared<KeyList>();
  UnitRect customKeyFrame_;
  std::vector<ContainerSpec> containers_;
};

}  // namespace remote
