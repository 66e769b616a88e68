// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PeerLedger.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/MainQueue.h"

namespace peer_ledger {

namespace {

using Key = std::pair<std::string, std::string>;

// Built at the first call and kept for the run; every function below works on this one map.
std::map<Key, std::shared_ptr<Order>>& orders() {
  static std::map<Key, std::shared_ptr<Order>> held;
  return held;
}

// Ends the orders taken out of the ledger (an order's end may hold or
// release others).
void endEach(std::vector<std::shared_ptr<Order>> ended) {
  // The vector is this function's own, so an end that calls hold or release changes the map
  // without disturbing the loop.
  for (const auto& order : ended)
    if (order) order->end();
}

}  // namespace

void hold(const std::string& peer, const std::string& key, const std::shared_ptr<Order>& order) {
  auto& held = orders();
  std::shared_ptr<Order> older;
  auto it = held.find(Key{peer, key});
  // The newer order takes the place before the older one ends: should the older call release from
  // its end, release finds another pointer there and leaves the newer alone.
  if (it != held.end()) older = std::exchange(it->second, order);
  else held.emplace(Key{peer, key}, order);
  // Holding the same order again under its key must not end it.
  if (older && older != order) older->end();
}

void release(const std::string& peer, const std::string& key, const Order* order) {
  auto& held = orders();
  auto it = held.find(Key{peer, key});
  if (it == held.end() || it->second.get() != order) return;
  // Let go after the caller (perhaps the order itself) has returned.
  auto kept = std::move(it->second);
  held.erase(it);
  // The empty task carries the ledger's reference, which goes when the main queue has run it.
  platform::mainQueue().async([kept = std::move(kept)] {});
}

std::shared_ptr<Order> find(const std::string& peer, const std::string& key) {
  auto it = orders().find(Key{peer, key});
  return it == orders().end() ? nullptr : it->second;
}

void endPeer(const std::string& peer) {
  auto& held = orders();
  std::vector<std::shared_ptr<Order>> ended;
  for (auto it = held.begin(); it != held.end();) {
    if (it->first.first != peer) {
      ++it;
      continue;
    }
    ended.push_back(std::move(it->second));
    it = held.erase(it);
  }
  // Ends run only after the walk, since one that changed the map could invalidate the iterator.
  endEach(std::move(ended));
}

void endAll() {
  std::vector<std::shared_ptr<Order>> ended;
  for (auto& [key, order] : orders()) ended.push_back(std::move(order));
  // Cleared before the ends run: the entries are null by now, and an order held by an end stays.
  orders().clear();
  endEach(std::move(ended));
}

size_t held() { return orders().size(); }

size_t held(const std::string& peer) {
  size_t count = 0;
  for (const auto& [key, order] : orders()) count += key.first == peer ? 1 : 0;
  return count;
}

}  // namespace peer_ledger
