// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketReadBack.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/MainQueue.h"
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

// The read-backs armed by key (armFor).
std::map<std::string, std::weak_ptr<SocketReadBack>>& keyedReadBacks() {
  static std::map<std::string, std::weak_ptr<SocketReadBack>> keyed;
  return keyed;
}

// A number for each read-back's client id.
int nextReadBackNumber() {
  static int number = 0;
  return ++number;
}

}  // namespace

std::string readBackKey(const std::string& token, peer_actions::PeerAction action) {
  return token + '\n' + peer_actions::peerAction(action).name;
}

void sayInFront(const std::string& text) { ui::showToastInFront(text, kToastSeconds); }

std::shared_ptr<SocketReadBack> SocketReadBack::make(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read,
                                                     const char* clientIdPrefix) {
  std::string prefix = clientIdPrefix ? clientIdPrefix : kClientIdPrefix;
  prefix += std::to_string(nextReadBackNumber());
  return std::shared_ptr<SocketReadBack>(new SocketReadBack(std::move(socket), std::move(read), std::move(prefix)));
}

SocketReadBack::SocketReadBack(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read, std::string clientIdPrefix)
    : socket_(std::move(socket)), read_(std::move(read)), clientIdPrefix_(std::move(clientIdPrefix)) {}

SocketReadBack::~SocketReadBack() {
  lifetime_.cancel();
  stopListening();
}

std::shared_ptr<SocketReadBack> SocketReadBack::armFor(const std::string& key,
                                                       std::shared_ptr<MVWiFiSocketOutlet> socket, Read read) {
  disarmFor(key);
  auto readBack = make(std::move(socket), std::move(read));
  keyedReadBacks()[key] = readBack;
  readBack->arm();
  return readBack;
}

void SocketReadBack::disarmFor(const std::string& key) {
  auto& keyed = keyedReadBacks();
  auto it = keyed.find(key);
  if (it == keyed.end()) return;
  const auto readBack = it->second.lock();
  keyed.erase(it);
  if (readBack) readBack->disarm();
}

size_t SocketReadBack::running() { return runningReadBacks().size(); }

void SocketReadBack::endAll() {
  auto running = std::move(runningReadBacks());
  runningReadBacks().clear();
  for (const auto& readBack : running) readBack->stop(true);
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

void SocketReadBack::arm() {
  if (!socket_ || !socket_->_token) return;
  ++generation_;
  triesLeft_ = kTries;
  staleLeft_ = kStaleReads;
  if (!listener_) listener_ = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(socket_, clientIdPrefix_);
  if (!listener_->started()) {
    listener_->setDelegate(shared_from_this());
    listener_->start([](int32_t) {});
  }
  lifetime_.cancel();
  lifetime_ = platform::mainQueue().after(kLifetimeMs, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->expire();
  });
  keepWhileRunning();
}

void SocketReadBack::expire() {
  // A read still out answers for nothing now.
  if (armed()) stop(true);
}

void SocketReadBack::disarm() { stop(false); }

void SocketReadBack::stop(bool dropRead) {
  lifetime_.cancel();
  ++generation_;
  triesLeft_ = 0;
  staleLeft_ = 0;
  if (dropRead) reading_ = false;
  if (!reading_) stopListening();
  keepWhileRunning();
}

void SocketReadBack::stopListening() {
  if (!listener_) return;
  listener_->close();
  // Released after the heartbeat being handed out (if any) has returned.
  platform::mainQueue().async([listener = std::move(listener_)] {});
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
        break;
      case Answer::Settled:
        self->triesLeft_ = 0;
        self->staleLeft_ = 0;
        break;
      case Answer::Superseded:
        ++self->supersededReads_;
        break;
    }
    if (!self->armed()) self->stopListening();
    self->keepWhileRunning();
  });
}

}  // namespace socket_screens
