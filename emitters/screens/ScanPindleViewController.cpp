// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/ScanPindleViewController.h"

#include <algorithm>
#include <string>

#include "emitters/MVIrSender.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/AccessoryScreens.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSRingView.h"

namespace {

using namespace emitters::screens;

// The "otts" prototype: the name (102) and the connect button (104).
class ScanCell : public ui::TableViewCell {
 public:
  // Building the subviews once here lets a reused cell keep them. Frames are left to
  // layoutSubviews, and the image, title and border to cellForRow, which sets them again for the
  // row shown.
  ScanCell() : ui::TableViewCell(Style::Default, ScanPindleViewController::kCellIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    name_ = std::make_shared<ui::Label>(ui::Rect{});
    name_->setFont(ui::Font::system(16));
    name_->setTag(ScanPindleViewController::kNameTag);
    contentView()->addSubview(name_);
    button_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
    button_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    button_->setTitleColor(ui::Color::fromRGB255(0, 122, 255));
    button_->titleLabel()->setFont(ui::Font::system(14));
    button_->setTag(ScanPindleViewController::kConnectTag);
    contentView()->addSubview(button_);
  }
  std::shared_ptr<ui::Label> name() const { return name_; }
  std::shared_ptr<ui::Button> button() const { return button_; }
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    const double h = contentView()->bounds().height();
    // As wide as its title needs where a language writes it longer.
    const double buttonWidth = connectButtonWidth(*button_, w);
    // In a content view 320 wide and 54 high with a 60 wide button, the button starts at x = 320 -
    // 16 - 60 = 244 and y = 12. The name gets 320 - 16 - 60 - 24 = 220 and ends at 236, 8 short of
    // the button. The max keeps its width from going negative in a very narrow cell.
    button_->setFrame(ui::Rect(w - 16 - buttonWidth, (h - 30) / 2, buttonWidth, 30));
    name_->setFrame(ui::Rect(16, 0, std::max(0.0, w - 16 - buttonWidth - 24), h));
  }

 private:
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Button> button_;
};

}  // namespace

class ScanPindleViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Stores the reference and reads nothing through it yet, because the screen is still in its own
  // constructor at this point.
  explicit Source(ScanPindleViewController& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.deviceList_.size()); }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  // Turns the screen's three row indexes into the look of one button: connected, connecting,
  // failed, or ready to connect. The tests run in that order, so a row that carries two marks
  // shows the earlier one. An index of kNoIndex matches no row.
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<ScanCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<ScanCell>();
    // Layout has to run before the connecting branch below, which places the spinner from the
    // button's frame.
    cell->layoutIfNeeded();
    const int64_t row = ip.row;
    const auto& list = owner_.deviceList_;
    // A row past the end of the list, or an empty entry, gets a blank name instead of a bad read.
    cell->name()->setText(row >= 0 && static_cast<size_t>(row) < list.size() && list[row] ? list[row]->name : "");
    auto button = cell->button();
    button->setBorderWidth(0);
    button->setCornerRadius(0);
    // A reused cell still carries the handler of its former row. Left in place, it would make a
    // connected or connecting row tappable and run the connect handler twice on others.
    button->removeAllTargets();
    button->setImage(ui::Image());
    button->setTitle("");
    bool tappable = true;
    if (row == owner_.connectedIndex_) {
      button->setImage(ui::Image::named(emitters::images::kBtConnected));
      tappable = false;
    } else if (row == owner_.connectingIndex_) {
      tappable = false;
      // The spinner over the button, centred on it.
      owner_.removeRing();
      const ui::Rect frame = button->frame();
      // The spinner is a square as high as the button. For a 60 by 30 button at x = 244 it starts
      // at 244 + (60 - 30) * 0.5 = 259.
      const double side = frame.height();
      auto ring = std::make_shared<ui::JSRingView>(
          ui::Rect(frame.x() + (frame.width() - side) * 0.5, frame.y(), side, side));
      ring->setLineColor(ui::Color::lightGrayColor());
      ring->setLineWidth(2);
      cell->contentView()->addSubview(ring);
      ring->start();
      owner_.ringView_ = ring;
    } else if (row == owner_.connecterrorIndex_) {
      // A failed row stays tappable, so a tap on the error image tries the connection again.
      button->setImage(ui::Image::named(emitters::images::kStandardError));
    } else {
      button->setTitle(" " + platform::localized("Connect") + " ");
      button->setBorderColor(ui::Color::lightGrayColor());
      button->setBorderWidth(1);
      button->setCornerRadius(5);
    }
    if (tappable) {
      // The handler holds the screen weakly: the screen owns the table and its buttons, and a
      // strong pointer back would keep them all alive. The row isn't stored either, since it can
      // change while a scan adds devices; the handler finds it from the button.
      std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
      button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
        auto self = std::dynamic_pointer_cast<ScanPindleViewController>(weak.lock());
        if (auto* b = dynamic_cast<ui::Button*>(&control); self && b) self->btnContectStandardRemoteHandler(*b);
      });
    }
    return cell;
  }

 private:
  ScanPindleViewController& owner_;
};

ScanPindleViewController::ScanPindleViewController() { source_ = std::make_shared<Source>(*this); }

ScanPindleViewController::~ScanPindleViewController() = default;

void ScanPindleViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

// Creates the views without final frames, which viewDidLayoutSubviews sets, then fills the list
// from the remembered names before the table first reads it. The scan mask isn't made here but at
// the start of a scan.
void ScanPindleViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Morvek PinDle Standard Remote"));
  tableView_ = ui::make<ui::TableView>(view()->bounds(), ui::TableView::Style::Plain);
  tableView_->setIdentifier("pindleList");
  tableView_->registerCell(kCellIdentifier, [] { return std::make_shared<ScanCell>(); });
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  view()->addSubview(tableView_);
  scanBtn_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  scanBtn_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  // Half of the 72 point side that viewDidLayoutSubviews gives the button, which makes it a
  // circle.
  scanBtn_->setCornerRadius(36);
  scanBtn_->setIdentifier("scanButton");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The scan starts when the finger goes down, not when it is lifted.
  scanBtn_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<ScanPindleViewController>(weak.lock())) self->btnScanDownAction();
  });
  view()->addSubview(scanBtn_);
  scanLabel_ = std::make_shared<ui::Label>(ui::Rect{});
  scanLabel_->setTextAlignment(ui::TextAlignment::Center);
  scanLabel_->setTextColor(ui::Color::darkGrayColor());
  scanLabel_->setFont(ui::Font::system(15));
  scanLabel_->setText(platform::localized("Scan"));
  view()->addSubview(scanLabel_);
  getConnectedRemote();
  tableView_->reloadData();
}

void ScanPindleViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // A layout pass can come before viewDidLoad has made the views.
  if (!tableView_) return;
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  const double side = 72;
  const double labelHeight = 22;
  // Positions are worked out from the bottom up. With h = 640 the label starts at 640 - 20 - 22 =
  // 598, the button at 598 - 6 - 72 = 520, and the table gets the 504 points above, 16 short of
  // the button.
  const double bottom = h - 20 - labelHeight;
  scanLabel_->setFrame(ui::Rect(0, bottom, w, labelHeight));
  scanBtn_->setFrame(ui::Rect((w - side) / 2, bottom - 6 - side, side, side));
  // The mask lies exactly over the button, so it has to follow when the button moves.
  if (maskImageView_) maskImageView_->setFrame(scanBtn_->frame());
  tableView_->setFrame(ui::Rect(0, 0, w, std::max(0.0, bottom - 6 - side - 16)));
}

void ScanPindleViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::revealNavigationBar(*this, animated);
}

void ScanPindleViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  auto manager = MorvekBlueStd::getDevice();
  // Leaving the screen while the accessory is the current emitter but has no connection tells the
  // rest of the app about the loss.
  if (accessoryIsCurrentEmitter() && manager && !manager->isConnected()) postCurrentDeviceDisconnected();
}

// Rebuilds the list from the remembered names. The accessory the manager holds goes in as its own
// record; the others get a new record with just the name, which a tap must first search for before
// it can connect.
void ScanPindleViewController::getConnectedRemote() {
  deviceList_.clear();
  auto manager = MorvekBlueStd::getDevice();
  auto current = manager ? manager->getBlueDevice() : nullptr;
  for (const auto& name : emitters::localBlueDeviceNames()) {
    if (current && name == current->name) {
      deviceList_.push_back(current);
    } else {
      auto record = std::make_shared<MVBlueDevice>();
      record->name = name;
      deviceList_.push_back(record);
    }
  }
  // The indexes count rows of the list just replaced, so none of them may survive it.
  connectedIndex_ = connectingIndex_ = connecterrorIndex_ = kNoIndex;
}

// Does nothing without a spinner, so callers needn't check. The pointer is reset as well, since
// one spinner serves the whole screen and cellForRow makes a new one.
void ScanPindleViewController::removeRing() {
  if (!ringView_) return;
  ringView_->stop();
  ringView_->removeFromSuperview();
  ringView_.reset();
}

// Undoes what a started scan did to the scan button and its label. It can run when no scan is on,
// as a tap on a connect button does.
void ScanPindleViewController::removeMask() {
  if (maskImageView_) {
    maskImageView_->removeAllAnimations();
    maskImageView_->removeFromSuperview();
  }
  if (scanBtn_) scanBtn_->setUserInteractionEnabled(true);
  if (scanLabel_) scanLabel_->setText(platform::localized("Scan"));
}

// The row serves as a check: one that is no longer in the list redraws nothing, any other redraws
// the whole table.
void ScanPindleViewController::reloadRow(int64_t row) {
  if (!tableView_ || row < 0 || static_cast<size_t>(row) >= deviceList_.size()) return;
  tableView_->reloadData();
}

// Compares the pointer, not the name. A record found by a later scan therefore doesn't pass for an
// older one with the same name, and a late report can't mark the wrong row.
bool ScanPindleViewController::isListedAt(const std::shared_ptr<MVBlueDevice>& record, int64_t row) const {
  return row >= 0 && static_cast<size_t>(row) < deviceList_.size() && deviceList_[static_cast<size_t>(row)] == record;
}

// Empties the list and all row marks before the scan starts, so remembered accessories leave the
// screen too and rows then come from the scan alone. If the scan is refused, the list stays empty
// and the user gets a message where the code has one.
void ScanPindleViewController::btnScanDownAction() {
  removeRing();
  deviceList_.clear();
  tableView_->reloadData();
  connectedIndex_ = connectingIndex_ = connecterrorIndex_ = kNoIndex;
  if (maskImageView_) maskImageView_->removeFromSuperview();
  maskImageView_ = std::make_shared<ui::ImageView>(scanBtn_->frame());
  maskImageView_->setIdentifier("scanMask");
  // The mask lies above the scan button and must not take touches itself.
  maskImageView_->setUserInteractionEnabled(false);
  auto manager = MorvekBlueStd::getDevice();
  if (!manager) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The callback runs once per device found, and with a null device when the scan ends.
  const int code = manager->startScan(kScanSeconds, [weak](std::shared_ptr<MVBlueDevice> device) {
    auto self = std::dynamic_pointer_cast<ScanPindleViewController>(weak.lock());
    if (!self) return;
    if (!device) {
      self->removeMask();
      // The scan's time ran out with nothing found: said, not left as an empty list.
      if (self->deviceList_.empty()) toast(self->view().get(), platform::localized("Device not found"));
      return;
    }
    emitters::reconcileScanName(*device);
    // Inserting at the front puts the newest device in row 0. A mark on row 0 must then become 1
    // to stay with its accessory, while kNoIndex is skipped, being the largest int64_t, which one
    // more would overflow.
    self->deviceList_.insert(self->deviceList_.begin(), device);
    // The rows below the new one moved down by one.
    for (int64_t* index : {&self->connectedIndex_, &self->connectingIndex_, &self->connecterrorIndex_})
      if (*index != kNoIndex) ++*index;
    self->tableView_->reloadData();
  });
  if (code == MorvekBlueStd::kStarted) {
    if (auto footer = tableView_->tableFooterView()) footer->setHidden(true);
    maskImageView_->setImage(ui::Image::named(emitters::images::kWifiProbing));
    if (auto* parent = scanBtn_->superview()) parent->addSubview(maskImageView_);
    scanLabel_->setText(platform::localized("Scanning"));
    // Blocks a second scan while this one runs; removeMask gives the button back.
    scanBtn_->setUserInteractionEnabled(false);
    // One turn every 2 s for as long as the scan runs.
    maskImageView_->addRotationAnimation("transform.rotation", 2.0);
    return;
  }
  // An empty key means that the refusal has no text to show.
  const std::string key = refusalKey(code);
  if (!key.empty()) toast(view().get(), platform::localized(key));
}

ui::TableViewCell* ScanPindleViewController::findParentCell(ui::View* view) {
  // The view itself is tested at i = 0, so at most four views are looked at. A view without a
  // superview ends the search early with null.
  for (int i = 0; view && i <= 3; ++i, view = view->superview())
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(view)) return cell;
  return nullptr;
}

// Finds the row from the button's place in the table at the time of the tap, and gives up if the
// cell is no longer shown or its row is past the list.
void ScanPindleViewController::btnContectStandardRemoteHandler(ui::Button& button) {
  auto* cell = findParentCell(&button);
  auto ip = cell ? tableView_->indexPathForCell(cell) : std::nullopt;
  if (!ip || ip->row < 0 || static_cast<size_t>(ip->row) >= deviceList_.size()) return;
  const int64_t row = ip->row;
  // The scan has to end before the connection starts, because a device found later would be
  // inserted at the front and move the row being connected.
  removeMask();
  if (auto manager = MorvekBlueStd::getDevice()) manager->stopScan();
  if (!isListedAt(deviceList_[static_cast<size_t>(row)], row)) return;  // the scan's end changed the list
  // A record with an identifier can be connected at once. One with just a name goes through a
  // search, which replaces it with the device found.
  if (!deviceList_[static_cast<size_t>(row)]->identifier.empty())
    connectAction(row);
  else
    scanAndConnectAction(row);
}

// Starts the connection and marks the row as connecting. The outcome arrives in the callback,
// where state 2 means connected and 0 failed or lost; other states are ignored.
void ScanPindleViewController::connectAction(int64_t row) {
  auto manager = MorvekBlueStd::getDevice();
  if (!manager || row < 0 || static_cast<size_t>(row) >= deviceList_.size()) return;
  auto record = deviceList_[static_cast<size_t>(row)];
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const int code = manager->connect(record, kConnectSeconds, [weak, record, row](std::shared_ptr<MVBlueDevice>, int state) {
    auto self = std::dynamic_pointer_cast<ScanPindleViewController>(weak.lock());
    // False as well when the screen is gone. What concerns the app, the emitter and the title, is
    // done regardless; the row changes further down depend on this.
    const bool listed = self && self->isListedAt(record, row);
    if (state == 2) {
      // A refusal to remember it is said in an alert, which outlives the
      // appliance-type grid pushed below.
      takeConnectedAccessory(record->name);
      postUpdateTitle();
      if (!listed) return;
      self->connectedIndex_ = row;
      self->removeRing();
      // Cleared before the redraw, as is the spinner, so that cellForRow doesn't make a new one.
      self->connectingIndex_ = kNoIndex;
      self->reloadRow(row);
      // The appliance-type grid, once per connection made here.
      if (auto* navigation = self->navigationController())
        navigation->push(ui::Storyboard::instantiate("remote", "deviceTypeList"), true);
    } else if (state == 0) {
      if (accessoryIsCurrentEmitter()) postCurrentDeviceDisconnected();
      if (!self) return;
      toast(self->view().get(), platform::localized("连接失败"));
      if (!listed) return;
      self->connecterrorIndex_ = row;
      // A row that was connected and then lost must drop that mark, since cellForRow tests it
      // first and would go on showing the connected image instead of the error.
      if (self->connectedIndex_ == row) self->connectedIndex_ = kNoIndex;
      self->removeRing();
      self->connectingIndex_ = kNoIndex;
      self->reloadRow(row);
    }
  });
  if (code == MorvekBlueStd::kStarted) {
    // One row at a time carries a mark: starting here clears the error or connected mark of any
    // other row.
    connecterrorIndex_ = connectedIndex_ = kNoIndex;
    connectingIndex_ = row;
    tableView_->reloadData();
  } else if (code == MorvekBlueStd::kNoPeripheral) {
    toast(view().get(), platform::localized("Connect error"));
  }
}

// Searches for the accessory by its remembered name and connects to what it finds. The row shows
// its spinner from the start of the search, and connectAction goes on with the same row.
void ScanPindleViewController::scanAndConnectAction(int64_t row) {
  auto manager = MorvekBlueStd::getDevice();
  if (!manager || row < 0 || static_cast<size_t>(row) >= deviceList_.size()) return;
  auto record = deviceList_[static_cast<size_t>(row)];
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Gives the screen while the record is still in its row, else null, so the search reports share
  // one test and do nothing after a new scan has replaced the list.
  auto listed = [weak, record, row]() -> std::shared_ptr<ScanPindleViewController> {
    auto self = std::dynamic_pointer_cast<ScanPindleViewController>(weak.lock());
    return self && self->isListedAt(record, row) ? self : nullptr;
  };
  RememberedScan report;
  report.onFound = [listed, row](const std::shared_ptr<MVBlueDevice>& device) {
    auto self = listed();
    if (!self) return;
    // The device found takes the place of the name-only record before the connection starts, so
    // connectAction works with the new one. From then on the test above fails for the old record,
    // and later reports for it have no effect.
    self->deviceList_[static_cast<size_t>(row)] = device;
    self->connectAction(row);
  };
  report.onMissed = [listed, record, row] {
    auto self = listed();
    if (!self) return;
    toast(self->view().get(), platform::format(platform::localized("Failed to search for %@"), {record->name}));
    self->connectingIndex_ = kNoIndex;
    self->removeRing();
    self->reloadRow(row);
  };
  // The message concerns the stored name and not the row, so it is shown even when the row is
  // gone.
  report.onNameNotKept = [weak](const std::string& reason) {
    if (auto self = std::dynamic_pointer_cast<ScanPindleViewController>(weak.lock())) toast(self->view().get(), reason);
  };
  const int code = scanForRemembered(*manager, kScanSeconds, record->name, std::move(report));
  if (code == MorvekBlueStd::kStarted) {
    connecterrorIndex_ = connectedIndex_ = kNoIndex;
    connectingIndex_ = row;
    tableView_->reloadData();
    return;
  }
  const std::string key = refusalKey(code);
  if (!key.empty()) toast(view().get(), platform::localized(key));
}
