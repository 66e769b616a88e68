// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketReadBack.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace socket_screens {

namespace {

constexpr double kToastSeconds = 2;

// The read-backs running: what the application keeps of them once their
// pages are gone.
std::vector<std::shared_ptr<SocketReadBack>>& runningReadBacks() {
  static std::vector<std::shared_ptr<SocketReadBack>> running;
  return running;
}

// One socket heard for its read-backs: one broker connection, shared by every
// read-back of the socket that listens, for the whole run.
class Hearing : public MVWiFiSocketOutletHeartBeatDataListenerDelegate {
 public:
  void add(const std::shared_ptr<SocketReadBack>& readBack, const std::shared_ptr<MVWiFiSocketOutlet>& socket,
           const std::shared_ptr<Hearing>& self) {
    listeners_.insert(readBack.get());
    weak_[readBack.get()] = readBack;
    // Made once for the run: one session on the broker for the socket.
    if (!listener_)
      listener_ = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(socket, SocketReadBack::kClientIdPrefix,
                                                                          /*cleanSession=*/true);
    if (!listener_->started()) {
      listener_->setDelegate(self);
      listener_->start([](int32_t) {});
    }
  }
  // Answers whether the socket is still heard for others.
  bool remove(const SocketReadBack* readBack) {
    listeners_.erase(readBack);
    weak_.erase(readBack);
    if (!listeners_.empty()) return true;
    // Unsubscribed and disconnected; started again (on the same client id)
    // by the socket's next read-back.
    if (listener_) listener_->close();
    return false;
  }
  bool listening(const SocketReadBack* readBack) const {
    return listeners_.count(readBack) > 0 && listener_ && listener_->started();
  }
  bool open() const { return listener_ && listener_->started(); }
  // The application's sockets go (a test's end): closed and forgotten.
  void shutDown() {
    listeners_.clear();
    weak_.clear();
    if (listener_) listener_->close();
    platform::mainQueue().async([listener = std::move(listener_)] {});
  }

  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override {
    // Each may stop listening as it hears.
    std::vector<std::shared_ptr<SocketReadBack>> heard;
    for (const auto& [key, weak] : weak_)
      if (auto readBack = weak.lock()) heard.push_back(std::move(readBack));
    for (const auto& readBack : heard) readBack->onReceiveWiFiSocketOutletHeatBeatData(device, data);
  }

 private:
  std::set<const SocketReadBack*> listeners_;
  std::map<const SocketReadBack*, std::weak_ptr<SocketReadBack>> weak_;
  std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> listener_;
};

// The hearings by socket token.
std::map<std::string, std::shared_ptr<Hearing>>& hearingsByToken() {
  static std::map<std::string, std::shared_ptr<Hearing>> hearings;
  return hearings;
}

}  // namespace

std::string readBackKey(const std::string& token, peer_actions::PeerAction action) {
  return ledgerPeer(token) + '\n' + orderKey(action);
}

std::string ledgerPeer(const std::string& token) { return "socket " + token; }

std::string orderKey(peer_actions::PeerAction action) {
  using A = peer_actions::PeerAction;
  switch (action) {
    case A::SocketThermostatSwitch:
    case A::SocketThermostatTemperature:
      return "thermostat";
    case A::SocketTimerSave:
    case A::SocketDelayTimerSave:
    case A::SocketTimerDelete:
      return "timer editor";
    default:
      return peer_actions::peerAction(action).name;
  }
}

std::string failedWords(peer_actions::PeerAction action, int32_t code) {
  if (code == MVWiFiSocketOutletResponseUtil::kUnanswered)
    return platform::localized(platform::textKey("插座没有应答，可能稍后仍会完成更改"));
  if (code == MVWiFiSocketOutletResponseUtil::kUnansweredLocal)
    return platform::localized(platform::textKey("插座没有应答，可能已经完成了更改"));
  return peer_actions::said(action, peer_actions::Said::Failed);
}

void sayInFront(const std::string& text) { ui::showToastInFront(text, kToastSeconds); }

std::shared_ptr<SocketReadBack> SocketReadBack::make(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read,
                                                     peer_actions::PeerAction action) {
  return std::shared_ptr<SocketReadBack>(new SocketReadBack(std::move(socket), std::move(read), action));
}

SocketReadBack::SocketReadBack(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read, peer_actions::PeerAction action)
    : socket_(std::move(socket)),
      read_(std::move(read)),
      action_(action),
      token_(socket_ && socket_->_token ? *socket_->_token : std::string()) {}

SocketReadBack::~SocketReadBack() { stopListening(); }

std::shared_ptr<SocketReadBack> SocketReadBack::armFor(std::shared_ptr<MVWiFiSocketOutlet> socket,
                                                       peer_actions::PeerAction action, Read read, int32_t code) {
  auto readBack = make(std::move(socket), std::move(read), action);
  readBack->arm(code);
  return readBack;
}

void SocketReadBack::disarmFor(const std::string& token, peer_actions::PeerAction action) {
  const auto order = peer_ledger::find(ledgerPeer(token), orderKey(action));
  if (auto readBack = std::dynamic_pointer_cast<SocketReadBack>(order)) readBack->disarm();
}

void SocketReadBack::endFor(const std::string& token) { peer_ledger::endPeer(ledgerPeer(token)); }

size_t SocketReadBack::running() { return runningReadBacks().size(); }

size_t SocketReadBack::hearings() {
  size_t open = 0;
  for (const auto& [token, hearing] : hearingsByToken()) open += hearing->open() ? 1 : 0;
  return open;
}

void SocketReadBack::endAll() {
  auto running = std::move(runningReadBacks());
  runningReadBacks().clear();
  for (const auto& readBack : running) readBack->stop(true);
  peer_ledger::endAll();
  for (const auto& [token, hearing] : hearingsByToken()) hearing->shutDown();
  hearingsByToken().clear();
}

bool SocketReadBack::listening() const {
  auto it = hearingsByToken().find(token_);
  return listening_ && it != hearingsByToken().end() && it->second->listening(this);
}

void SocketReadBack::keepWhileRunning() {
  auto& running = runningReadBacks();
  const auto kept = std::find_if(running.begin(), running.end(), [this](const auto& r) { return r.get() == this; });
  const bool runs = armed() || reading_;
  if (runs && kept == running.end()) running.push_back(shared_from_this());
  if (!runs && kept != running.end()) {
    // Let go after the call under way (this one's own) has returned.
    auto self = std::move(*kept);
    running.erase(kept);
    platform::mainQueue().async([self = std::move(self)] {});
  }
}

void SocketReadBack::arm(int32_t code) {
  if (!socket_ || !socket_->_token) return;
  unanswered_ = code == MVWiFiSocketOutletResponseUtil::kUnanswered ||
                code == MVWiFiSocketOutletResponseUtil::kUnansweredLocal;
  ++generation_;
  triesLeft_ = kTries;
  staleLeft_ = kStaleReads;
  // Listening first: the socket's connection stays open as an older
  // change's read-back ends.
  startListening();
  // The ledger holds it under its key: an older change's read-back ends.
  if (peer_ledger::find(ledgerPeer(token_), orderKey(action_)).get() != this)
    peer_ledger::hold(ledgerPeer(token_), orderKey(action_), shared_from_this());
  keepWhileRunning();
}

void SocketReadBack::end() { stop(true); }

void SocketReadBack::disarm() { stop(false); }

void SocketReadBack::stop(bool dropRead) {
  ++generation_;
  triesLeft_ = 0;
  staleLeft_ = 0;
  if (dropRead) reading_ = false;
  if (!reading_) stopListening();
  peer_ledger::release(ledgerPeer(token_), orderKey(action_), this);
  keepWhileRunning();
}

void SocketReadBack::startListening() {
  if (listening_) return;
  auto& hearing = hearingsByToken()[token_];
  if (!hearing) hearing = std::make_shared<Hearing>();
  listening_ = true;
  hearing->add(shared_from_this(), socket_, hearing);
}

void SocketReadBack::stopListening() {
  if (!listening_) return;
  listening_ = false;
  auto it = hearingsByToken().find(token_);
  if (it != hearingsByToken().end()) it->second->remove(this);
}

void SocketReadBack::onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>&,
                                                           const MVWiFiSocketOutletHeartBeatList&) {
  if (!armed() || reading_ || !read_) return;
  ++reads_;
  reading_ = true;
  std::weak_ptr<SocketReadBack> weak = weak_from_this();
  read_([weak, generation = generation_](Answer answer) {
    auto self = weak.lock();
    if (!self || !self->reading_) return;
    self->reading_ = false;
    // Issued before the latest arming or disarming: it answers for a change
    // that is no longer the latest.
    if (generation != self->generation_) answer = Answer::Superseded;
    switch (answer) {
      case Answer::Unanswered:
        --self->triesLeft_;
        break;
      case Answer::NotYet:
        ++self->staleReads_;
        --self->staleLeft_;
        // Heard from, and the change is not on the socket: what it did is
        // said of a change that was said to be unanswered.
        if (self->staleLeft_ == 0 && self->unanswered_)
          sayInFront(platform::localized(platform::textKey("插座没有完成这项更改")));
        break;
      case Answer::Settled:
        self->triesLeft_ = 0;
        self->staleLeft_ = 0;
        break;
      case Answer::Superseded:
        ++self->supersededReads_;
        break;
    }
    if (!self->armed()) {
      self->stopListening();
      peer_ledger::release(ledgerPeer(self->token_), orderKey(self->action_), self.get());
    }
    self->keepWhileRunning();
  });
}

}  // namespace socket_screens
