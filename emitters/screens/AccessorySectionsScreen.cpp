// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/AccessorySectionsScreen.h"

#include <algorithm>
#include <string>

#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/StdRemoteImageNames.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/AccessoryScreens.h"
#include "emitters/screens/SDRemoteDetailCell.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/JSPopupView.h"

using namespace emitters::screens;

namespace {

// The keys of the location pop-up.
constexpr double kLocationKeyInset = 8;
constexpr double kLocationKeyRadius = 10;
const ui::Color kLocationKeyColor = ui::Color::fromWhite(0.25);

}  // namespace

void AccessorySectionsScreen::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

// Needs the view from loadView. The button starts with an empty frame and gets its place in
// viewDidLayoutSubviews.
void AccessorySectionsScreen::buildSectionsTable(const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                                                 const std::shared_ptr<ui::TableViewDelegate>& delegate) {
  tableView_ = ui::make<ui::TableView>(view()->bounds(), ui::TableView::Style::Plain);
  tableView_->setIdentifier("pindleSections");
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  tableView_->setDataSource(dataSource);
  tableView_->setDelegate(delegate);
  view()->addSubview(tableView_);
  scanButton_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  scanButton_->setTitle(platform::localized("Start scanning for PinDle"));
  scanButton_->setTitleColor(ui::Color::whiteColor());
  scanButton_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  scanButton_->setIdentifier("startScan");
  // The screen owns the button and the button owns its handler, so a strong reference in the
  // handler would keep the screen alive forever.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  scanButton_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto s = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock())) s->scanAction();
  });
  view()->addSubview(scanButton_);
}

void AccessorySectionsScreen::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // A layout pass can come before buildSectionsTable has run; the table and the scan button are
  // made together, so one test covers both.
  if (!tableView_) return;
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  const double buttonHeight = 44;
  const double buttonWidth = w * 0.8;
  scanButton_->setFrame(ui::Rect((w - buttonWidth) / 2, h - 20 - buttonHeight, buttonWidth, buttonHeight));
  // The table ends 20 above the button, and the max keeps its height from going negative in a very
  // low view. In a view of 400 by 800 the button is 320 wide at (40, 736) and the table is 716
  // high.
  tableView_->setFrame(ui::Rect(0, 0, w, std::max(0.0, h - 20 - buttonHeight - 20)));
  // Resized even while it is off the screen, as scanAction lays the same cover again without
  // setting its frame.
  if (backgroundView_) backgroundView_->setFrame(view()->bounds());
}

// Sized from the device profile, not from the view. On a profile of 400 by 800 the header is 240
// high, the image a square of 160 from 30 to 190, and the label runs from 200 to 220.
ui::ViewPtr AccessorySectionsScreen::emptyHeaderView() {
  const auto profile = platform::deviceProfile();
  auto header = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height * 0.3));
  header->setIdentifier("noPindleHeader");
  const double side = profile.height * 0.2;
  emptyImageButton_ = std::make_shared<ui::Button>(
      ui::Rect((profile.width - side) / 2, (header->bounds().height() - side) / 2 - 10, side, side),
      ui::Button::Type::Custom);
  emptyImageButton_->setImage(ui::Image::named(emitters::images::kAddBluetoothRemote));
  emptyImageButton_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
  emptyImageButton_->setIdentifier("addPindleImage");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  emptyImageButton_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto s = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock())) s->scanAction();
  });
  header->addSubview(emptyImageButton_);
  auto label = ui::make<ui::Label>(ui::Rect(0, emptyImageButton_->frame().maxY() + 10, profile.width, 20));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::grayColor());
  label->setFont(ui::Font::system(14));
  label->setText(platform::localized("No PinDle Standard Remote"));
  header->addSubview(label);
  return header;
}

void AccessorySectionsScreen::removeEmptyHeader() {
  if (tableView_ && tableView_->tableHeaderView()) tableView_->setTableHeaderView(nullptr);
}

// Finds the section by pointer, so two sections with the same name stay distinct. A section
// dropped from the list, as scanAction does with all of them, gives kNoIndex.
int64_t AccessorySectionsScreen::indexOf(const std::shared_ptr<SectionInfo>& info) const {
  auto it = std::find(sectionInfoArray_.begin(), sectionInfoArray_.end(), info);
  return it == sectionInfoArray_.end() ? kNoIndex : static_cast<int64_t>(it - sectionInfoArray_.begin());
}

void AccessorySectionsScreen::reloadSection(const std::shared_ptr<SectionInfo>& info) {
  // Looked up at the time of the reload, because a scan callback may hold a section whose place
  // has changed or which is no longer listed.
  const int64_t index = indexOf(info);
  if (index == kNoIndex || !tableView_) return;
  tableView_->reloadSections({static_cast<int>(index)});
}

void AccessorySectionsScreen::addScannedSection(const std::shared_ptr<SectionInfo>& info) {
  sectionInfoArray_.push_back(info);
}

void AccessorySectionsScreen::connectionStarted(const std::shared_ptr<SectionInfo>& info) {
  // Resets every section, `info` included, so that at most one is left connecting. The new state
  // must therefore be set after this loop.
  for (auto& other : sectionInfoArray_) {
    other->state = SectionInfo::kNotConnected;
    other->open = false;
  }
  sectionsClosed();
  info->state = SectionInfo::kConnecting;
  if (tableView_) tableView_->reloadData();
}

// ---------------------------------------------------------------- scanning and connecting

void AccessorySectionsScreen::scanAction() {
  // A new scan starts from an empty list. The table is reloaded right after the array is cleared,
  // so that no row still refers to a section that is gone.
  auto manager = MorvekBlueStd::getDevice();
  if (manager) manager->close();
  sectionInfoArray_.clear();
  sectionsClosed();
  if (tableView_) tableView_->reloadData();
  // Made once and kept: removeScanCover only detaches it, and later scans add it again.
  if (!backgroundView_) {
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    backgroundView_ = makeScanCover(view()->bounds(), [weak] {
      if (auto s = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock())) s->backgroundTap();
    });
  }
  view()->addSubview(backgroundView_);
  if (!manager) return;
  // The scan can outlast the screen, so its callback holds the screen weakly and does nothing once
  // it is gone.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const int code = manager->startScan(kScanSeconds, [weak](std::shared_ptr<MVBlueDevice> device) {
    auto s = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock());
    if (!s) return;
    if (!device) {
      // The cover still up at the end: the scan ran its time and found no
      // accessory (a find or a tap takes the cover away first).
      const bool nothingFound = s->backgroundView_ && s->backgroundView_->superview();
      // Must come after nothingFound is read, since it detaches the cover and the test on its
      // superview would then fail.
      removeScanCover(s->backgroundView_);
      // Gives the button back after a find had disabled it; after a scan without a find this
      // changes nothing visible.
      s->showScanning(false);
      // Nothing listed (the scan ran its time, or a tap ended it, before it
      // found one): the remembered accessories show again, to be connected.
      if (s->sectionInfoArray_.empty()) s->showRemembered();
      if (nothingFound) toast(s->view().get(), platform::localized("Device not found"));
      return;
    }
    emitters::reconcileScanName(*device);
    // Something to connect: the cover goes so that the accessory can be
    // connected at once (which ends the scan); the scan goes on meanwhile.
    if (s->backgroundView_ && s->backgroundView_->superview()) {
      removeScanCover(s->backgroundView_);
      // From the first find on, the disabled button titled "Scanning" replaces the cover as the
      // sign that the scan is still running. Later finds skip this, the cover being off already.
      s->showScanning(true);
    }
    // The header says that there is no accessory, which stops being true with this find.
    s->removeEmptyHeader();
    auto info = std::make_shared<SectionInfo>();
    info->device = device;
    s->addScannedSection(info);
    if (s->tableView_) s->tableView_->reloadData();
  });
  if (code == MorvekBlueStd::kStarted) {
    // Shown on the cover itself, so that removeScanCover takes both away together.
    ui::ProgressHUD::showHUDAddedTo(backgroundView_.get(), true);
    return;
  }
  // No scan runs: nothing to wait for under the cover.
  removeScanCover(backgroundView_);
  showRemembered();
  toastRefusal(view().get(), code);
}

void AccessorySectionsScreen::showRemembered() {
  getConnectedStandardRemote();
  if (!tableView_) return;
  // The header depends on the remembered names, not on the sections listed. One already in place
  // is kept rather than built again.
  if (emitters::localBlueDeviceNames().empty()) {
    if (!tableView_->tableHeaderView()) tableView_->setTableHeaderView(emptyHeaderView());
  } else {
    removeEmptyHeader();
  }
  tableView_->reloadData();
}

void AccessorySectionsScreen::backgroundTap() { endScanByTap(backgroundView_); }

void AccessorySectionsScreen::showScanning(bool scanning) {
  if (!scanButton_) return;
  scanButton_->setEnabled(!scanning);
  scanButton_->setTitle(platform::localized(scanning ? "Scanning" : "Start scanning for PinDle"));
}

void AccessorySectionsScreen::standardRemoteConnect(int64_t section) {
  if (section < 0 || static_cast<size_t>(section) >= sectionInfoArray_.size()) return;
  auto info = sectionInfoArray_[static_cast<size_t>(section)];
  // An accessory with an identifier is connected directly. One known by name only must be found
  // first: the scan puts the device it finds into the section and then goes on to connectAction.
  if (info->device && !info->device->identifier.empty())
    connectAction(info);
  else
    scanAndConnectAction(section);
}

void AccessorySectionsScreen::scanAndConnectAction(int64_t section) {
  auto manager = MorvekBlueStd::getDevice();
  if (!manager || section < 0 || static_cast<size_t>(section) >= sectionInfoArray_.size()) return;
  // The callbacks below capture this section rather than its number, as the list may be cleared or
  // refilled before the scan reports.
  auto info = sectionInfoArray_[static_cast<size_t>(section)];
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const int code = scanForSection(
      *manager, kScanSeconds, info,
      [weak, info] {
        if (auto s = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock())) s->connectAction(info);
      },
      [weak, info](const std::string& name) {
        auto s = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock());
        if (!s) return;
        toast(s->view().get(), platform::format(platform::localized("Failed to search %@"), {name}));
        // scanForSection has already marked the section not connected, so the reload shows that
        // state.
        s->reloadSection(info);
      },
      [weak](const std::string& reason) {
        if (auto s = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock())) toast(s->view().get(), reason);
      });
  if (code == MorvekBlueStd::kStarted) {
    // Marked connecting only once the scan has started; a refusal leaves the rows and their open
    // state as they were.
    connectionStarted(info);
    return;
  }
  toastRefusal(view().get(), code);
}

void AccessorySectionsScreen::connectAgainAction(ui::Button& button) {
  // Undoes the tag set in tryAgainCell: kTryAgainTag + 2 gives section 2. A button that outlived
  // its section gives a number out of range, which skips the reset but still starts a new scan.
  const int64_t section = button.tag() - kTryAgainTag;
  if (section >= 0 && static_cast<size_t>(section) < sectionInfoArray_.size()) {
    auto& info = sectionInfoArray_[static_cast<size_t>(section)];
    // scanAction empties the list shortly after, so this matters to whoever still holds the
    // section object, such as a scan callback.
    info->state = SectionInfo::kNotConnected;
    info->open = false;
  }
  sectionsClosed();
  scanAction();
}

ui::TableViewCellPtr AccessorySectionsScreen::tryAgainCell(ui::TableView& table, ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<SDRemoteDetailCell3>(table.dequeueReusableCell(SDRemoteDetailCell3::kReuseIdentifier));
  if (!cell) cell = std::make_shared<SDRemoteDetailCell3>();
  auto button = cell->reconnectBtn();
  // A reused cell may carry the tag of another section, so it is set each time.
  button->setTag(kTryAgainTag + ip.section);
  // A reused cell also keeps the handler of its earlier use; without this, one touch would run
  // connectAgainAction several times.
  button->removeAllTargets();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  button->addTarget(ui::control_event::TouchDown, [weak](ui::Control& control) {
    auto self = std::dynamic_pointer_cast<AccessorySectionsScreen>(weak.lock());
    if (auto* b = dynamic_cast<ui::Button*>(&control); self && b) self->connectAgainAction(*b);
  });
  return cell;
}

// Shows the sheet at once and leaves the choice to the delegate; the sheet is returned so that the
// caller can refer to it.
std::shared_ptr<ui::ActionSheet> AccessorySectionsScreen::showLocationSheet(
    const std::string& title, std::shared_ptr<ui::ActionSheetDelegate> delegate) {
  auto sheet = ui::ActionSheet::create(title, std::move(delegate), platform::localized("Cancel"), "",
                                       {platform::localized("Add to the default location"),
                                        platform::localized("Add to X location")});
  sheet->showInView(view().get());
  return sheet;
}

// Only builds the pop-up; showing it, and closing it after a pick, are left to the caller.
std::shared_ptr<ui::JSPopupView> AccessorySectionsScreen::locationPopup(const std::string& title,
                                                                        std::function<void(ui::Button&)> picked) {
  auto popup = std::make_shared<ui::JSPopupView>();
  // The card is the body and its padding: the body leaves the padding's room,
  // so that the card, its title and the four keys fit the window's width.
  const ui::EdgeInsets padding = popup->padding();
  // Never negative, even in a view narrower than the padding. A view of 360 with 20 of padding on
  // each side gives a body of 320.
  const double width = std::max(0.0, view()->bounds().width() - padding.left - padding.right);
  auto body = ui::make<ui::View>(ui::Rect(0, 0, width, 120));
  body->setIdentifier("locationButtons");
  // The order is that of the location numbers, 1 to 4, because the tag below is worked out from
  // the position.
  const char* images[] = {emitters::images::kStdTv, emitters::images::kStdBox, emitters::images::kStdAir,
                          emitters::images::kStdOther};
  // Each key takes a quarter of the body less the inset on both sides: a body of 320 gives keys 64
  // wide at 8, 88, 168 and 248.
  for (int i = 0; i < 4; ++i) {
    // The location pictures are drawn in white: each sits on a dark key, as
    // on the accessory's own face.
    auto button = std::make_shared<ui::Button>(
        ui::Rect(width / 4 * i + kLocationKeyInset, 20, width / 4 - 2 * kLocationKeyInset, 80), ui::Button::Type::Custom);
    button->setBackgroundColor(kLocationKeyColor);
    button->setCornerRadius(kLocationKeyRadius);
    button->setImage(ui::Image::named(images[i]));
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Subtracting kLocationButtonTag gives the location number: the third key, the air
    // conditioner, has i = 2 and so location 3.
    button->setTag(kLocationButtonTag + i + 1);
    // `picked` is copied into each handler; moving it would leave the keys after the first without
    // a callback.
    button->addTarget(ui::control_event::TouchDown, [picked](ui::Control& control) {
      if (auto* b = dynamic_cast<ui::Button*>(&control)) picked(*b);
    });
    body->addSubview(button);
  }
  popup->setCustomTitle(title);
  popup->setButtonTitles(std::nullopt);
  popup->setPosition(2);
  popup->setCustomView(body);
  return popup;
}
