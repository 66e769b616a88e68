// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Control.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/DisabledLook.h"
#include "ui/kit/Painter.h"

namespace ui {

// ------------------------------------------------------------ Control

Control::Control(Rect frame) : View(frame) {}

// Numbers start at 1 and are not handed out again after a removal, so an old number can't remove a
// later target.
int Control::addTarget(int events, Action action) {
  const int id = nextTarget_++;
  targets_.push_back({id, events, std::move(action)});
  return id;
}

void Control::removeTarget(int id) {
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](const Target& t) { return t.id == id; }),
                 targets_.end());
}

void Control::removeAllTargets() { targets_.clear(); }

int Control::allControlEvents() const {
  int all = 0;
  for (const auto& t : targets_) all |= t.events;
  return all;
}

void Control::sendActionsForControlEvents(int events) {
  // Holds the control for the whole sending, since an action may drop the last other reference to
  // it. For a control no shared pointer owns, this is null.
  auto keep = weak_from_this().lock();
  // Runs over a copy, so an action may add or remove targets meanwhile. One removed during the
  // sending is still called this time; one added waits for the next event.
  const auto targets = targets_;
  for (const auto& t : targets) {
    if (!(t.events & events) || !t.action) continue;
    // An action that throws ends only itself: the targets after it still run.
    try {
      t.action(*this);
    } catch (...) {
    }
  }
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  stateChanged();
}

void Control::setHighlighted(bool highlighted) {
  // `touchMoved` sets this on every move, so without the early return a button would refresh
  // itself for each one.
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateChanged();
}

void Control::setSelected(bool selected) {
  selected_ = selected;
  stateChanged();
}

// The bits add up: highlighted (1) and selected (4) together give 5, the key a button first looks
// up in its tables.
int Control::state() const {
  int s = control_state::Normal;
  if (highlighted_) s |= control_state::Highlighted;
  if (!enabled_) s |= control_state::Disabled;
  if (selected_) s |= control_state::Selected;
  return s;
}

// The flags and the highlight are set before the actions go out, so an action already sees the
// control tracking and highlighted.
void Control::touchBegan(Point) {
  tracking_ = true;
  inside_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(control_event::TouchDown);
}

void Control::touchMoved(Point p) {
  if (!tracking_) return;
  // Negative insets grow the bounds: for bounds from 0 to 100 across, a touch from -70 to 170
  // still counts as inside.
  const bool inside = bounds().inset(-kTrackingMargin, -kTrackingMargin).contains(p);
  const bool was = inside_;
  inside_ = inside;
  setHighlighted(inside);
  // Crossing the edge sends the enter or exit event first and the drag event after it: the move
  // that leaves sends TouchDragExit, then TouchDragOutside.
  if (inside != was)
    sendActionsForControlEvents(inside ? control_event::TouchDragEnter : control_event::TouchDragExit);
  sendActionsForControlEvents(inside ? control_event::TouchDragInside : control_event::TouchDragOutside);
}

void Control::touchEnded(Point p) {
  if (!tracking_) return;
  // Cleared before the actions run, so a further move, end or cancel arriving meanwhile returns at
  // once and sends nothing.
  tracking_ = false;
  const bool inside = bounds().inset(-kTrackingMargin, -kTrackingMargin).contains(p);
  setHighlighted(false);
  sendActionsForControlEvents(inside ? control_event::TouchUpInside : control_event::TouchUpOutside);
}

void Control::touchCancelled() {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(control_event::TouchCancel);
}

// ------------------------------------------------------------ Button

namespace {

// Whether a disabled button dims what `table` gives: it has no value of its
// own for the disabled state.
template <class T>
bool dimmedWhileDisabled(const Control& control, const std::map<int, T>& table) {
  return !control.isEnabled() && table.find(control_state::Disabled) == table.end();
}

}  // namespace

Button::Button(Rect frame, Type type) : Control(frame), type_(type) {
  titleLabel_ = make<Label>();
  titleLabel_->setFont(Font::system(15));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  imageView_ = make<ImageView>();
  // The image view is as large as the picture, or smaller where the button
  // gives it less room: the picture then shows scaled down, its shape kept,
  // never cut.
  imageView_->setContentMode(ContentMode::ScaleAspectFit);
  addSubview(imageView_);
  addSubview(titleLabel_);
  titleColors_[control_state::Normal] =
      type == Type::System ? Color::rgba(0, 122 / 255.0, 1, 1) : Color::whiteColor();
  // With a disabled colour of its own, a system button's title is not dimmed a second time in
  // `refresh`; a custom button has none and gets its normal colour dimmed.
  if (type == Type::System) titleColors_[control_state::Disabled] = Color::fromWhite(0.5, 0.5);
  // Comes last, as it needs both subviews and the title colours in place.
  refresh();
}

std::shared_ptr<Button> Button::withType(Type type) { return make<Button>(Rect{}, type); }

// The exact state wins, then disabled, highlighted and selected are each tried alone in that
// order, then normal, then `fallback`. For state 5 (highlighted and selected) with entries under 0
// and 4 only, 5 and 1 are missing, so the entry under 4 is taken.
template <class T>
T Button::lookup(const std::map<int, T>& table, int state, const T& fallback) {
  if (auto it = table.find(state); it != table.end()) return it->second;
  // Highlighted and selected together fall back to selected, then to normal.
  if (state & control_state::Disabled)
    if (auto it = table.find(control_state::Disabled); it != table.end()) return it->second;
  if (state & control_state::Highlighted)
    if (auto it = table.find(control_state::Highlighted); it != table.end()) return it->second;
  if (state & control_state::Selected)
    if (auto it = table.find(control_state::Selected); it != table.end()) return it->second;
  if (auto it = table.find(control_state::Normal); it != table.end()) return it->second;
  return fallback;
}

void Button::setTitle(const std::string& title, int state) {
  titles_[state] = title;
  refresh();
}

std::string Button::titleForState(int state) const { return lookup(titles_, state, std::string()); }

void Button::setTitleColor(const Color& color, int state) {
  titleColors_[state] = color;
  refresh();
}

Color Button::titleColorForState(int state) const { return lookup(titleColors_, state, Color::whiteColor()); }

void Button::setImage(const Image& image, int state) {
  // A null image removes the entry rather than storing it, so `lookup` falls back to another
  // state's picture.
  if (image.isNull())
    images_.erase(state);
  else
    images_[state] = image;
  refresh();
}

Image Button::imageForState(int state) const { return lookup(images_, state, Image()); }

void Button::setBackgroundImage(const Image& image, int state) {
  if (image.isNull())
    backgrounds_.erase(state);
  else
    backgrounds_[state] = image;
  refresh();
}

Image Button::backgroundImageForState(int state) const { return lookup(backgrounds_, state, Image()); }

void Button::setTitleEdgeInsets(const EdgeInsets& e) {
  titleInsets_ = e;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& e) {
  imageInsets_ = e;
  setNeedsLayout();
}

void Button::setContentEdgeInsets(const EdgeInsets& e) {
  contentInsets_ = e;
  setNeedsLayout();
}

void Button::stateChanged() { refresh(); }

// Brings both subviews in line with the present state. Each setter that changes a title, colour or
// image must end here, because the label and image view hold copies of what the tables gave.
void Button::refresh() {
  titleLabel_->setText(currentTitle());
  Color color = currentTitleColor();
  if (type_ == Type::System && isHighlighted()) color = color.withAlpha(color.alpha * 0.2);
  if (dimmedWhileDisabled(*this, titleColors_)) color = color.withAlpha(color.alpha * kDisabledAlpha);
  titleLabel_->setTextColor(color);
  imageView_->setImage(currentImage());
  double imageAlpha = 1;
  // Only a button without a highlighted picture fades the one it shows; if it is disabled as well,
  // the two factors multiply.
  if (isHighlighted() && adjustsImage_ && images_.find(control_state::Highlighted) == images_.end()) imageAlpha = 0.6;
  if (dimmedWhileDisabled(*this, images_)) imageAlpha *= kDisabledAlpha;
  imageView_->setAlpha(imageAlpha);
  setNeedsLayout();
  // Laid out at once as well as marked, so the frames already fit the new title and image when the
  // setter returns.
  layoutSubviews();
  update();
}

// The offered size plays no part. Image and title stand side by side, so widths add and the larger
// height counts: a 20 by 20 image and a title of 50.3 by 18 give 71 by 20, and content insets of 5
// all round make it 81 by 30.
Size Button::sizeThatFits(Size) const {
  const Image image = currentImage();
  const std::string title = currentTitle();
  const Size t = title.empty() ? Size{} : measureText(title, titleLabel_->font(), {0, 0}, 1);
  const Size i = image.isNull() ? Size{} : image.size();
  Size s{std::ceil(t.width) + i.width, std::max(std::ceil(t.height), i.height)};
  s.width += contentInsets_.left + contentInsets_.right;
  s.height += contentInsets_.top + contentInsets_.bottom;
  // The background's size counts only when title, image and content insets together come to
  // nothing.
  if (s.width <= 0 && s.height <= 0) {
    const Image bg = currentBackgroundImage();
    if (!bg.isNull()) return bg.size();
  }
  return s;
}

namespace {

// Title insets narrow the room the title has, not the title itself: a title
// with room to spare keeps its size and moves by half the difference of
// opposite insets; only where the insets leave less room than it needs is it
// narrowed (and then shrinks or is cut like any label).
Rect insetTitle(const Rect& title, const Rect& content, double imageWidth, const EdgeInsets& e) {
  // In content 100 wide without an image, a 40 wide title centred at 50 with a left inset of 10
  // has 90 to spare: it stays 40 wide and its centre moves to 55.
  const double roomWidth = std::max(0.0, content.width() - imageWidth - e.left - e.right);
  const double roomHeight = std::max(0.0, content.height() - e.top - e.bottom);
  const double w = std::min(title.width(), roomWidth), h = std::min(title.height(), roomHeight);
  const double cx = title.midX() + (e.left - e.right) / 2, cy = title.midY() + (e.top - e.bottom) / 2;
  return Rect(cx - w / 2, cy - h / 2, w, h);
}

}  // namespace

// Centres image and title as one group, image first: in content 100 wide, an image of 20 and a
// title of 40 start at 20 and 40. The image and title insets are applied last, so neither moves
// the other's frame.
Button::ContentFrames Button::contentFrames() const {
  const Rect content = bounds().inset(contentInsets_);
  const Image image = currentImage();
  const std::string title = currentTitle();
  Size i = image.isNull() ? Size{} : image.size();
  // An image larger than the content shrinks to fit it, keeping its shape,
  // rather than being cut by the button's edges.
  if (i.width > 0 && i.height > 0) {
    // The cap of 1 keeps a small image from growing: 40 by 20 in content of 20 by 20 gets 0.5 and
    // becomes 20 by 10.
    const double fit = std::min({1.0, content.width() / i.width, content.height() / i.height});
    if (fit > 0) i = {i.width * fit, i.height * fit};
  }
  Size t{};
  if (!title.empty()) {
    // The image takes its width first; the title is cut down to what remains.
    const double room = std::max(0.0, content.width() - i.width);
    const int lines = titleLabel_->numberOfLines();
    // A title set to take more lines wraps into the room it has, inside its
    // insets, as its label then draws it.
    const Size inset{room - titleInsets_.left - titleInsets_.right,
                     content.height() - titleInsets_.top - titleInsets_.bottom};
    // The limits passed for wrapping stay at 1 or more, even where the insets use up all the room.
    const Size m = lines == 1 ? measureText(title, titleLabel_->font(), {0, 0}, 1)
                              : measureText(title, titleLabel_->font(),
                                            {std::max(1.0, inset.width), std::max(1.0, inset.height)}, lines);
    t = {std::min(std::ceil(m.width), room), std::ceil(m.height)};
  }
  const double total = i.width + t.width;
  double x = content.midX() - total / 2;
  Rect imageRect(x, content.midY() - i.height / 2, i.width, i.height);
  Rect titleRect(x + i.width, content.midY() - t.height / 2, t.width, t.height);
  return {imageRect.inset(imageInsets_), insetTitle(titleRect, content, i.width, titleInsets_)};
}

void Button::layoutSubviews() {
  const ContentFrames frames = contentFrames();
  imageView_->setFrame(frames.image);
  titleLabel_->setFrame(frames.title);
  imageView_->setHidden(currentImage().isNull());
  titleLabel_->setHidden(currentTitle().empty());
}

void Button::draw(Painter& painter, const Rect&) {
  const Image bg = currentBackgroundImage();
  if (bg.isNull()) return;
  // Must precede the drawing it is to affect.
  if (dimmedWhileDisabled(*this, backgrounds_)) painter.setOpacity(kDisabledAlpha);
  painter.drawImage(bg, bounds());
}

namespace {

// Whether the pixel of `image`, drawn over `drawn`, under `p` has any alpha.
bool opaqueAt(const Image& image, const Rect& drawn, Point p) {
  // Rejecting an empty rectangle here also keeps the divisions below from dividing by zero.
  if (drawn.width() <= 0 || drawn.height() <= 0 || !drawn.contains(p)) return false;
  const int w = image.pixelWidth(), h = image.pixelHeight();
  // Scales the touch to image pixels: 30 into a width of 100 over 50 pixels is column 15. The
  // clamp keeps a touch on the far edge in the last column.
  const int x = std::clamp(static_cast<int>(std::floor((p.x - drawn.x()) / drawn.width() * w)), 0, w - 1);
  const int y = std::clamp(static_cast<int>(std::floor((p.y - drawn.y()) / drawn.height() * h)), 0, h - 1);
  return image.pixel(x, y).alpha > 0;
}

}  // namespace

bool Button::pointInside(Point p) const {
  if (!Control::pointInside(p)) return false;
  if (!ignoresTransparent_) return true;
  const Image bg = currentBackgroundImage();
  // The background decides alone when there is one; the front image is not consulted.
  if (!bg.isNull()) return opaqueAt(bg, bounds(), p);
  const Image image = currentImage();
  if (image.isNull()) return true;
  // The image view draws the image into its bounds by its content mode,
  // clipped to them.
  const Rect frame = contentFrames().image;
  if (!frame.contains(p)) return false;
  // The content mode's rectangle is relative to the image view, so the frame's origin is added
  // below to compare it with `p`: a frame at (20, 5) and a picture at (0, 3) in it give (20, 8).
  const Rect inView = contentRect(imageView_->contentMode(), image.size(), Rect({0, 0}, frame.size));
  return opaqueAt(image, Rect(frame.x() + inView.x(), frame.y() + inView.y(), inView.width(), inView.height()), p);
}

}  // namespace ui
