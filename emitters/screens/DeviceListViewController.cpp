// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/DeviceListViewController.h"

#include <algorithm>
#include <string>

#include "account/MVUser.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrSender.h"
#include "emitters/MVSocketIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/AccessoryScreens.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "store/MVDataManager.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSRingView.h"

namespace {

using namespace emitters::screens;
using SocketPtr = std::shared_ptr<MVWiFiSocketOutlet>;

// The pointer form of any_cast gives null when the entry holds another type, so this also tests
// for an accessory row. The result points into the entry and is good only as long as that entry
// stays in place.
const std::string* nameOf(const std::any& entry) { return std::any_cast<std::string>(&entry); }
// Gives a shared copy of the socket pointer, or null when the entry is an accessory name. Callers
// branch on that null to tell the two kinds of row apart.
SocketPtr socketOf(const std::any& entry) {
  const auto* socket = std::any_cast<SocketPtr>(&entry);
  return socket ? *socket : nullptr;
}

// The "device_cell" prototype: icon (101), name (102), check button (103).
class DeviceCell : public ui::TableViewCell {
 public:
  // The views start with empty rectangles because layoutSubviews places them once the row's size
  // is known. The tags come from the controller's constants, so a view can also be found by tag.
  DeviceCell() : ui::TableViewCell(Style::Default, DeviceListViewController::kCellIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{});
    icon_->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon_->setTag(DeviceListViewController::kIconTag);
    contentView()->addSubview(icon_);
    name_ = std::make_shared<ui::Label>(ui::Rect{});
    name_->setFont(ui::Font::system(16));
    name_->setTag(DeviceListViewController::kNameTag);
    contentView()->addSubview(name_);
    check_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
    check_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    check_->setTag(DeviceListViewController::kCheckTag);
    contentView()->addSubview(check_);
  }
  std::shared_ptr<ui::ImageView> icon() const { return icon_; }
  std::shared_ptr<ui::Label> name() const { return name_; }
  std::shared_ptr<ui::Button> check() const { return check_; }
  // Icon and check are centred vertically and the name takes what is left between them. In a row
  // 320 wide and 54 high the icon sits at (16, 11 - 1 = 10), the check at (272, 11), and the name
  // runs from 62 to 62 + 202 = 264, eight short of the check. The max keeps a very narrow row from
  // giving the name a negative width.
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    const double h = contentView()->bounds().height();
    icon_->setFrame(ui::Rect(16, (h - 34) / 2, 34, 34));
    check_->setFrame(ui::Rect(w - 16 - 32, (h - 32) / 2, 32, 32));
    name_->setFrame(ui::Rect(62, 0, std::max(0.0, w - 62 - 56), h));
  }

 private:
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Button> check_;
};

// A checked button takes no touches, so the emitter in use is not connected again through its
// check. A tap on the row itself goes through didSelectRow, which calls connectAction without
// asking this flag.
void setChecked(ui::Button& button, bool checked) {
  button.setImage(ui::Image::named(checked ? emitters::images::kCheckboxChecked : emitters::images::kCheckboxUnchecked));
  button.setUserInteractionEnabled(!checked);
}

}  // namespace

// Feeds the table from the owner's deviceList_ and passes taps and deletions back to the owner.
// Row 0 is the fixed phone row and has no entry; row n shows deviceList_[n - 1]. It holds a plain
// reference to the owner, so it must not be called after the owner is gone.
class DeviceListViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(DeviceListViewController& owner) : owner_(owner) {}
  // One more than the entries, for the phone row: three entries give four rows.
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.deviceList_.size()) + 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  // The phone row has no entry behind it that could be deleted.
  bool canEditRow(ui::TableView&, ui::IndexPath ip) override { return ip.row > 0; }
  std::string titleForDeleteConfirmationButton(ui::TableView&, ui::IndexPath) override {
    return platform::localized("Delete");
  }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override {
    if (style == ui::TableViewCellEditingStyle::Delete) owner_.commitDelete(ip);
  }

  // A tap anywhere on a row does what its check does.
  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, false);
    auto cell = std::dynamic_pointer_cast<DeviceCell>(table.cellForRowAtIndexPath(ip));
    // A hidden check means that the spinner stands in its place, so a tap on a row that is already
    // connecting does nothing.
    if (auto check = cell ? cell->check() : nullptr; check && !check->isHidden()) owner_.connectAction(*check);
  }

  // Fills the row from the current state each time, which is why the connection code only changes
  // state and reloads the table. The kind of row follows from the type held in the entry.
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<DeviceCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<DeviceCell>();
    auto check = cell->check();
    // A reused cell may come with its check still hidden by connectAction, and with the target of
    // its earlier use. Without this reset the check could stay invisible, or one tap could call
    // connectAction twice.
    check->setHidden(false);
    check->removeAllTargets();
    // The button can outlive the controller, so its target holds the controller weakly and does
    // nothing once it is gone.
    std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
    check->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
      auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock());
      if (auto* b = dynamic_cast<ui::Button*>(&control); self && b) self->connectAction(*b);
    });
    auto store = MVDataManager::sharedManager();
    auto current = store ? store->device() : nullptr;
    const int row = ip.row;
    if (row == 0) {
      cell->name()->setText(platform::localized("Mobile infrared"));
      cell->icon()->setImage(ui::Image::named(emitters::images::kUsbIcon));
      // The cast gives null when the emitter in use is of another kind, so the phone row is
      // checked only when the dongle is both the chosen emitter and connected.
      auto audio = std::dynamic_pointer_cast<MVAudioIrDevice>(current);
      setChecked(*check, audio && audio->isConnected());
      return cell;
    }
    const auto& entry = owner_.deviceList_[static_cast<size_t>(row - 1)];
    if (auto socket = socketOf(entry)) {
      cell->name()->setText(socket->_name.value_or(""));
      cell->icon()->setImage(ui::Image::named(emitters::images::kWifiPlugIcon));
      // State 4 is the connected mark, set by listEntries for the socket in use and by
      // connectAction when a socket answers.
      setChecked(*check, socket->_connectState == 4);
      return cell;
    }
    const std::string name = nameOf(entry) ? *nameOf(entry) : std::string();
    cell->name()->setText(name);
    cell->icon()->setImage(ui::Image::named(emitters::images::kStandardIcon));
    // Checked only while the accessory is the emitter in use.
    auto manager = MorvekBlueStd::getDevice();
    auto record = manager ? manager->getBlueDevice() : nullptr;
    setChecked(*check, record && record->name == name && accessoryIsCurrentEmitter());
    return cell;
  }

 private:
  DeviceListViewController& owner_;
};

// The source only stores the reference here, so handing it a controller that is still being
// constructed does no harm.
DeviceListViewController::DeviceListViewController() { source_ = std::make_shared<Source>(*this); }

// viewDidLoad registers the observer under this address, so the registration has to end before the
// address becomes invalid.
DeviceListViewController::~DeviceListViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The root is clear so that the screen underneath shows through the half-dark strip above the
// rows.
void DeviceListViewController::loadView() {
  auto root = ui::screenView(ui::Color::clearColor());
  setView(root);
}

// Builds the strip, the table and its footer once, then starts listening for emitter changes. The
// entries are not read here; viewWillAppear and didMoveToParentViewController do that.
void DeviceListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  headerView_ = ui::make<ui::View>(ui::Rect{});
  headerView_->setBackgroundColor(ui::Color::fromWhite(0, 0.3));
  headerView_->setIdentifier("deviceListStrip");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  headerView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock())) self->backAction();
  }));
  view()->addSubview(headerView_);
  const ui::Rect bounds = view()->bounds();
  // A first frame only: viewDidLayoutSubviews sets it again from the real size. The max keeps the
  // height at zero when the view is shorter than the strip.
  tableView_ = ui::make<ui::TableView>(
      ui::Rect(0, kHeaderHeight, bounds.width(), std::max(0.0, bounds.height() - kHeaderHeight)),
      ui::TableView::Style::Plain);
  tableView_->setIdentifier("deviceList");
  tableView_->setBackgroundColor(ui::Color::whiteColor());
  tableView_->registerCell(kCellIdentifier, [] { return std::make_shared<DeviceCell>(); });
  // The footer: the way to find an accessory not listed yet.
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, platform::deviceProfile().width, 64));
  scanButton_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  scanButton_->setTitle(platform::localized("Scan for PinDle"));
  scanButton_->setTitleColor(ui::Color::whiteColor());
  scanButton_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  scanButton_->setCornerRadius(4);
  scanButton_->setIdentifier("scanForPindle");
  // A tenth of the width is left free on each side: in a footer 320 wide the button starts at 32
  // and is 256 wide. With 10 above and 44 of height, 10 remain below in the footer's 64.
  scanButton_->setFrame(ui::Rect(footer->bounds().width() * 0.1, 10, footer->bounds().width() * 0.8, 44));
  // Acts on touch-down, unlike the checks in the rows, which wait for the finger to lift inside
  // them.
  scanButton_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock())) self->scanAction();
  });
  footer->addSubview(scanButton_);
  tableView_->setTableFooterView(footer);
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  view()->addSubview(tableView_);
  // A choice made elsewhere (the audio-route menu over this list) is
  // checked at once.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, MVIrSender::kEmitterInUseNotification, [weak](const platform::Notification&) {
        if (auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock())) self->showEmitterInUse();
      });
}

// Uses listEntries rather than reloadDeviceList, because the latter may hand the sender to the
// accessory manager and so undo the choice just announced. Both flags are needed: isConnecting_ is
// set for sockets only, while ringView_ also covers an accessory being searched for or connected.
void DeviceListViewController::showEmitterInUse() {
  // A connection under way checks its row when it ends.
  if (!tableView_ || isConnecting_ || ringView_) return;
  // Read again: a renamed emitter shows under its new name.
  listEntries();
  tableView_->reloadData();
}

void DeviceListViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // The table stands for all the views here: viewDidLoad creates the strip before it and the
  // button before any layout pass can follow.
  if (!tableView_) return;
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  headerView_->setFrame(ui::Rect(0, 0, w, kHeaderHeight));
  tableView_->setFrame(ui::Rect(0, kHeaderHeight, w, std::max(0.0, h - kHeaderHeight)));
  // The footer's button keeps its margins within the list's own width (the
  // drawer is narrower than the window).
  scanButton_->setFrame(ui::Rect(w * 0.1, 10, w * 0.8, 44));
}

void DeviceListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  reloadDeviceList();
}

// Called with null when the list is taken off its parent, as backAction does; there is nothing to
// rebuild then.
void DeviceListViewController::didMoveToParentViewController(ui::ViewController* parent) {
  ui::ViewController::didMoveToParentViewController(parent);
  if (parent) reloadDeviceList();
}

// Besides filling deviceList_, this corrects the _connectState of the stored sockets, which
// cellForRow reads. The order, names first and then sockets, is what maps rows to entries, so a
// table reload must follow before rows are used again.
bool DeviceListViewController::listEntries() {
  deviceList_.clear();
  auto store = MVDataManager::sharedManager();
  auto manager = MorvekBlueStd::getDevice();
  auto record = manager ? manager->getBlueDevice() : nullptr;
  bool accessoryListed = false;
  for (const auto& name : emitters::localBlueDeviceNames()) {
    deviceList_.emplace_back(name);
    accessoryListed = accessoryListed || (record && record->name == name);
  }
  // The accessory in use that the folder could not remember: listed while
  // it is connected, as it serves.
  if (record && !accessoryListed && accessoryIsCurrentEmitter()) {
    deviceList_.emplace_back(record->name);
    accessoryListed = true;
  }
  // Stays null when the emitter in use is not a socket; every stored socket still marked 4 then
  // drops to 0.
  auto socketDevice = std::dynamic_pointer_cast<MVSocketIrDevice>(store ? store->device() : nullptr);
  auto currentSocket = socketDevice ? socketDevice->currentDevice() : nullptr;
  if (store) {
    for (const auto& socket : store->getLocalWiFiSocketDeviceList()) {
      if (!socket) continue;
      // Only the mark 4 is corrected. A socket left at 1 by a failed attempt keeps that state
      // unless it is the one in use.
      if (currentSocket && socket->isEqualTo(*currentSocket)) socket->_connectState = 4;
      else if (socket->_connectState == 4) socket->_connectState = 0;
      deviceList_.emplace_back(socket);
    }
  }
  return accessoryListed;
}

// The order matters: names are reconciled before listEntries reads them, and the emitter is
// switched only once it is known that the connected accessory has a row. It may run before the
// view is loaded, hence the test for the table at the end.
void DeviceListViewController::reloadDeviceList() {
  auto manager = MorvekBlueStd::getDevice();
  if (auto record = manager ? manager->getBlueDevice() : nullptr) emitters::reconcileScanName(*record);
  const bool accessoryListed = listEntries();
  auto store = MVDataManager::sharedManager();
  if (accessoryListed && store && !accessoryIsCurrentEmitter()) store->irSender()->useBlueStdDevice();
  if (tableView_) tableView_->reloadData();
}

// Null when the table gives no cell for the row or there is no table yet; connectAction skips such
// rows, and cellForRow sets their checks when they are drawn.
std::shared_ptr<ui::Button> DeviceListViewController::checkButtonOfRow(int64_t row) const {
  auto cell = tableView_ ? tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0)) : nullptr;
  auto* device = dynamic_cast<DeviceCell*>(cell.get());
  return device ? device->check() : nullptr;
}

// Can be called repeatedly and with no spinner showing. A null button ends an earlier attempt's
// spinner and flag without showing any check, which connectAction uses before it starts a new one.
void DeviceListViewController::settleButton(const std::shared_ptr<ui::Button>& button) {
  if (button) button->setHidden(false);
  isConnecting_ = false;
  if (ringView_) {
    ringView_->stop();
    ringView_->removeFromSuperview();
    ringView_.reset();
  }
}

// When postRemoteChanged returns false, the device type list is opened. The navigation controller
// is fetched and used before backAction, which detaches the list from its parent.
void DeviceListViewController::afterEmitterChosen() {
  auto* navigation = navigationController();
  if (!postRemoteChanged() && navigation) navigation->push(ui::Storyboard::instantiate("remote", "deviceTypeList"), true);
  backAction();
}

// Takes one of three ways: row 0 switches to the dongle at once, a socket row asks the socket for
// its device info, and an accessory row scans for its name and then goes on in connectBlueDevice.
// The last two finish in callbacks, where settleButton ends the spinner.
void DeviceListViewController::connectAction(ui::Button& tapped) {
  connectIndex_ = kNoIndex;
  if (isConnecting_) {
    toast(view().get(), platform::localized("Connecting device, please wait"));
    return;
  }
  ui::TableViewCell* cell = nullptr;
  // The row is worked out from the cell around the button at the moment of the tap. A row number
  // stored in the button would go stale as soon as a row above it was deleted.
  for (ui::View* v = &tapped; v && !cell; v = v->superview()) cell = dynamic_cast<ui::TableViewCell*>(v);
  auto ip = cell ? tableView_->indexPathForCell(cell) : std::nullopt;
  if (!ip) return;
  const int64_t row = ip->row;
  // The callbacks hold this shared pointer, so the button still exists when they come to show it
  // again.
  auto button = std::dynamic_pointer_cast<ui::Button>(tapped.shared_from_this());
  auto store = MVDataManager::sharedManager();
  auto manager = MorvekBlueStd::getDevice();
  if (row == 0) {
    // The sender is switched before the dongle is checked, so the choice stands even when none is
    // plugged in; only afterEmitterChosen depends on the connection.
    if (store) store->irSender()->useAudioIrDevice();
    if (manager) manager->close();
    auto audio = MVAudioIrDevice::getDevice();
    if (audio && audio->isConnected()) {
      setChecked(tapped, true);
      afterEmitterChosen();
    } else {
      // The sender waits for the dongle, as the home's title says; the list
      // stays open for another choice.
      toast(view().get(), platform::localized("Device Not Connected"));
    }
    return;
  }
  // Rows run one ahead of entries: with two entries, row 3 gives index 2, which is outside the
  // list and is ignored.
  if (static_cast<size_t>(row - 1) >= deviceList_.size()) return;
  // The spinner in place of the tapped button; every other row unchecked.
  settleButton(nullptr);
  const ui::Rect frame = tapped.frame();
  // Two less than the button's height, so a check 32 high gets a ring of 30 by 30.
  const double side = std::max(0.0, frame.height() - 2);
  ringView_ = std::make_shared<ui::JSRingView>(ui::Rect(frame.x(), frame.y(), side, side));
  ringView_->setLineColor(ui::Color::lightGrayColor());
  ringView_->setLineWidth(2);
  // Runs up to and including the entry count because of the phone row: two entries mean rows 0, 1
  // and 2. Showing the checks again matters since an accessory attempt does not set isConnecting_,
  // so another row can be tapped while one is still hidden behind its spinner.
  for (int64_t other = 0; other <= static_cast<int64_t>(deviceList_.size()); ++other) {
    if (other == row) continue;
    if (auto b = checkButtonOfRow(other)) {
      setChecked(*b, false);
      b->setHidden(false);
    }
  }
  // cellForRow checks sockets by this state, so without the reset a redraw during the attempt
  // would show the earlier socket as connected.
  for (const auto& entry : deviceList_)
    if (auto socket = socketOf(entry)) socket->_connectState = 0;
  if (auto* parent = tapped.superview()) parent->addSubview(ringView_);
  ringView_->start();
  tapped.setHidden(true);

  // A copy, so that the name or socket stays valid whatever happens to deviceList_ in the calls
  // below.
  const std::any entry = deviceList_[static_cast<size_t>(row - 1)];
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  if (auto socket = socketOf(entry)) {
    // Set for sockets only: until settleButton clears it, further taps are answered with the
    // "please wait" message.
    isConnecting_ = true;
    auto user = store ? store->curUser() : nullptr;
    auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(user ? user->_token : std::nullopt, socket);
    // Without a service no reply will ever arrive, so the failure is recorded and the row restored
    // right here.
    if (!service) {
      socket->_connectState = 1;
      toast(view().get(), platform::localized("插座连接失败"));
      settleButton(button);
      tableView_->reloadData();
      return;
    }
    // The callback holds the service, which keeps it alive until the reply. Code 0 is success. The
    // sender and the title are updated even when the list has been closed meanwhile; only the
    // steps on the screen need self.
    service->getDeviceInfo([weak, socket, service, button, row](int32_t code, auto) {
      auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock());
      if (code == 0) {
        socket->_connectState = 4;
        if (auto s = MVDataManager::sharedManager()) s->irSender()->setDevice(service);
        postUpdateTitle();
        if (self) {
          self->connectIndex_ = row;
          self->settleButton(button);
          self->tableView_->reloadData();
          self->afterEmitterChosen();
        }
        return;
      }
      socket->_connectState = 1;
      if (!self) return;
      toast(self->view().get(), platform::localized("插座连接失败"));
      self->settleButton(button);
      self->tableView_->reloadData();
    });
    return;
  }
  const std::string name = nameOf(entry) ? *nameOf(entry) : std::string();
  if (!manager) return;
  RememberedScan report;
  // The first find claims the attempt by setting connectIndex_. A later find or miss sees an index
  // other than kNoIndex and leaves the connection alone.
  report.onFound = [weak, row, button](const std::shared_ptr<MVBlueDevice>& device) {
    auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock());
    if (!self || self->connectIndex_ != kNoIndex) return;
    self->connectIndex_ = row;
    self->connectBlueDevice(device, button);
  };
  report.onMissed = [weak, button] {
    auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock());
    if (!self || self->connectIndex_ != kNoIndex) return;
    toast(self->view().get(), platform::localized("Device not found"));
    self->settleButton(button);
    // The rows unchecked for the attempt: the emitter in use checked again.
    self->tableView_->reloadData();
  };
  // Said at once: the scan goes on, and may still find it.
  report.onNameNotKept = [weak](const std::string& reason) {
    if (auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock())) toast(self->view().get(), reason);
  };
  const int code = scanForRemembered(*manager, kScanSeconds, name, std::move(report));
  // A scan that did not start will not settle the row through its reports, so it is done here. An
  // empty key means that this refusal is not announced.
  if (code != MorvekBlueStd::kStarted) {
    settleButton(button);
    const std::string key = refusalKey(code);
    if (!key.empty()) toast(view().get(), platform::localized(key));
  }
}

// Second half of an accessory attempt, after the scan has found the device. The spinner put up by
// connectAction keeps turning until state 2 (ready) or state 0 (failed or lost) arrives; other
// states are passed over.
void DeviceListViewController::connectBlueDevice(const std::shared_ptr<MVBlueDevice>& device,
                                                 const std::shared_ptr<ui::Button>& button) {
  auto manager = MorvekBlueStd::getDevice();
  if (!manager) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const int code = manager->connect(device, kConnectSeconds, [weak, button](std::shared_ptr<MVBlueDevice>, int state) {
    auto self = std::dynamic_pointer_cast<DeviceListViewController>(weak.lock());
    if (state == 2) {
      // Done before self is tested, so a connection that becomes ready after the list was closed
      // still makes the accessory the emitter.
      if (auto s = MVDataManager::sharedManager()) s->irSender()->useBlueStdDevice();
      postUpdateTitle();
    } else if (state == 0) {
      if (self) toast(self->view().get(), platform::localized("Connect failed"));
      // State 0 while the accessory is the emitter in use also means that the current emitter is
      // lost, so the rest of the program is told, with or without this list.
      if (accessoryIsCurrentEmitter()) postCurrentDeviceDisconnected();
    } else {
      return;
    }
    if (!self) return;
    self->settleButton(button);
    self->tableView_->reloadData();
    if (state == 2) self->afterEmitterChosen();
  });
  // The connection was refused at once. The reload brings back the checks cleared for the attempt,
  // and only a missing peripheral gets a message.
  if (code != MorvekBlueStd::kStarted) {
    settleButton(button);
    tableView_->reloadData();
    if (code == MorvekBlueStd::kNoPeripheral) toast(view().get(), platform::localized("Connect error"));
  }
}

// Removes the stored item first, then the entry, then the row, so that a failed write leaves all
// three as they were. Row 0 and rows past the end are ignored.
void DeviceListViewController::commitDelete(ui::IndexPath ip) {
  if (ip.row < 1 || static_cast<size_t>(ip.row - 1) >= deviceList_.size()) return;
  // The spinner shows for sockets and accessories alike. Deleting now would shift the rows while
  // the running attempt still holds its row number.
  if (ringView_ && ringView_->superview()) {
    toast(view().get(), platform::localized("Connecting device, please wait"));
    return;
  }
  // The name pointer taken below points into this copy, so it does not depend on the list's own
  // entry.
  const std::any entry = deviceList_[static_cast<size_t>(ip.row - 1)];
  auto store = MVDataManager::sharedManager();
  // A list that cannot be written keeps the row, and says why.
  auto refused = [&] {
    tableView_->hideRowActions();
    tableView_->reloadData();
    toast(view().get(), store ? store->lastWriteFaultText() : platform::localized("Save failed"));
  };
  if (auto socket = socketOf(entry)) {
    if (!store || !store->removeWifiSocketDevice(socket)) return refused();
  } else if (const auto* name = nameOf(entry)) {
    if (!emitters::removeLocalBlueDeviceName(*name)) return refused();
    auto manager = MorvekBlueStd::getDevice();
    // Forgetting the accessory that the manager currently holds also closes it; removing any other
    // name leaves the connection untouched.
    if (manager && manager->getName() == *name) {
      manager->close();
      postCurrentDeviceDisconnected();
    }
  }
  // The entry has to go before deleteRows, because the table's row count must already match the
  // result. With three entries, deleting row 2 erases index 1 and numberOfRows falls from four to
  // three.
  deviceList_.erase(deviceList_.begin() + (ip.row - 1));
  tableView_->deleteRows({ip}, ui::TableViewRowAnimation::Fade);
}

// The parent may hold the last strong reference, so keep stops the controller from being destroyed
// halfway through its own removal.
void DeviceListViewController::backAction() {
  auto keep = weakSelf().lock();
  if (isViewLoaded()) view()->removeFromSuperview();
  removeFromParentViewController();
}

// The scan screen is pushed while the list is still attached to its parent, since the navigation
// controller is reached through it; only then does the list close.
void DeviceListViewController::scanAction() {
  auto keep = weakSelf().lock();
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::make("ScanPindleViewController"), true);
  backAction();
}
