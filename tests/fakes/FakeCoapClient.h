// SPDX-License-Identifier: GPL-3.0-or-later
// A CoAP client whose events a test scripts. It records every request and
// abandon, and raises replies, failures and retransmissions on a thread of its
// own (joined before the call returns): on command once send() has returned
// (deferred), or from `onSend` while send() is still running (synchronous).
// Unlike the real client it raises what it is told even for a message already
// abandoned, so that tests can play a late reply.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/CoapClient.h"

namespace fakes {

class FakeCoapClient final : public platform::CoapClient {
 public:
  struct Sent {
    int messageId;
    platform::CoapRequest request;
  };

  // Runs inside send(), after the message is recorded and before send()
  // returns, e.g. `[](FakeCoapClient& c, int id) { c.reply(id, bytes); }`.
  std::function<void(FakeCoapClient&, int messageId)> onSend;

  void setEvents(platform::CoapEvents events) override;
  int send(const platform::CoapRequest& request) override;
  bool isTransmitting() const override;
  void abandon(int messageId) override;
  void close() override;

  // Raise one event on another thread and wait until it has run.
  void reply(int messageId, std::optional<Bytes> payload);
  void fail(int messageId);
  void retransmit(int messageId);

  std::vector<Sent> sent() const;
  std::vector<int> abandoned() const;
  int closeCount() const;
  // The id of the last message sent, -1 before any.
  int lastId() const;

 private:
  platform::CoapEvents events() const;
  void raise(const std::function<void(const platform::CoapEvents&)>& event) const;

  mutable std::mutex mutex_;
  platform::CoapEvents events_;
  std::vector<Sent> sent_;
  std::set<int> live_;
  std::vector<int> abandoned_;
  int nextId_ = 100;
  int closes_ = 0;
};

}  // namespace fakes
