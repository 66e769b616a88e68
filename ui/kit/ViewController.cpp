// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ViewController.h"

#include <algorithm>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Misuse.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Timer.h"
#include "ui/kit/Window.h"

namespace ui {

// ------------------------------------------------------------ BarButtonItem

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(SystemItem item, Action action) {
  // The item goes out as a shared_ptr because trigger() locks weak_from_this() to hold it while
  // its action runs.
  auto b = std::make_shared<BarButtonItem>();
  // title_ stays empty, so title() looks up the text on each call until setTitle gives an explicit
  // one.
  b->systemItem_ = item;
  b->action_ = std::move(action);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, Action action) {
  auto b = std::make_shared<BarButtonItem>();
  b->title_ = title;
  b->action_ = std::move(action);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(const Image& image, Action action) {
  auto b = std::make_shared<BarButtonItem>();
  b->image_ = image;
  b->action_ = std::move(action);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(ViewPtr view) {
  auto b = std::make_shared<BarButtonItem>();
  // No action is stored, so trigger() does nothing for such an item unless setAction is called
  // later.
  b->customView_ = std::move(view);
  return b;
}

std::string BarButtonItem::title() const {
  // An explicit title wins over the system one: an Edit item after setTitle("Done") answers
  // "Done". editButtonItem relies on this to relabel its item.
  if (!title_.empty() || systemItem_ == SystemItem::None) return title_;
  switch (systemItem_) {
    case SystemItem::Done: return platform::localized("Done");
    case SystemItem::Cancel: return platform::localized("Cancel");
    case SystemItem::Edit: return platform::localized("Edit");
    case SystemItem::Save: return platform::localized("Save");
    case SystemItem::Add: return "+";
    default: return title_;
  }
}

// Notifies the bar even when the value is unchanged, as the other setters defined here do;
// setAction and setTag notify nobody.
void BarButtonItem::setTitle(const std::string& title) {
  title_ = title;
  if (onChange) onChange();
}

void BarButtonItem::setImage(const Image& image) {
  image_ = image;
  if (onChange) onChange();
}

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (onChange) onChange();
}

void BarButtonItem::setTintColor(const Color& c) {
  tint_ = c;
  if (onChange) onChange();
}

void BarButtonItem::trigger() {
  if (!enabled_ || !action_) return;
  // The action may drop the last outside reference to this item, so keep holds it until the call
  // ends. lock() gives null instead of throwing when no shared_ptr owns the item.
  auto keep = weak_from_this().lock();
  // Runs a copy, because the action may call setAction on this item and so destroy the function
  // stored in action_ while it runs.
  Action action = action_;
  try {
    // An exception thrown by the action ends here and does not reach the caller of trigger().
    action(*this);
  } catch (...) {
  }
}

// ------------------------------------------------------------ NavigationItem

void NavigationItem::changed() {
  if (onChange) onChange();
}

void NavigationItem::setTitle(const std::string& title) {
  title_ = title;
  changed();
}

void NavigationItem::setTitleView(ViewPtr view) {
  titleView_ = std::move(view);
  changed();
}

// A null item empties the left side. The plural setter stores its list as given, so it replaces
// everything set here before.
void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item) {
  left_.clear();
  if (item) left_.push_back(std::move(item));
  changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items) {
  left_ = std::move(items);
  changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item) {
  right_.clear();
  if (item) right_.push_back(std::move(item));
  changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items) {
  right_ = std::move(items);
  changed();
}

BarButtonItemPtr NavigationItem::backBarButtonItem() const { return BarButtonItem::withTitle(""); }

void NavigationItem::setHidesBackButton(bool hides) {
  hidesBack_ = hides;
  changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool value) {
  supplement_ = value;
  changed();
}

// ------------------------------------------------------------ ViewController

ViewController::ViewController() = default;

ViewController::~ViewController() {
  for (auto& child : children_) child->parent_.reset();
}

// Order matters: view_ is set before viewDidLoad, so viewDidLoad can call view() and get the view
// at once. During loadView it is still null, so an override that calls view() before setting one
// would enter loadView again.
ViewPtr ViewController::view() {
  if (!view_) {
    loadView();
    // An override of loadView may leave view_ null; a plain view of the device's size then stands
    // in, so the code below can rely on a view.
    if (!view_) {
      const auto profile = platform::deviceProfile();
      view_ = make<View>(Rect(0, 0, profile.width, profile.height));
    }
    // The controller owns the view and the view keeps these hooks, so a strong capture would form
    // a cycle that keeps both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    view_->setViewController(weak);
    view_->setLayoutHooks(
        [weak] {
          if (auto self = weak.lock()) self->viewWillLayoutSubviews();
        },
        [weak] {
          if (auto self = weak.lock()) self->viewDidLayoutSubviews();
        });
    viewDidLoad();
  }
  return view_;
}

// view() tests only view_, so a view set here outside loadView counts as loaded: a later view()
// returns it without running loadView or viewDidLoad.
void ViewController::setView(ViewPtr view) {
  view_ = std::move(view);
  if (view_) view_->setViewController(weak_from_this());
}

void ViewController::dispatchCustomEvent(const std::string& name, const CustomEventInfo& info) {
  // A presented screen covers the window: its events go to its presenter.
  if (presenting_) return presenting_->dispatchCustomEvent(name, info);
  // Reads view_ instead of calling view(), so passing an event on never loads a view.
  if (view_) {
    if (View* above = view_->superview()) return above->dispatchCustomEvent(name, info);
  }
  if (auto parent = parentViewController()) parent->dispatchCustomEvent(name, info);
}

std::shared_ptr<View> screenView(Color color) {
  const auto profile = platform::deviceProfile();
  auto view = make<View>(Rect(0, 0, profile.width, profile.height));
  view->setBackgroundColor(color);
  return view;
}

void ViewController::loadView() { view_ = screenView(Color::whiteColor()); }

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  // Titles flow one way, from the screen to its item: setting the title on the NavigationItem
  // itself leaves title_ as it was.
  navigationItem().setTitle(title);
}

NavigationItem& ViewController::navigationItem() {
  if (!navigationItem_) {
    navigationItem_ = std::make_unique<NavigationItem>();
    navigationItem_->setTitle(title_);
  }
  return *navigationItem_;
}

// The walk starts at the parent, so a NavigationController asked this answers an enclosing one or
// null, never itself. Each step holds a lock on the current ancestor, but the returned raw pointer
// owns nothing.
NavigationController* ViewController::navigationController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto* nav = dynamic_cast<NavigationController*>(p.get())) return nav;
  return nullptr;
}

std::shared_ptr<NavigationController> ViewController::navigationControllerPtr() const {
  NavigationController* nav = navigationController();
  return nav ? std::static_pointer_cast<NavigationController>(nav->shared_from_this()) : nullptr;
}

// Null, the screen itself and a child already here are ignored. A child of another parent leaves
// that one first, with its didMoveToParentViewController(nullptr), so during
// willMoveToParentViewController it has no parent.
void ViewController::addChildViewController(const ViewControllerPtr& child) {
  if (!child || child.get() == this) return;
  if (child->parent_.lock().get() == this) return;
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  child->parent_ = weak_from_this();
  children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last reference to this screen; keep lets it survive the erase
  // and the callback below.
  auto keep = shared_from_this();
  auto& list = parent->children_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  // Cleared before the callback, so parentViewController() is already null inside
  // didMoveToParentViewController.
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

// A child takes part only when its view is loaded and sits in this screen's view tree. The result
// is a new vector, so callbacks may add or remove children while a caller loops over it.
std::vector<ViewControllerPtr> ViewController::appearanceChildren() const {
  std::vector<ViewControllerPtr> out;
  for (const auto& child : children_)
    if (child->isViewLoaded() && view_ && child->view_->isDescendantOf(view_.get())) out.push_back(child);
  return out;
}

// Moves the state to Appearing or Disappearing; endAppearanceTransition completes it. A repeated
// begin in the same direction returns before any callback, while one in the opposite direction
// turns a running transition around.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = weak_from_this().lock();
  transitionAnimated_ = animated;
  if (appearing) {
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    // Loading first makes viewDidLoad run before viewWillAppear and gives appearanceChildren a
    // view to test against.
    view();
    appearance_ = Appearance::Appearing;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
  // The children are gathered after this screen's own callback, so a child whose view was added in
  // viewWillAppear is included.
  for (auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

// The direction comes from the state, not from the caller. With no transition open it returns
// without reaching the children, so a second end call is harmless.
void ViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(transitionAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(transitionAnimated_);
  } else {
    return;
  }
  for (auto& child : appearanceChildren()) child->endAppearanceTransition();
}

// Overrides need to call this one, or isEditing() and the Edit / Done title stop following the
// mode.
void ViewController::setEditing(bool editing, bool) {
  editing_ = editing;
  if (editItem_) editItem_->setTitle(editing ? platform::localized("Done") : platform::localized("Edit"));
}

BarButtonItemPtr ViewController::editButtonItem() {
  if (!editItem_) {
    // The screen owns the item and the item owns this action, so the capture is weak to avoid a
    // cycle. The toggle goes through the virtual setEditing, so overrides see taps too.
    std::weak_ptr<ViewController> weak = weak_from_this();
    editItem_ = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Edit, [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->setEditing(!self->isEditing(), true);
    });
    // The item may be made while editing is already on, so its title starts from the current
    // state.
    editItem_->setTitle(editing_ ? platform::localized("Done") : platform::localized("Edit"));
  }
  return editItem_;
}

void ViewController::performSegue(const std::string& identifier, std::any sender) {
  StoryboardSegue segue{identifier, this,
                        Storyboard::instantiateSegueDestination(storyboardName_, storyboardIdentifier_, identifier)};
  if (!segue.destination) {
    reportMisuse("segue \"" + identifier + "\" of \"" + storyboardIdentifier_ + "\" in \"" + storyboardName_ +
                 "\" is not registered");
    return;
  }
  auto keep = weak_from_this().lock();
  // The segue is passed by reference, so prepareForSegue can set up the destination or replace it;
  // what it leaves there is pushed. Without a navigation controller nothing is pushed.
  prepareForSegue(segue, sender);
  if (auto* navigation = navigationController()) navigation->push(segue.destination, true);
}

void ViewController::presentViewController(const ViewControllerPtr& controller, bool animated,
                                           std::function<void()> completion) {
  // One presented screen at a time: a second request is ignored, and its completion is not called.
  if (!controller || presented_) return;
  Window* window = Application::sharedApplication().keyWindow();
  if (!window && view_) window = view_->window();
  // Both links are set before view() loads the screen, so its viewDidLoad can already see its
  // presenter.
  presented_ = controller;
  controller->presenting_ = this;
  ViewPtr v = controller->view();
  if (window) {
    const Rect b = window->bounds();
    v->setFrame(b);
    window->addOverlay(v);
  }
  controller->beginAppearanceTransition(true, animated);
  // Holds the controller, so it lives until its transition ends, even if it is dismissed within
  // the 0.35 seconds.
  auto finish = [controller, completion = std::move(completion)] {
    controller->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated)
    runAfter(0.35, finish);
  else
    finish();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // Sent to the presented screen, it asks its presenter.
  if (!presented_ && presenting_) {
    presenting_->dismissViewController(animated, std::move(completion));
    return;
  }
  if (!presented_) return;
  // The local pointer keeps the screen alive while both links are cut, so during its
  // viewWillDisappear this presenter is already free to present again.
  ViewControllerPtr controller = std::move(presented_);
  presented_.reset();
  controller->presenting_ = nullptr;
  controller->beginAppearanceTransition(false, animated);
  auto finish = [controller, completion = std::move(completion)] {
    // The view leaves the window only at the end, so it stays visible during an animated dismissal
    // and is gone before viewDidDisappear.
    if (controller->isViewLoaded()) controller->view()->removeFromSuperview();
    controller->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated)
    runAfter(0.35, finish);
  else
    finish();
}

// The ui:: prefix picks the free function; without it the method would call itself.
int ViewController::supportedInterfaceOrientations() const { return ui::supportedInterfaceOrientations(); }

bool ViewController::shouldAutorotate() const { return ui::shouldAutorotate(); }

}  // namespace ui
