// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/FakeCoapClient.h"

#include <thread>
#include <utility>

namespace fakes {

// Stands in for the network side of a CoAP client: send() records a request under a fresh id, and
// the test then decides what happens to it. reply(), fail() and retransmit() all go through
// raise(), which runs the handler on another thread and joins it. mutex_ guards the records but is
// released before any callback runs, so callbacks may call back into the client.
void FakeCoapClient::setEvents(platform::CoapEvents events) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_ = std::move(events);
}

int FakeCoapClient::send(const platform::CoapRequest& request) {
  int id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    sent_.push_back({id, request});
    live_.insert(id);
  }
  // Called with the mutex released, because a reply() from inside onSend locks it again and would
  // otherwise block for ever.
  if (onSend) onSend(*this, id);
  return id;
}

bool FakeCoapClient::isTransmitting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !live_.empty();
}

void FakeCoapClient::abandon(int messageId) {
  std::lock_guard<std::mutex> lock(mutex_);
  live_.erase(messageId);
  // Recorded even when the id is no longer live, so a repeated abandon shows up twice.
  abandoned_.push_back(messageId);
}

void FakeCoapClient::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the live ids go; the records and handlers stay, so an event can still be raised after
  // closing.
  live_.clear();
  ++closes_;
}

platform::CoapEvents FakeCoapClient::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

void FakeCoapClient::raise(const std::function<void(const platform::CoapEvents&)>& event) const {
  // Works on a copy, so a handler may call setEvents() while it runs.
  const platform::CoapEvents current = events();
  std::thread([&] { event(current); }).join();
}

void FakeCoapClient::reply(int messageId, std::optional<Bytes> payload) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(messageId);
  }
  raise([&](const platform::CoapEvents& e) {
    if (e.received) e.received(messageId, payload);
  });
}

void FakeCoapClient::fail(int messageId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(messageId);
  }
  raise([&](const platform::CoapEvents& e) {
    if (e.failed) e.failed(messageId);
  });
}

// The message stays live, as a retransmission does not settle it.
void FakeCoapClient::retransmit(int messageId) {
  raise([&](const platform::CoapEvents& e) {
    if (e.retransmitted) e.retransmitted(messageId);
  });
}

std::vector<FakeCoapClient::Sent> FakeCoapClient::sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

std::vector<int> FakeCoapClient::abandoned() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return abandoned_;
}

int FakeCoapClient::closeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

int FakeCoapClient::lastId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_.empty() ? -1 : sent_.back().messageId;
}

}  // namespace fakes
