// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteListViewController.h"

#include <algorithm>
#include <any>

#include "emitters/EmitterInUse.h"
#include "emitters/MVIrSender.h"
#include "model/BrandKindName.h"
#include "model/MVBrand.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVScene.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "remote/screens/RemoteListCell.h"
#include "remote/screens/RemoteListImageNames.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteItemValue.h"
#include "tv/MVOttRemote.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Font.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Lists the hubs, one smart-socket row and the store's remotes, and announces the chosen item by
// posting kShowRemoteNotification. With m hubs, rows 0 to m - 1 are hubs, row m is the sockets and
// row m + 1 + i is remote i. Hubs come from managerList_, which reloadHubs fetches, while remotes
// are read live from the store. selectedRow_ is the highlighted row; taps, hubs shown elsewhere
// and list updates set it, and cellForRow and paintRow turn it into a colour. The line at the
// bottom names the emitter in use.
constexpr double kHeaderHeight = 54;
constexpr double kFooterHeight = 44;
constexpr double kLineInset = 15;

// Built at the first call and then shared, so that cellForRow and paintRow highlight with the same
// colour.
const ui::Color& selectionColor() {
  static const ui::Color color = ui::Color::fromRGB255(236, 240, 241);
  return color;
}

using Weak = std::weak_ptr<ui::ViewController>;

// Gives nullptr when the list is gone as well as when the object is of another type, so callers
// test the result first.
std::shared_ptr<RemoteListViewController> lockList(const Weak& weak) {
  return std::dynamic_pointer_cast<RemoteListViewController>(weak.lock());
}

std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

// The item a notification carries under `key`; nullptr when none.
std::shared_ptr<MVBaseRemote> itemOf(const platform::Notification& n, const std::string& key) {
  auto it = n.userInfo.find(key);
  return it == n.userInfo.end() ? nullptr : remoteItemFromAny(it->second);
}

// Takes the flag as a plain bool or as a Json boolean. A missing key, a Json number such as 1 or a
// value of another type counts as false.
bool flagOf(const platform::Notification& n, const std::string& key) {
  auto it = n.userInfo.find(key);
  if (it == n.userInfo.end()) return false;
  if (const auto* b = std::any_cast<bool>(&it->second)) return *b;
  if (const auto* j = std::any_cast<Json>(&it->second)) return j->is_boolean() && j->get<bool>();
  return false;
}

std::shared_ptr<MVBaseRemote> firstItem(const std::vector<MVDataManager::RemoteItem>& list) {
  return list.empty() ? nullptr : list.front();
}

// A row for a hub or the smart sockets: a picture (tag 101) and a name (tag 102).
ui::TableViewCellPtr makePlugCell() {
  auto cell = ui::make<ui::TableViewCell>(ui::TableViewCell::Style::Default,
                                          RemoteListViewController::kPlugCellIdentifier);
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  auto image = ui::make<ui::ImageView>(ui::Rect(15, 8, 38, 38));
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  // The cell is a plain TableViewCell, so cellForRow finds the picture and the label again by
  // their tags.
  image->setTag(RemoteListViewController::kPlugImageTag);
  // 68 is 15 + 38 + 15: the name starts one inset after the picture, in line with the "Add" label
  // of the header.
  auto label = ui::make<ui::Label>(ui::Rect(68, 8, 200, 38));
  // A long socket name ends in an ellipsis at its own size.
  label->setFont(ui::Font::system(20));
  label->setTag(RemoteListViewController::kPlugLabelTag);
  cell->contentView()->addSubview(image);
  cell->contentView()->addSubview(label);
  return cell;
}

}  // namespace

RemoteListViewController::RemoteListViewController() = default;

RemoteListViewController::~RemoteListViewController() {
  // The observers were added under this address, which must not stay registered once the object is
  // gone.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void RemoteListViewController::loadView() {
  ui::ViewController::loadView();
  // The tap handlers hold the list weakly. The list owns the views that keep the recognizers, so a
  // shared pointer in a handler would close a cycle and the list would never be freed.
  std::weak_ptr<ui::ViewController> weak = weakSelf();

  headerView_ = ui::make<ui::View>();
  headerView_->setIdentifier("headerView");
  headerView_->setBackgroundColor(ui::Color::whiteColor());
  auto addImage = ui::make<ui::ImageView>(ui::Rect(kLineInset, 8, 38, 38));
  addImage->setImage(ui::Image::named(remote::images::kAddRemoteNotice));
  addImage->setContentMode(ui::ContentMode::ScaleAspectFit);
  auto addLabel = ui::make<ui::Label>(ui::Rect(68, 8, 200, 38));
  addLabel->setFont(ui::Font::system(20));
  addLabel->setText(platform::localized("Add"));
  headerView_->addSubview(addImage);
  headerView_->addSubview(addLabel);
  headerView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockList(weak)) self->addRemoteAction();
  }));

  tableView_ = ui::make<ui::TableView>();
  tableView_->setIdentifier("tableView");

  footerView_ = ui::make<ui::View>();
  footerView_->setIdentifier("footerView");
  footerView_->setBackgroundColor(ui::Color::whiteColor());
  derviceNameLabel_ = ui::make<ui::Label>();
  derviceNameLabel_->setIdentifier("derviceNameLabel");
  // A long emitter line takes a second line, then ends in an ellipsis, at
  // its own size.
  derviceNameLabel_->setFont(ui::Font::system(14));
  derviceNameLabel_->setNumberOfLines(2);
  disConnectBtn_ = ui::make<ui::Button>(ui::Rect(), ui::Button::Type::System);
  disConnectBtn_->setIdentifier("disConnectBtn");
  footerView_->addSubview(derviceNameLabel_);
  footerView_->addSubview(disConnectBtn_);
  footerView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockList(weak)) self->deviceChanged();
  }));

  view()->addSubview(headerView_);
  view()->addSubview(tableView_);
  view()->addSubview(footerView_);
}

void RemoteListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::fromWhite(2.0 / 3.0));
  tableView_->setTableFooterView(ui::make<ui::View>());
  tableView_->registerCell(RemoteListCell::kReuseIdentifier, [] { return ui::make<RemoteListCell>(); });
  tableView_->registerCell(kPlugCellIdentifier, makePlugCell);
  tableView_->setRowHeight(kRowHeight);
  // shared_from_this needs a list that a shared pointer already owns, so this cannot move to the
  // constructor. The two pointers made from it below share that owner's count instead of starting
  // a second one.
  auto self = std::dynamic_pointer_cast<RemoteListViewController>(shared_from_this());
  tableView_->setDataSource(std::shared_ptr<ui::TableViewDataSource>(self, self.get()));
  tableView_->setDelegate(std::shared_ptr<ui::TableViewDelegate>(self, self.get()));
  selectedRow_ = kNoRow;
  disConnectBtn_->setHidden(true);
  subscribe();
  reloadHubs();
}

// Hub rows are drawn from managerList_, so a hub new to the store appears only after this call and
// a reload of the table.
void RemoteListViewController::reloadHubs() { managerList_ = store()->getMVManagerList(); }

// Compares _groupId and not pointers, so another object for the same hub still finds its row. The
// first match counts; kNoRow means the hub is not listed.
int64_t RemoteListViewController::hubRow(const MVManager& hub) const {
  for (size_t i = 0; i < managerList_.size(); ++i)
    if (managerList_[i]->_groupId == hub._groupId) return static_cast<int64_t>(i);
  return kNoRow;
}

// Moves the highlight to a hub that was shown from elsewhere. A tap on a hub row ends here too,
// because showRemote posts the notification that subscribe listens to; selectedRow_ already names
// that row by then, and the call returns early.
void RemoteListViewController::hubShown(const std::shared_ptr<MVManager>& hub) {
  if (!isViewLoaded() || !hub) return;
  int64_t row = hubRow(*hub);
  if (row != kNoRow && row == selectedRow_) return;  // its own row was tapped
  // An unknown hub may have been added since the last fetch, so the hubs are fetched once more
  // before giving up.
  if (row == kNoRow) {
    reloadHubs();
    row = hubRow(*hub);
    if (row == kNoRow) return;
  }
  paintRow(selectedRow_, false);
  selectedRow_ = row;
  disConnectBtn_->setHidden(false);
  // The visible button takes room from the emitter line, which viewDidLayoutSubviews works out.
  view()->setNeedsLayout();
  // The fetch above can shift rows, so the whole table is drawn again and cellForRow colours the
  // new selectedRow_.
  tableView_->reloadData();
}

void RemoteListViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  headerView_->setFrame(ui::Rect(0, 0, b.width(), kHeaderHeight));
  footerView_->setFrame(ui::Rect(0, b.height() - kFooterHeight, b.width(), kFooterHeight));
  // In a view 480 high the table gets 480 - 54 - 44 = 382. A view lower than 98 gives it zero
  // height instead of a negative one.
  tableView_->setFrame(
      ui::Rect(0, kHeaderHeight, b.width(), std::max(0.0, b.height() - kHeaderHeight - kFooterHeight)));
  constexpr double kButtonWidth = 80;
  // The emitter line takes the button's room while the button is hidden.
  const double button = disConnectBtn_->isHidden() ? 0 : kButtonWidth;
  // In a view 320 wide the line is 290 wide alone and 210 beside the button, so it ends at 225,
  // where the button begins.
  derviceNameLabel_->setFrame(
      ui::Rect(kLineInset, 0, std::max(0.0, b.width() - 2 * kLineInset - button), kFooterHeight));
  disConnectBtn_->setFrame(ui::Rect(b.width() - kLineInset - kButtonWidth, 0, kButtonWidth, kFooterHeight));
}

// The emitter and the hubs may have changed while the list was away, so both are read again. The
// remotes need no fetch, as the rows read them from the store.
void RemoteListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  showEmitterInUse();
  reloadHubs();
  tableView_->reloadData();
}

void RemoteListViewController::subscribe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Each handler locks this pointer before it acts, so a notification delivered after the list is
  // gone does nothing.
  Weak weak = weakSelf();
  center.addObserver(this, kChangeSceneNotification, [weak](const platform::Notification&) {
    if (auto self = lockList(weak)) self->changeSceneNotification();
  });
  center.addObserver(this, kUpdateRemoteListNotification, [weak](const platform::Notification& n) {
    if (auto self = lockList(weak)) self->updateRemoteListNotification(itemOf(n, "showRemote"), flagOf(n, "remoteChanged"));
  });
  // The emitter line names the emitter in use as soon as it is chosen,
  // wherever (the audio-route menu over the drawer, the emitter list).
  center.addObserver(this, MVIrSender::kEmitterInUseNotification, [weak](const platform::Notification&) {
    if (auto self = lockList(weak); self && self->isViewLoaded()) self->showEmitterInUse();
  });
  center.addObserver(this, kShowRemoteNotification, [weak](const platform::Notification& n) {
    auto self = lockList(weak);
    if (!self) return;
    // Only hubs move the highlight here. Another kind of item, or a post without one, leaves the
    // selected row as it is.
    if (auto hub = std::dynamic_pointer_cast<MVManager>(itemOf(n, "remote"))) self->hubShown(hub);
  });
}

// ------------------------------------------------------------------ device line

void RemoteListViewController::setDeviceName(const std::optional<std::string>& name) {
  // The label exists only from loadView on. An earlier call is dropped, and viewWillAppear fills
  // the line later.
  if (!derviceNameLabel_) return;
  // No name gives "No IR Device"; an empty name still gives the "Current Device" text, with
  // nothing in its place.
  derviceNameLabel_->setText(name ? platform::format(platform::localized("Current Device:%@"), {*name})
                                  : platform::localized("No IR Device"));
}

void RemoteListViewController::showEmitterInUse() {
  using Kind = emitters::EmitterInUse::Kind;
  const auto inUse = emitters::emitterInUse();
  // The accessory in use, connected or connecting, by its name.
  if (inUse.kind == Kind::accessory && !inUse.name.empty()) {
    setDeviceName(inUse.name);
    return;
  }
  // An accessory without a name also gets this far: unconnected it reads as no device, connected
  // it shows its empty name.
  if (!inUse.connected) {
    setDeviceName(std::nullopt);
    return;
  }
  setDeviceName(inUse.kind == Kind::dongle ? platform::localized("Mobile infrared") : inUse.name);
}

// Unlike showEmitterInUse, this leaves the line untouched for a connected accessory, and gives
// each connected kind other than a socket or an accessory the text "Mobile infrared".
void RemoteListViewController::showDeviceOnUpdate() {
  using Kind = emitters::EmitterInUse::Kind;
  const auto inUse = emitters::emitterInUse();
  if (!inUse.connected) {
    setDeviceName(std::nullopt);
    return;
  }
  switch (inUse.kind) {
    case Kind::socket:
      setDeviceName(inUse.name);
      break;
    case Kind::accessory:
      break;
    default:
      setDeviceName(platform::localized("Mobile infrared"));
      break;
  }
}

// ------------------------------------------------------------------ rows

int RemoteListViewController::numberOfRows(ui::TableView&, int) {
  // The 1 is the smart-socket row, present even without a socket. Two hubs and three remotes make
  // six rows: 0 and 1 hubs, 2 the sockets, 3 to 5 remotes.
  return hubCount() + 1 + static_cast<int>(store()->remoteList().size());
}

RemoteListViewController::RowTexts RemoteListViewController::rowTexts(int row) {
  const int m = hubCount();
  if (row < m) return {remote::images::kListHub, managerList_[row]->_name.value_or(std::string()), {}};
  if (row == m) return {remote::images::kListSocket, platform::localized("Smart Socket"), {}};
  const auto& list = store()->remoteList();
  // With two hubs, row 4 is 4 - 2 - 1 = 1, the second remote.
  const size_t index = static_cast<size_t>(row - m - 1);
  // The store's list is read live and may have become shorter than the table believes; such a row
  // is drawn blank.
  if (index >= list.size()) return {};
  const auto& item = list[index];
  if (auto remote = std::dynamic_pointer_cast<MVRemote>(item)) {
    auto machine = remote->machine();
    return {store()->getMachineImageByType(machine->_machineType),
            mvnames::brandKindName(machine->brand(), machine->getLocaleName(remote->_model_id)),
            machine->_serialnumber.value_or(std::string())};
  }
  if (auto box = std::dynamic_pointer_cast<MVOttRemote>(item))
    return {remote::images::kListWifiBox, box->_name.value_or(std::string()), box->_mac.value_or(std::string())};
  // An item of another type gets a blank row instead of being skipped, which keeps row numbers in
  // step with the store's list.
  return {};
}

ui::TableViewCellPtr RemoteListViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
  const int row = indexPath.row;
  const RowTexts texts = rowTexts(row);
  ui::TableViewCellPtr cell;
  // The limit is included: row m, the smart sockets, uses the same cell as the hubs.
  if (row <= hubCount()) {
    cell = table.dequeueReusableCell(kPlugCellIdentifier);
    if (auto* image = dynamic_cast<ui::ImageView*>(cell->viewWithTag(kPlugImageTag)))
      image->setImage(ui::Image::named(texts.image));
    if (auto* label = dynamic_cast<ui::Label*>(cell->viewWithTag(kPlugLabelTag))) label->setText(texts.title);
  } else {
    auto remoteCell = std::dynamic_pointer_cast<RemoteListCell>(table.dequeueReusableCell(RemoteListCell::kReuseIdentifier));
    remoteCell->typeImageView()->setImage(ui::Image::named(texts.image));
    remoteCell->titleLabel()->setText(texts.title);
    remoteCell->subtitleLabel()->setText(texts.subtitle);
    cell = remoteCell;
  }
  // A reused cell still has the colour of the row it showed before, so the plain white has to be
  // set as well.
  cell->setBackgroundColor(row == selectedRow_ ? selectionColor() : ui::Color::whiteColor());
  return cell;
}

// Recolours a row in place, without a reload. A row with no cell at the moment is passed over;
// cellForRow colours it from selectedRow_ when it is next drawn.
void RemoteListViewController::paintRow(int64_t row, bool selected) {
  if (!tableView_ || row == kNoRow) return;
  if (auto cell = tableView_->cellForRowAtIndexPath(ui::IndexPath{0, static_cast<int>(row)}))
    cell->setBackgroundColor(selected ? selectionColor() : ui::Color::whiteColor());
}

void RemoteListViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
  const int row = indexPath.row;
  const int m = hubCount();
  paintRow(selectedRow_, false);
  paintRow(row, true);
  // Has to be set before showRemote posts, because hubShown compares the hub's row with it to
  // recognise a tap made here.
  selectedRow_ = row;
  if (row < m) {
    showRemote(managerList_[row]);
    disConnectBtn_->setHidden(false);
    view()->setNeedsLayout();
    return;
  }
  // Only hub rows show the button, and the new layout gives its room back to the emitter line.
  disConnectBtn_->setHidden(true);
  view()->setNeedsLayout();
  if (row == m) {
    auto sockets = store()->getLocalWiFiSocketList();
    // Without a stored socket a blank one is sent, so receivers still get an item of the socket
    // type.
    showRemote(sockets.empty() ? std::make_shared<MVWiFiSocketOutlet>() : sockets.front());
    return;
  }
  const auto& list = store()->remoteList();
  const size_t index = static_cast<size_t>(row - m - 1);
  // A row past the end of the live list becomes nullptr, and showRemote then posts without an
  // item.
  showRemote(index < list.size() ? list[index] : nullptr);
}

std::vector<ui::TableViewRowAction> RemoteListViewController::editActionsForRow(ui::TableView&,
                                                                               ui::IndexPath indexPath) {
  const int m = hubCount();
  const auto& list = store()->remoteList();
  // Hubs and the smart-socket row offer no actions, and neither does a row the store's list no
  // longer reaches.
  if (indexPath.row <= m || static_cast<size_t>(indexPath.row - m - 1) >= list.size()) return {};
  Weak weak = weakSelf();
  std::vector<ui::TableViewRowAction> actions;
  // The handlers use the row handed to them at the tap, and deleteRow and renameRow check it
  // again, since the list can change after the buttons appear.
  actions.push_back({ui::TableViewRowAction::Style::Destructive, platform::localized("Delete"),
                     [weak](const ui::TableViewRowAction&, ui::IndexPath ip) {
                       if (auto self = lockList(weak)) self->deleteRow(ip.row);
                     }});
  // Renaming writes to the machine of an MVRemote, so other items get "Delete" alone.
  if (std::dynamic_pointer_cast<MVRemote>(list[static_cast<size_t>(indexPath.row - m - 1)]) &&
      platform::compareVersionTexts(kPlatformLevel, "8.0") >= 0)
    actions.push_back({ui::TableViewRowAction::Style::Normal, platform::localized("Rename"),
                       [weak](const ui::TableViewRowAction&, ui::IndexPath ip) {
                         if (auto self = lockList(weak)) self->renameRow(ip.row);
                       }});
  return actions;
}

// ------------------------------------------------------------------ operations

void RemoteListViewController::showRemote(std::shared_ptr<MVBaseRemote> item) {
  auto& center = platform::NotificationCenter::defaultCenter();
  // The std::any holds a std::shared_ptr<MVBaseRemote> whatever the item really is, and any_cast
  // matches only the exact stored type. Without an item the key is left out, which itemOf reads as
  // nullptr.
  if (item)
    center.post(kShowRemoteNotification, {}, {{"remote", std::any(std::move(item))}});
  else
    center.post(kShowRemoteNotification);
}

void RemoteListViewController::addRemoteAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("remote", "add_remote"), false);
}

void RemoteListViewController::sceneAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("remote", "Scene"), true);
}

void RemoteListViewController::deviceChanged() {
  // The emitter list is created at the first tap and kept, so later taps bring back the same
  // screen. If none can be created, the tap does nothing.
  if (!deviceListViewController_) deviceListViewController_ = ui::Storyboard::instantiate("remote", "device_list");
  if (!deviceListViewController_) return;
  // The order is that of view controller containment: first the child, then its view, and last the
  // word that the move is done.
  addChildViewController(deviceListViewController_);
  deviceListViewController_->view()->setFrame(view()->bounds());
  view()->addSubview(deviceListViewController_->view());
  deviceListViewController_->didMoveToParentViewController(this);
}

void RemoteListViewController::changeSceneNotification() {
  auto scene = store()->curScene();
  const std::string title = scene ? scene->localeName() : std::string();
  platform::NotificationCenter::defaultCenter().post(kUpdateTitleNotification, {},
                                                     {{"type", std::any(std::string("scene"))},
                                                      {"title", std::any(title)}});
  // A row number from the former scene means nothing in the new one. The highlight is dropped
  // before the reload, and the first remote is shown without one.
  selectedRow_ = kNoRow;
  if (tableView_) tableView_->reloadData();
  showRemote(firstItem(store()->remoteList()));
}

void RemoteListViewController::updateRemoteListNotification(const std::shared_ptr<MVBaseRemote>& item,
                                                            bool remoteChanged) {
  if (!isViewLoaded()) return;
  reloadHubs();
  // When no change is reported and the item is already the current one, redrawing the rows is
  // enough; nothing is posted and the highlight stays. Two null pointers count as equal here too.
  if (!remoteChanged && item == store()->curRemote()) {
    tableView_->reloadData();
    return;
  }
  showDeviceOnUpdate();
  paintRow(selectedRow_, false);
  const int m = hubCount();
  const auto& list = store()->remoteList();
  // A hub that is not among the fetched ones does not match here and goes on to the later
  // branches.
  if (auto hub = std::dynamic_pointer_cast<MVManager>(item); hub && hubRow(*hub) != kNoRow) {
    selectedRow_ = hubRow(*hub);
    showRemote(managerList_[static_cast<size_t>(selectedRow_)]);
  } else if (auto remote = std::dynamic_pointer_cast<MVRemote>(item)) {
    // An item the list does not hold is shown without a highlighted row.
    auto it = std::find(list.begin(), list.end(), item);
    // With two hubs, the second remote of the list lands on 2 + 1 + 1 = 4.
    selectedRow_ = it == list.end() ? kNoRow : m + 1 + (it - list.begin());
    showRemote(remote);
  } else if (auto socket = std::dynamic_pointer_cast<MVWiFiSocketOutlet>(item)) {
    selectedRow_ = m;
    showRemote(socket);
  } else {
    // What matched no branch, a missing item among it, falls back to the first remote. If the list
    // is empty, no row has this number and the post carries no item.
    selectedRow_ = m + 1;
    showRemote(firstItem(list));
  }
  tableView_->reloadData();
}

void RemoteListViewController::deleteRow(int row) {
  // Drops a delete that arrives out of the table update or the post below, while row numbers are
  // just changing.
  if (deleting_) return;
  const int m = hubCount();
  auto& list = store()->remoteList();
  if (row <= m || static_cast<size_t>(row - m - 1) >= list.size()) return;
  // list refers to the store's own list, so this pointer keeps the item alive once it is taken out
  // there.
  auto item = list[static_cast<size_t>(row - m - 1)];
  std::shared_ptr<MVBaseRemote> next;
  if (!store()->removeFromCurrentScene(item, next)) {
    // Not stored: the row stays, and why is said.
    tableView_->reloadData();
    MVDataManager::showToast(store()->lastWriteFaultText(), ui::stackHost(*this));
    return;
  }
  deleting_ = true;
  tableView_->beginUpdates();
  // The store must have lost the item by now: numberOfRows reads its list, and the table expects
  // one row fewer when the update ends.
  tableView_->deleteRows({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::Fade);
  tableView_->endUpdates();
  showRemote(next);
  deleting_ = false;
}

void RemoteListViewController::renameRow(int row) {
  const int m = hubCount();
  const auto& list = store()->remoteList();
  if (row <= m || static_cast<size_t>(row - m - 1) >= list.size()) return;
  auto remote = std::dynamic_pointer_cast<MVRemote>(list[static_cast<size_t>(row - m - 1)]);
  if (!remote) return;
  auto alert = ui::AlertController::create(platform::localized("Rename"), "");
  alert->addTextField([](ui::TextField& field) { field.setReturnKeyType(ui::TextField::ReturnKey::Done); });
  alert->addAction(ui::AlertAction::create(platform::localized("Cancel"), ui::AlertAction::Style::Cancel));
  // The alert owns its actions, so a shared pointer to it inside the handler would be a cycle that
  // keeps it alive.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  Weak weak = weakSelf();
  // The handler keeps the remote itself and not its row, so the new name reaches the right one
  // even if the rows move while the alert is open.
  alert->addAction(ui::AlertAction::create(platform::localized("OK"), ui::AlertAction::Style::Default,
                                           [weak, weakAlert, remote](ui::AlertAction&) {
                                             auto shown = weakAlert.lock();
                                             if (!shown || shown->textFields().empty()) return;
                                             auto machine = remote->machine();
                                             if (!machine) return;
                                             const auto before = machine->_serialnumber;
                                             // The name goes into _serialnumber, which rowTexts
                                             // shows as the subtitle. It is changed before
                                             // updateMachine so that the new text is written, and
                                             // the former value is kept for a failed write.
                                             machine->_serialnumber = mvstring::trim(shown->textFields().front()->text());
                                             const bool stored = store()->updateMachine(machine);
                                             // Not stored: the stored name stays on screen.
                                             if (!stored) machine->_serialnumber = before;
                                             auto self = lockList(weak);
                                             // The write above does not depend on the list; only
                                             // the reload and the toast need it to be still there.
                                             if (self && self->tableView()) self->tableView()->reloadData();
                                             if (self && !stored)
                                               MVDataManager::showToast(store()->lastWriteFaultText(),
                                                                        ui::stackHost(*self));
                                           }));
  alert->present(this, true);
}
