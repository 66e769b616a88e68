// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: watching the sockets' broker connections while the
// panel is on screen. A socket shown connected whose connection has dropped
// reads as unreachable; an unreachable one whose connection is up again is
// asked quietly until it answers, and then shows connected again.
#include "socket/screens/SocketPanelSource.h"

#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletService.h"

using namespace socketpanel;
using socket_screens::lockPanel;

namespace {

// The socket's broker service, when the registry has one and it is connected.
std::shared_ptr<MVWiFiSocketOutletService> connectedBrokerService(const MVWiFiSocketOutlet& socket) {
  // The registry is looked up by token, so a socket without one counts as not connected.
  if (!socket._token) return nullptr;
  const auto& services = MVWiFiSocketOutletHelper::sharedInstance()->mqttClients();
  auto it = services.find(*socket._token);
  return it != services.end() && it->second && it->second->isConnected() ? it->second : nullptr;
}

}  // namespace

void SocketViewController::startWatching() {
  // A second start keeps the running timer, so ticks don't double up.
  if (watch_) return;
  auto weak = weakSelf();
  watch_ = platform::Timer::schedule(platform::mainQueue(), kWatchMs, true, [weak] {
    if (auto self = lockPanel(weak)) self->watchConnections();
  });
}

void SocketViewController::stopWatching() {
  // Reset as well as invalidated, because startWatching does nothing while watch_ is set.
  if (watch_) watch_->invalidate();
  watch_.reset();
}

void SocketViewController::watchConnections() {
  // The loop runs over a copy, so a change to socketList_ during a pass can't upset the iteration;
  // sectionOf then skips sockets that have left the list.
  const auto sockets = socketList_;
  for (const auto& socket : sockets) {
    if (!socket || sectionOf(socket) == kNoSection) continue;
    const bool up = connectedBrokerService(*socket) != nullptr;
    switch (socket->_connectState) {
      case kPowerOn:
      case kPowerOff:
      case kSwitching:
        if (!up) markUnreachable(socket);
        break;
      case kUnreachable:
        // A token in probing_ has a question out, so later ticks don't ask again until it is
        // answered.
        if (up && socket->_token && probing_.count(*socket->_token) == 0) probeSocket(socket);
        break;
      default:
        break;
    }
  }
}

// Asks the socket for its info and completes the connection on a good answer. With `anew` it asks
// even while an earlier question is out; `power`, when given, is the switch state to show
// afterwards.
void SocketViewController::probeSocket(const SocketPtr& socket, bool anew, std::optional<bool> power) {
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connectMQTT(userToken(), socket);
  if (!service || !socket->_token) return;
  const std::string token = *socket->_token;
  if (!anew && probing_.count(token) > 0) return;
  // Marked before asking: an answer that came at once would otherwise erase nothing and leave the
  // token marked for good.
  probing_.insert(token);
  auto weak = weakSelf();
  service->getDeviceInfo([weak, socket, service, token, power](int32_t code,
                                                               std::shared_ptr<MVWiFiSocketOutletDeviceInfo> info) {
    auto self = lockPanel(weak);
    if (!self) return;
    // Erased before the checks below, so a failed answer lets the next tick ask again.
    self->probing_.erase(token);
    // With two questions out, the later answer is dropped once the earlier one has moved the state
    // off kUnreachable.
    if (code != 0 || self->sectionOf(socket) == kNoSection || socket->_connectState != kUnreachable) return;
    self->completeConnection(socket, service, info);
    // With `power` false, a socket completed as kPowerOn is turned to kPowerOff and its header
    // redrawn; true or no value leaves it alone.
    if (power && socket->_connectState == kPowerOn && !*power) {
      socket->_connectState = kPowerOff;
      self->updateSocket(socket, self->sectionOf(socket), kMaskHeader);
    }
  });
}

void SocketViewController::markUnreachable(const SocketPtr& socket) {
  const int64_t section = sectionOf(socket);
  if (section == kNoSection) return;
  socket->_connectState = kUnreachable;
  if (section == openSection_) {
    // Cleared before the row is deleted, because numberOfRows counts from openSection_: for open
    // section 2 it must already answer 0, not 1, when the table asks.
    openSection_ = kNoSection;
    tableView_->deleteRows({ui::IndexPath::forRow(0, static_cast<int>(section))}, ui::TableViewRowAnimation::Automatic);
    if (auto header = headerView(section)) header->editNameBtn()->setHidden(true);
  }
  updateSocket(socket, section, kMaskHeader);
}
