// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ProgressHUD.h"

#include <cmath>
#include <vector>

#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Spinners.h"
#include "ui/kit/TextInput.h"
#include "ui/kit/ToastTurns.h"
#include "ui/kit/Timer.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// Lays a HUD over the whole of a host view and draws a rounded panel in its middle, holding a
// spinner or custom view, a title and a detail text. The setters that change the content run
// layoutSubviews, which computes the panel's place for draw to fill. Showing and hiding work
// through alpha, with hiding_ marking a HUD on its way out and delayed_ holding a pending hide;
// both are reset by show. Text-only HUDs serve as toasts: they are handed to toast_turns, can be
// kept clear of given parts of the host, and can be ended in bulk after the user acts. Other
// helpers find and stop whatever is animating under a view.
constexpr double kGap = 4;
}

ProgressHUD::ProgressHUD(Rect frame) : View(frame), actsWhenShown_(Window::userActs()) {
  setIdentifier("progressHUD");
  indicator_ = make<ActivityIndicator>(ActivityIndicator::Style::WhiteLarge);
  title_ = make<Label>();
  title_->setFont(Font::boldSystem(16));
  title_->setTextColor(Color::whiteColor());
  title_->setTextAlignment(TextAlignment::Center);
  // A toast's text (its title alone) shows whole: as many lines as it needs.
  title_->setNumberOfLines(0);
  detail_ = make<Label>();
  detail_->setFont(Font::boldSystem(12));
  detail_->setTextColor(Color::whiteColor());
  detail_->setTextAlignment(TextAlignment::Center);
  detail_->setNumberOfLines(0);
  addSubview(indicator_);
  addSubview(title_);
  addSubview(detail_);
  indicator_->startAnimating();
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View* view, bool animated) {
  if (!view) return nullptr;
  auto hud = make<ProgressHUD>(view->bounds());
  addTo(view, hud, animated);
  return hud;
}

void ProgressHUD::addTo(View* view, const std::shared_ptr<ProgressHUD>& hud, bool animated) {
  // Taken afresh, because a HUD may be built, or shown once before, well ahead of this call, and
  // endToastsUnder compares this count with the current one.
  hud->actsWhenShown_ = Window::userActs();
  view->addSubview(hud);
  hud->layoutSubviews();
  hud->show(animated);
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(View* view) {
  std::vector<std::shared_ptr<ProgressHUD>> out;
  if (!view) return out;
  // Looks at direct subviews alone; a HUD deeper in the tree is not found.
  for (const auto& sv : view->subviews())
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sv)) out.push_back(hud);
  return out;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(View* view) {
  auto all = allHUDsForView(view);
  return all.empty() ? nullptr : all.back();
}

// The result tells whether there was a HUD at all, including one that was already hiding and is
// left to finish.
bool ProgressHUD::hideAllHUDsForView(View* view, bool animated) {
  auto all = allHUDsForView(view);
  for (auto& hud : all) hud->hide(animated);
  return !all.empty();
}

// Ends the toasts shown before the latest user act. One shown since then has a count equal to
// Window::userActs() and stays, so a toast raised by the act itself is not taken down with the
// older ones. The root is searched but not tested itself.
size_t ProgressHUD::endToastsUnder(View& root) {
  std::vector<std::shared_ptr<ProgressHUD>> toasts;
  std::vector<View*> pending{&root};
  while (!pending.empty()) {
    View* view = pending.back();
    pending.pop_back();
    for (const auto& sv : view->subviews()) {
      auto hud = std::dynamic_pointer_cast<ProgressHUD>(sv);
      if (hud && hud->mode() == Mode::Text && hud->actsWhenShown_ < Window::userActs()) toasts.push_back(hud);
      else pending.push_back(sv.get());
    }
  }
  // Removal waits until the walk is over, as it changes the subview lists being walked and could
  // free views still pending. The strong references in the list keep the toasts alive meanwhile.
  for (auto& hud : toasts) {
    hud->hide(false);
    // A toast its owner keeps for showing again is out of sight all the same.
    hud->removeFromSuperview();
  }
  return toasts.size();
}

void ProgressHUD::hideSpinnersForView(View* view, bool animated) {
  for (auto& hud : allHUDsForView(view))
    if (hud->mode() == Mode::Indeterminate) hud->hide(animated);
}

void stopSpinnersIn(View& view) {
  for (View* turning : spinnersIn(view)) {
    // An activity indicator is stopped through its own method, which knows its state; other views
    // just lose their animations.
    if (auto* spinner = dynamic_cast<ActivityIndicator*>(turning)) spinner->stopAnimating();
    else turning->removeAllAnimations();
  }
}

namespace {

// Collects the views that have animations, parents before children. A hidden or nearly transparent
// view is skipped with all it contains, and so is a HUD that is fading out, since it counts as
// gone though still on screen.
void collectSpinners(View& view, std::vector<View*>& out) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* hud = dynamic_cast<ProgressHUD*>(&view); hud && hud->isHiding()) return;
  if (!view.animationKeys().empty()) out.push_back(&view);
  for (const auto& subview : view.subviews())
    if (subview) collectSpinners(*subview, out);
}

}  // namespace

std::vector<View*> spinnersIn(View& view) {
  std::vector<View*> out;
  collectSpinners(view, out);
  return out;
}

void ProgressHUD::show(bool animated) {
  hiding_ = false;
  // A hide left over from an earlier showing would otherwise take this one down early.
  delayed_.cancel();
  if (animated) {
    // Set outside any animation, so the fade starts from fully transparent whatever the alpha was
    // before.
    Animator::performWithoutAnimation([&] { setAlpha(0); });
    Animator::animate(kFadeDuration, [this] { setAlpha(1); });
  } else {
    setAlpha(1);
  }
}

void ProgressHUD::hide(bool animated) {
  if (hiding_) return;
  // Set before the fade starts, so a second hide during it returns at once and does not start
  // another fade.
  hiding_ = true;
  delayed_.cancel();
  if (!animated) {
    done();
    return;
  }
  // The completion runs after the fade, when the HUD may already be gone; a weak reference lets it
  // go in the meantime.
  std::weak_ptr<View> weak = weak_from_this();
  Animator::animate(kFadeDuration, 0, AnimationCurve::EaseInOut, [this] { setAlpha(0); },
                    [weak](bool) {
                      if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->done();
                    });
}

// Replaces any earlier pending hide, so the last delay given counts. The HUD is not marked as
// hiding until the delay has run out.
void ProgressHUD::hide(bool animated, double afterDelay) {
  delayed_.cancel();
  std::weak_ptr<View> weak = weak_from_this();
  delayed_ = runAfter(afterDelay, [weak, animated, afterDelay] {
    auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
    if (!self || self->hiding_) return;
    // A message an alert (or a sheet, a pop-up) came over has not been
    // read: it stays, and shows its whole time again once that is answered.
    Window* window = self->window();
    if (self->mode_ == Mode::Text && window && window->holdingOverlayOver(*self)) {
      // With a delay of 2 seconds and an alert over the toast when they end, nothing is hidden. If
      // the alert goes at second 10, a new delay of 2 starts and the toast leaves at 12, unless
      // another overlay holds it again.
      window->whenAnOverlayGoes([weak, animated, afterDelay] {
        auto again = std::static_pointer_cast<ProgressHUD>(weak.lock());
        if (again && !again->hiding_) again->hide(animated, afterDelay);
      });
      return;
    }
    self->hide(animated);
  });
}

void ProgressHUD::didMoveToWindow() {
  // Having a superview but no window means the host left the window with the HUD still in it, as
  // opposed to the HUD itself being removed. A hiding HUD is already on its way out and is not
  // reported.
  if (!window() && superview() && !hiding_) toast_turns::leftWindow(*this);
}

void ProgressHUD::done() {
  setAlpha(0);
  indicator_->stopAnimating();
  // Without removal the HUD stays in its superview, fully transparent, and can be shown again.
  if (removeOnHide_) removeFromSuperview();
}

void ProgressHUD::setMode(Mode mode) {
  mode_ = mode;
  // A toast (text only) tells and never takes input: a click or a key made
  // while it shows reaches what lies beneath. A HUD with a spinner or a view
  // of its own holds the screen while its work runs.
  setUserInteractionEnabled(mode != Mode::Text);
  if (mode == Mode::Text) {
    indicator_->stopAnimating();
  } else {
    indicator_->startAnimating();
  }
  layoutSubviews();
}

// The view's own frame size decides the space it gets, so it should be sized before it is passed
// in. It is visible in CustomView mode alone; null takes the present one away.
void ProgressHUD::setCustomView(ViewPtr view) {
  if (custom_) custom_->removeFromSuperview();
  custom_ = std::move(view);
  if (custom_) addSubview(custom_);
  layoutSubviews();
}

void ProgressHUD::setLabelText(const std::string& text) {
  title_->setText(text);
  layoutSubviews();
}

void ProgressHUD::setDetailsLabelText(const std::string& text) {
  detail_->setText(text);
  layoutSubviews();
}

void ProgressHUD::layoutSubviews() {
  if (superview()) {
    const Rect sb = superview()->bounds();
    // The HUD covers its host, so a differing frame is corrected first and nothing is placed from
    // the old bounds.
    if (frame() != sb) {
      setFrame(sb);
      return;
    }
  }
  const Rect b = bounds();
  // Two margins lie inside the panel and two outside it, so the longest lines still leave the
  // panel a margin away from the host's sides.
  const double maxWidth = std::max(0.0, b.width() - 4 * kMargin);
  // What stands above the lines: the spinner, the custom view or nothing.
  View* top = nullptr;
  Size indicator;
  if (mode_ == Mode::Indeterminate) {
    top = indicator_.get();
    indicator = indicator_->sizeThatFits({});
  } else if (mode_ == Mode::CustomView && custom_) {
    top = custom_.get();
    indicator = custom_->frame().size;
  }
  Size title = title_->text().empty() ? Size{} : measureText(title_->text(), title_->font(), {maxWidth, 0}, 0);
  Size detail =
      detail_->text().empty() ? Size{} : measureText(detail_->text(), detail_->font(), {maxWidth, 0}, 0);
  // Rounded up so that a label's frame is not a fraction smaller than its text, which could wrap
  // or cut it.
  title = {std::ceil(title.width), std::ceil(title.height)};
  detail = {std::ceil(detail.width), std::ceil(detail.height)};
  double contentW = std::max({indicator.width, title.width, detail.width});
  double contentH = indicator.height + title.height + detail.height;
  // Gaps stand just between parts that have a height: a spinner 36 high and a title 20 high with
  // no detail give 36 + 20 + 4 = 60.
  int parts = (indicator.height > 0) + (title.height > 0) + (detail.height > 0);
  if (parts > 1) contentH += kGap * (parts - 1);
  const double w = contentW + 2 * kMargin, h = contentH + 2 * kMargin;
  panel_ = Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
  if (keptClear_ && panel_.intersects(*keptClear_)) {
    const double below = keptClear_->maxY() + kMargin / 2, above = keptClear_->minY() - kMargin / 2 - h;
    const bool roomBelow = below + h <= b.maxY(), roomAbove = above >= b.minY();
    // Below is tried first, then above. When neither has room, the panel goes to the edge on the
    // roomier side and may still overlap. In bounds 200 high with 50 to 170 kept clear, a panel 60
    // high finds 30 below and 50 above, so it sits at the top.
    const double y = roomBelow ? below
                     : roomAbove ? above
                     : b.maxY() - keptClear_->maxY() >= keptClear_->minY() - b.minY() ? b.maxY() - h
                                                                                   : b.minY();
    panel_ = Rect(panel_.x(), y, w, h);
  }
  double y = panel_.minY() + kMargin;
  if (top) top->setFrame(Rect(b.midX() - indicator.width / 2, y, indicator.width, indicator.height));
  indicator_->setHidden(mode_ != Mode::Indeterminate);
  if (custom_) custom_->setHidden(mode_ != Mode::CustomView);
  if (indicator.height > 0) y += indicator.height + kGap;
  title_->setFrame(Rect(b.midX() - title.width / 2, y, title.width, title.height));
  if (title.height > 0) y += title.height + kGap;
  detail_->setFrame(Rect(b.midX() - detail.width / 2, y, detail.width, detail.height));
  update();
}

// The rectangle is in the HUD's own coordinates and is kept for later layouts, so a change of text
// or mode still avoids it.
void ProgressHUD::keepClearOf(Rect rect) {
  keptClear_ = rect;
  setNeedsLayout();
  layoutSubviews();
}

void ProgressHUD::draw(Painter& p, const Rect&) { p.fillRoundedRect(panel_, kCornerRadius, panelColor_); }

// Gives the union of the visible parts under the view that ask to be kept clear, or nothing if
// there are none. A hidden view is skipped with its subtree, and the view itself is not tested.
std::optional<Rect> noticesKeepClearOf(const View& view) {
  std::optional<Rect> clear;
  // Depth first; a part kept clear is kept clear whole.
  std::vector<const View*> left;
  for (const auto& sub : view.subviews()) left.push_back(sub.get());
  while (!left.empty()) {
    const View* v = left.back();
    left.pop_back();
    if (!v || v->isHidden()) continue;
    if (v->keepsNoticesClear()) {
      // Goes through window coordinates, since the part may lie at any depth below the view.
      const Rect place = view.convertRectFrom(v->convertRect(v->bounds(), nullptr), nullptr);
      clear = clear ? clear->unite(place) : place;
      continue;
    }
    for (const auto& sub : v->subviews()) left.push_back(sub.get());
  }
  // The place in a view laid over the view's bounds (a scrolled view's too).
  if (clear) clear = Rect(clear->x() - view.bounds().x(), clear->y() - view.bounds().y(), clear->width(), clear->height());
  return clear;
}

// The pointer is cast straight back from void, so it must have been passed as a View pointer. Null
// means the key window, and without one nothing is shown.
void HudTextToast::show(const std::string& message, void* view, double seconds) {
  View* target = static_cast<View*>(view);
  if (!target) target = Application::sharedApplication().keyWindow();
  if (!target) return;
  auto hud = make<ProgressHUD>(target->bounds());
  hud->setMode(ProgressHUD::Mode::Text);
  hud->setLabelText(message);
  if (!view) {
    // The hud lies over the target's bounds: the field's place in the target
    // is its place in the hud.
    const auto* input = dynamic_cast<const View*>(TextInput::current());
    // A field in another window has no place in this target, so it is ignored.
    if (input && input->window() == target) {
      const View* clear = input;
      // Climbs from the field to the nearest view that asks to be kept clear, the field included,
      // so that a whole input bar is avoided and not just its text. If none asks, the field alone
      // is kept clear.
      for (const View* v = input; v; v = v->superview())
        if (v->keepsNoticesClear()) {
          clear = v;
          break;
        }
      hud->keepClearOf(target->convertRectFrom(clear->convertRect(clear->bounds(), nullptr), nullptr));
    }
  } else if (const auto clear = noticesKeepClearOf(*target)) {
    hud->keepClearOf(*clear);
  }
  toast_turns::show(hud, *target, seconds, toast_turns::Words::Timed);
}

}  // namespace ui
