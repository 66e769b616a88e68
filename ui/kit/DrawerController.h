// SPDX-License-Identifier: GPL-3.0-or-later
// A side-drawer container: a centre screen in front and a left drawer screen
// behind it. Opening slides the centre to the right and uncovers the drawer,
// by call (animated or not) or by the gestures its masks allow.
#pragma once

#include <functional>
#include <memory>

#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ViewController.h"

namespace ui {

namespace drawer_gesture {  // open/close gesture mask bits
inline constexpr int None = 0, PanningNavigationBar = 2, PanningCenterView = 4, BezelPanningCenterView = 8,
                     TapNavigationBar = 16, TapCenterView = 32, PanningDrawerView = 64;
}  // namespace drawer_gesture

class DrawerController : public ViewController {
 public:
  using Completion = std::function<void(bool finished)>;

  // How long a full open or close animation takes, in seconds.
  static constexpr double kAnimationDuration = 0.3;
  // How far from the centre view's left edge a bezel pan may start.
  static constexpr double kBezelRange = 20;
  static constexpr double kDefaultMaximumLeftDrawerWidth = 280;

  DrawerController(ViewControllerPtr center, ViewControllerPtr leftDrawer);
  ~DrawerController() override;

  ViewControllerPtr centerViewController() const;
  ViewControllerPtr leftDrawerViewController() const;
  void setMaximumLeftDrawerWidth(double width);
  double maximumLeftDrawerWidth() const;
  double visibleLeftDrawerWidth() const;
  void setShouldStretchDrawer(bool stretch);
  bool shouldStretchDrawer() const;
  void setOpenDrawerGestureModeMask(int mask);
  int openDrawerGestureModeMask() const;
  void setCloseDrawerGestureModeMask(int mask);
  int closeDrawerGestureModeMask() const;
  void openLeftDrawer(bool animated, Completion completion = {});
  void closeDrawer(bool animated, Completion completion = {});
  void toggleLeftDrawer(bool animated, Completion completion = {});
  // While the drawer moves (pans and animations): the visible fraction 0..1.
  void setDrawerVisualStateBlock(std::function<void(DrawerController&, double fraction)> block);
  // After a drawer gesture (pan released, tap) has finished moving it.
  void setGestureCompletionBlock(std::function<void(DrawerController&)> block);
  // Asked as a pan on the closed drawer's centre would begin: false leaves
  // the drag to the centre screen (one that moves things itself).
  void setShouldOpenByGesture(std::function<bool()> allowed) { shouldOpen_ = std::move(allowed); }

  bool isLeftDrawerOpen() const { return visible_ > 0; }
  // Escape closes an open drawer as a tap beside it does (the gesture
  // completion block runs).
  bool closeForEscape() override;

  void loadView() override;
  void viewDidLoad() override;

 protected:
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  class ContainerView;
  friend class ContainerView;

  void layoutContainer();
  void placeViews();
  void setVisibleWidth(double width, bool report);
  void moveTo(double target, bool animated, bool fromGesture, Completion completion);
  void onPan(PanGestureRecognizer& pan);
  void onTap(TapGestureRecognizer& tap);
  bool panMayBegin(View* touched, Point windowPoint) const;
  bool tapMayBegin(View* touched, Point windowPoint) const;
  View* centerNavigationBar() const;
  void reportFraction();

  ViewControllerPtr center_;
  ViewControllerPtr left_;
  double maxLeft_ = kDefaultMaximumLeftDrawerWidth;
  double visible_ = 0;
  bool stretch_ = false;
  int openMask_ = drawer_gesture::None;
  int closeMask_ = drawer_gesture::None;
  std::function<void(DrawerController&, double)> visualState_;
  std::function<void(DrawerController&)> gestureCompletion_;
  std::function<bool()> shouldOpen_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  ViewPtr centerContainer_;
  ViewPtr drawerContainer_;
  double panStartVisible_ = 0;
  unsigned moveGeneration_ = 0;
};

using DrawerControllerPtr = std::shared_ptr<DrawerController>;

}  // namespace ui
