// SPDX-License-Identifier: GPL-3.0-or-later
// Screens: a view controller owns one view (made lazily) and has a lifecycle
// on the window's one navigation stack.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/Image.h"
#include "ui/kit/View.h"

namespace ui {

class NavigationController;
class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

// An item of a navigation bar: a system item, a title, an image or a view.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  enum class SystemItem { None = -1, Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4 };
  using Action = std::function<void(BarButtonItem&)>;

  static std::shared_ptr<BarButtonItem> withSystemItem(SystemItem item, Action action = {});
  static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, Action action = {});
  static std::shared_ptr<BarButtonItem> withImage(const Image& image, Action action = {});
  static std::shared_ptr<BarButtonItem> withCustomView(ViewPtr view);

  SystemItem systemItem() const { return systemItem_; }
  // The shown title (system items: "Done", "Cancel", "Edit" ... through the
  // string table).
  std::string title() const;
  void setTitle(const std::string& title);
  Image image() const { return image_; }
  void setImage(const Image& image);
  ViewPtr customView() const { return customView_; }
  void setAction(Action action) { action_ = std::move(action); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  Color tintColor() const { return tint_; }
  void setTintColor(const Color& c);
  // What a tap does.
  void trigger();

  // For the bar: called when the item changes.
  std::function<void()> onChange;

 private:
  SystemItem systemItem_ = SystemItem::None;
  std::string title_;
  Image image_;
  ViewPtr customView_;
  Action action_;
  bool enabled_ = true;
  int tag_ = 0;
  Color tint_ = Color::clearColor();  // clear: the bar's tint
};
using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

class NavigationItem {
 public:
  std::string title() const { return title_; }
  void setTitle(const std::string& title);
  ViewPtr titleView() const { return titleView_; }
  void setTitleView(ViewPtr view);
  BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  void setLeftBarButtonItem(BarButtonItemPtr item);
  const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items);
  BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setRightBarButtonItem(BarButtonItemPtr item);
  const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<BarButtonItemPtr> items);
  // The back item shown on the screen above: always an arrow without text
  // (a new item with the empty title "", on every call).
  BarButtonItemPtr backBarButtonItem() const;
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool hides);
  bool leftItemsSupplementBackButton() const { return supplement_; }
  void setLeftItemsSupplementBackButton(bool value);

  std::function<void()> onChange;

 private:
  void changed();
  std::string title_;
  ViewPtr titleView_;
  std::vector<BarButtonItemPtr> left_, right_;
  bool hidesBack_ = false;
  bool supplement_ = false;
};

// A transition of a storyboard: from the screen that performs it to a new
// destination screen, pushed on the source's navigation stack.
struct StoryboardSegue {
  std::string identifier;
  ViewController* source = nullptr;
  ViewControllerPtr destination;
};

// A view the size of the device's screen on `color`: the root view a screen
// makes in its loadView.
std::shared_ptr<View> screenView(Color color);

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();

  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  std::weak_ptr<ViewController> weakSelf() { return weak_from_this(); }
  // Called once by ui::make after construction.
  virtual void didMake() {}

  // ---- the view
  ViewPtr view();  // loads it on first use: loadView, then viewDidLoad
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(ViewPtr view);
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  // Appearance transitions, forwarded to the children that are on screen.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }
  bool isOnScreen() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }

  // ---- identity and navigation
  std::string title() const { return title_; }
  void setTitle(const std::string& title);
  NavigationItem& navigationItem();
  // The nearest navigation controller among this screen and its ancestors.
  NavigationController* navigationController() const;
  std::shared_ptr<NavigationController> navigationControllerPtr() const;
  ViewControllerPtr parentViewController() const { return parent_.lock(); }
  const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
  // Adds a child (calls its willMoveToParentViewController(this)); the
  // caller adds its view and calls didMoveToParentViewController.
  void addChildViewController(const ViewControllerPtr& child);
  // Removes it from its parent (calls didMoveToParentViewController(nullptr)).
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
  bool isMovingFromParentViewController() const { return movingFrom_; }
  bool isMovingToParentViewController() const { return movingTo_; }
  void setMovingFromParent(bool value) { movingFrom_ = value; }
  void setMovingToParent(bool value) { movingTo_ = value; }

  // ---- custom events up the responder chain
  // By default handed on to the presenting screen, else to the superview of
  // this screen's view, else to the parent screen; dropped at the end. A
  // screen that handles events overrides this and does not forward.
  virtual void dispatchCustomEvent(const std::string& name, const CustomEventInfo& info);

  // ---- the desktop's Escape key
  // Asked, from the window's root screen towards the screen in front, before
  // Escape pops a screen: a screen (or container) in a state that Escape
  // leaves (an open drawer, a mode with a Cancel) leaves it and answers true.
  // See Window::handleEscape.
  virtual bool closeForEscape() { return false; }

  // ---- editing
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // An Edit / Done item that toggles editing.
  BarButtonItemPtr editButtonItem();

  // ---- storyboards (set only when made from one)
  // Makes the destination of the segue registered for this screen's
  // storyboard scene, calls prepareForSegue and pushes the destination,
  // animated, on this screen's navigation stack. An unknown segue is
  // reported as a misuse and does nothing.
  void performSegue(const std::string& identifier, std::any sender = {});
  // Called before the destination of a segue is pushed.
  virtual void prepareForSegue(StoryboardSegue& /*segue*/, const std::any& /*sender*/) {}
  const std::string& storyboardName() const { return storyboardName_; }
  const std::string& storyboardIdentifier() const { return storyboardIdentifier_; }
  void setStoryboard(std::string name, std::string identifier) {
    storyboardName_ = std::move(name);
    storyboardIdentifier_ = std::move(identifier);
  }

  // ---- modal presentation: the screen covers the window in front of it
  void presentViewController(const ViewControllerPtr& controller, bool animated,
                             std::function<void()> completion = {});
  void dismissViewController(bool animated, std::function<void()> completion = {});
  ViewControllerPtr presentedViewController() const { return presented_; }
  ViewController* presentingViewController() const { return presenting_; }

  // ---- state only
  virtual int supportedInterfaceOrientations() const;
  virtual bool shouldAutorotate() const;
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool v) { hidesBottomBar_ = v; }

 protected:
  // Children that take part in this screen's appearance transitions.
  virtual std::vector<ViewControllerPtr> appearanceChildren() const;
  // Gives `input` (a field, a text view, a search bar) the keys the first
  // time the screen shows, so that what the user types at once lands in
  // it; a later showing leaves the focus where the user put it. Called as
  // the screen starts to show, or once it shows where the screen before
  // lets go of the keyboard as this one comes in.
  template <class Input>
  void focusOnFirstShowing(Input& input) {
    if (!focusedOnFirstShowing_) focusedOnFirstShowing_ = input.becomeFirstResponder();
  }

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  ViewPtr view_;
  std::string title_;
  std::unique_ptr<NavigationItem> navigationItem_;
  std::weak_ptr<ViewController> parent_;
  std::vector<ViewControllerPtr> children_;
  Appearance appearance_ = Appearance::Disappeared;
  bool transitionAnimated_ = false;
  bool movingFrom_ = false;
  bool movingTo_ = false;
  bool editing_ = false;
  BarButtonItemPtr editItem_;
  std::string storyboardName_;
  std::string storyboardIdentifier_;
  ViewControllerPtr presented_;
  ViewController* presenting_ = nullptr;
  bool hidesBottomBar_ = false;
  bool focusedOnFirstShowing_ = false;
};

}  // namespace ui
