// SPDX-License-Identifier: GPL-3.0-or-later
// A scrolling view: the content offset is the bounds origin; dragging with
// the mouse (a pan) and the wheel move it, paging snaps to whole pages.
#pragma once

#include <functional>
#include <memory>

#include "platform/MainQueue.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/View.h"

namespace ui {

class ScrollView;
class Timer;

// Callbacks in the phone's order: will-begin-dragging, did-scroll (while
// moving), did-end-dragging, will-begin-decelerating, did-scroll,
// did-end-decelerating; an animated setContentOffset ends with
// did-end-scrolling-animation.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
 public:
  // Length of the settling and animated-offset movements, in seconds.
  static constexpr double kSettleDuration = 0.3;

  explicit ScrollView(Rect frame = {});
  ~ScrollView() override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return inset_; }
  void setContentInset(const EdgeInsets& inset);
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool v) { paging_ = v; }
  bool bounces() const { return bounces_; }
  void setBounces(bool v) { bounces_ = v; }
  bool alwaysBounceVertical() const { return alwaysVertical_; }
  void setAlwaysBounceVertical(bool v) { alwaysVertical_ = v; }
  bool alwaysBounceHorizontal() const { return alwaysHorizontal_; }
  void setAlwaysBounceHorizontal(bool v) { alwaysHorizontal_ = v; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool v) { scrollEnabled_ = v; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool v) { showsH_ = v; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool v) { showsV_ = v; }
  bool delaysContentTouches() const { return delays_; }
  void setDelaysContentTouches(bool v) { delays_ = v; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  void scrollRectToVisible(const Rect& rect, bool animated);

  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_.lock(); }
  void setScrollDelegate(const std::shared_ptr<ScrollViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }

  // The offsets the content may rest at.
  Point minimumOffset() const;
  Point maximumOffset() const;
  Point clampOffset(Point p) const;

  bool handleWheel(double dx, double dy) override;

 protected:
  virtual void didScroll();
  // Whether a drag that has moved `translation` so far moves this view: one
  // along a direction the content cannot move in is left to an enclosing
  // scroll view (a vertical list inside a horizontal pager).
  virtual bool shouldBeginDrag(Point translation) const;

 private:
  void onPan(PanGestureRecognizer& pan);
  void moveTo(Point target, bool decelerating, bool animatedCall);
  void stopMotion();
  void setOffsetInternal(Point p);
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;

  Size contentSize_;
  EdgeInsets inset_;
  bool paging_ = false;
  bool bounces_ = true;
  bool alwaysVertical_ = false;
  bool alwaysHorizontal_ = false;
  bool scrollEnabled_ = true;
  bool showsH_ = true, showsV_ = true;
  bool delays_ = true;
  bool dragging_ = false;
  bool decelerating_ = false;
  Point dragStart_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  platform::CancelHandle settle_;
  std::shared_ptr<Timer> ticker_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace ui
