// SPDX-License-Identifier: GPL-3.0-or-later
// The second look at a socket after a change that was said to fail or whose
// answer never came: the socket may have taken the change late (a paused
// socket answers when it runs again, however long after) or not at all.
// Each is an order of the peer ledger (app/PeerOrders.h), under its socket
// and its action (orderKey: the changes that send one record share a key),
// so that a newer change of the key, from this page or the same page opened
// again, replaces it, and deleting the socket ends it. The order listens on
// its own and says what it came to itself: the ledger holds it (and what it
// keeps) until it settles. It is held until the
// socket is next heard from, however long that takes while the application
// runs; then it reads the socket, one read at a time, each time the socket
// is heard from, until a read answers what the change waits for. An order
// may reach the socket after a read answered the state before it (one held
// by the broker or the phone's own client until the socket is back, or one
// the socket queued behind the read): a read that answers without the
// change is followed by the next one, up to kStaleReads of them; kTries
// reads that go unanswered end it too.
//
// The socket is heard on one broker connection per socket for the whole run
// (its client id "back" and the socket's client id, within the 23 bytes every
// broker takes; a clean session, as every connection of the sockets' has),
// shared by every read-back of the socket: the panel's listener is closed
// while a page covers it. It is open while a read-back of the socket
// listens, and unsubscribed and closed when none does. Each read-back that
// listens holds it: nothing else owns the connection, so it goes with the
// last of them, whenever that is.
//
// A read-back belongs to what the application keeps running, not to the
// page that armed it: while armed the ledger holds it, so that a page closed
// before the socket answered still has its late answer said, on the screen
// then in front (sayInFront). Its reads do not need their page: the page,
// while open, shows what each read answers.
//
// One change at a time reaches the page: a page numbers its changes
// (ChangeSequence), and what a read answers is drawn only when no change
// was sent after the read was issued and none is out; a read that answers
// over a newer change is dropped (Answer::Superseded) and the socket is
// read again when it is next heard from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/PeerActions.h"
#include "app/PeerOrders.h"
#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"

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

// The ledger's key of the read-back of `action` on the socket of `token`:
// the actions that send the same record (the thermostat's switch and
// temperature; the timer editor's saves and delete) share one, so that a
// newer change replaces an older one's read-back.
peer_orders::Key orderKey(const std::string& token, peer_actions::PeerAction action);

// The words of a change of `action` that did not succeed with `code`: a
// change that went out and had no reply is not said to fail (the socket
// may still take it, or may have taken it); one refused or never sent is.
std::string failedWords(peer_actions::PeerAction action, int32_t code);

// ---- what is said about a socket, and its delete
//
// Words about a socket go through sayAbout: said at once; while the
// socket's delete is out, held until its answer (said when the delete
// failed); dropped once the socket is deleted. A deleted socket has its
// orders ended (the ledger's, and so its read-backs) before anything else
// happens, and no read-back is armed for it while the application runs,
// unless it is listed again.

// The delete of the socket of `token` went out.
void deleteStarted(const std::string& token);
// Its delete failed (or was not taken by the phone): what waited is said,
// `afterMs` later (the failure is said first, for its time).
void deleteFailed(const std::string& token, int64_t afterMs = 0);
// The socket is deleted, by this copy or, as the socket list shows, by
// another: its orders end, what waited for the delete's answer is dropped,
// and nothing more is said about it.
void socketDeleted(const std::string& token);
// The socket is listed (again): words about it are said again.
void socketListed(const std::string& token);
// Deleted, and not listed since.
bool socketGone(const std::string& token);

// Words about `socket`, said by `say` as above.
void sayAbout(const MVWiFiSocketOutlet& socket, std::function<void()> say);
// The late answer's words about `socket`, said (as sayAbout lets) on the
// screen in front of the application (the page that asked, when it still
// is in front; the panel, the home screen or any page the user went on to
// otherwise).
void sayInFront(const MVWiFiSocketOutlet& socket, const std::string& text);

class SocketHearing;

class SocketReadBack : public MVWiFiSocketOutletHeartBeatDataListenerDelegate,
                       public std::enable_shared_from_this<SocketReadBack> {
 public:
  // Unanswered reads after one arming.
  static constexpr int kTries = 3;
  // Answered reads that do not hold the change yet, after one arming
  // (about half a minute of the heartbeats of a socket that beats every
  // five seconds).
  static constexpr int kStaleReads = 6;
  // The prefix of the client id that hears a socket for its read-backs.
  static constexpr const char* kClientIdPrefix = "back";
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

  // A read-back of the change of `action` on `socket`; held by the ledger
  // (replacing the one of its key) once armed.
  static std::shared_ptr<SocketReadBack> make(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read,
                                              peer_actions::PeerAction action);
  ~SocketReadBack() override;

  // After a change said to fail or answered late (nothing for a deleted
  // socket): the socket is read each time it is heard from, until a read settles it or the reads run out.
  // A read then out is dropped when it answers (it was issued before this
  // change). `code` is the change's: one that went out without a reply
  // (the socket may still take it) has it said, once the socket answered
  // without it kStaleReads times, that the socket did not make it.
  void arm(int32_t code = MVWiFiSocketOutletResponseUtil::kNoReply);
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
  const char* clientIdPrefix() const { return kClientIdPrefix; }
  // Listening to the socket's heartbeats.
  bool listening() const;
  // The ledger ends it: replaced by a newer change of its key, settled by
  // one, or its socket deleted. Nothing more is read or said.
  void end();

  // The one read-back of `action` on `socket` (a change of one socket's
  // switch or name): arming one ends the one its key had. Answers the new
  // one, armed.
  static std::shared_ptr<SocketReadBack> armFor(std::shared_ptr<MVWiFiSocketOutlet> socket,
                                                peer_actions::PeerAction action, Read read,
                                                int32_t code = MVWiFiSocketOutletResponseUtil::kNoReply);
  // Ends the read-back of `action` on the socket of `token`, when one runs
  // (a newer change of its key is settled).
  static void disarmFor(const std::string& token, peer_actions::PeerAction action);

  // The read-backs the ledger holds (armed), pages open or not.
  static size_t running();
  // The broker connections hearing sockets for their read-backs.
  static size_t hearings();
  // Ends every read-back (the application's sockets go: a test's end).
  static void endAll();

  // A heartbeat of the socket.
  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override;

  SocketReadBack(const SocketReadBack&) = delete;
  SocketReadBack& operator=(const SocketReadBack&) = delete;

 private:
  SocketReadBack(std::shared_ptr<MVWiFiSocketOutlet> socket, Read read, peer_actions::PeerAction action);
  void startListening();
  void stopListening();
  // Nothing more is read: a read out is let answer (dropped as superseded)
  // or, with `dropRead`, forgotten at once. The ledger lets it go.
  void stop(bool dropRead);

  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  Read read_;
  peer_actions::PeerAction action_;
  std::string token_;
  // The socket's hearing, while this one listens.
  std::shared_ptr<SocketHearing> hearing_;
  // Its number in the ledger, while held there.
  uint64_t order_ = 0;
  int triesLeft_ = 0;
  int staleLeft_ = 0;
  int reads_ = 0;
  int staleReads_ = 0;
  int supersededReads_ = 0;
  // Bumped by each arming and disarming: a read issued under another
  // generation answers for a change that is no longer the latest.
  uint64_t generation_ = 0;
  bool reading_ = false;
  // The change went out without a reply: what the socket did is said.
  bool unanswered_ = false;
};

}  // namespace socket_screens
