// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/AddMacroKeySignalViewController.h"

#include <algorithm>
#include <tuple>

#include "model/KeyNames.h"
#include "model/MVMachine.h"
#include "model/MVRemoteUtil.h"
#include "platform/Strings.h"
#include "remote/screens/AddMacroKeyViewController.h"
#include "remote/screens/PickerFilledField.h"
#include "store/MVDataManager.h"
#include "ui/kit/DisabledLook.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Lets the user choose a remote and then one of its keys, and hands that key to the macro-key
// screen as a step. viewDidLoad collects the remotes on offer, chooseRemote fills keyList_ from
// the chosen one, and the key pop-up reports a tapped row to keyTableViewDidSelectKey, which sets
// macroKey_. Done in the navigation bar and the first button of the pop-up both end in
// addKeyToMacro, which needs macroKey_ to be set. The key row stays disabled as long as keyList_
// is empty.
constexpr double kMargin = 16;
constexpr double kRowHeight = 44;
constexpr double kLabelWidth = 80;  // or as wide as the wider caption, up to half the row
constexpr double kToastSeconds = 2;

// Infrared remotes whose keys may be steps: every machine type from 1 to
// 11 except the air conditioner (2).
bool offeredAsSource(MVRemote& remote) {
  auto machine = remote.machine();
  // Without a machine there is no type to judge by, so such a remote is not offered.
  if (!machine) return false;
  const int32_t type = machine->_machineType;
  return type == 1 || (type >= 3 && type <= 11);
}

}  // namespace

AddMacroKeySignalViewController::AddMacroKeySignalViewController()
    : fieldDelegate_(std::make_shared<remote_screens::PickerFieldDelegate>()) {}

AddMacroKeySignalViewController::~AddMacroKeySignalViewController() {
  if (keySelectHelper_) {
    // The handler is emptied before the dismissal, so taking the pop-up down cannot run this
    // screen's button code while the screen is being destroyed.
    keySelectHelper_->popupView()->setBtnClickedHandler({});
    // Only a pop-up that is still in a view tree needs dismissing.
    if (keySelectHelper_->popupView()->superview()) keySelectHelper_->dismiss();
  }
}

void AddMacroKeySignalViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(236, 240, 241));
  remoteLabel_ = remote_screens::makeFormLabel(platform::textKey("Remote"));
  keyLabel_ = remote_screens::makeFormLabel(platform::textKey("Key"));
  remoteField_ = remote_screens::makePickerField("remoteTextField", platform::localized("Select"));
  keyField_ = remote_screens::makePickerField("keyTextField", platform::localized("Select"));
  remoteButton_ = remote_screens::makePickerCover("selectRemoteButton");
  keyButton_ = remote_screens::makePickerCover("selectKeyButton");
  // The order matters: the cover buttons are added last and so lie above the fields, where they
  // receive the taps.
  for (const auto& v : std::vector<ui::ViewPtr>{remoteLabel_, keyLabel_, remoteField_, keyField_, remoteButton_,
                                                keyButton_})
    root->addSubview(v);
  setView(root);
}

void AddMacroKeySignalViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Each handler gets a copy of this lambda, which holds the screen weakly and yields null once it
  // is gone; hence the test in every handler.
  auto lock = [weak] { return std::dynamic_pointer_cast<AddMacroKeySignalViewController>(weak.lock()); };
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done, [lock](ui::BarButtonItem&) {
        if (auto self = lock()) self->addKeyToMacro();
      }));
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [lock](ui::BarButtonItem&) {
        if (auto self = lock()) self->btnCancelAction();
      }));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  // Emptied first, so filling the list again would not double its entries.
  remoteList_.clear();
  if (auto store = MVDataManager::sharedManager()) {
    for (const auto& item : store->remoteList()) {
      auto remote = std::dynamic_pointer_cast<MVRemote>(item);
      if (remote && offeredAsSource(*remote)) remoteList_.push_back(remote);
    }
  }
  remoteField_->setDelegate(fieldDelegate_);
  keyField_->setDelegate(fieldDelegate_);
  remoteButton_->addTarget(ui::control_event::TouchUpInside, [lock](ui::Control&) {
    if (auto self = lock()) self->selectdRemote();
  });
  keyButton_->addTarget(ui::control_event::TouchUpInside, [lock](ui::Control&) {
    if (auto self = lock()) self->selectKey();
  });
  // keyList_ is still empty here, so the key row starts out disabled.
  updateKeyChoice();
}

void AddMacroKeySignalViewController::updateKeyChoice() {
  // With no key to offer (no remote chosen yet, or one without keys) the
  // key's choice is drawn disabled; a tap does nothing then as before.
  const bool offered = !keyList_.empty();
  // The button carries the enabled state and the field beneath it shows the matching look, so the
  // two must change together.
  keyButton_->setEnabled(offered);
  keyField_->setAlpha(offered ? 1 : ui::kDisabledAlpha);
}

void AddMacroKeySignalViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // viewDidLoad runs once per loaded view; asking again here brings the bar back on later
  // appearances too.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void AddMacroKeySignalViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const double width = view()->bounds().width();
  // The caption column may grow to half the row: at width 320 that is (320 − 32) ÷ 2 = 144. At
  // width 160 the half is only 64, so the outer max lifts the limit to 80 and keeps it from
  // falling below the minimum.
  const double labelWidth =
      ui::captionColumnWidth({remoteLabel_, keyLabel_}, kLabelWidth, std::max(kLabelWidth, (width - 2 * kMargin) / 2));
  const double fieldX = kMargin + labelWidth;
  const double fieldWidth = std::max(0.0, width - fieldX - kMargin);
  double y = 20;
  for (const auto& row : {std::make_tuple(remoteLabel_, remoteField_, remoteButton_),
                          std::make_tuple(keyLabel_, keyField_, keyButton_)}) {
    std::get<0>(row)->setFrame(ui::Rect(kMargin, y, labelWidth, kRowHeight));
    std::get<1>(row)->setFrame(ui::Rect(fieldX, y, fieldWidth, kRowHeight));
    // The same frame as the field, so a tap anywhere on the field reaches the button. The second
    // row follows at 20 + 44 + 12 = 76.
    std::get<2>(row)->setFrame(ui::Rect(fieldX, y, fieldWidth, kRowHeight));
    y += kRowHeight + 12;
  }
}

void AddMacroKeySignalViewController::selectdRemote() {
  std::vector<std::string> rows;
  // One row per remote in the order of remoteList_, since chooseRemote uses the picked row as an
  // index into that list. Skipping or sorting rows here would select the wrong remote.
  for (const auto& remote : remoteList_) rows.push_back(remote->localeName());
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, rows, 0, platform::localized("OK"), platform::localized("Cancel"),
      [weak](ui::HQActionSheetStringPicker&, long index, std::optional<std::string> text) {
        if (auto self = std::dynamic_pointer_cast<AddMacroKeySignalViewController>(weak.lock()))
          self->chooseRemote(index, text.value_or(""));
      },
      {});
}

void AddMacroKeySignalViewController::chooseRemote(long row, const std::string& text) {
  // A row outside the list changes nothing, so the earlier choice and its keys stay.
  if (row < 0 || row >= static_cast<long>(remoteList_.size())) return;
  remoteField_->setText(text);
  const auto& remote = remoteList_[static_cast<size_t>(row)];
  // A remote without a key list counts as one with no keys, and updateKeyChoice then disables the
  // key row.
  keyList_ = MVRemoteUtil::filterKeys(remote->keys().value_or(KeyList{}));
  updateKeyChoice();
}

void AddMacroKeySignalViewController::selectKey() {
  if (keyList_.empty()) return;
  // The pop-up is built and wired on first use and kept; later calls only give it the current
  // keyList_.
  if (!keySelectHelper_) {
    keySelectHelper_ = std::make_unique<RemoteIrKeySelectHelper>();
    auto self = std::dynamic_pointer_cast<AddMacroKeySignalViewController>(shared_from_this());
    // This shared pointer refers to the delegate base but shares ownership with the screen itself,
    // so no second owner count arises that would delete the screen twice.
    keySelectHelper_->tableView()->setDelegate(std::shared_ptr<KeyTableViewDelegate>(self, self.get()));
    // The screen owns the helper, so a strong pointer in the handler would keep both alive for
    // good.
    std::weak_ptr<AddMacroKeySignalViewController> weak = self;
    keySelectHelper_->popupView()->setBtnClickedHandler([weak](ui::JSPopupView&, long index) {
      auto screen = weak.lock();
      if (!screen) return;
      // Button 0 confirms the choice; any other index drops the key and blanks its field, so a
      // later Done asks for a key again.
      if (index == 0) {
        screen->addKeyToMacro();
      } else {
        screen->macroKey_.reset();
        screen->keyField_->setText("");
      }
    });
  }
  keySelectHelper_->showKeyList(keyList_);
}

void AddMacroKeySignalViewController::keyTableViewDidSelectKey(const std::shared_ptr<MVIrKey>& key, ui::IndexPath) {
  if (!key) return;
  // Only remembers the key, so another row can still be tapped before addKeyToMacro passes it on.
  macroKey_ = key;
  // As the key list above names it.
  keyField_->setText(mvkeynames::RemoteKeyNames(keyList_).nameOf(key));
}

void AddMacroKeySignalViewController::addKeyToMacro() {
  if (!macroKey_) {
    // The toast goes over the navigation controller's view when there is one, else over the
    // screen's own view.
    auto* navigation = navigationController();
    ui::View* over = navigation ? navigation->view().get() : view().get();
    ui::showToast(platform::localized("Please select the key"), over, kToastSeconds);
    return;
  }
  // With no parent the step is dropped, but the screen still closes.
  if (auto macro = parent()) macro->appendStep(macroKey_);
  if (auto* navigation = navigationController()) navigation->pop(true);
}

void AddMacroKeySignalViewController::btnCancelAction() {
  macroKey_.reset();
  if (auto* navigation = navigationController()) navigation->pop(true);
}
