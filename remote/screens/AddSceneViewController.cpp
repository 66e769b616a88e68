// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/AddSceneViewController.h"

#include <algorithm>
#include <array>

#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "remote/screens/RemoteListImageNames.h"
#include "store/MVDataManager.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"

namespace {

// The string-table keys of the names offered with the scene pictures, row by
// row; from kEmptyNameRow on every picture has the generic name.
// Each picture's own name, in the order of the pictures: no two alike.
constexpr std::array<const char*, remote::images::kScenePictures.size()> kSceneNameKeys = {
    platform::textKey("Bathroom"),    platform::textKey("Bedroom"),     platform::textKey("Dining room"),
    platform::textKey("Study room"),  platform::textKey("Sports room"), platform::textKey("Children room"),
    platform::textKey("Kitchen"),     platform::textKey("Living room"), platform::textKey("Office room"),
    platform::textKey("TV"),          platform::textKey("Air Cond"),    platform::textKey("Central air"),
    platform::textKey("Amplifier"),   platform::textKey("DVD"),         platform::textKey("Fan"),
    platform::textKey("IPTV"),        platform::textKey("Projector"),   platform::textKey("SLR"),
    platform::textKey("STB/Sat."),    platform::textKey("Daytime"),     platform::textKey("At home"),
    platform::textKey("Celebration"), platform::textKey("Night"),       platform::textKey("Cinema"),
    platform::textKey("Music"),       platform::textKey("Coffee"),      platform::textKey("Games"),
    platform::textKey("Reading"),     platform::textKey("Romance"),     platform::textKey("Favourite")};
// The array takes its length from the pictures, so a name list that is too short would compile and
// end in null pointers. This check turns that into a build error; a list that is too long fails by
// itself.
static_assert(std::ranges::none_of(kSceneNameKeys, [](const char* key) { return key == nullptr; }),
              "every scene picture has its own name");
// Every picture is named: no row leaves the name empty.
constexpr int kEmptyNameRow = static_cast<int>(kSceneNameKeys.size());
constexpr const char* kGenericNameKey = platform::textKey("Scene icon");

constexpr double kFieldHeight = 44;
constexpr double kMargin = 10;

}  // namespace

// Draws each row from three parallel lists of the screen, using the row as the index into all of
// them, and hands selection changes back to selectRow and deselectRow. It holds a plain reference,
// so it is usable only while the screen exists.
class AddSceneViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(AddSceneViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.sceneImgList_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    const auto row = static_cast<size_t>(std::max(0, ip.row));
    // Checking one list is enough, because initData gives the names and check marks the same
    // length as the pictures.
    if (!cell || row >= owner_.sceneImgList_.size()) return cell;
    cell->imageView()->setImage(ui::Image::named(owner_.sceneImgList_[row]));
    cell->textLabel()->setText(owner_.sceneNameList_[row]);
    // The mark comes from the list and is set both ways, since a reused cell may still carry the
    // mark of another row.
    cell->setAccessoryType(owner_.checkmarkList_[row] ? ui::TableViewCell::Accessory::Checkmark
                                                      : ui::TableViewCell::Accessory::None);
    return cell;
  }

  std::string titleForHeader(ui::TableView&, int) override { return platform::localized("Select a scene icon"); }

  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { owner_.selectRow(ip.row); }
  void didDeselectRow(ui::TableView&, ui::IndexPath ip) override { owner_.deselectRow(ip.row); }

 private:
  AddSceneViewController& owner_;
};

// The name field's delegate: Return ends the editing and performs Done. An
// editing that ends otherwise (the user goes back, taps a picture) adds
// nothing: the field has the focus from the start.
class AddSceneViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  explicit FieldDelegate(AddSceneViewController& owner) : owner_(owner) {}

  bool textFieldShouldReturn(ui::TextField& field) override {
    // The focus goes before Done runs, so a blank name leaves the screen open with its toast and
    // the field no longer being edited.
    field.resignFirstResponder();
    owner_.btnDoneAction();
    return true;
  }

 private:
  AddSceneViewController& owner_;
};

AddSceneViewController::AddSceneViewController()
    : source_(std::make_shared<Source>(*this)), fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {}

AddSceneViewController::~AddSceneViewController() {
  // The field may outlive the screen in the responder chain.
  if (sceneTextField_) sceneTextField_->setDelegate(nullptr);
}

// The frames here come from the device's size and are provisional; viewDidLayoutSubviews replaces
// them with ones from the real bounds.
void AddSceneViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  sceneTextField_ = ui::make<ui::TextField>(
      ui::Rect(kMargin, kMargin, std::max(0.0, profile.width - 2 * kMargin), kFieldHeight));
  sceneTextField_->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  sceneTextField_->setBackgroundColor(ui::Color::whiteColor());
  sceneTextField_->setIdentifier("sceneTextField");
  root->addSubview(sceneTextField_);
  // 44 + 2 * 10 = 64, which leaves a margin of 10 above and below the field.
  const double top = kFieldHeight + 2 * kMargin;
  tableView_ = ui::make<ui::TableView>(ui::Rect(0, top, profile.width, std::max(0.0, profile.height - top)));
  tableView_->setIdentifier("sceneIconTable");
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
  });
  root->addSubview(tableView_);
  setView(root);
}

void AddSceneViewController::viewDidLoad() {
  // The Done callback is kept by the screen's own navigation item, so it holds the screen weakly
  // to avoid a cycle.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<AddSceneViewController>(weak.lock())) self->btnDoneAction();
      }));
  setTitle(platform::localized("Add Scene"));
  // The Done button sits in this bar, so the bar has to be visible whatever the previous screen
  // did with it.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  sceneTextField_->setReturnKeyType(ui::TextField::ReturnKey::Done);
  sceneTextField_->setDelegate(fieldDelegate_);
  // Has to run before the table gets its source and reloads, as the rows are counted and drawn
  // from the lists filled here.
  initData();
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->reloadData();
}

// The field on top, the pictures below it down to the view's bottom as the
// navigation leaves it (below its bar), so that the last one scrolls into
// sight.
void AddSceneViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  sceneTextField_->setFrame(ui::Rect(kMargin, kMargin, std::max(0.0, b.width() - 2 * kMargin), kFieldHeight));
  const double top = kFieldHeight + 2 * kMargin;
  tableView_->setFrame(ui::Rect(0, top, b.width(), std::max(0.0, b.height() - top)));
}

void AddSceneViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Ready for typing at once: the first field has the focus as the form first shows.
  focusOnFirstShowing(*sceneTextField_);
}

// Rebuilds the three lists in step, one entry per picture. Calling it again clears the check marks
// but leaves prevSelectedIndex_ and the table's own selection as they were.
void AddSceneViewController::initData() {
  sceneImgList_.assign(remote::images::kScenePictures.begin(), remote::images::kScenePictures.end());
  sceneNameList_.clear();
  for (size_t row = 0; row < sceneImgList_.size(); ++row) {
    sceneNameList_.push_back(platform::localized(row < kSceneNameKeys.size() ? kSceneNameKeys[row] : kGenericNameKey));
  }
  checkmarkList_.assign(sceneImgList_.size(), false);
  emptyNameIndex_ = kEmptyNameRow;
}

// Moves the single check mark to the row and offers the row's name. Going from row 4 to row 7
// clears mark 4, sets mark 7 and puts the translated "Living room" into the field.
void AddSceneViewController::selectRow(int row) {
  if (row < 0 || row >= static_cast<int>(checkmarkList_.size())) return;
  // The old mark is cleared before the new one is set; the other way round, choosing the same row
  // twice would remove its mark. At the start the index is 0 with no mark set, so clearing changes
  // nothing.
  if (prevSelectedIndex_ >= 0 && prevSelectedIndex_ < static_cast<int>(checkmarkList_.size()))
    checkmarkList_[static_cast<size_t>(prevSelectedIndex_)] = false;
  // Replaces whatever is in the field, including a name the user has typed.
  sceneTextField_->setText(row < emptyNameIndex_ ? sceneNameList_[static_cast<size_t>(row)] : std::string());
  checkmarkList_[static_cast<size_t>(row)] = true;
  prevSelectedIndex_ = row;
  tableView_->reloadData();
  // btnDoneAction reads the picture from the table's selection, not from checkmarkList_, so the
  // row is selected again in case the reload dropped it.
  tableView_->selectRow(ui::IndexPath::forRow(row, 0), false);
}

// Updates the list and, if the row has a cell at the moment, that cell alone, with no reload. A
// row without a cell gets the right state from the list when cellForRow next draws it.
// prevSelectedIndex_ may keep pointing at the row, as clearing its mark once more does no harm.
void AddSceneViewController::deselectRow(int row) {
  if (row < 0 || row >= static_cast<int>(checkmarkList_.size())) return;
  checkmarkList_[static_cast<size_t>(row)] = false;
  if (auto cell = tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))
    cell->setAccessoryType(ui::TableViewCell::Accessory::None);
}

// Reads the name and the picture, stores the scene, and closes the screen only once the store has
// accepted it.
void AddSceneViewController::btnDoneAction() {
  if (created_) return;
  const std::string name = mvstring::trim(sceneTextField_ ? sceneTextField_->text() : std::string());
  const auto selected = tableView_ ? tableView_->indexPathForSelectedRow() : std::nullopt;
  // With no row selected the first picture is used. The clamp keeps the index inside the table:
  // with thirty pictures, -1 becomes 0 and 30 becomes 29.
  const auto row = static_cast<size_t>(std::clamp(selected ? selected->row : 0, 0,
                                                  static_cast<int>(remote::images::kScenePictures.size()) - 1));
  // The trimmed name is tested, so one that trims to nothing counts as missing, and the trimmed
  // form is what gets stored.
  if (name.empty()) {
    MVDataManager::showToast(platform::localized("Enter the scene name"), view().get());
    return;
  }
  auto store = MVDataManager::sharedManager();
  // The row can index kScenePictures directly because initData copied the pictures into the list
  // in the same order.
  if (!store->addScene(name, name, std::string(remote::images::kScenePictures[row]))) {
    // Nothing was added: the screen stays, says why, and Done may be tried again.
    MVDataManager::showToast(store->lastWriteFaultText(), view().get());
    return;
  }
  // Set only after success, so a failed attempt can be repeated, and before the animated pop,
  // during which a second Done could still arrive and would add the scene twice.
  created_ = true;
  if (auto* navigation = navigationController()) navigation->pop(true);
}
