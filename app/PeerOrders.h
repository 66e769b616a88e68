// SPDX-License-Identifier: GPL-3.0-or-later
// The orders a peer did not confirm, for the whole run: each is held, keyed
// by its peer, its action (app/PeerActions.h) and what it changes (a group,
// a socket), until the peer is next heard from, however long that takes
// while the application runs. No page owns an order: the user may have gone
// anywhere by the time the peer answers, and the outcome is said once, on
// the screen then in front, in the action's words of its own (madeLate).
//
// A newer order of the same key replaces the older one (the peer is read for
// the newer alone); a newer order the peer confirmed ends it (drop). Deleting
// a peer, or leaving a group, ends every order of it (endSubject), whatever
// their ids.
//
// While an order is held, the peer is read (the order's check) kCheckSeconds
// after it failed and every kCheckSeconds after a read that got no answer,
// and at once when the peer is heard from otherwise (heardFrom: any answer
// it gives). A read that finds the order made says so and ends it; one that
// finds the subject gone (the group no longer holds the user) ends it with
// the order's own road for that (Order::gone); the peer answering without the order ends it after
// kNotMadeReads such answers, kCheckSeconds apart (a peer that was away may
// answer a read before it takes the order sent first).
//
// An order may instead listen to the peer on its own (no check: a socket's
// read-back hears the socket's heartbeats, a hub's order waits for the hub's
// reply), say what it came to itself and then be let go (settle). Its end
// lets go of what it listens on when the order is replaced, dropped or its
// subject ended. The ledger owns what the order's functions hold: an order
// outlives the page that made it.
#pragma once

#include <compare>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/PeerActions.h"
#include "platform/MainQueue.h"

namespace peer_orders {

using peer_actions::Peer;
using peer_actions::PeerAction;

struct Key {
  PeerAction action;
  std::string subject;  // the group, the socket or the hub the order changes
  // The order's own id, where the peer answers each order under one (the
  // hub's command id): such orders are held side by side. Empty where a
  // newer order of the action and subject replaces the older.
  std::string id = {};
  Peer peer() const { return peer_actions::peerAction(action).peer; }
  auto operator<=>(const Key&) const = default;
};

// What a read of the peer found of the order.
enum class Found {
  Made,     // the peer holds the order
  NotMade,  // the peer answered and does not hold it
  Unheard,  // no answer: the peer is still away
  Gone,     // the subject is gone (the group no longer holds the user)
};

struct Order {
  // Reads the peer and hands `found` what it found, once, on the main queue.
  std::function<void(std::function<void(Found)> found)> check;
  // Runs when a read finds the order made, before its words are said: the
  // records and the screens that show them take what the peer holds.
  std::function<void()> made;
  // Runs when a read finds the subject gone (it says so, where it must).
  std::function<void()> gone;
  // The order got no answer at all (not a refusal): it is read as soon as
  // the peer is heard from, before its first time comes.
  bool unanswered = true;
  // Runs when the order is over without its outcome (a newer order of its
  // key replaced it, drop, endSubject, endPeer): it says nothing more and
  // lets go of whatever it listens on. An order without a check is held
  // only with one.
  std::function<void()> end;
};

class Ledger {
 public:
  static constexpr double kCheckSeconds = 30;
  static constexpr int kNotMadeReads = 2;
  // How long the late words show at the least (the kit lengthens them to
  // their reading time).
  static constexpr double kSaidSeconds = 2;

  static Ledger& shared();

  // Holds `order` under `key`, in place of an older order of the key (which
  // ends). Answers the order's number (settle), 0 when it is not held (it
  // has no check and no end).
  uint64_t hold(const Key& key, Order order);
  // A newer order of `key` the peer confirmed: the older is over.
  void drop(const Key& key);
  // Ends every order of `peer` on `subject` (deleted, or left).
  void endSubject(Peer peer, const std::string& subject);
  // The peer answered something: its orders whose last read got no answer
  // are read now.
  void heardFrom(Peer peer);
  // The order numbered `order` under `key`, one that listens on its own,
  // said what it came to: it is let go (not ended), when it is still the
  // one held there (a newer order of the key stays).
  void settle(const Key& key, uint64_t order);
  // Ends every order of `peer` (the application's peers of that kind go).
  void endPeer(Peer peer);
  // Ends every order (the application ends: what the orders listen on is
  // let go while the application's connections are still there).
  void endAll();

  bool holds(const Key& key) const { return orders_.count(key) != 0; }
  // Whether the order numbered `order` is still the one held under `key`.
  bool holds(const Key& key, uint64_t order) const;
  size_t held() const { return orders_.size(); }
  size_t held(Peer peer) const;

  // Who says the outcome: the screens' layer, on the screen in front (the
  // ledger itself knows no screen).
  void setSay(std::function<void(const std::string& words)> say) { say_ = std::move(say); }
  void resetForTesting();

 private:
  struct Held {
    Order order;
    uint64_t serial = 0;  // the order's own number: a read of a replaced order is dropped
    bool reading = false;
    bool unheard = false;  // the last read got no answer
    int notMade = 0;
    platform::CancelHandle next;
  };
  void read(const Key& key);
  void readLater(const Key& key);
  void found(const Key& key, uint64_t serial, Found what);
  void say(const std::string& words);
  // Takes the orders of `keys` out and runs their ends (an end may hold or
  // settle other orders).
  void endEach(const std::vector<Key>& keys);

  std::map<Key, Held> orders_;
  uint64_t serials_ = 0;
  std::function<void(const std::string&)> say_;
};

}  // namespace peer_orders
