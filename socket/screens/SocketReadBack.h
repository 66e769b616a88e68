// SPDX-License-Identifier: GPL-3.0-or-later
// The second look at a socket after a change that was said to fail or whose
// answer never came: the socket may have taken the change late (a paused
// socket answers when it runs again) or not at all. Armed by such a change,
// it listens to the socket's heartbeats (on a broker connection of its own,
// its client id prefix made from kClientIdPrefix: the panel's listener is
// closed while a page covers it) and reads the socket again each time the
// socket is heard from, one read at a time, until a read answers what the
// change waits for; then it stops listening. An order may reach the socket
// after a read answered the state before it (one held by the broker or the
// phone's own client until the socket is back, or one the socket queued
// behind the read): a read that answers without the change is followed by
// the next one, up to kStaleReads of them; kTries reads that go unanswered
// end it too.
//
// A read-back belongs to what the application keeps running, not to the
// page that armed it: while armed (or a read is out) it keeps itself, so
// that a page closed before the socket answered still has its late answer
// said, on the screen then in front (sayInFront). Its reads do not need
// their page: the page, while open, shows what each read answers.
//
// One change at a time reaches the page: a page numbers its changes
// (ChangeSequence), and what a read answers is drawn only when no change
// was sent after the read was issued and none is out; a read that answers
// over a newer change is dropped (Answer::Superseded) and the socket is
// read again when it is next heard from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/PeerActions.h"
#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"

namespace ui {
class ViewController;
}

namespace socket_screens {

// The changes a page sends, numbered in order, and whether a read of the
// socket may still draw over them.
class ChangeSequence {
 public:
  // A change is sent: its number.
  uint64_t sent() { return ++sent_; }
  // The answer of change `change` came: true when it is the latest change
  // (an older change's answer is left to the newer one, which sent the
  // whole record again).
  bool answered(uint64_t change) {
    if (change != sent_) return false;
    answered_ = change;
    return true;
  }
  // A read is issued: its ticket.
  uint64_t readIssued() const { return answered_ == sent_ ? sent_ : kOut; }
  // What a read of `ticket` answers may be drawn: no change was sent since
  // it was issued, and none was out then or is now.
  bool current(uint64_t ticket) const { return ticket == sent_ && answered_ == sent_; }
  // A change is out (sent, not answered).
  bool changeOut() const { return answered_ != sent_; }

 private:
  static constexpr uint64_t kOut = ~uint64_t{0};
  uint64_t sent_ = 0;
  uint64_t answered_ = 0;
};

// The key of the read-back of `action` on the socket of `token`
// (SocketReadBack::armFor).
std::string readBackKey(const std::string& token, peer_actions::PeerAction action);

// The late answer's words, said on the screen in front of the application
// (the page that asked, when it still is in front; the panel, the home
// screen or any page the user went on to otherwise).
void sayInFront(const std::string& text);

class SocketReadBack : public MVWiFiSocketOutletHeartBeatDataListenerDelegate,
                       public std::enable_shared_from_this<SocketReadBack> {
 public:
  // Unanswered reads after one arming.
  static constexpr int kTries = 3;
  // Answered reads that do not hold the change yet, after one arming
  // (about half a minute of the heartbeats of a socket that beats every
  // five seconds).
  static constexpr int kStaleReads = 6;
  // How long one arming listens at most: a socket not heard from again
  // (gone, or away for longer) leaves nothing running after it.
  static constexpr int64_t kLifetimeMs = 180'000;
  static constexpr const char* kClientIdPrefix = "back";
  // The prefix of a timer editor's read-back.
  static constexpr const char* kEditorClientIdPrefix = "backedit";
  // What a read came to.
  enum class Answer {
    Unanswered,
    // The socket answered, and does not hold the change (yet): the page
    // shows what it holds and the next heartbeat is read again.
    NotYet,
    // The socket answered what the change waited for (or nothing more is
    // waited for): the read-back ends.
    Settled,
    // The read was issued before a newer change (or while one was out): its
    // answer is dropped, and the next heartbeat is read again.
    Superseded,
  };
  // A read: asks the socket and calls `done` with what came of it. It must
  // not need its page: the page may be gone when it runs.
  using Read = std::function<void(std::function<void(Answer)> done)>;

  // Each read-back listens on a client id of its own (made from
  // `clientIdPrefix`): read-backs of pages closed before their socket
  // answered may still run beside a new one on the same socket.
  static std::shared_ptr<SocketReadBack> make(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read,
                                              const char* clientIdPrefix = kClientIdPrefix);
  ~SocketReadBack() override;

  // After a change said to fail or answered late: the socket is read each
  // time it is heard from, until a read settles it or the reads run out.
  // A read then out is dropped when it answers (it was issued before this
  // change).
  void arm();
  // Nothing is left to read (the page has the socket's answer); a read
  // then out is dropped when it answers.
  void disarm();
  bool armed() const { return triesLeft_ > 0 && staleLeft_ > 0; }
  // One of its reads is out.
  bool reading() const { return reading_; }
  // The reads made, answered or not.
  int reads() const { return reads_; }
  // The reads answered without the change.
  int staleReads() const { return staleReads_; }
  // The reads dropped as issued before a newer change.
  int supersededReads() const { return supersededReads_; }
  const char* clientIdPrefix() const { return clientIdPrefix_.c_str(); }
  // Listening to the socket's heartbeats.
  bool listening() const { return listener_ && listener_->started(); }

  // The one read-back of `key` (a change of one socket's switch or name):
  // arming one for the key ends the one it had. Answers the new one, armed.
  static std::shared_ptr<SocketReadBack> armFor(const std::string& key, std::shared_ptr<MVWiFiSocketOutlet> socket,
                                                Read read);
  // Ends the read-back of `key`, when one runs (its change is settled or
  // replaced).
  static void disarmFor(const std::string& key);

  // The read-backs running (armed, or with a read out), pages open or not.
  static size_t running();
  // Ends every read-back (the application's sockets go: a test's end).
  static void endAll();

  // A heartbeat of the socket.
  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override;

  SocketReadBack(const SocketReadBack&) = delete;
  SocketReadBack& operator=(const SocketReadBack&) = delete;

 private:
  SocketReadBack(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read, std::string clientIdPrefix);
  void stopListening();
  // Kept while armed or reading; let go otherwise.
  void keepWhileRunning();
  // Nothing more is read after this arming's lifetime.
  void expire();
  // Nothing more is read: a read out is let answer (dropped as superseded)
  // or, with `dropRead`, forgotten at once.
  void stop(bool dropRead);

  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  Read read_;
  std::string clientIdPrefix_;
  std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> listener_;
  int triesLeft_ = 0;
  int staleLeft_ = 0;
  int reads_ = 0;
  int staleReads_ = 0;
  int supersededReads_ = 0;
  // Bumped by each arming and disarming: a read issued under another
  // generation answers for a change that is no longer the latest.
  uint64_t generation_ = 0;
  bool reading_ = false;
  platform::CancelHandle lifetime_;
};

}  // namespace socket_screens
