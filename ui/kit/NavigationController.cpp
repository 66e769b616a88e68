// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/NavigationController.h"

#include <algorithm>
#include <cmath>

#include "platform/DeviceProfile.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/Timer.h"

namespace ui {

namespace {

// The back button: a chevron in the bar's tint, no text.
class BackArrowButton : public Button {
 public:
  using Button::Button;
  Color tint = Color::rgba(0, 122 / 255.0, 1, 1);
  void draw(Painter& p, const Rect&) override {
    const Rect b = bounds();
    const double h = 21, w = 12;
    const double x = b.minX() + 8, y = b.midY() - h / 2;
    Path chevron;
    chevron.moveTo({x + w, y});
    // The tip is set in by 1.5, half the stroke's 3 points; with bounds starting at 0 it lies at x
    // 9.5 and the arms end at 20.
    chevron.lineTo({x + 1.5, y + h / 2});
    chevron.lineTo({x + w, y + h});
    p.strokePath(chevron, isHighlighted() ? tint.withAlpha(0.3) : tint, 3, LineCap::Round, LineJoin::Round);
  }
};

constexpr double kItemGap = 8;

// A bar button made for an item's title or image: it gives up width to the
// bar's title, its title shrinking down to kSmallest, then taking two lines
// (and cut only where even two lines are too narrow).
class BarItemButton : public Button {
 public:
  using Button::Button;
  static constexpr double kSmallest = 12;
  static constexpr double kNarrowest = 30;
  // The size that restore() goes back to; narrow() shrinks the label's font but leaves this one
  // alone.
  Font natural = Font::system(17);

  // Back to the item's own font on one line, as wide as that needs.
  double restore() {
    // Undoes an earlier narrow() before measuring, so a title grows back when the bar gets wider
    // or loses an item.
    titleLabel()->setFont(natural);
    titleLabel()->setNumberOfLines(1);
    const double width = std::max(sizeThatFits({}).width, kNarrowest);
    setFrame(Rect(0, 0, width, NavigationBar::kHeight));
    return width;
  }
  // Narrowed to `width`: the largest size from the item's own down to
  // kSmallest whose title fits on one line, or two lines at kSmallest.
  void narrow(double width) {
    width = std::max(width, kNarrowest);
    // The image keeps its size, so only what it leaves over counts as room for the title.
    const double imageWidth = currentImage().isNull() ? 0 : currentImage().size().width;
    const double room = std::max(0.0, width - imageWidth);
    Font font = natural;
    while (font.pointSize > kSmallest && textWidth(currentTitle(), font) > room)
      font.pointSize = std::max(kSmallest, font.pointSize - 0.5);
    titleLabel()->setFont(font);
    titleLabel()->setNumberOfLines(textWidth(currentTitle(), font) > room ? 2 : 1);
    setFrame(Rect(0, 0, width, NavigationBar::kHeight));
  }
};

// Narrows the buttons made for items' titles where, at their own size, they
// would leave the bar's title less than its room.
void fitItemsBesideTitle(NavigationBar& bar, const ViewPtr& titleView) {
  // The title's room: its whole width in the title font, but no more than
  // kTitleShare of the bar (a longer title takes two lines).
  constexpr double kTitleShare = 0.4;
  const Rect b = bar.bounds();
  double titleNeed = 0;
  const std::string& title = bar.titleLabel()->text();
  if (titleView) {
    titleNeed = titleView->frame().width();
  } else if (!title.empty()) {
    // In a bar 320 wide, the title claims at most 128 points.
    titleNeed = std::min(std::ceil(textWidth(title, bar.titleFont())), b.width() * kTitleShare);
  }
  std::vector<BarItemButton*> ours;
  // These are the margins that layoutSubviews() leaves at both ends: 44 + 8 = 52 with the back
  // button, 8 + 8 = 16 without it.
  double used = (bar.backButton()->isHidden() ? kItemGap : 44.0) + kItemGap;
  for (const auto* views : {&bar.leftViews(), &bar.rightViews()}) {
    for (const auto& v : *views) {
      if (auto* button = dynamic_cast<BarItemButton*>(v.get())) {
        used += button->restore();
        // A button with an image alone counts towards the used width but is not narrowed, since
        // only titles can shrink or wrap.
        if (!button->currentTitle().empty()) ours.push_back(button);
      } else {
        used += v->frame().width();
      }
      used += kItemGap;
    }
  }
  const double excess = used + titleNeed - b.width();
  if (excess <= 0 || ours.empty()) return;
  // The widest buttons give up width first, down to one width `cap` shared
  // by all that were wider: the largest cap that frees the excess.
  auto freed = [&ours](double cap) {
    // The total falls as the cap rises, which the halving below relies on. For widths 100 and 60,
    // a cap of 70 frees 30 and a cap of 55 frees 45 + 5 = 50.
    double total = 0;
    for (auto* button : ours) total += std::max(0.0, button->frame().width() - cap);
    return total;
  };
  double low = BarItemButton::kNarrowest, high = 0;
  for (auto* button : ours) high = std::max(high, button->frame().width());
  // When even the narrowest width for all of them does not free enough, they go to that width and
  // the title has to do with what is left.
  if (freed(low) < excess) {
    high = low;
  } else {
    // Throughout the loop `low` frees enough and `high` does not, so the result is taken from
    // `low`.
    for (int i = 0; i < 40; ++i) {
      const double mid = (low + high) / 2;
      (freed(mid) >= excess ? low : high) = mid;
    }
    high = low;
  }
  for (auto* button : ours) {
    // Rounding down can only free more, never less than the excess. Buttons already within the cap
    // keep their own size.
    if (button->frame().width() > high) button->narrow(std::floor(high));
  }
}

}  // namespace

// ------------------------------------------------------------ NavigationBar

NavigationBar::NavigationBar(Rect frame) : View(frame) {
  setBackgroundColor(Color::fromWhite(0.97));
  titleLabel_ = make<Label>();
  titleLabel_->setFont(titleFont_);
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(2);
  titleLabel_->setIdentifier("navigationTitle");
  addSubview(titleLabel_);
  backButton_ = make<BackArrowButton>(Rect(0, 0, 44, kHeight));
  backButton_->setIdentifier("navigationBack");
  backButton_->setHidden(true);
  addSubview(backButton_);
  backButton_->addTarget(control_event::TouchUpInside, [this](Control&) {
    if (onBack_) {
      // The call usually pops a screen, which makes show() replace onBack_ while it still runs;
      // the copy keeps the running function alive.
      auto back = onBack_;
      back();
    }
  });
}

void NavigationBar::setTintColor(const Color& c) {
  tint_ = c;
  // The cast holds because the constructor makes the back button as a BackArrowButton; replacing
  // that type means changing this line too.
  static_cast<BackArrowButton*>(backButton_.get())->tint = c;
  // Item buttons take their colours when they are made, so a new tint reaches them only by making
  // them again.
  refresh();
}

void NavigationBar::setTitleColor(const Color& c) {
  titleColor_ = c;
  titleLabel_->setTextColor(c);
}

void NavigationBar::setTitleFont(const Font& f) {
  titleFont_ = f;
  titleLabel_->setFont(f);
  setNeedsLayout();
}

// The item is kept as a bare pointer and read again on each refresh, so it must outlive its time
// in the bar or be replaced by another show(). A null item leaves the bar without title and
// buttons.
void NavigationBar::show(NavigationItem* item, bool showBack, std::function<void()> onBack) {
  item_ = item;
  showBack_ = showBack;
  onBack_ = std::move(onBack);
  refresh();
}

// A custom view is handed back as it is, the same one on each refresh and with its own size; other
// items get a new button each time.
ViewPtr NavigationBar::viewForItem(const BarButtonItemPtr& item) {
  if (item->customView()) return item->customView();
  auto button = make<BarItemButton>();
  button->setTitle(item->title());
  // A clear tint on the item means that it has none of its own and takes the bar's.
  const Color tint = item->tintColor().isClear() ? tint_ : item->tintColor();
  button->setTitleColor(tint);
  button->setTitleColor(tint.withAlpha(0.3), control_state::Highlighted);
  button->setTitleColor(Color::fromWhite(0.5, 0.5), control_state::Disabled);
  button->natural = item->systemItem() == BarButtonItem::SystemItem::Done ? Font::boldSystem(17) : Font::system(17);
  button->titleLabel()->setFont(button->natural);
  if (!item->image().isNull()) button->setImage(item->image());
  button->setEnabled(item->isEnabled());
  // Held weakly, so the button does not keep the item alive, and a tap after the item is gone does
  // nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  button->addTarget(control_event::TouchUpInside, [weak](Control&) {
    if (auto it = weak.lock()) it->trigger();
  });
  Size s = button->sizeThatFits({});
  button->setFrame(Rect(0, 0, std::max(s.width, 30.0), kHeight));
  return button;
}

// Takes out the old views and builds the row anew from the item, rather than tracking what
// changed. The lists are emptied before they are filled, or old buttons would be laid out beside
// the new ones.
void NavigationBar::refresh() {
  for (auto& v : leftViews_) v->removeFromSuperview();
  for (auto& v : rightViews_) v->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();
  if (titleView_) titleView_->removeFromSuperview();
  titleView_.reset();
  titleLabel_->setText(item_ ? item_->title() : "");
  titleLabel_->setTextColor(titleColor_);
  const bool hasLeft = item_ && !item_->leftBarButtonItems().empty();
  // Left items take the back button's place unless the item says they stand beside it;
  // hidesBackButton() overrules both.
  const bool back = showBack_ && item_ && !item_->hidesBackButton() && (!hasLeft || item_->leftItemsSupplementBackButton());
  backButton_->setHidden(!back);
  if (item_) {
    // The items may outlive the bar and keep this callback, so it holds the bar weakly and does
    // nothing once the bar is gone.
    std::weak_ptr<View> weakBar = weak_from_this();
    auto onChange = [weakBar] {
      if (auto bar = std::static_pointer_cast<NavigationBar>(weakBar.lock())) bar->refresh();
    };
    for (const auto& it : item_->leftBarButtonItems()) {
      it->onChange = onChange;
      auto v = viewForItem(it);
      leftViews_.push_back(v);
      addSubview(v);
    }
    for (const auto& it : item_->rightBarButtonItems()) {
      it->onChange = onChange;
      auto v = viewForItem(it);
      rightViews_.push_back(v);
      addSubview(v);
    }
    if (item_->titleView()) {
      titleView_ = item_->titleView();
      addSubview(titleView_);
    }
  }
  titleLabel_->setHidden(static_cast<bool>(titleView_));
  // Called directly rather than left to a later layout pass, so the new views have their places
  // when refresh() returns.
  layoutSubviews();
}

// Button widths are settled first, since all positions follow from them. Left items then run
// inwards from the left edge and right items from the right edge, so the first right item is the
// outermost; the title gets what lies between.
void NavigationBar::layoutSubviews() {
  const Rect b = bounds();
  fitItemsBesideTitle(*this, titleView_);
  double left = 0;
  if (!backButton_->isHidden()) {
    backButton_->setFrame(Rect(0, 0, 44, kHeight));
    left = 44;
  } else {
    left = kItemGap;
  }
  for (auto& v : leftViews_) {
    const Rect f = v->frame();
    v->setFrame(Rect(left, (kHeight - f.height()) / 2, f.width(), f.height()));
    left += f.width() + kItemGap;
  }
  double right = b.width() - kItemGap;
  for (auto& v : rightViews_) {
    const Rect f = v->frame();
    right -= f.width();
    v->setFrame(Rect(right, (kHeight - f.height()) / 2, f.width(), f.height()));
    right -= kItemGap;
  }
  // The title stays centred on the bar while it fits between the items;
  // a longer one takes all the room between them, and breaks into a second
  // line when even that is too narrow.
  const double side = std::max(left, b.width() - right);
  // With a bar of 320, left at 44 and right at 260, the side is max(44, 60) = 60, the centred
  // width 200 and the room 216. A title of 205 keeps its font and one line, but is placed from 44
  // to 260 instead of centred on the bar.
  const double width = std::max(0.0, b.width() - 2 * side);
  if (titleView_) {
    const Rect f = titleView_->frame();
    titleView_->setFrame(Rect(b.midX() - f.width() / 2, (kHeight - f.height()) / 2, f.width(), f.height()));
  }
  const double room = std::max(0.0, right - left);
  Font font = titleFont_;
  // The shrinking starts from titleFont_ on each layout, so it does not add up over several
  // passes, and both loops stop at 10 points.
  if (textWidth(titleLabel_->text(), font) > room) {
    // Two lines: in a font small enough for both to fit the bar's height.
    while (font.pointSize > 10 && 2 * font.lineHeight() > kHeight) font.pointSize -= 0.5;
    // And no word broken inside: the widest word fits the room, in a smaller
    // font where it must.
    const std::string& title = titleLabel_->text();
    // Measures the pieces between one break and the next, trimmed so that a space at a break does
    // not count. "Account Settings" with breaks at 8 and 16 is measured as "Account" and
    // "Settings".
    auto widestWord = [&title](const Font& f) {
      double widest = 0;
      int from = 0;
      const QString text = qt::str(title);
      for (const int to : lineBreaks(title)) {
        widest = std::max(widest, textWidth(qt::str(text.mid(from, to - from).trimmed()), f));
        from = to;
      }
      return widest;
    };
    while (font.pointSize > 10 && widestWord(font) > room) font.pointSize -= 0.5;
  }
  titleLabel_->setFont(font);
  if (textWidth(titleLabel_->text(), font) <= width)
    titleLabel_->setFrame(Rect(side, 0, width, kHeight));
  else
    titleLabel_->setFrame(Rect(left, 0, room, kHeight));
}

void NavigationBar::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  p.fillRect(Rect(b.minX(), b.maxY() - 0.5, b.width(), 0.5), Color::fromWhite(0.7));
}

// ------------------------------------------------------------ NavigationController

NavigationController::NavigationController(ViewControllerPtr root) {
  if (root) stack_.push_back(std::move(root));
}

NavigationController::~NavigationController() { finishHandle_.cancel(); }

// Ties the root given to the constructor, which only stores it, to this controller as its parent.
// Screens already tied are passed over, so they are not told twice.
void NavigationController::didMake() {
  for (auto& vc : stack_) {
    if (vc->parentViewController().get() == this) continue;
    addChildViewController(vc);
    vc->didMoveToParentViewController(this);
  }
}

void NavigationController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = make<View>(Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(Color::whiteColor());
  bar_ = make<NavigationBar>(Rect(0, 0, profile.width, NavigationBar::kHeight));
  bar_->setIdentifier("navigationBar");
  container_ = make<View>(Rect(0, NavigationBar::kHeight, profile.width, profile.height - NavigationBar::kHeight));
  container_->setClipsToBounds(true);
  // The container goes in before the bar, so the bar is drawn above the screens.
  root->addSubview(container_);
  root->addSubview(bar_);
  setView(root);
  // The controller holds the root view and the view holds this hook; a strong pointer here would
  // close a cycle and neither would be freed.
  std::weak_ptr<ViewController> weak = weakSelf();
  root->setLayoutHooks({}, [weak] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->layoutContent();
  });
  // Only the top screen's view is asked for; one further down the stack is fetched when a pop
  // brings it to the front.
  if (auto top = topViewController()) {
    ViewPtr v = top->view();
    v->setFrame(container_->bounds());
    container_->addSubview(v);
  }
  refreshBar();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  // Asking for the view runs loadView() if need be, which is where bar_ is made.
  view();
  return bar_;
}

Rect NavigationController::contentFrame() const {
  // Before the view is loaded this works from an empty rectangle rather than loading the view as a
  // side effect of a const getter.
  const Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Rect();
  if (barHidden_) return {0, 0, b.width(), b.height()};
  return {0, NavigationBar::kHeight, b.width(), std::max(0.0, b.height() - NavigationBar::kHeight)};
}

// Each view in the container gets the container's full bounds, so screens follow both a new window
// size and the bar being shown or hidden.
void NavigationController::layoutContent() {
  if (!bar_) return;
  const Rect b = view()->bounds();
  bar_->setFrame(Rect(0, 0, b.width(), NavigationBar::kHeight));
  bar_->setHidden(barHidden_);
  container_->setFrame(contentFrame());
  for (auto& v : container_->subviews()) v->setFrame(container_->bounds());
}

// Shows the top screen's item and listens for its changes. A screen that has left the top keeps
// its handler, which then refreshes the bar for whichever screen is on top at that time.
void NavigationController::refreshBar() {
  if (!bar_) return;
  auto top = topViewController();
  std::weak_ptr<ViewController> weak = weakSelf();
  if (top) {
    top->navigationItem().onChange = [weak] {
      if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->refreshBar();
    };
  }
  // The back button needs a screen to return to, so a lone root is shown without one.
  bar_->show(top ? &top->navigationItem() : nullptr, stack_.size() > 1, [weak] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->pop(true);
  });
}

ViewControllerPtr NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

// Screens beneath the top are covered, so appearance changes of this controller concern the top
// one alone.
std::vector<ViewControllerPtr> NavigationController::appearanceChildren() const {
  auto top = topViewController();
  if (top) return {top};
  return {};
}

// Completes the pending transition at once, whether its delay has run out or a new stack change
// cuts it short. With nothing pending it does nothing.
void NavigationController::finishTransition() {
  finishHandle_.cancel();
  finishHandle_ = platform::CancelHandle();
  if (!finish_) return;
  // Moved out and cleared before the call, so that a callback which changes the stack again finds
  // nothing pending and the steps run just once.
  auto finish = std::move(finish_);
  finish_ = nullptr;
  finish();
}

// Callers change stack_ and announce the leaving screens first; this then places the view,
// refreshes the bar, begins the appearance changes and stores the closing steps in finish_. Those
// steps run after the slide, or before this returns when there is none.
void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated,
                                      bool pushing, std::vector<ViewControllerPtr> removed) {
  // Keeps the controller alive to the end of this call, even if a screen's callback drops the last
  // other reference to it.
  auto keep = weakSelf().lock();
  // Read once and used for both begin and end, so that the two calls stay paired even if the
  // controller leaves the window during the slide.
  const bool onScreen = isOnScreen();
  if (isViewLoaded() && to && from != to) {
    ViewPtr v = to->view();
    // A pushed view goes on top to slide in over the old one. A view being returned to goes
    // beneath the leaving one, which slides away and uncovers it.
    v->setFrame(container_->bounds());
    if (pushing)
      container_->addSubview(v);
    else if (from && from->isViewLoaded())
      container_->insertSubviewBelow(v, from->view().get());
    else
      container_->addSubview(v);
  }
  refreshBar();
  if (onScreen && from != to) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  std::weak_ptr<ViewController> weak = weakSelf();
  // The screens are captured strongly, so a popped one lives until its slide ends. The controller
  // is captured weakly because it stores this function itself.
  finish_ = [weak, from, to, onScreen, pushing, removed = std::move(removed)] {
    auto self = std::static_pointer_cast<NavigationController>(weak.lock());
    if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (onScreen && from != to) {
      if (from) from->endAppearanceTransition();
      if (to) to->endAppearanceTransition();
    }
    // Screens leave their parent only after the view is out and the disappearance has ended, so
    // they still have it during those callbacks.
    for (const auto& vc : removed) {
      vc->removeFromParentViewController();
      vc->setMovingFromParent(false);
    }
    if (pushing && to && self) {
      to->didMoveToParentViewController(self.get());
      to->setMovingToParent(false);
    }
  };
  if (animated && to && from != to && isViewLoaded()) {
    // Slide the incoming view (push) or the outgoing one (pop).
    const Rect target = container_->bounds();
    const double w = target.width();
    if (pushing) {
      ViewPtr v = to->view();
      // The start position must not animate, even when the caller is inside an animation. At width
      // 320 the view is set at x 320 and then slides to 0.
      Animator::performWithoutAnimation([&] { v->setFrame(target.offset(w, 0)); });
      Animator::animate(kTransitionDuration, 0, AnimationCurve::EaseInOut, [&] { v->setFrame(target); });
    } else if (from && from->isViewLoaded()) {
      ViewPtr v = from->view();
      Animator::animate(kTransitionDuration, 0, AnimationCurve::EaseInOut, [&] { v->setFrame(target.offset(w, 0)); });
    }
    // The handle is kept so that finishTransition() can cancel the delay when a new change comes
    // before the slide is over.
    finishHandle_ = runAfter(kTransitionDuration, [weak] {
      if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->finishTransition();
    });
  } else {
    finishTransition();
  }
}

// A null controller is ignored, and so is one already in the stack: a screen can stand there only
// once.
void NavigationController::push(const ViewControllerPtr& controller, bool animated) {
  if (!controller) return;
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  // Ends a slide still under way before the top is read, so its closing callbacks come before
  // those of this push.
  finishTransition();
  auto from = topViewController();
  controller->setMovingToParent(true);
  addChildViewController(controller);
  stack_.push_back(controller);
  transition(from, controller, animated, true, {});
}

// The last screen stays: a stack of A and B returns B and leaves A, while A alone returns null.
ViewControllerPtr NavigationController::pop(bool animated) {
  finishTransition();
  if (stack_.size() <= 1) return nullptr;
  auto from = stack_.back();
  stack_.pop_back();
  from->setMovingFromParent(true);
  from->willMoveToParentViewController(nullptr);
  // The stack has already lost its last screen here, so the top is the one being returned to.
  transition(from, topViewController(), animated, false, {from});
  return from;
}

// Removes what lies above the target and returns it in stack order. From A, B, C to A this gives B
// and C, with C sliding away over A. A target that is missing or already on top changes nothing
// and returns an empty list.
std::vector<ViewControllerPtr> NavigationController::popTo(const ViewController* target, bool animated) {
  finishTransition();
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const ViewControllerPtr& vc) { return vc.get() == target; });
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<ViewControllerPtr> removed(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  for (auto& vc : removed) {
    vc->setMovingFromParent(true);
    vc->willMoveToParentViewController(nullptr);
  }
  transition(removed.back(), topViewController(), animated, false, removed);
  return removed;
}

std::vector<ViewControllerPtr> NavigationController::popToRoot(bool animated) {
  if (stack_.empty()) return {};
  return popTo(stack_.front().get(), animated);
}

// Compares the old and new stacks and tells only the screens that leave or join. From A, B to A,
// C, B leaves and C slides in as a push; from A, B, C to A, C slides out as a pop.
void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated) {
  finishTransition();
  auto from = topViewController();
  std::vector<ViewControllerPtr> removed;
  for (auto& vc : stack_)
    if (std::find(controllers.begin(), controllers.end(), vc) == controllers.end()) removed.push_back(vc);
  for (auto& vc : removed) {
    vc->setMovingFromParent(true);
    vc->willMoveToParentViewController(nullptr);
  }
  std::vector<ViewControllerPtr> added;
  for (auto& vc : controllers)
    if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end()) added.push_back(vc);
  for (auto& vc : added) addChildViewController(vc);
  // Both lists must be ready by now, because this overwrites the old stack and empties the
  // argument.
  stack_ = std::move(controllers);
  auto to = topViewController();
  // A new top counts as a push; one that was already in the old stack is returned to as in a pop.
  const bool pushing = to && std::find(added.begin(), added.end(), to) != added.end();
  transition(from, to, animated, pushing, removed);
  // The closing steps of the transition tell a pushed top, at the end of its slide, so only the
  // other new screens are told here.
  for (auto& vc : added)
    if (vc != to) vc->didMoveToParentViewController(this);
}

// The second argument is not used: the change takes effect at once. Before the view is loaded only
// the flag is stored, and layoutContent() reads it later.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  if (isViewLoaded()) layoutContent();
}

namespace {

// The innermost navigation controller with more than one screen on the path
// of the screens in front, from a screen on. A presented screen covers what
// is beneath it: nothing behind it pops.
struct FrontStack {
  NavigationController* navigation = nullptr;
  bool covered = false;  // a presented screen lies on the path
};

// Goes down from a screen to what is in front of it: a presented screen first, then the top of a
// navigation stack, then the children on screen. The deepest stack that can pop wins over those
// around it.
FrontStack frontPoppable(ViewController& vc) {
  if (auto presented = vc.presentedViewController()) {
    FrontStack front = frontPoppable(*presented);
    // The mark travels up with the result and stops outer stacks from offering themselves. If B in
    // a stack of A and B presents a plain screen, the answer is covered with no navigation, so B
    // is not popped from behind it.
    front.covered = true;
    return front;
  }
  if (auto* navigation = dynamic_cast<NavigationController*>(&vc)) {
    auto top = navigation->topViewController();
    FrontStack front = top ? frontPoppable(*top) : FrontStack{};
    if (!front.navigation && !front.covered && navigation->viewControllers().size() > 1)
      front.navigation = navigation;
    return front;
  }
  const auto& children = vc.childViewControllers();
  // Later children are tried first, and the first one that yields a stack or is covered ends the
  // search.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->isOnScreen()) continue;
    FrontStack front = frontPoppable(**it);
    if (front.navigation || front.covered) return front;
  }
  return {};
}

}  // namespace

bool popFrontScreen(ViewController& root, bool animated) {
  NavigationController* navigation = frontPoppable(root).navigation;
  if (!navigation) return false;
  auto top = navigation->topViewController();
  // A top screen that hides its back button blocks this as well, and no outer stack is tried in
  // its place.
  if (!top || top->navigationItem().hidesBackButton()) return false;
  return navigation->pop(animated) != nullptr;
}

void revealNavigationBar(ViewController& screen, bool animated) {
  NavigationController* navigation = screen.navigationController();
  if (!navigation || !navigation->isNavigationBarHidden()) return;
  // The screen must itself be a member of the stack; one nested inside a member leaves the bar
  // hidden.
  for (const auto& member : navigation->viewControllers()) {
    if (member.get() == &screen) {
      navigation->setNavigationBarHidden(false, animated);
      return;
    }
  }
}

}  // namespace ui
