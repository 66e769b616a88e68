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

}  // namespace

// One socket heard for its read-backs: one broker connection (its client id
// the read-back prefix and the socket's), shared by every read-back of the
// socket that listens, and held by them alone.
class SocketHearing : public MVWiFiSocketOutletHeartBeatDataListenerDelegate {
 public:
  ~SocketHearing() override {
    // Unsubscribed and disconnected.
    if (listener_) listener_->close();
  }
  void add(const std::shared_ptr<SocketReadBack>& readBack, const std::shared_ptr<MVWiFiSocketOutlet>& socket,
           const std::shared_ptr<SocketHearing>& self) {
    listeners_[readBack.get()] = readBack;
    if (!listener_)
      listener_ = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(socket, SocketReadBack::kClientIdPrefix);
    if (!listener_->started()) {
      listener_->setDelegate(self);
      listener_->start([](int32_t) {});
    }
  }
  void remove(const SocketReadBack* readBack) {
    listeners_.erase(readBack);
    // Unsubscribed and disconnected; started again (on the same client id)
    // by the socket's next read-back.
    if (listeners_.empty() && listener_) listener_->close();
  }
  bool listening(const SocketReadBack* readBack) const { return listeners_.count(readBack) > 0 && open(); }
  bool open() const { return listener_ && listener_->started(); }

  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override {
    // Each may stop listening as it hears.
    std::vector<std::shared_ptr<SocketReadBack>> heard;
    for (const auto& [key, weak] : listeners_)
      if (auto readBack = weak.lock()) heard.push_back(std::move(readBack));
    for (const auto& readBack : heard) readBack->onReceiveWiFiSocketOutletHeatBeatData(device, data);
  }

 private:
  std::map<const SocketReadBack*, std::weak_ptr<SocketReadBack>> listeners_;
  std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> listener_;
};

namespace {

// The hearings by socket token, held by their read-backs: the first
// read-back of a socket to listen makes its hearing, the last one's end
// closes it.
std::map<std::string, std::weak_ptr<SocketHearing>>& hearingsByToken() {
  static std::map<std::string, std::weak_ptr<SocketHearing>> hearings;
  return hearings;
}

}  // namespace

peer_orders::Key orderKey(const std::string& token, peer_actions::PeerAction action) {
  using A = peer_actions::PeerAction;
  switch (action) {
    case A::SocketThermostatTemperature:
      return {A::SocketThermostatSwitch, token};
    case A::SocketDelayTimerSave:
    case A::SocketTimerDelete:
      return {A::SocketTimerSave, token};
    default:
      return {action, token};
  }
}

std::string failedWords(peer_actions::PeerAction action, int32_t code) {
  if (code == MVWiFiSocketOutletResponseUtil::kUnanswered)
    return peer_actions::said(action, peer_actions::Said::Unanswered);
  if (code == MVWiFiSocketOutletResponseUtil::kUnansweredLocal)
    return platform::localized(platform::textKey("插座没有应答，可能已经完成了更改"));
  return peer_actions::said(action, peer_actions::Said::Failed);
}

namespace {

// The sockets deleted this run (not listed since), and the words held for
// the sockets whose delete is out, by token.
std::set<std::string>& deletedTokens() {
  static std::set<std::string> tokens;
  return tokens;
}
std::map<std::string, std::vector<std::function<void()>>>& heldWords() {
  static std::map<std::string, std::vector<std::function<void()>>> held;
  return held;
}

}  // namespace

void deleteStarted(const std::string& token) { heldWords().try_emplace(token); }

void deleteFailed(const std::string& token, int64_t afterMs) {
  auto it = heldWords().find(token);
  if (it == heldWords().end()) return;
  auto words = std::move(it->second);
  heldWords().erase(it);
  if (words.empty()) return;
  platform::mainQueue().after(afterMs, [words = std::move(words)] {
    for (const auto& say : words) say();
  });
}

void socketDeleted(const std::string& token) {
  deletedTokens().insert(token);
  heldWords().erase(token);
  // What its changes left waiting for it ends with it.
  peer_orders::Ledger::shared().endSubject(peer_actions::Peer::Socket, token);
}

void socketListed(const std::string& token) { deletedTokens().erase(token); }

bool socketGone(const std::string& token) { return deletedTokens().count(token) != 0; }

void sayAbout(const MVWiFiSocketOutlet& socket, std::function<void()> say) {
  const std::string token = socket._token.value_or(std::string());
  if (socketGone(token) || !say) return;
  if (auto held = heldWords().find(token); held != heldWords().end()) {
    held->second.push_back(std::move(say));
    return;
  }
  say();
}

void sayInFront(const MVWiFiSocketOutlet& socket, const std::string& text) {
  sayAbout(socket, [text] { ui::showToastInFront(text, kToastSeconds); });
}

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
  peer_orders::Ledger::shared().drop(orderKey(token, action));
}

size_t SocketReadBack::running() { return peer_orders::Ledger::shared().held(peer_actions::Peer::Socket); }

size_t SocketReadBack::hearings() {
  size_t open = 0;
  for (const auto& [token, weak] : hearingsByToken()) {
    const auto hearing = weak.lock();
    open += hearing && hearing->open() ? 1 : 0;
  }
  return open;
}

void SocketReadBack::endAll() {
  peer_orders::Ledger::shared().endPeer(peer_actions::Peer::Socket);
  deletedTokens().clear();
  heldWords().clear();
  std::erase_if(hearingsByToken(), [](const auto& entry) { return entry.second.expired(); });
}

bool SocketReadBack::listening() const { return hearing_ && hearing_->listening(this); }

void SocketReadBack::arm(int32_t code) {
  if (!socket_ || !socket_->_token || socketGone(*socket_->_token)) return;
  unanswered_ = code == MVWiFiSocketOutletResponseUtil::kUnanswered ||
                code == MVWiFiSocketOutletResponseUtil::kUnansweredLocal;
  ++generation_;
  triesLeft_ = kTries;
  staleLeft_ = kStaleReads;
  // Listening first: the socket's connection stays open as an older
  // change's read-back ends.
  startListening();
  // The ledger holds it under its key: an older change's read-back ends.
  auto& ledger = peer_orders::Ledger::shared();
  const auto key = orderKey(token_, action_);
  if (!ledger.holds(key, order_)) {
    peer_orders::Order order;
    order.end = [self = shared_from_this()] { self->end(); };
    order_ = ledger.hold(key, std::move(order));
  }
}

void SocketReadBack::end() { stop(true); }

void SocketReadBack::disarm() { stop(false); }

void SocketReadBack::stop(bool dropRead) {
  ++generation_;
  triesLeft_ = 0;
  staleLeft_ = 0;
  if (dropRead) reading_ = false;
  if (!reading_) stopListening();
  // Settled here last: the ledger may hold the last reference to it.
  const uint64_t order = std::exchange(order_, 0);
  peer_orders::Ledger::shared().settle(orderKey(token_, action_), order);
}

void SocketReadBack::startListening() {
  if (hearing_) return;
  auto& weak = hearingsByToken()[token_];
  hearing_ = weak.lock();
  if (!hearing_) weak = hearing_ = std::make_shared<SocketHearing>();
  hearing_->add(shared_from_this(), socket_, hearing_);
}

void SocketReadBack::stopListening() {
  if (!hearing_) return;
  const auto hearing = std::move(hearing_);
  hearing_.reset();
  hearing->remove(this);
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
          sayInFront(*self->socket_, platform::localized(platform::textKey("插座没有完成这项更改")));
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
      const uint64_t order = std::exchange(self->order_, 0);
      peer_orders::Ledger::shared().settle(orderKey(self->token_, self->action_), order);
    }
  });
}

}  // namespace socket_screens
