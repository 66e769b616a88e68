// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/SearchBar.h"

#include <algorithm>

#include "platform/Strings.h"

namespace ui {

namespace {
// Builds a search bar from three child controls: a text field, a cancel button and a segmented
// control for the scopes. The text and the selected scope live in those children, and the bar
// itself stores only whether the cancel button and the scope row are shown. Those two flags drive
// both the size it asks for and the layout. User actions reach the bar's weak delegate by two
// routes: FieldDelegate passes on the start of editing and the return key, while the callbacks
// attached in didMake pass on text changes, cancel taps and scope taps.
constexpr double kMargin = 8;
constexpr double kFieldHeight = 28;
constexpr double kCancelWidth = 60;

Color barGrey() { return Color::fromRGB255(201, 201, 206); }
Color tintBlue() { return Color::fromRGB255(0, 122, 255); }
}  // namespace

// Hands the field's questions and its return key to the bar's delegate.
class SearchBar::FieldDelegate : public TextFieldDelegate {
 public:
  explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}

  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = bar_.delegate();
    // Without a delegate, editing is allowed.
    return !d || d->searchBarShouldBeginEditing(bar_);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto d = bar_.delegate()) d->searchBarSearchButtonClicked(bar_);
    return false;
  }

 private:
  // The bar holds this object in fieldDelegate_; the plain reference is valid only while the bar
  // lives.
  SearchBar& bar_;
};

SearchBar::SearchBar(Rect frame) : View(frame) {
  setBackgroundColor(barGrey());
  fieldDelegate_ = std::make_shared<FieldDelegate>(*this);

  field_ = make<TextField>();
  field_->setBorderStyle(TextField::BorderStyle::RoundedRect);
  field_->setFont(Font::system(14));
  field_->setReturnKeyType(TextField::ReturnKey::Search);
  field_->setIdentifier("searchBarField");
  field_->setDelegate(fieldDelegate_);
  addSubview(field_);

  cancel_ = make<Button>(Rect{}, Button::Type::System);
  cancel_->setTitle(platform::localized("Cancel"));
  cancel_->setTitleColor(tintBlue());
  cancel_->titleLabel()->setFont(Font::system(15));
  cancel_->setIdentifier("searchBarCancel");
  // Starts hidden to agree with showsCancelButton_, which is false by default; the scope row below
  // does the same.
  cancel_->setHidden(true);
  addSubview(cancel_);

  scope_ = make<SegmentedControl>();
  // Titles have the same colour whether selected or not, so the box, filled with the indicator
  // colour at a fifth of its alpha, is what marks the selection.
  scope_->setSelectionStyle(SegmentedControl::kStyleBox);
  scope_->setSelectionIndicatorColor(tintBlue());
  scope_->setTitleFont(Font::system(13));
  scope_->setTitleColor(tintBlue());
  scope_->setSelectedTitleColor(tintBlue());
  scope_->setBackgroundColor(Color::whiteColor());
  scope_->setBorderColor(tintBlue());
  scope_->setBorderWidth(1);
  scope_->setCornerRadius(4);
  scope_->setIdentifier("searchBarScope");
  scope_->setHidden(true);
  addSubview(scope_);
}

// The callbacks are held by children that the bar owns, so they capture a weak pointer; a shared
// one would form a cycle and keep the bar alive. Each locks it first and does nothing once the bar
// is gone.
void SearchBar::didMake() {
  std::weak_ptr<View> weak = weakPtr();
  auto self = [weak] { return std::static_pointer_cast<SearchBar>(weak.lock()); };
  field_->addTarget(control_event::EditingChanged, [self](Control&) {
    auto bar = self();
    if (!bar) return;
    if (auto d = bar->delegate()) d->searchBarTextDidChange(*bar, bar->text());
  });
  cancel_->addTarget(control_event::TouchUpInside, [self](Control&) {
    auto bar = self();
    if (!bar) return;
    if (auto d = bar->delegate()) d->searchBarCancelButtonClicked(*bar);
  });
  // Runs on user taps only, after the control has stored the new index, so the delegate already
  // reads it from selectedScopeButtonIndex().
  scope_->setIndexChangeBlock([self](int index) {
    auto bar = self();
    if (!bar) return;
    if (auto d = bar->delegate()) d->selectedScopeButtonIndexDidChange(*bar, index);
  });
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
std::string SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(const std::string& text) { field_->setPlaceholder(text); }

const std::vector<std::string>& SearchBar::scopeButtonTitles() const { return scope_->sectionTitles(); }

// Keeps the selected position where the new titles allow it: with index 3 selected, two new titles
// give 1. Coming from no titles, the -1 becomes 0. The index and the count must be read before the
// titles are moved away, and the empty case stays apart because std::clamp needs an upper bound
// not below the lower one.
void SearchBar::setScopeButtonTitles(std::vector<std::string> titles) {
  const int keep = selectedScopeButtonIndex();
  const int count = static_cast<int>(titles.size());
  scope_->setSectionTitles(std::move(titles));
  scope_->setSelectedSegmentIndex(count == 0 ? 0 : std::clamp(keep, 0, count - 1));
}

// Changes what sizeThatFits returns but not the bar's own frame, so the owner has to resize the
// bar to make room for the row.
void SearchBar::setShowsScopeBar(bool shows) {
  showsScopeBar_ = shows;
  scope_->setHidden(!shows);
  setNeedsLayout();
}

// The segmented control still holds an index when it has no titles, hence the separate -1.
int SearchBar::selectedScopeButtonIndex() const {
  return scope_->sectionTitles().empty() ? -1 : scope_->selectedSegmentIndex();
}

// Ignores an index out of range, since the segmented control stores whatever it is given.
void SearchBar::setSelectedScopeButtonIndex(int index) {
  const int count = static_cast<int>(scope_->sectionTitles().size());
  if (index < 0 || index >= count) return;
  scope_->setSelectedSegmentIndex(index);
}

void SearchBar::setShowsCancelButton(bool shows) {
  showsCancelButton_ = shows;
  cancel_->setHidden(!shows);
  setNeedsLayout();
}

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }
bool SearchBar::isFirstResponder() const { return field_->isFirstResponder(); }

// Gives a height of 44, or 44 + 36 = 80 with the scope row.
Size SearchBar::sizeThatFits(Size size) const {
  return {size.width, kFieldRowHeight + (showsScopeBar_ ? kScopeRowHeight : 0)};
}

void SearchBar::layoutSubviews() {
  const double w = bounds().width();
  // Cancel is 60 points wide, or as wide as its word in a language that
  // writes it longer (up to a third of the bar); the field yields the room.
  const double title = cancel_->sizeThatFits({}).width;
  // In a bar 320 wide, a title of 75 gives 83 and one of 110 stops at 320 / 3, about 106.7. In a
  // bar 150 wide the limit stays at 60, because a third would be only 50.
  const double cancelWidth = title <= kCancelWidth ? kCancelWidth : std::min(title + 8, std::max(kCancelWidth, w / 3));
  const double cancelSpace = showsCancelButton_ ? cancelWidth + kMargin : 0;
  const double top = (kFieldRowHeight - kFieldHeight) / 2;
  // At width 320 with a 60-wide cancel button, the field gets 320 - 16 - 68 = 236 and ends at 244,
  // 8 short of the button at 252. The width stops at zero in a very narrow bar.
  field_->setFrame(Rect(kMargin, top, std::max(0.0, w - 2 * kMargin - cancelSpace), kFieldHeight));
  cancel_->setFrame(Rect(w - kMargin - cancelWidth, top, cancelWidth, kFieldHeight));
  scope_->setFrame(Rect(kMargin, kFieldRowHeight, std::max(0.0, w - 2 * kMargin), kFieldHeight));
}

}  // namespace ui
