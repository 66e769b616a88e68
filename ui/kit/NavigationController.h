// SPDX-License-Identifier: GPL-3.0-or-later
// The navigation stack: a 44-point bar at the top of the window and the top
// screen's view below it (or over the whole window while the bar is hidden).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/MainQueue.h"
#include "ui/kit/Control.h"
#include "ui/kit/ViewController.h"

namespace ui {

// The bar: back arrow (no text), left items, title (or title view), right items.
class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  explicit NavigationBar(Rect frame = {});

  Color barTintColor() const { return backgroundColor(); }
  Color tintColor() const { return tint_; }
  void setTintColor(const Color& c);
  Color titleColor() const { return titleColor_; }
  void setTitleColor(const Color& c);
  Font titleFont() const { return titleFont_; }
  void setTitleFont(const Font& f);

  // Shows `item`; `showBack` adds the back arrow, which calls `onBack`.
  void show(NavigationItem* item, bool showBack, std::function<void()> onBack);
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<Button> backButton() const { return backButton_; }
  // The buttons made for the left and right items, in order.
  const std::vector<ViewPtr>& leftViews() const { return leftViews_; }
  const std::vector<ViewPtr>& rightViews() const { return rightViews_; }

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  ViewPtr viewForItem(const BarButtonItemPtr& item);
  void refresh();

  Color tint_ = Color::rgba(0, 122 / 255.0, 1, 1);
  Color titleColor_ = Color::blackColor();
  Font titleFont_ = Font::boldSystem(17);
  NavigationItem* item_ = nullptr;
  bool showBack_ = false;
  std::function<void()> onBack_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> backButton_;
  ViewPtr titleView_;
  std::vector<ViewPtr> leftViews_, rightViews_;
};

class NavigationController : public ViewController {
 public:
  // Length of an animated push or pop, in seconds of main-queue time.
  static constexpr double kTransitionDuration = 0.35;

  NavigationController() = default;
  explicit NavigationController(ViewControllerPtr root);
  ~NavigationController() override;

  void didMake() override;

  void push(const ViewControllerPtr& controller, bool animated);
  // Answers the screen taken off, or nullptr when only the root is left.
  ViewControllerPtr pop(bool animated);
  std::vector<ViewControllerPtr> popToRoot(bool animated);
  std::vector<ViewControllerPtr> popTo(const ViewController* controller, bool animated);
  void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated);
  ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  ViewControllerPtr visibleViewController() const;
  const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
  bool isTransitioning() const { return static_cast<bool>(finish_); }
  // Ends a running transition at once.
  void finishTransition();

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated);
  std::shared_ptr<NavigationBar> navigationBar();
  // Kept as state; there is no edge gesture.
  bool interactivePopGestureEnabled() const { return interactivePop_; }
  void setInteractivePopGestureEnabled(bool enabled) { interactivePop_ = enabled; }

  void loadView() override;

 protected:
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated, bool pushing,
                  std::vector<ViewControllerPtr> removed);
  void layoutContent();
  void refreshBar();
  Rect contentFrame() const;

  std::vector<ViewControllerPtr> stack_;
  std::shared_ptr<NavigationBar> bar_;
  ViewPtr container_;
  bool barHidden_ = false;
  bool interactivePop_ = true;
  std::function<void()> finish_;
  platform::CancelHandle finishHandle_;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

// Pops the top screen of the front navigation stack under `root` (through
// presented screens and the screens shown inside containers): the innermost
// stack on the front path that holds more than its root screen. Nothing when
// there is none, or when its top screen hides the back button. Answers
// whether a screen was popped.
bool popFrontScreen(ViewController& root, bool animated);

// Shows the navigation bar when `screen` is itself a screen of its stack
// (not a child inside one), so a pushed screen always offers the way back
// even when the screen below hid the bar. Screens that keep the bar hidden
// simply do not call it.
void revealNavigationBar(ViewController& screen, bool animated);

}  // namespace ui
