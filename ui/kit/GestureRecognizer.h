// SPDX-License-Identifier: GPL-3.0-or-later
// Gesture recognisers and the one touch dispatcher that feeds them.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/Types.h"
#include "ui/kit/Geometry.h"

namespace ui {

class View;
class Window;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
  using Action = std::function<void(GestureRecognizer&)>;
  // Asked before the recogniser sees a touch: the touched view and the
  // touch's window point.
  using ShouldReceiveTouch = std::function<bool(GestureRecognizer&, View* touched, Point windowPoint)>;

  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer() = default;

  void addTarget(Action action) { actions_.push_back(std::move(action)); }
  View* view() const { return view_; }
  State state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool value) { cancelsTouches_ = value; }
  void setShouldReceiveTouch(ShouldReceiveTouch predicate) { shouldReceive_ = std::move(predicate); }
  const ShouldReceiveTouch& shouldReceiveTouch() const { return shouldReceive_; }
  // Where the touch is, in `view`'s bounds coordinates (window's for nullptr).
  Point locationInView(const View* view) const;
  virtual bool isTap() const { return false; }

  // ---- fed by the dispatcher (window points)
  virtual void touchesBegan(Point p);
  virtual void touchesMoved(Point p);
  virtual void touchesEnded(Point p);
  virtual void touchesCancelled();
  // Back to Possible after a touch sequence.
  virtual void reset();
  void fail();
  void setView(View* view) { view_ = view; }

 protected:
  void setState(State state);
  Date now() const;

  Point start_;
  Point location_;
  bool touching_ = false;

 private:
  View* view_ = nullptr;
  State state_ = State::Possible;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  ShouldReceiveTouch shouldReceive_;
  std::vector<Action> actions_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired = 1;
  // Farthest a finger may move and still tap.
  static constexpr double kSlop = 10;
  bool isTap() const override { return true; }
  void touchesBegan(Point p) override;
  void touchesMoved(Point p) override;
  void touchesEnded(Point p) override;
  void reset() override;

 private:
  int taps_ = 0;
  platform::CancelHandle wait_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  double minimumPressDuration = 0.5;
  double allowableMovement = 10;
  void touchesBegan(Point p) override;
  void touchesMoved(Point p) override;
  void touchesEnded(Point p) override;
  void touchesCancelled() override;
  void reset() override;

 private:
  platform::CancelHandle timer_;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // Distance a finger moves before the pan begins.
  static constexpr double kSlop = 10;
  // Asked once, with the translation, when the finger has moved the slop:
  // false makes the pan fail, so that a recogniser further out may take the
  // touch.
  using ShouldBegin = std::function<bool(Point translation)>;
  void setShouldBegin(ShouldBegin predicate) { shouldBegin_ = std::move(predicate); }
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second over the last tenth of a second.
  Point velocityInView(const View* view) const;
  void touchesBegan(Point p) override;
  void touchesMoved(Point p) override;
  void touchesEnded(Point p) override;
  void reset() override;

 private:
  struct Sample {
    Point p;
    Date t;
  };
  Point origin_;  // the point where translation is zero
  std::vector<Sample> samples_;
  ShouldBegin shouldBegin_;
};

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
  using GestureRecognizer::GestureRecognizer;
  int direction = Right;
  static constexpr double kMinimumDistance = 50;
  static constexpr double kMaximumDuration = 0.5;
  void touchesBegan(Point p) override;
  void touchesMoved(Point p) override;
  void touchesEnded(Point p) override;

 private:
  bool check(Point p);
  Date began_;
};

// The one dispatcher: an event filter on the window that hit-tests each
// touch (mouse press, move, release), wheel turn and pinch, and feeds the
// recognisers of the hit view and its ancestors. A touch on a view that
// wants touches (an enabled control) belongs to it: tap recognisers of its
// ancestors do not see the touch (no recogniser of its ancestors does when
// the control keeps its drags, as a slider does), and a recogniser that
// begins (a pan, a long press) with cancelsTouchesInView cancels the
// control's touch. Once one recogniser begins, the others of the touch fail:
// a move is fed from the hit view outwards, and the first it begins wins.
class TouchDispatcher : public QObject {
 public:
  explicit TouchDispatcher(Window& window);

  void pressAt(Point windowPoint);
  void moveTo(Point windowPoint);
  void releaseAt(Point windowPoint);
  void cancelTouch();
  void wheelAt(Point windowPoint, double dx, double dy);
  void pinchAt(Point windowPoint, double factor);
  bool touching() const { return active_; }
  // A view that holds the window came in front of the touch under way (one
  // that began outside `overlay`): the touch is cancelled, so nothing
  // behind acts on its moves or its release. Brought up by the touch's own
  // press or move (a control's press opened it), the touch is cancelled as
  // that press or move has been dealt with; by its release, the touch ends
  // as it is.
  void cancelTouchBehind(const View& overlay);
  // A recogniser changed state outside a touch event (a long press that
  // began on the clock): the others of the touch fail.
  void noteStateChange() { afterFeed(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void afterFeed();

  Window& window_;
  bool active_ = false;
  std::weak_ptr<View> hit_;
  std::weak_ptr<View> owner_;  // the control that owns the touch
  bool ownerCancelled_ = false;
  // The touch's press or move being dealt with, and a cancellation asked
  // for meanwhile.
  bool dispatching_ = false;
  bool cancelAfterDispatch_ = false;
  // The release being dealt with: what it brings up comes after the touch,
  // which ends as it is.
  bool releasing_ = false;
  void endDispatch();
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::shared_ptr<GestureRecognizer> winner_;
};

}  // namespace ui
