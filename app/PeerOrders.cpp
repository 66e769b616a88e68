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

void Ledger::hold(const Key& key, Order order) {
  if (!order.check) return;
  Held& held = orders_[key];
  held.next.cancel();
  held = Held{};
  held.order = std::move(order);
  held.serial = ++serials_;
  held.unheard = held.order.unanswered;
  readLater(key);
}

void Ledger::drop(const Key& key) {
  auto it = orders_.find(key);
  if (it == orders_.end()) return;
  it->second.next.cancel();
  orders_.erase(it);
}

void Ledger::endSubject(Peer peer, const std::string& subject) {
  std::vector<Key> ending;
  for (const auto& [key, held] : orders_)
    if (key.peer() == peer && key.subject == subject) ending.push_back(key);
  for (const auto& key : ending) drop(key);
}

void Ledger::heardFrom(Peer peer) {
  std::vector<Key> away;
  for (const auto& [key, held] : orders_)
    if (key.peer() == peer && held.unheard && !held.reading) away.push_back(key);
  for (const auto& key : away) read(key);
}

void Ledger::readLater(const Key& key) {
  auto it = orders_.find(key);
  if (it == orders_.end()) return;
  it->second.next.cancel();
  it->second.next = platform::mainQueue().after(static_cast<int64_t>(kCheckSeconds * 1000), [this, key] { read(key); });
}

void Ledger::read(const Key& key) {
  auto it = orders_.find(key);
  if (it == orders_.end() || it->second.reading) return;
  Held& held = it->second;
  held.next.cancel();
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
  held.unheard = what == Found::Unheard;
  switch (what) {
    case Found::Made: {
      auto made = std::move(held.order.made);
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

void Ledger::resetForTesting() {
  for (auto& [key, held] : orders_) held.next.cancel();
  orders_.clear();
  say_ = nullptr;
}

}  // namespace peer_orders
