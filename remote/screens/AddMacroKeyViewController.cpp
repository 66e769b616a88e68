// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/AddMacroKeyViewController.h"

#include <algorithm>

#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "remote/FavoriteKeys.h"
#include "remote/screens/AddMacroKeySignalViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/Scale.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Collects a name and a list of key steps and turns them into one macro favourite. addKey opens
// the step screen, whose choice comes back through appendStep into macroKeys_. The table source
// reads and erases from that same vector, so each change to it has to be followed by a reload or a
// row deletion. btnDoneAction checks the name, the steps and the grid in that order before
// anything is stored. The grid has to be set as parent before the view loads, because viewDidLoad
// takes the remote from it once.
constexpr double kMargin = 16;
constexpr double kFieldHeight = 44;
constexpr double kToastSeconds = 2;
constexpr double kRowHeight = 52;

}  // namespace

// Works on the screen's macroKeys_ through a plain reference, with no copy of its own, so row
// counts, cells and deletions agree. It is usable only while the screen exists.
class AddMacroKeyViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(AddMacroKeyViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.macroKeys_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    // A negative row is raised to 0 before the cast, since -1 as size_t would be a huge number.
    const auto row = static_cast<size_t>(std::max(0, ip.row));
    if (!cell || row >= owner_.macroKeys_.size()) return cell;
    const auto& step = owner_.macroKeys_[row];
    auto store = MVDataManager::sharedManager();
    // The key's picture as a square of the row's height.
    const auto named = step && store ? ui::Image::named(store->getKeyImage(step->_keyType)) : ui::Image();
    // 52 - 8 gives a picture of 44 by 44, a little smaller than the row.
    const double side = kRowHeight - 8;
    // Set even when there is no picture: a reused cell would otherwise keep the one of its former
    // row. A null image skips the scaling.
    cell->imageView()->setImage(named.isNull() ? named : Scale::scaleToSize(named, ui::Size(side, side)));
    // The text names the remote the key belongs to, found through the key's _controller_id, and
    // not the key itself. A remote that is not found leaves the text blank.
    auto source = step && store ? store->getRemote(step->_controller_id) : nullptr;
    cell->textLabel()->setText(source ? source->localeName() : std::string());
    return cell;
  }

  bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
  std::string titleForDeleteConfirmationButton(ui::TableView&, ui::IndexPath) override {
    return platform::localized("Delete");
  }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    if (ip.row < 0 || ip.row >= static_cast<int>(owner_.macroKeys_.size())) return;
    // The vector shrinks before the table is told, so numberOfRows already gives the new count
    // during the deletion. With three steps, deleting row 1 leaves two, and the former row 2
    // becomes row 1.
    owner_.macroKeys_.erase(owner_.macroKeys_.begin() + ip.row);
    table.deleteRows({ip}, ui::TableViewRowAnimation::Top);
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override { table.deselectRow(ip, true); }

 private:
  AddMacroKeyViewController& owner_;
};

// Return only ends the typing here; the macro is stored by the Done button of the navigation bar.
class AddMacroKeyViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  bool textFieldShouldReturn(ui::TextField& field) override {
    field.resignFirstResponder();
    return true;
  }
  void textFieldDidEndEditing(ui::TextField& field) override {
    // After Return the field has already given up the focus, so it is asked again only if it still
    // holds it.
    if (field.isFirstResponder()) field.resignFirstResponder();
  }
};

// Source receives *this while the screen is still being constructed, so its constructor may store
// the reference but not use the screen.
AddMacroKeyViewController::AddMacroKeyViewController()
    : source_(std::make_shared<Source>(*this)), fieldDelegate_(std::make_shared<FieldDelegate>()) {}

AddMacroKeyViewController::~AddMacroKeyViewController() {
  // The field is null if the view was never loaded. Others may hold it through
  // macroNameTextfield(), so it is detached from the delegate here.
  if (nameField_) nameField_->setDelegate(nullptr);
}

// Builds the views with empty frames; viewDidLayoutSubviews gives them their places once the
// bounds are known.
void AddMacroKeyViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(236, 240, 241));
  nameField_ = ui::make<ui::TextField>(ui::Rect{});
  nameField_->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  nameField_->setBackgroundColor(ui::Color::whiteColor());
  nameField_->setPlaceholder(platform::localized("Enter the macro key name"));
  nameField_->setIdentifier("macroNameTextfield");
  root->addSubview(nameField_);
  addButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  addButton_->setTitle(platform::localized("Add key"));
  addButton_->setTitleColor(ui::Color::whiteColor());
  addButton_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  addButton_->setCornerRadius(6);
  addButton_->setIdentifier("addKeyButton");
  root->addSubview(addButton_);
  tableView_ = ui::make<ui::TableView>(ui::Rect{});
  tableView_->setIdentifier("macroStepTable");
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
  });
  root->addSubview(tableView_);
  setView(root);
}

void AddMacroKeyViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Steps put into the list before the view loads are dropped here.
  macroKeys_.clear();
  // The button callbacks are kept by objects the screen owns. A strong pointer in them would form
  // a cycle and keep the screen alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<AddMacroKeyViewController>(weak.lock())) self->btnDoneAction();
      }));
  setTitle(platform::localized("Macro key"));
  // No separator lines below the last step.
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  // Without a grid remote_ stays null, and btnDoneAction then closes the screen without storing.
  if (auto grid = parent()) remote_ = grid->remote();
  nameField_->setReturnKeyType(ui::TextField::ReturnKey::Done);
  nameField_->setDelegate(fieldDelegate_);
  addButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<AddMacroKeyViewController>(weak.lock())) self->addKey();
  });
  tableView_->reloadData();
}

void AddMacroKeyViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Ready for typing at once: the first field has the focus as the form first shows.
  focusOnFirstShowing(*nameField_);
}

// Leaving the screen ends the typing, so the keyboard goes with it.
void AddMacroKeyViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (nameField_ && nameField_->isFirstResponder()) nameField_->resignFirstResponder();
}

void AddMacroKeyViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const auto bounds = view()->bounds();
  const double width = std::max(0.0, bounds.width() - 2 * kMargin);
  nameField_->setFrame(ui::Rect(kMargin, 20, width, kFieldHeight));
  addButton_->setFrame(ui::Rect(kMargin, 20 + kFieldHeight + 12, width, kFieldHeight));
  // 20 + 88 + 36 = 144: the field covers 20 to 64, the button 76 to 120, and the table starts 24
  // below it.
  const double top = 20 + 2 * kFieldHeight + 36;
  tableView_->setFrame(ui::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

void AddMacroKeyViewController::addKey() {
  const std::string board = storyboardName().empty() ? "remote" : storyboardName();
  auto next = ui::Storyboard::instantiate(board, "add_macro_key_signal");
  if (auto step = std::dynamic_pointer_cast<AddMacroKeySignalViewController>(next)) {
    // shared_from_this needs the screen to be owned by a shared_ptr already.
    step->setParent(std::dynamic_pointer_cast<AddMacroKeyViewController>(shared_from_this()));
    step->setMacroKey(nullptr);
  }
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

void AddMacroKeyViewController::appendStep(const std::shared_ptr<MVIrKey>& key) {
  // A null key is ignored, so the list handed to addMacro gets no empty step this way.
  if (!key) return;
  macroKeys_.push_back(key);
  if (tableView_) tableView_->reloadData();
}

void AddMacroKeyViewController::btnDoneAction() {
  const std::string name = mvstring::trim(nameField_ ? nameField_->text() : std::string());
  if (name.empty()) {
    ui::showToast(platform::localized("Enter the macro key name"), view().get(), kToastSeconds);
    return;
  }
  if (macroKeys_.empty()) {
    ui::showToast(platform::localized("please add some keys"), view().get(), kToastSeconds);
    return;
  }
  auto grid = parent();
  if (!grid || !remote_) {
    // The grid is gone: nothing to add the macro to.
    if (auto* navigation = navigationController()) navigation->pop(true);
    return;
  }
  // Each failure below returns without leaving the screen, so the name and the steps stay for
  // another try.
  const auto added = remote::FavoriteKeys::addMacro(remote_, macroKeys_, name);
  if (added.codelessKey) {
    ui::showToast(platform::format(platform::localized("Key %@ has no code: learn it first"), {*added.codelessKey}),
                  view().get(), kToastSeconds);
    return;
  }
  // Passed on before the stored check, so the grid learns of a copied remote even when the macro
  // itself could not be kept.
  if (added.remoteCopied) grid->setRemoteRefreshed(true);
  if (!added.stored) {
    ui::showToast(MVDataManager::sharedManager()->lastWriteFaultText(), view().get(), kToastSeconds);
    return;
  }
  grid->appendFavorite(added.key);
  // Goes back to the grid by name rather than one screen up, whatever lies between.
  if (auto* navigation = navigationController()) navigation->popTo(grid.get(), true);
}
