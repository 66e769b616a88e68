// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/AddFavoriateViewController.h"

#include <algorithm>
#include <cstdlib>

#include "app/SharedHelpers.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "remote/FavoriteKeys.h"
#include "store/MVDataManager.h"
#include "remote/screens/AddMacroKeyViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Shows a form with a channel number and a name, checks both and has FavoriteKeys::addChannel
// build and store the key that the favourites grid then shows. loadView creates the views,
// viewDidLoad connects them and viewDidLayoutSubviews gives them their frames. The remote and the
// grid are held weakly, so btnDoneAction takes strong references to both before it stores
// anything. The macro button leaves by a segue instead, and prepareForSegue hands the same grid on
// to that screen.
constexpr double kMargin = 16;
constexpr double kFieldHeight = 44;
constexpr double kToastSeconds = 2;

// The frame stays empty until viewDidLayoutSubviews sets it, and the delegate is attached later in
// viewDidLoad.
std::shared_ptr<ui::TextField> makeField(const std::string& placeholder, const char* identifier) {
  auto field = ui::make<ui::TextField>(ui::Rect{});
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  field->setBackgroundColor(ui::Color::whiteColor());
  field->setPlaceholder(placeholder);
  field->setReturnKeyType(ui::TextField::ReturnKey::Done);
  field->setIdentifier(identifier);
  return field;
}

}  // namespace

// The delegate of both fields: the channel field's rule, Return and the end
// of editing resign.
class AddFavoriateViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  explicit FieldDelegate(AddFavoriateViewController& owner) : owner_(owner) {}

  bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& replacement) override {
    return owner_.shouldChangeCharacters(field, range, replacement);
  }
  bool textFieldShouldReturn(ui::TextField& field) override {
    field.resignFirstResponder();
    return true;
  }
  void textFieldDidEndEditing(ui::TextField& field) override {
    // Resigns only while the field still has the focus, so an editing session that ended by
    // resigning does not ask for it again.
    if (field.isFirstResponder()) field.resignFirstResponder();
  }

 private:
  // A plain reference, because the screen itself holds this object in fieldDelegate_; the screen's
  // destructor detaches both fields so that they do not call through it afterwards.
  AddFavoriateViewController& owner_;
};

AddFavoriateViewController::AddFavoriateViewController() : fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {}

AddFavoriateViewController::~AddFavoriateViewController() {
  // The fields may outlive the screen in the responder chain.
  if (channelField_) channelField_->setDelegate(nullptr);
  if (nameField_) nameField_->setDelegate(nullptr);
}

void AddFavoriateViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(236, 240, 241));
  channelField_ = makeField(platform::localized("Enter the channel number"), "channelNumTextfield");
  // shouldChangeCharacters tells the two fields apart by this tag alone; without it the channel
  // field would accept any text.
  channelField_->setTag(kChannelFieldTag);
  channelField_->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
  root->addSubview(channelField_);
  nameField_ = makeField(platform::localized("Enter the key name"), "customName");
  root->addSubview(nameField_);
  macroButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  macroButton_->setTitle(platform::localized("Macro key"));
  macroButton_->setTitleColor(ui::Color::whiteColor());
  macroButton_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  macroButton_->setCornerRadius(6);
  macroButton_->setIdentifier("macroKeyButton");
  root->addSubview(macroButton_);
  setView(root);
}

void AddFavoriateViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Add favourites"));
  // The button is held by macroButton_, so a strong pointer in its handler would make the screen
  // keep itself alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<AddFavoriateViewController>(weak.lock())) self->btnDoneAction();
      }));
  channelField_->setDelegate(fieldDelegate_);
  nameField_->setDelegate(fieldDelegate_);
  macroButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& sender) {
    if (auto self = weak.lock()) self->performSegue(kMacroKeySegue, &sender);
  });
}

void AddFavoriateViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Ready for typing at once: the first field has the focus as the form first shows.
  focusOnFirstShowing(*channelField_);
}

// Leaving the screen ends the typing, so the keyboard goes with it.
void AddFavoriateViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The fields are null until loadView has run, hence the check before asking for the focus.
  for (const auto& field : {channelField_, nameField_})
    if (field && field->isFirstResponder()) field->resignFirstResponder();
}

void AddFavoriateViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // A view narrower than the two margins (32 points) gives width 0 instead of a negative one.
  const double width = std::max(0.0, view()->bounds().width() - 2 * kMargin);
  channelField_->setFrame(ui::Rect(kMargin, 20, width, kFieldHeight));
  nameField_->setFrame(ui::Rect(kMargin, 20 + kFieldHeight + 12, width, kFieldHeight));
  // The fields start at 20 and 76 and the button at 20 + 2 × 56 + 12 = 144, which leaves 24 points
  // above it against 12 between the fields.
  macroButton_->setFrame(ui::Rect(kMargin, 20 + 2 * (kFieldHeight + 12) + 12, width, kFieldHeight));
}

void AddFavoriateViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&) {
  // The cast fails for any other destination, which is then left as it is.
  if (auto macro = std::dynamic_pointer_cast<AddMacroKeyViewController>(segue.destination)) macro->setParent(parent());
}

bool AddFavoriateViewController::shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                         const std::string& replacement) const {
  if (field.tag() != kChannelFieldTag) return true;
  // The length the text would have after the edit: with "12" in the field, one character selected
  // and "345" pasted, 2 − 1 + 3 = 4, so the whole paste is refused, not shortened.
  const int length = ui::utf16Length(field.text()) - range.length + ui::utf16Length(replacement);
  return length <= kMaxChannelLength && app::isDigitsOnly(replacement);
}

void AddFavoriateViewController::btnDoneAction() {
  const std::string channelText = mvstring::trim(channelField_ ? channelField_->text() : std::string());
  const std::string name = mvstring::trim(nameField_ ? nameField_->text() : std::string());
  // Blank text becomes -1 and so shares the refusal below, while a typed "0" passes as channel 0.
  // Base 10 is given outright, so "007" reads as 7.
  const long long channel = channelText.empty() ? -1 : std::strtoll(channelText.c_str(), nullptr, 10);
  if (channel < 0) {
    ui::showToast(platform::localized("Enter the channel number"), view().get(), kToastSeconds);
    return;
  }
  if (name.empty()) {
    ui::showToast(platform::localized("Enter the key name"), view().get(), kToastSeconds);
    return;
  }
  // Both strong references last to the end of the method, so neither object can go away between
  // storing the key and appending it.
  auto grid = parent();
  auto shown = remote();
  if (!grid || !shown) {
    // Nothing left to add the favourite to.
    if (auto* navigation = navigationController()) navigation->pop(true);
    return;
  }
  const auto added = remote::FavoriteKeys::addChannel(shown, channel, name);
  // Tested before the stored flag so that the toast can name the key to learn; the form stays open
  // with its text.
  if (added.codelessKey) {
    ui::showToast(platform::format(platform::localized("Key %@ has no code: learn it first"), {*added.codelessKey}),
                  view().get(), kToastSeconds);
    return;
  }
  // Comes before the stored check, so the grid is told of the copy even when the method then stops
  // at a failed write.
  if (added.remoteCopied) grid->setRemoteRefreshed(true);
  if (!added.stored) {
    ui::showToast(MVDataManager::sharedManager()->lastWriteFaultText(), view().get(), kToastSeconds);
    return;
  }
  // Reached only once the key is stored, so the grid does not show a favourite that the store
  // refused.
  grid->appendFavorite(added.key);
  if (auto* navigation = navigationController()) navigation->pop(true);
}
