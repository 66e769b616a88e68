// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/AlertView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ui/kit/DestructiveColor.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/ToastTurns.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {

// Builds dialogs as overlays that hold one card. showInKeyWindow() waits for queued toasts, sizes
// the overlay, has rebuild() fill the card, adds the overlay to the window and ends with
// didCover(). A rebuild makes labels and buttons anew from the stored titles or actions but puts
// the same text fields back, and stackCard() places them all. Taps and Return reach pressButton()
// as an index; withdraw() takes the overlay out and advances asked_, which voids a showing still
// waiting.
constexpr double kCardWidth = 270;
constexpr double kPadding = 16;
constexpr double kButtonHeight = 44;
constexpr double kFieldHeight = 28;

const Color kButtonBlue = Color::rgba(0, 122 / 255.0, 1, 1);

std::shared_ptr<Label> textLabel(const std::string& text, const Font& font, const std::string& id) {
  auto label = make<Label>();
  label->setText(text);
  label->setFont(font);
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::Center);
  label->setIdentifier(id);
  return label;
}

// Lays the labels, fields and buttons of a card out from the top; answers
// the card's height.
double stackCard(View& card, double width, const std::vector<std::shared_ptr<Label>>& labels,
                 const std::vector<std::shared_ptr<TextField>>& fields,
                 const std::vector<std::shared_ptr<Button>>& buttons, bool sideBySide) {
  double y = labels.empty() ? 0 : kPadding;
  for (auto& label : labels) {
    // An empty text keeps its label in the card at height 0 and adds no gap, so a title without a
    // message leaves no hole.
    if (label->text().empty()) {
      label->setFrame(Rect(kPadding, y, width - 2 * kPadding, 0));
      continue;
    }
    const Size s = measureText(label->text(), label->font(), {width - 2 * kPadding, 0}, 0);
    label->setFrame(Rect(kPadding, y, width - 2 * kPadding, std::ceil(s.height)));
    y += std::ceil(s.height) + 4;
  }
  for (auto& field : fields) {
    field->setFrame(Rect(kPadding, y + 4, width - 2 * kPadding, kFieldHeight));
    y += kFieldHeight + 8;
  }
  // The last label or field has already left 4 points below itself, so 12 more make the full
  // padding. With texts 21 and 16 high, y runs 16, 41, 61, then 73 for the buttons.
  if (!labels.empty() || !fields.empty()) y += kPadding - 4;
  // The buttons' hairlines separate them from the text and from each other;
  // on the card's outer edges they reach one point past it, so the card's
  // clip hides them there and its rounded corners stay clean.
  if (sideBySide && buttons.size() == 2) {
    // At width 270 the first button spans -1 to 135 and the second 135 to 271. They are 45 high
    // while y grows by 44, so the extra point lies outside the height answered.
    buttons[0]->setFrame(Rect(-1, y, width / 2 + 1, kButtonHeight + 1));
    buttons[1]->setFrame(Rect(width / 2, y, width / 2 + 1, kButtonHeight + 1));
    y += kButtonHeight;
  } else {
    for (size_t i = 0; i < buttons.size(); ++i) {
      const bool last = i + 1 == buttons.size();
      buttons[i]->setFrame(Rect(-1, y, width + 2, kButtonHeight + (last ? 1 : 0)));
      y += kButtonHeight;
    }
  }
  (void)card;
  return y;
}

}  // namespace

// ------------------------------------------------------------ DialogOverlay

DialogOverlay::DialogOverlay(Rect frame) : View(frame) {
  setBackgroundColor(Color::fromWhite(0, 0.4));
  card_ = make<View>();
  card_->setBackgroundColor(Color::fromWhite(0.97));
  card_->setCornerRadius(12);
  // Needed for the rounded corners and for the button frames that stackCard() lets run past the
  // card's edges.
  card_->setClipsToBounds(true);
  card_->setIdentifier("dialogCard");
  // A notice about its field keeps clear of the field and of the buttons.
  card_->setKeepsNoticesClear(true);
  addSubview(card_);
}

// Buttons are made by rebuild(), so this answers nullptr until the dialog has first come up.
std::shared_ptr<Button> DialogOverlay::buttonAtIndex(int index) const {
  for (const auto& b : buttons_)
    if (b->tag() == index) return b;
  return nullptr;
}

void DialogOverlay::clearCard() {
  // Walks a copy, so that taking views out of the card cannot upset the loop.
  for (auto& sv : std::vector<ViewPtr>(card_->subviews())) sv->removeFromSuperview();
  buttons_.clear();
}

void DialogOverlay::showInKeyWindow() {
  // The number marks this request. show, withdraw, show counts 1, 2, 3: the first waiting call
  // finds 3 instead of 1 and gives up, and only the last one covers the window.
  const uint64_t asked = ++asked_;
  // Held until it comes up: nobody else may keep a dialog that was shown.
  auto held = std::static_pointer_cast<DialogOverlay>(shared_from_this());
  toast_turns::afterWaitingToasts([held, asked] {
    const auto& self = held;
    if (self->asked_ != asked) return;
    // Looked up when the turn comes, not when the showing was asked for, since the key window may
    // have changed in between.
    Window* window = Application::sharedApplication().keyWindow();
    if (!window) return;
    // Every question and notice passes here: what was said before it has
    // ended, so that it is not read as the answer to the question.
    ProgressHUD::endToastsUnder(*window);
    // The frame comes before rebuild(), which places the card by bounds(). didCover() comes last,
    // because it gives a field the keyboard and the field must be in the window by then.
    self->setFrame(window->bounds());
    self->rebuild();
    window->addOverlay(self);
    self->didCover();
  });
}

void DialogOverlay::withdraw() {
  // Removal alone would not stop a showing that still waits for toasts from coming up later.
  ++asked_;
  removeFromSuperview();
}

void DialogOverlay::fitWindow() {
  // Runs during layout, so the frame is set only when it differs; setting it regardless could ask
  // for yet another layout.
  if (auto* w = window(); w && frame() != w->bounds()) setFrame(w->bounds());
}

std::shared_ptr<Button> DialogOverlay::addButton(const std::string& title, int index, const Font& font,
                                                 const Color& titleColor) {
  auto b = make<Button>();
  b->setTitle(title);
  b->setTitleColor(titleColor);
  b->setTitleColor(Color::fromWhite(0.5), control_state::Highlighted);
  b->titleLabel()->setFont(font);
  b->setTag(index);
  b->setIdentifier("dialogButton");
  // The overlay owns the button and the button owns this closure; a strong pointer here would keep
  // all of them alive for good.
  std::weak_ptr<View> weak = weak_from_this();
  b->addTarget(control_event::TouchUpInside, [weak, index](Control&) {
    if (auto self = std::static_pointer_cast<DialogOverlay>(weak.lock())) self->pressButton(index);
  });
  buttons_.push_back(b);
  return b;
}

void DialogOverlay::setHairline(Button& button) {
  button.setBorderWidth(0.5);
  button.setBorderColor(Color::fromWhite(0.85));
}

// Call it only once a shared_ptr owns the dialog: in a constructor weak_from_this() is empty and
// Return would do nothing.
void DialogOverlay::confirmOnReturn(const std::shared_ptr<TextField>& field) {
  if (!field) return;
  std::weak_ptr<View> weak = weak_from_this();
  std::weak_ptr<TextField> weakField = field;
  field->addTarget(control_event::EditingDidEndOnExit, [weak, weakField](Control&) {
    auto self = std::dynamic_pointer_cast<DialogOverlay>(weak.lock());
    auto pressed = weakField.lock();
    if (!self || !pressed || !self->isShowing()) return;
    // Read at the key press, so a field added after this one was wired still counts as the next.
    const auto fields = self->inputFields();
    auto at = std::find(fields.begin(), fields.end(), pressed);
    if (at != fields.end() && std::next(at) != fields.end()) {
      (*std::next(at))->becomeFirstResponder();
      return;
    }
    const int index = self->confirmingButtonIndex();
    // With no confirming button the index is -1 and the dialog stays up.
    if (index >= 0) self->pressButton(index);
  });
}

// ------------------------------------------------------------ AlertView

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : IndexedDialog(std::move(delegate)), title_(std::move(title)), message_(std::move(message)) {
  setIdentifier("alertView");
  if (!cancelButtonTitle.empty()) {
    cancelIndex_ = 0;
    titles_.push_back(std::move(cancelButtonTitle));
  }
  for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
}

// The alert keeps only a weak pointer to the delegate, so the caller must keep the delegate alive
// for it to be told anything.
std::shared_ptr<AlertView> AlertView::create(const std::string& title, const std::string& message,
                                             std::shared_ptr<AlertViewDelegate> delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
  return make<AlertView>(title, message, delegate, cancelButtonTitle, otherButtonTitles);
}

void AlertView::setTitle(const std::string& title) {
  title_ = title;
  // Before it is shown, storing the text is enough: showInKeyWindow() builds the card from it.
  if (isShowing()) rebuild();
}

void AlertView::setMessage(const std::string& message) {
  message_ = message;
  if (isShowing()) rebuild();
}

// Makes fresh fields on each call, so text typed into earlier ones is not carried over. They join
// the card at the next rebuild(), so choose the style before show().
void AlertView::setAlertViewStyle(Style style) {
  style_ = style;
  fields_.clear();
  auto field = [](bool secure) {
    auto f = make<TextField>();
    f->setBorderStyle(TextField::BorderStyle::Line);
    f->setFont(Font::system(13));
    f->setSecureTextEntry(secure);
    f->setBackgroundColor(Color::whiteColor());
    return f;
  };
  switch (style) {
    case Style::PlainTextInput:
      fields_.push_back(field(false));
      break;
    case Style::SecureTextInput:
      fields_.push_back(field(true));
      break;
    case Style::LoginAndPasswordInput:
      fields_.push_back(field(false));
      fields_.push_back(field(true));
      break;
    default:
      break;
  }
  for (const auto& f : fields_) confirmOnReturn(f);
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(fields_.size())) return nullptr;
  return fields_[static_cast<size_t>(index)];
}

int AlertView::addButtonWithTitle(const std::string& title) {
  titles_.push_back(title);
  if (isShowing()) rebuild();
  return static_cast<int>(titles_.size()) - 1;
}

// With only a cancel button, first is 1 and the size 1, which gives -1; with two titles and no
// cancel button it gives 0.
int AlertView::firstOtherButtonIndex() const {
  const int first = cancelIndex_ == 0 ? 1 : 0;
  return first < static_cast<int>(titles_.size()) ? first : -1;
}

void AlertView::rebuild() {
  clearCard();
  for (size_t i = 0; i < titles_.size(); ++i) {
    const int index = static_cast<int>(i);
    auto b = addButton(titles_[i], index, index == cancelIndex_ ? Font::boldSystem(17) : Font::system(17), kButtonBlue);
    setHairline(*b);
  }
  // Two buttons sit side by side with the cancel button on the left.
  std::vector<std::shared_ptr<Label>> labels{textLabel(title_, Font::boldSystem(17), "dialogTitle"),
                                             textLabel(message_, Font::system(13), "dialogMessage")};
  for (auto& l : labels) card_->addSubview(l);
  for (auto& f : fields_) card_->addSubview(f);
  for (auto& b : buttons_) card_->addSubview(b);
  const double h = stackCard(*card_, kCardWidth, labels, fields_, buttons_, true);
  const Rect bnd = bounds();
  // The height is known only after stacking, so the card is placed last. A card 117 high in a 640
  // by 480 window lands at x 185, y 181.5.
  card_->setFrame(Rect(bnd.midX() - kCardWidth / 2, bnd.midY() - h / 2, kCardWidth, h));
}

// Only moves the card. Its size does not depend on the window, so no rebuild is needed and a field
// being edited stays in place.
void AlertView::layoutSubviews() {
  fitWindow();
  const Rect f = card_->frame();
  const Rect b = bounds();
  card_->setFrame(Rect(b.midX() - f.width() / 2, b.midY() - f.height() / 2, f.width(), f.height()));
}

void AlertView::show() { showInKeyWindow(); }

void AlertView::didCover() {
  if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  // The delegate's calls or the removal may drop the last other reference to this alert; without
  // this one the later lines could run on a destroyed object.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->willDismiss(*this, index);
  for (auto& f : fields_) f->resignFirstResponder();
  withdraw();
  // Locked again rather than reused, as the delegate may have gone or been replaced during
  // willDismiss().
  if (auto d = delegate()) d->didDismiss(*this, index);
}

// The way out for Escape when there is no cancel button: as a dismissal, but the delegate hears
// nothing because no index was chosen.
void AlertView::leave() {
  for (auto& f : fields_) f->resignFirstResponder();
  withdraw();
}

// ------------------------------------------------------------ AlertController

AlertController::AlertController(std::string title, std::string message, PreferredStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
  setIdentifier("alertController");
}

std::shared_ptr<AlertController> AlertController::create(const std::string& title, const std::string& message,
                                                         PreferredStyle style) {
  return make<AlertController>(title, message, style);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  // Null is dropped here, so the loops over actions_ can dereference each entry without a check.
  if (action) actions_.push_back(std::move(action));
}

void AlertController::addTextField(std::function<void(TextField&)> configure) {
  auto f = make<TextField>();
  f->setBorderStyle(TextField::BorderStyle::Line);
  f->setFont(Font::system(13));
  f->setBackgroundColor(Color::whiteColor());
  // Runs after the defaults are set, so the caller can override them.
  if (configure) configure(*f);
  fields_.push_back(f);
  confirmOnReturn(f);
}

// For a cancel action, a disabled one and an enabled one, in that order, the answer is 2. A
// destructive action counts like a default one.
int AlertController::confirmingButtonIndex() const {
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i]->style != AlertAction::Style::Cancel && actions_[i]->enabled) return static_cast<int>(i);
  return -1;
}

void AlertController::rebuild() {
  clearCard();
  for (size_t i = 0; i < actions_.size(); ++i) {
    const int index = static_cast<int>(i);
    const auto& a = *actions_[i];
    auto b = addButton(a.title, index,
                       a.style == AlertAction::Style::Cancel ? Font::boldSystem(17) : Font::system(17),
                       a.style == AlertAction::Style::Destructive ? destructiveColor() : kButtonBlue);
    setHairline(*b);
    // The button takes the flag as it is now. A later change to the action shows on the card after
    // the next rebuild, though pressButton() reads the current value.
    b->setEnabled(a.enabled);
  }
  std::vector<std::shared_ptr<Label>> labels{textLabel(title_, Font::boldSystem(17), "dialogTitle"),
                                             textLabel(message_, Font::system(13), "dialogMessage")};
  for (auto& l : labels) card_->addSubview(l);
  for (auto& f : fields_) card_->addSubview(f);
  for (auto& b : buttons_) card_->addSubview(b);
  const Rect bnd = bounds();
  if (style_ == PreferredStyle::ActionSheet) {
    // The sheet keeps 8 points from the left, right and bottom edges. In a 400 by 600 window a
    // sheet 132 high is 384 wide and starts at y 460. Its buttons form a column even when there
    // are two.
    const double w = bnd.width() - 16;
    const double h = stackCard(*card_, w, labels, fields_, buttons_, false);
    card_->setFrame(Rect(8, bnd.maxY() - 8 - h, w, h));
  } else {
    const double h = stackCard(*card_, kCardWidth, labels, fields_, buttons_, true);
    card_->setFrame(Rect(bnd.midX() - kCardWidth / 2, bnd.midY() - h / 2, kCardWidth, h));
  }
}

void AlertController::layoutSubviews() { fitWindow(); }

void AlertController::present(ViewController*, bool) { showInKeyWindow(); }

void AlertController::didCover() {
  // As the alert view: its first field is edited as it comes up.
  if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

void AlertController::dismiss() {
  for (auto& f : fields_) f->resignFirstResponder();
  withdraw();
}

void AlertController::pressButton(int index) {
  if (index < 0 || index >= static_cast<int>(actions_.size()) || !isShowing()) return;
  // Removing the overlay may drop its last owner, so the dialog is held until the handler has
  // returned. The action is copied as a shared_ptr for the same reason.
  auto keep = shared_from_this();
  auto action = actions_[static_cast<size_t>(index)];
  if (!action->enabled) return;
  // Goes before the handler runs, unlike the indexed dialogs, which call back first. The handler
  // thus finds the window free and can present another dialog.
  dismiss();
  if (action->handler) {
    // An exception from the handler ends here and does not travel on into the event code that
    // delivered the tap.
    try {
      action->handler(*action);
    } catch (...) {
    }
  }
}

// Answers true in either case, even when a disabled cancel action makes pressButton() return early
// and the dialog stays up.
bool AlertController::closeForEscape() {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i]->style != AlertAction::Style::Cancel) continue;
    pressButton(static_cast<int>(i));
    return true;
  }
  dismiss();
  return true;
}

}  // namespace ui
