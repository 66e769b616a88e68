// SPDX-License-Identifier: GPL-3.0-or-later
// A page's second look at its socket after a change that was said to fail
// or whose answer never came: the socket may have taken the change late (a
// paused socket answers when it runs again) or not at all. Armed by such a
// change, it listens to the socket's heartbeats (on a broker connection of
// its own, client id prefix kClientIdPrefix: the panel's listener is closed
// while a page covers it) and reads the socket again each time the socket
// is heard from, one read at a time, until a read answers what the page
// waits for; then it stops listening. The page shows what each read
// answers. An order may reach the socket after a read answered the state
// before it (one held by the broker or the phone's own client until the
// socket is back, or one the socket queued behind the read): a read that
// answers without the change is followed by the next one, up to
// kStaleReads of them; kTries reads that go unanswered end it too.
#pragma once

#include <functional>
#include <memory>

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"

namespace socket_screens {

class SocketReadBack : public MVWiFiSocketOutletHeartBeatDataListenerDelegate,
                       public std::enable_shared_from_this<SocketReadBack> {
 public:
  // Unanswered reads after one arming.
  static constexpr int kTries = 3;
  // Answered reads that do not hold the change yet, after one arming
  // (about half a minute of the heartbeats of a socket that beats every
  // five seconds).
  static constexpr int kStaleReads = 6;
  static constexpr const char* kClientIdPrefix = "back";
  // The prefix of a timer editor's read-back: it may listen while the timer
  // list under it does (one client id each on the broker).
  static constexpr const char* kEditorClientIdPrefix = "backedit";
  // What a read came to.
  enum class Answer {
    Unanswered,
    // The socket answered, and does not hold the change (yet): the page
    // shows what it holds and the next heartbeat is read again.
    NotYet,
    // The socket answered what the page waited for (or the page waits for
    // nothing more): the read-back ends.
    Settled,
  };
  // A read: asks the socket and calls `done` with what came of it.
  using Read = std::function<void(std::function<void(Answer)> done)>;

  static std::shared_ptr<SocketReadBack> make(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read,
                                              const char* clientIdPrefix = kClientIdPrefix);
  ~SocketReadBack() override;

  // After a change said to fail or answered late: the socket is read each
  // time it is heard from, until a read settles it or the reads run out.
  void arm();
  // Nothing is left to read (the page has the socket's answer).
  void disarm();
  bool armed() const { return triesLeft_ > 0 && staleLeft_ > 0; }
  // One of its reads is out.
  bool reading() const { return reading_; }
  // The reads made, answered or not.
  int reads() const { return reads_; }
  // The reads answered without the change.
  int staleReads() const { return staleReads_; }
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
  int staleLeft_ = 0;
  int reads_ = 0;
  int staleReads_ = 0;
  bool reading_ = false;
};

}  // namespace socket_screens
