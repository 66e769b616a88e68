// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PeerOrders.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace peer_orders {

Ledger& Ledger::shared() {
  static Ledger ledger;
  return ledger;
}

uint64_t Ledger::hold(const Key& key, Order order) {
  // Refused before the map is touched, so an order already held under the key goes on. Serials
  // start at 1, so 0 matches no held order.
  if (!order.check && !order.end) return 0;
  Held& held = orders_[key];
  held.next.cancel();
  // The older order ends once the newer is in its place.
  auto older = std::move(held.order.end);
  // Resets the read state and the count of NotMade answers. A read still under way for the older
  // order comes back with its old serial, and found drops it.
  held = Held{};
  held.order = std::move(order);
  const uint64_t serial = held.serial = ++serials_;
  // An unanswered order counts as unheard from the start, so heardFrom can read it before the
  // first 30 seconds are up; a refused one waits for its timer.
  held.unheard = held.order.unanswered;
  if (held.order.check) readLater(key);
  // Comes last because the older order's end may change the map, even erase this entry; `held` is
  // not used after it, and the serial is returned from a local copy.
  if (older) older();
  return serial;
}

void Ledger::drop(const Key& key) { endEach({key}); }

void Ledger::endSubject(Peer peer, const std::string& subject) {
  std::vector<Key> ending;
  for (const auto& [key, held] : orders_)
    if (key.peer() == peer && key.subject == subject) ending.push_back(key);
  endEach(ending);
}

void Ledger::endPeer(Peer peer) {
  std::vector<Key> ending;
  for (const auto& [key, held] : orders_)
    if (key.peer() == peer) ending.push_back(key);
  endEach(ending);
}

void Ledger::endEach(const std::vector<Key>& keys) {
  std::vector<Order> ended;
  // Every entry leaves the map before the first end runs, so the ends can hold or settle orders
  // freely. A key with nothing held is skipped, which makes drop harmless then.
  for (const auto& key : keys) {
    auto it = orders_.find(key);
    if (it == orders_.end()) continue;
    it->second.next.cancel();
    ended.push_back(std::move(it->second.order));
    orders_.erase(it);
  }
  for (const auto& order : ended)
    if (order.end) order.end();
}

void Ledger::settle(const Key& key, uint64_t order) {
  auto it = orders_.find(key);
  if (it == orders_.end() || it->second.serial != order) return;
  it->second.next.cancel();
  // Let go once the entry is gone: what the order holds may be the caller.
  Order settled = std::move(it->second.order);
  orders_.erase(it);
}

bool Ledger::holds(const Key& key, uint64_t order) const {
  auto it = orders_.find(key);
  return it != orders_.end() && it->second.serial == order;
}

size_t Ledger::held(Peer peer) const {
  size_t count = 0;
  for (const auto& [key, held] : orders_) count += key.peer() == peer ? 1 : 0;
  return count;
}

void Ledger::heardFrom(Peer peer) {
  std::vector<Key> away;
  for (const auto& [key, held] : orders_)
    if (key.peer() == peer && held.order.check && held.unheard && !held.reading) away.push_back(key);
  // Read from a list of keys, because a check that answers at once may erase entries.
  for (const auto& key : away) read(key);
}

void Ledger::readLater(const Key& key) {
  auto it = orders_.find(key);
  if (it == orders_.end()) return;
  // Keeps one timer per entry: a new wait of 30 * 1000 ms replaces the one pending.
  it->second.next.cancel();
  it->second.next = platform::mainQueue().after(static_cast<int64_t>(kCheckSeconds * 1000), [this, key] { read(key); });
}

void Ledger::read(const Key& key) {
  auto it = orders_.find(key);
  if (it == orders_.end() || it->second.reading || !it->second.order.check) return;
  Held& held = it->second;
  held.next.cancel();
  // Blocks a second read of this order until found clears it; a check that never answers would
  // leave the order unread.
  held.reading = true;
  const uint64_t serial = held.serial;
  // A copy: the check may end the order (and its entry) before it returns.
  auto check = held.order.check;
  check([this, key, serial](Found what) { found(key, serial, what); });
}

void Ledger::found(const Key& key, uint64_t serial, Found what) {
  auto it = orders_.find(key);
  // Replaced or ended meanwhile: the newer order has reads of its own.
  if (it == orders_.end() || it->second.serial != serial) return;
  Held& held = it->second;
  held.reading = false;
  // A NotMade answer clears this too, so heardFrom does not bring the next read forward and the
  // counted answers stay 30 seconds apart.
  held.unheard = what == Found::Unheard;
  switch (what) {
    case Found::Made: {
      auto made = std::move(held.order.made);
      // The entry goes before the callback runs, so made may hold a new order under the same key
      // without losing it.
      orders_.erase(it);
      if (made) made();
      say(peer_actions::said(key.action, peer_actions::Said::MadeLate));
      return;
    }
    case Found::Gone: {
      auto gone = std::move(held.order.gone);
      orders_.erase(it);
      if (gone) gone();
      return;
    }
    case Found::NotMade:
      // With a limit of 2, the first such answer makes the count 1 and waits again; the second
      // makes it 2 and drops the order silently, without its end. An Unheard read in between does
      // not reset the count.
      if (++held.notMade >= kNotMadeReads) {
        orders_.erase(it);
        return;
      }
      return readLater(key);
    case Found::Unheard:
      return readLater(key);
  }
}

void Ledger::say(const std::string& words) {
  if (!words.empty() && say_) say_(words);
}

void Ledger::endAll() {
  std::vector<Key> all;
  for (const auto& [key, held] : orders_) all.push_back(key);
  endEach(all);
}

void Ledger::resetForTesting() {
  endAll();
  // Removes, without ending them, any orders that the ends just run have held anew.
  orders_.clear();
  say_ = nullptr;
}

}  // namespace peer_orders
