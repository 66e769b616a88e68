// SPDX-License-Identifier: GPL-3.0-or-later
// The key layout engine: one per shown remote. It builds the remote's key
// buttons on a host view from the plan of KeyLayoutPlanner (template or saved
// layout, special keys, key groups), opens the number-key and extended-key
// pop-ups, reports touched keys to its delegate and writes the places of the
// host view's containers back to the store.
//
// Use:
//   auto layout = KeyGroupLayout::initWithParentView(hostView);
//   layout->setDelegate(screen);   // before showLayout; held weakly
//   layout->showLayout(remote);
//   ... edit mode: layout->setEditEnable(true); drag containers ...
//   if (!layout->saveLayout()) ... say the refusal ...
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "remote/KeyLayoutPlanner.h"
#include "remote/screens/KeyButton.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"
#include "ui/widgets/PopupView.h"

namespace remote {

// A container on the host view: one single key, one key group or one special
// key. Its tag tells which (1 single key, 2 to 11 the group type, 12 a special
// key, 0 not a key).
class LayoutContainerView : public ui::View {
 public:
  using ui::View::View;
};

// What the engine asks of the screen that shows it.
class KeyGroupLayoutDelegate {
 public:
  virtual ~KeyGroupLayoutDelegate() = default;

  // A key was touched and is to be sent.
  virtual void onRequestSendKeySignal(const std::shared_ptr<MVIrKey>& /*key*/) {}
  // In edit mode a key left the extended keys for the grid.
  virtual void onKeyMovedOutFromMore(const std::shared_ptr<MVIrKey>& /*key*/) {}

  // The pan recogniser of every single-key and group container.
  virtual void panKeyGroupMove(ui::PanGestureRecognizer& recognizer) = 0;
  // The favourites key.
  virtual void btnFavorites(KeyButton& button) = 0;
  // The Volume group's buttons: touch down, and touch up or cancel.
  virtual void volumeTouchBegin(KeyButton& button) = 0;
  virtual void volumeTouchEnd(KeyButton& button) = 0;
  // Its view hosts the pop-ups; none opens without one.
  virtual ui::NavigationController* navigationController() const = 0;
};

class KeyGroupLayout : public std::enable_shared_from_this<KeyGroupLayout> {
 public:
  // An engine over `parentView` with empty lists; pace and factor from the
  // device profile.
  static std::shared_ptr<KeyGroupLayout> initWithParentView(const ui::ViewPtr& parentView);

  // Builds the whole layout of `remote` on the host view. The delegate must be
  // set first: without one the misuse is reported and nothing is built.
  void showLayout(const std::shared_ptr<MVRemote>& remote);
  // No key above this line of the host (points), as KeyLayoutPlanner says;
  // for the layouts built after it is set.
  void setReservedTop(double points) { reservedTop_ = points; }
  // Replaces the remote's saved layout by the places of the host view's
  // containers, all or nothing. Whether it was saved.
  [[nodiscard]] bool saveLayout();
  // Closes both pop-ups (harmless for one that is not open).
  void dismissPopupView();
  // The extended-key button ("…") is live while its list holds a key; call
  // after the list changed.
  void updateExtendedKeysButton();

  // While set, only the keys of these types are drawn live (an air
  // conditioner switched off takes its power key and its timer only): every
  // other key, the number pad and the extended keys are drawn disabled, the
  // favourites key stays. nullopt: each key as its codes say.
  void setLiveKeyTypes(std::optional<std::set<int32_t>> types);

  // ---- button actions
  void onKeyClicked(KeyButton& button);
  void onKeyClickedInContainer(KeyButton& button);
  void btnNumberClicked(KeyButton& button);
  void btnMoreClicked(KeyButton& button);

  // The buttons of the extended-key sheet, laid out with their titles (two
  // titles the cut would show alike cut in the middle); not yet wired.
  static std::vector<std::shared_ptr<KeyButton>> extendedKeySheetButtons(const std::vector<PopupButtonSpec>& specs);

  // The pressed state of a key image.
  static ui::Image highlightedImage(const ui::Image& image);

  // ---- accessors
  std::shared_ptr<KeyGroupLayoutDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<KeyGroupLayoutDelegate>& delegate) { delegate_ = delegate; }
  bool editEnable() const { return editEnable_; }
  // Edit mode offers only keys that have a code for moving: a single key or
  // a key group with no key of the remote (drawn dimmed from the template)
  // hides while editing, since Save keeps no place for it; leaving edit mode
  // shows it again.
  void setEditEnable(bool enable);
  bool useModelLayout() const { return planner_.useModelLayout(); }
  int32_t machineType() const { return planner_.machineType(); }
  double pace() const { return planner_.pace(); }
  double factor() const { return planner_.factor(); }
  const std::shared_ptr<MVRemote>& remote() const { return planner_.remote(); }
  const std::shared_ptr<std::vector<std::string>>& customKeyContainer() const {
    return planner_.customKeyContainer();
  }
  const std::shared_ptr<KeyLayoutPlanner::KeyList>& macroKeyContainer() const { return planner_.macroKeyContainer(); }
  ui::Rect customKeyFrame() const;
  ui::ViewPtr layoutView() const { return layoutView_.lock(); }
  const std::shared_ptr<ui::PopupView>& popupViewNums() const { return popupViewNums_; }
  const std::shared_ptr<ui::PopupView>& popupViewCustoms() const { return popupViewCustoms_; }
  const KeyLayoutPlanner& planner() const { return planner_; }

  explicit KeyGroupLayout(const ui::ViewPtr& parentView);

 private:
  void addContainer(ui::View& host, const ContainerSpec& spec);
  void hideCodelessContainers(bool hide);
  // A key of the layout; one in a pad ring (`inRing`) is dimmed as a whole key.
  KeyButtonPtr makeButton(const KeyButtonSpec& spec, bool inRing);
  void wire(KeyButton& button, KeyAction action, bool volumeTouches);
  // A key button drawn live as its codes say (`own`) and as the live key
  // types allow; kept to be drawn again when they change.
  void keepKeyButton(const KeyButtonPtr& button, bool own);
  bool liveType(int32_t keyType) const { return !liveKeyTypes_ || liveKeyTypes_->count(keyType) > 0; }
  // Opens a pop-up over the delegate's navigation controller's view.
  std::shared_ptr<ui::PopupView> openPopup(const std::string& titleKey, std::vector<ui::ViewPtr> content);

  ui::WeakView layoutView_;
  std::weak_ptr<KeyGroupLayoutDelegate> delegate_;
  bool editEnable_ = false;
  KeyLayoutPlanner planner_;
  double reservedTop_ = 0;
  std::shared_ptr<ui::PopupView> popupViewNums_;
  std::shared_ptr<ui::PopupView> popupViewCustoms_;
  std::vector<std::weak_ptr<KeyButton>> extendedKeyButtons_;
  std::vector<std::pair<std::weak_ptr<KeyButton>, bool>> keyButtons_;
  std::optional<std::set<int32_t>> liveKeyTypes_;
};

}  // namespace remote
