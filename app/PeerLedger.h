// SPDX-License-Identifier: GPL-3.0-or-later
// The orders a peer did not confirm, held for the whole run: one at most for
// each peer and key (a key names what an order changes: orders that send
// the same record, such as a socket's thermostat switch and temperature,
// share one), until the order settles itself (its peer was heard from and
// it said its outcome), a newer order of its key replaces it, or its peer is
// deleted. No page owns an order: the page that sent it may be long gone.
//
// An order is whatever follows the peer's answer (a socket's read-back, a
// hub's order waiting for its reply): the ledger only keeps it and ends it.
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace peer_ledger {

class Order {
 public:
  virtual ~Order() = default;
  // A newer order of its key replaced it, or its peer was deleted: it says
  // nothing more and lets go of whatever it listens on.
  virtual void end() = 0;
};

// Holds `order` under `peer` and `key`, ending the order held there before.
void hold(const std::string& peer, const std::string& key, const std::shared_ptr<Order>& order);
// The order under `peer` and `key` settled: let go, when it is still the one
// held there (a newer order of the key stays). Not ended.
void release(const std::string& peer, const std::string& key, const Order* order);
// The order held under `peer` and `key`, if any.
std::shared_ptr<Order> find(const std::string& peer, const std::string& key);
// The peer is deleted: each of its orders ends.
void endPeer(const std::string& peer);
// Every order ends (the application's peers go: a test's end).
void endAll();
// The orders held, of every peer or of one.
size_t held();
size_t held(const std::string& peer);

}  // namespace peer_ledger
