// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketReadBack.h"

#include <utility>

#include "platform/MainQueue.h"

namespace socket_screens {

std::shared_ptr<SocketReadBack> SocketReadBack::make(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read,
                                                     const char* clientIdPrefix) {
  return std::shared_ptr<SocketReadBack>(new SocketReadBack(std::move(socket), std::move(read), clientIdPrefix));
}

SocketReadBack::SocketReadBack(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read, const char* clientIdPrefix)
    : socket_(std::move(socket)), read_(std::move(read)), clientIdPrefix_(clientIdPrefix) {}

SocketReadBack::~SocketReadBack() { stopListening(); }

void SocketReadBack::arm() {
  if (!socket_ || !socket_->_token) return;
  triesLeft_ = kTries;
  staleLeft_ = kStaleReads;
  if (!listener_) listener_ = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(socket_, clientIdPrefix_);
  if (!listener_->started()) {
    listener_->setDelegate(shared_from_this());
    listener_->start([](int32_t) {});
  }
}

void SocketReadBack::disarm() {
  triesLeft_ = 0;
  staleLeft_ = 0;
  if (!reading_) stopListening();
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
  read_([weak](Answer answer) {
    auto self = weak.lock();
    if (!self || !self->reading_) return;
    self->reading_ = false;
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
    }
    if (!self->armed()) self->stopListening();
  });
}

}  // namespace socket_screens
