// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketViewController.h"

#include <algorithm>

#include "emitters/MVIrSender.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/screens/SocketPanelSource.h"
#include "socket/screens/SocketReadBack.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSPopupView.h"
#include "ui/widgets/SharedViewHelpers.h"

// The panel's other jobs have files of their own beside this one: the table
// source (SocketPanelSource), connecting (SocketPanelConnecting), the
// firmware upgrade (SocketPanelFirmware), the refresh from the cloud
// (SocketPanelCloud), the header and card actions (SocketPanelHeaderActions,
// SocketPanelCardActions) and the guide (SocketPanelGuide).

using namespace socketpanel;
using socket_screens::lockPanel;

namespace {

// Runs the socket panel, a table with a section for each socket and a card row in the open one.
// setUp loads socketList_ from the store and starts the connections; later changes, such as
// heartbeats, reach the header and card through updateSocket. openSection_, editSection_ and the
// keys of headers_ are positions in socketList_, so a removal has to correct them, while
// listenerMap_ goes by token and is unaffected by positions. Listeners run while the panel is on
// screen: viewDidAppear starts them and viewDidDisappear closes them.
constexpr double kToastSeconds = SocketViewController::kToastMs / 1000.0;
constexpr int64_t kConnectDelayMs = 5;

}  // namespace

SocketViewController::SocketViewController() { source_ = std::make_shared<Source>(*this); }

SocketViewController::~SocketViewController() {
  stopWatching();
  if (popup_) popup_->dismiss();
  // Closing comes before the map is cleared, since dropping a pointer does not end a listener that
  // others still hold. An entry may be null: addBeatDataListenerForSocket leaves one when no
  // listener could be made.
  for (auto& [token, listener] : listenerMap_) {
    if (listener) listener->close();
  }
  listenerMap_.clear();
  socketList_.clear();
}

void SocketViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds(), ui::TableView::Style::Plain);
  tableView_->setBackgroundColor(ui::Color::whiteColor());
  tableView_->setIdentifier("socketTable");
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  setView(root);
}

void SocketViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setUp();
}

void SocketViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  tableView_->setFrame(view()->bounds());
  if (blankView_) {
    const auto b = view()->bounds();
    // Margins of 5 at the left, top and right, none at the bottom: bounds of 320 x 480 give 310 x
    // 475. The floor of 0 prevents negative sizes.
    blankView_->setFrame(ui::Rect(5, 5, std::max(0.0, b.width() - 10), std::max(0.0, b.height() - 5)));
  }
}

void SocketViewController::setUp() {
  connectAll_ = true;
  tableView_->registerCell(kCellIdentifier, [] { return ui::make<SocketTableViewCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  auto store = MVDataManager::sharedManager();
  socketList_ = store ? store->getLocalWiFiSocketList() : std::vector<SocketPtr>{};
  for (const auto& socket : socketList_) socket_screens::socketListed(socket->_token.value_or(std::string()));
  openSection_ = kNoSection;
  editSection_ = kNoSection;
  listenerMap_.clear();
  if (socketList_.empty()) {
    initPilotView();
  } else {
    // Every listed socket connects, each a moment after the table is built.
    auto weak = weakSelf();
    for (const auto& socket : socketList_) {
      socket->_connectState = kConnecting;
      // When this runs, the panel may be gone, the socket deleted or its state changed. So the
      // panel is held weakly, the section is looked up again by socket, as a captured index could
      // by then mean a neighbour, and only a socket still marked kConnecting is connected.
      platform::mainQueue().after(kConnectDelayMs, [weak, socket] {
        auto self = lockPanel(weak);
        if (!self) return;
        const int64_t section = self->sectionOf(socket);
        if (section != kNoSection && socket->_connectState == kConnecting) self->connectSocket(section);
      });
    }
  }
  tableView_->reloadData();
  MVWiFiSocketOutletNetClient::sharedClient().getLastestFirmwareInfo(
      [](int32_t code, int32_t version, const std::optional<std::string>& url) {
        Firmware::takeAnswer(code, version, url);
      });
}

void SocketViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  connectAll_ = false;
  startWatching();
  // Restarts what viewDidDisappear closed; the listeners stayed in the map for this. Connecting
  // and starting are checked separately, so one that is already running is left alone, and the
  // delegate is set before start so that it is there for the first data.
  for (auto& [token, listener] : listenerMap_) {
    if (!listener) continue;
    if (listener->connectionState() == 0) listener->connect([](int32_t) {});
    if (!listener->started()) {
      listener->setDelegate(source_);
      listener->start([](int32_t) {});
    }
  }
}

void SocketViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  stopWatching();
  for (auto& [token, listener] : listenerMap_) {
    if (listener) listener->close();
  }
}

// ------------------------------------------------------------------ helpers

std::optional<std::string> SocketViewController::userToken() const {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  return user ? user->_token : std::nullopt;
}

// Compares pointers, not tokens: a second object for the same socket is not found. onHeartbeat
// matches by token for this reason, as the reporting object need not be the listed one.
int64_t SocketViewController::sectionOf(const SocketPtr& socket) const {
  for (size_t i = 0; i < socketList_.size(); ++i) {
    if (socketList_[i] == socket) return static_cast<int64_t>(i);
  }
  return kNoSection;
}

SocketViewController::SocketPtr SocketViewController::socketAt(int64_t section) const {
  if (!isValidSection(section, socketList_.size())) return nullptr;
  return socketList_[static_cast<size_t>(section)];
}

SocketViewController::SocketPtr SocketViewController::openSocket() const { return socketAt(openSection_); }

// headers_ holds weak pointers, so it keeps no header alive. One that is gone or not in a window
// counts as absent, and callers skip their update on null.
std::shared_ptr<SocketHeaderView> SocketViewController::headerView(int64_t section) const {
  auto it = headers_.find(section);
  if (it == headers_.end()) return nullptr;
  auto header = it->second.lock();
  return header && header->window() ? header : nullptr;
}

std::shared_ptr<SocketTableViewCell> SocketViewController::openCard() const {
  // The table's own counts are checked as well, because openSection_ can be ahead of the table:
  // toggleOpenSection sets it before the row is inserted. Asking for a row the table does not have
  // yet must be avoided.
  if (!tableView_ || !isValidSection(openSection_, socketList_.size())) return nullptr;
  if (tableView_->numberOfSections() <= openSection_) return nullptr;
  if (tableView_->numberOfRowsInSection(static_cast<int>(openSection_)) < 1) return nullptr;
  return std::dynamic_pointer_cast<SocketTableViewCell>(
      tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(0, static_cast<int>(openSection_))));
}

bool SocketViewController::storeSocket(const SocketPtr& socket) {
  auto store = MVDataManager::sharedManager();
  if (!store || !socket) return false;
  // The live connection state is kept aside and put back, so the write cannot alter it, whatever
  // the outcome.
  const int32_t state = socket->_connectState;
  // Both lists in one write: a refusal leaves them agreeing.
  const bool kept = store->updateWifiSocketInBothLists(socket);
  socket->_connectState = state;
  if (kept) return true;
  // After a refused write the name and id are taken back from the store. If a rename from "A" to
  // "B" is refused, _name is "A" again, and memory does not run ahead of what is saved.
  for (const auto& stored : store->getLocalWiFiSocketList()) {
    if (!stored || stored->_token != socket->_token) continue;
    socket->_name = stored->_name;
    socket->_id = stored->_id;
  }
  return false;
}

bool SocketViewController::storeUsersChange(const SocketPtr& socket) {
  if (storeSocket(socket)) return true;
  auto store = MVDataManager::sharedManager();
  // Read after storeSocket has failed, so this is the restored name, not the refused one. The
  // header and the other places showing the name are then set back to it.
  const std::string shown = socket && socket->_name ? *socket->_name : MVWiFiSocketOutletResponseUtil::kProductName;
  if (socket) {
    showNameAround(socket, shown);
    const int64_t section = sectionOf(socket);
    if (section != kNoSection) updateSocket(socket, section, kMaskHeader);
  }
  if (isViewLoaded())
    ui::showToast(store ? store->lastWriteFaultText() : platform::localized("Save failed"), ui::stackHost(*this),
                  kToastSeconds);
  return false;
}

void SocketViewController::storeReport(const SocketPtr& socket) {
  if (!storeSocket(socket)) {
    // Silence is right: what the socket or the cloud reported is no change
    // of the user's, it is reported again at the next connection, and a data
    // folder that refuses writes is said once by the window's notice.
  }
}

void SocketViewController::toast(const std::string& text) {
  if (isViewLoaded()) ui::showToast(text, view().get(), kToastSeconds);
}

void SocketViewController::push(const ui::ViewControllerPtr& screen) {
  if (!screen) return;
  if (auto* navigation = navigationController()) navigation->push(screen, true);
}

// More than a query: without a valid user it also pushes the login screen, so a caller only has to
// stop on false.
bool SocketViewController::checkUserLogin() {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  if (user && user->hasValidUserId()) return true;
  push(ui::Storyboard::instantiate("more", "login_needed"));
  return false;
}

// ------------------------------------------------------------------ views of a socket

void SocketViewController::updateSocket(const SocketPtr& socket, int64_t section, uint32_t mask) {
  // Each mask bit selects one part to refresh. The header is updated for any section whose header
  // is on screen, the card only for the open section: kMaskUsb for a closed one changes no view.
  if (mask == 0 || !socket) return;
  if (mask & kMaskHeader) {
    if (auto header = headerView(section)) {
      header->plugNameLabel()->setText(socket->_name.value_or(MVWiFiSocketOutletResponseUtil::kProductName));
      header->setAddress(socket->_ip.value_or(std::string()));
      header->connectAction(socket->_connectState);
    }
  }
  auto card = section == openSection_ ? openCard() : nullptr;
  if (card) {
    if (mask & kMaskUsb) card->setUsbSwitch(socket->_usb);
    if (mask & kMaskRepeat) card->setRepeatSwitch(socket->_repeat);
    if (mask & kMaskTemperature) card->setSocketTemp(socket->_deviceTemp);
  }
  // Outside the card block, so a temperature is stored even when no card shows it.
  if (mask & kMaskTemperature) storeReport(socket);
}

void SocketViewController::deleteSocket(const SocketPtr& socket) {
  if (!socket) return;
  const std::string token = socket->_token.value_or(std::string());
  // Its orders end first: what its services answer as they close, and any
  // late answer, says nothing more about it.
  socket_screens::socketDeleted(token);
  const int64_t section = sectionOf(socket);
  if (section == kNoSection) return;
  socketList_.erase(socketList_.begin() + section);
  probing_.erase(token);
  if (auto it = listenerMap_.find(token); it != listenerMap_.end()) {
    if (it->second) it->second->close();
    listenerMap_.erase(it);
  }
  // The emitter in use is let go when it is this socket.
  auto store = MVDataManager::sharedManager();
  auto sender = store ? store->irSender() : nullptr;
  const auto emitter = sender ? sender->device() : nullptr;
  auto helper = MVWiFiSocketOutletHelper::sharedInstance();
  // True when the title bar may speak of this socket, either by titledToken_ or, found below,
  // because it is the emitter in use. The bar is then told to update once the services are closed.
  bool named = titledToken_ == socket->_token;
  for (const auto* services : {&helper->coapClients(), &helper->mqttClients()}) {
    auto it = services->find(token);
    // Both service maps are searched before helper->close(token) ends the services. The cast to
    // MVIrDevice makes both sides pointers to the same base, so one object compares equal. A
    // non-null emitter implies a non-null sender, so the call below needs no check.
    if (!emitter || it == services->end() || static_cast<MVIrDevice*>(it->second.get()) != emitter.get()) continue;
    sender->useAudioIrDevice();
    named = true;
  }
  helper->close(token);
  if (popup_ && popupSocket_ == socket) {
    popup_->dismiss();
    popup_.reset();
    popupSocket_.reset();
  }
  if (named) {
    titledToken_.reset();
    // The bar names what the emitter in use and the remote shown make it.
    platform::NotificationCenter::defaultCenter().post("updateTitleNotification", {},
                                                       {{"type", std::any(std::string("emitter"))}});
  }
  // Sections behind the removed one move up: with section 1 gone, the socket of section 3 sits in
  // 2. Both positions, and the section keys of headers_, must be put right before the table
  // reloads.
  openSection_ = sectionAfterRemoval(openSection_, section);
  editSection_ = sectionAfterRemoval(editSection_, section);
  headers_.clear();
  if (tableView_) tableView_->reloadData();
  if (socketList_.empty() && isViewLoaded()) initPilotView();
}

void SocketViewController::toastAbout(const SocketPtr& socket, const std::string& text) {
  if (!socket) return;
  auto weak = weakSelf();
  socket_screens::sayAbout(*socket, [weak, text] {
    if (auto self = lockPanel(weak)) self->toast(text);
  });
}

void SocketViewController::addBeatDataListenerForSocket(const SocketPtr& socket) {
  if (!socket || !socket->_token) return;
  // One listener per token: operator[] adds an empty entry the first time and finds the existing
  // listener afterwards, so repeated calls are harmless. If creation fails, the null entry stays
  // and the next call tries again.
  auto& listener = listenerMap_[*socket->_token];
  if (!listener) listener = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(socket);
  if (!listener) return;
  if (listener->connectionState() == 0) listener->connect([](int32_t) {});
  if (!listener->started()) {
    listener->setDelegate(source_);
    listener->start([](int32_t) {});
  }
}

void SocketViewController::onHeartbeat(const SocketPtr& reporting, const MVWiFiSocketOutletHeartBeatList& data) {
  if (!reporting || !reporting->_token) return;
  for (size_t i = 0; i < socketList_.size(); ++i) {
    const auto& socket = socketList_[i];
    if (socket->_token != reporting->_token) continue;
    // Read before applyHeartbeat, which can change _connectState. For a socket that was away, the
    // new state is undone and the reported power goes to probeSocket instead.
    const bool away = socket->_connectState == kUnreachable;
    const uint32_t mask = applyHeartbeat(*socket, data);
    // A socket shown unreachable shows connected once its connection is
    // made again (its pop-up gone, its card and the emitter back), with the
    // power it reports, whether or not its power changed meanwhile.
    if (away) socket->_connectState = kUnreachable;
    if (mask) updateSocket(socket, static_cast<int64_t>(i), mask);
    // Stays empty when the heartbeat carries no stream 1302, which keeps "not reported" apart from
    // "off".
    std::optional<bool> power;
    for (const auto& stream : data)
      if (stream && stream->_id == 1302) power = stream->_value != 0;
    // Heard from, a socket shown unreachable is asked at once (a question
    // sent while it was away may wait for its time-out).
    if (away) probeSocket(socket, true, power);
  }
}

// ------------------------------------------------------------------ cards

void SocketViewController::toggleOpenSection(int64_t section) {
  auto socket = socketAt(section);
  if (!socket) return;
  const int32_t state = socket->_connectState;
  // The state decides before the open or closed card does. A socket without a connection gets the
  // pop-up even if its card is open, one still connecting ignores the tap, and one that is
  // connected toggles its card whether its power is on or off.
  if (state == kNotConnected || state == kUnreachable) {
    showConnectFailedPopup(section);
    return;
  }
  if (state != kPowerOn && state != kPowerOff) return;
  const int s = static_cast<int>(section);
  if (section == openSection_) {
    // Changed before the table update, because the row counts the table gets from its source must
    // already match the rows deleted or inserted.
    openSection_ = kNoSection;
    tableView_->beginUpdates();
    tableView_->deleteRows({ui::IndexPath::forRow(0, s)}, ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
    if (auto header = headerView(section)) header->editNameBtn()->setHidden(true);
    return;
  }
  const int64_t previous = openSection_;
  openSection_ = section;
  // Closing the old card and opening the new one form a single batch, so at most one card is open.
  // With section 0 open and 2 tapped, row 0 of section 0 goes and row 0 of section 2 comes; with
  // none open, only the insertion happens.
  tableView_->beginUpdates();
  if (isValidSection(previous, socketList_.size()))
    tableView_->deleteRows({ui::IndexPath::forRow(0, static_cast<int>(previous))}, ui::TableViewRowAnimation::None);
  tableView_->insertRows({ui::IndexPath::forRow(0, s)}, ui::TableViewRowAnimation::None);
  tableView_->endUpdates();
  // The name's edit button follows the card, so it is hidden on the old header and shown on the
  // new one. Either header may be off screen and is then skipped.
  if (auto header = headerView(previous)) header->editNameBtn()->setHidden(true);
  if (auto header = headerView(section)) header->editNameBtn()->setHidden(false);
}
