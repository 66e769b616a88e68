// SPDX-License-Identifier: GPL-3.0-or-later
// A page's second look at its socket after a change that was said to fail
// or whose answer never came: the socket may have taken the change late (a
// paused socket answers when it runs again) or not at all. Armed by such a
// change, it listens to the socket's heartbeats (on a broker connection of
// its own, client id prefix kClientIdPrefix: the panel's listener is closed
// while a page covers it) and reads the socket again each time the socket
// is heard from, one read at a time, until a read is answered or kTries
// reads went unanswered; then it stops listening. The page shows what the
// read answers.
#pragma once

#include <functional>
#include <memory>

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"

namespace socket_screens {

class SocketReadBack : public MVWiFiSocketOutletHeartBeatDataListenerDelegate,
                       public std::enable_shared_from_this<SocketReadBack> {
 public:
  // Reads at most this many times after one arming.
  static constexpr int kTries = 3;
  static constexpr const char* kClientIdPrefix = "back";
  // The prefix of a timer editor's read-back: it may listen while the timer
  // list under it does (one client id each on the broker).
  static constexpr const char* kEditorClientIdPrefix = "backedit";
  // A read: asks the socket and calls `done(true)` when the socket answered
  // it (the page then shows the answer), `done(false)` otherwise.
  using Read = std::function<void(std::function<void(bool answered)> done)>;

  static std::shared_ptr<SocketReadBack> make(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read,
                                              const char* clientIdPrefix = kClientIdPrefix);
  ~SocketReadBack() override;

  // After a change said to fail or answered late: the next kTries times the
  // socket is heard from, it is read.
  void arm();
  // Nothing is left to read (the page has the socket's answer).
  void disarm();
  bool armed() const { return triesLeft_ > 0; }
  // One of its reads is out.
  bool reading() const { return reading_; }
  // The reads made, answered or not.
  int reads() const { return reads_; }
  const char* clientIdPrefix() const { return clientIdPrefix_; }
  // Listening to the socket's heartbeats.
  bool listening() const { return listener_ && listener_->started(); }

  // A heartbeat of the socket.
  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override;

  SocketReadBack(const SocketReadBack&) = delete;
  SocketReadBack& operator=(const SocketReadBack&) = delete;

 private:
  SocketReadBack(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read, const char* clientIdPrefix);
  void stopListening();

  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  Read read_;
  const char* clientIdPrefix_;
  std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> listener_;
  int triesLeft_ = 0;
  int reads_ = 0;
  bool reading_ = false;
};

}  // namespace socket_screens
