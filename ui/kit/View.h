// SPDX-License-Identifier: GPL-3.0-or-later
// The view: a QWidget with a floating-point frame, held by std::shared_ptr
// like a phone view (its superview holds it, callers may hold it too; Qt's
// parent ownership never deletes it).
#pragma once

#include <QWidget>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/Geometry.h"

namespace platform {
class CancelHandle;
}

namespace ui {

class Painter;
class Window;
class GestureRecognizer;
class Timer;

class ViewController;
class View;
using ViewPtr = std::shared_ptr<View>;
using WeakView = std::weak_ptr<View>;
using CustomEventInfo = std::map<std::string, std::any>;

// Makes a view (or any kit object held by shared_ptr) and runs its didMake()
// hook, where it may hand out weak references to itself.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  object->didMake();
  return object;
}

class View : public QWidget, public std::enable_shared_from_this<View> {
 public:
  explicit View(Rect frame = {});
  ~View() override;

  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Called once by ui::make after construction; weakFromThis works here.
  virtual void didMake() {}

  // ---- geometry (points; every computation reads the float frame)
  Rect frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return {boundsOrigin_, frame_.size}; }
  void setBounds(const Rect& bounds);
  void setBoundsOrigin(Point origin);
  Point center() const { return frame_.center(); }
  void setCenter(Point center);
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // Converts between this view's bounds and another view's (nullptr: the
  // window's coordinates, i.e. those of the root of this view's tree).
  Point convertPoint(Point p, const View* to) const;
  Point convertPointFrom(Point p, const View* from) const;
  Rect convertRect(const Rect& r, const View* to) const;
  Rect convertRectFrom(const Rect& r, const View* from) const;

  // ---- look
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& color);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool isUserInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool enabled) { interaction_ = enabled; }
  bool clipsToBounds() const { return clips_; }
  void setClipsToBounds(bool clips) { clips_ = clips; }
  // Whether a notice about a text input on this view keeps clear of the
  // whole of it (a dialog's card: its field and its buttons), not of the
  // input alone, and a notice shown in a view holding it keeps clear of it
  // (HudTextToast).
  bool keepsNoticesClear() const { return keepsNoticesClear_; }
  void setKeepsNoticesClear(bool keeps) { keepsNoticesClear_ = keeps; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  Color borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color);
  struct Shadow {
    Color color = Color::blackColor();
    double radius = 3;
    double opacity = 0;
    Size offset{0, -3};
  };
  void setShadow(const Color& color, double radius, double opacity, Size offset);
  const Shadow& shadow() const { return shadow_; }
  // Rotation of the drawn content about the centre, in radians (animatable;
  // subviews are not turned).
  double rotation() const { return rotation_; }
  void setRotation(double radians);
  // The product of this view's and its ancestors' alpha as drawn now.
  double effectiveAlpha() const;

  // ---- tree
  void addSubview(const ViewPtr& view);
  void insertSubview(const ViewPtr& view, size_t index);
  void insertSubviewBelow(const ViewPtr& view, const View* sibling);
  void insertSubviewAbove(const ViewPtr& view, const View* sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  const std::vector<ViewPtr>& subviews() const { return subviews_; }  // back to front
  View* superview() const { return superview_; }
  ViewPtr superviewPtr() const;
  // The window this view is in, or nullptr.
  Window* window() const;
  bool isDescendantOf(const View* view) const;
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // Depth first, the view itself first.
  View* viewWithTag(int tag);
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  // Depth first, the view itself first.
  View* viewWithIdentifier(const std::string& identifier);
  ViewPtr sharedPtr() { return shared_from_this(); }
  WeakView weakPtr() { return weak_from_this(); }

  // ---- hooks
  virtual void layoutSubviews() {}
  // Called around layoutSubviews (a screen's will/did-layout callbacks).
  void setLayoutHooks(std::function<void()> willLayout, std::function<void()> didLayout) {
    willLayout_ = std::move(willLayout);
    didLayout_ = std::move(didLayout);
  }
  void setNeedsLayout();
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }
  // Draws the content over the background, in bounds coordinates.
  virtual void draw(Painter& painter, const Rect& rect);
  void setNeedsDisplay();
  virtual bool pointInside(Point p) const;
  // The front-most view under `p` (bounds coordinates), or nullptr.
  virtual View* hitTest(Point p);
  // Called when the view moved into or out of a window / superview.
  virtual void didMoveToWindow() {}
  virtual void didMoveToSuperview() {}
  virtual void willRemoveSubview(View*) {}
  // Called once `view` has left this view's subviews.
  virtual void didRemoveSubview(View*) {}
  // Whether the view, while shown, holds what lies behind it: no key, click
  // or keyboard focus reaches a view behind it (an alert, an action sheet, a
  // pop-up menu). See Window::isHeldBack.
  virtual bool holdsWhatIsBehind() const { return false; }

  // ---- touches the view handles itself (controls): a touch whose hit view
  // is inside a view that wants touches belongs to that view. Points are in
  // the view's bounds coordinates.
  virtual bool wantsTouches() const { return false; }
  // Whether a drag that begins on this view (when it owns the touch) stays
  // its own: the pans and other recognisers of its ancestors do not see it.
  virtual bool keepsDrags() const { return false; }
  virtual void touchBegan(Point) {}
  virtual void touchMoved(Point) {}
  virtual void touchEnded(Point) {}
  virtual void touchCancelled() {}
  // A wheel turn over the view; answers whether it was used.
  virtual bool handleWheel(double /*dx*/, double /*dy*/) { return false; }
  // A pinch over the view (a touchpad's zoom gesture): the distance between
  // the fingers grew by `factor` (below 1: they came closer); answers
  // whether it was used.
  virtual bool handlePinch(double /*factor*/) { return false; }
  // The desktop's Escape key while this view is in front in the window (a
  // pop-up, menu, action sheet or alert): it closes as its cancel choice, or
  // without a choice where it has none, and answers true. Views that do not
  // close on Escape answer false (the default). See Window::handleEscape.
  virtual bool closeForEscape() { return false; }

  // ---- custom events up the responder chain
  // A named event with its user info (key -> any value: a message, a cell).
  // The root view of a screen hands it to its screen, any other view to its
  // superview; at the end of the chain it is dropped. Views that handle
  // events override this and do not forward.
  virtual void dispatchCustomEvent(const std::string& name, const CustomEventInfo& info);
  // The screen whose root view this is, or nullptr.
  std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }
  void setViewController(std::weak_ptr<ViewController> controller) { viewController_ = std::move(controller); }

  // ---- gestures
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // ---- layer animations: endless rotations and other named states
  // Adds an endless rotation under `key` (one turn per `periodSeconds`)
  // unless one is there already. It turns on frame ticks only while the
  // animator interpolates.
  void addRotationAnimation(const std::string& key, double periodSeconds);
  bool hasAnimation(const std::string& key) const;
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::vector<std::string> animationKeys() const;

  // ---- for the animator: what is drawn while an animation runs
  struct Presentation {
    std::optional<Rect> frame;
    std::optional<double> alpha;
    std::optional<Color> background;
    std::optional<double> rotation;
  };
  Presentation& presentation() { return presentation_; }
  void presentationChanged();
  // Frame as drawn now (the presentation's, else the model's).
  Rect presentedFrame() const { return presentation_.frame.value_or(frame_); }

  // The window coordinates of this view's bounds origin.
  Point originInWindow() const;

 protected:
  // The angle of the endless rotations moved on (ticks while interpolating).
  // By default the content turns; a view may turn only a part of it.
  virtual void spinChanged(double angle);
  void paintEvent(QPaintEvent* event) override;
  // Places the widget at the rounding of each float edge (window-wide, so
  // neighbours share pixel edges), and its subtree.
  void placeWidget();
  void placeSubtree();
  void attachWidgetTo(View* parent);
  void restack();
  void notifyMovedToWindow();
  void setSuperviewInternal(View* view) { superview_ = view; }

 private:
  friend class Window;
  void scheduleLayout();
  void updateSubtree();
  void rotationTick();

  Rect frame_;
  Point boundsOrigin_;
  Color background_ = Color::clearColor();
  double alpha_ = 1;
  bool hidden_ = false;
  bool interaction_ = true;
  bool clips_ = false;
  bool keepsNoticesClear_ = false;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::blackColor();
  Shadow shadow_;
  double rotation_ = 0;
  int tag_ = 0;
  std::string identifier_;
  View* superview_ = nullptr;
  std::weak_ptr<ViewController> viewController_;
  std::vector<ViewPtr> subviews_;
  bool needsLayout_ = true;
  std::function<void()> willLayout_;
  std::function<void()> didLayout_;
  bool layoutPosted_ = false;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  Presentation presentation_;
  struct Rotation {
    double period = 1;
  };
  std::map<std::string, Rotation> rotations_;
  std::shared_ptr<Timer> rotationTimer_;
  double spinAngle_ = 0;
};

}  // namespace ui
