// SPDX-License-Identifier: GPL-3.0-or-later
// Real libmosquitto clients whose subscriptions the test can see confirmed.
// A channel that does not wait for its SUBACK would miss a message the peer
// publishes too early; the peer tests wait for the broker's acknowledgement
// of the channel's subscription before they make the peer publish.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/MqttClient.h"

namespace testing_support {

class MqttSubscriptionWatch final : public platform::MqttClientFactory,
                                    public std::enable_shared_from_this<MqttSubscriptionWatch> {
 public:
  std::shared_ptr<platform::MqttClient> makeClient(const platform::MqttSettings& settings) override;

  // Subscriptions of clients with this id that the broker has acknowledged.
  int acknowledged(const std::string& clientId) const;
  // Subscriptions clients with this id have asked for.
  int asked(const std::string& clientId) const;
  // Subscriptions acknowledged, all told, of the clients whose id `matches`
  // (clients made anew under numbered ids).
  int acknowledgedWhere(const std::function<bool(const std::string&)>& matches) const;

 private:
  class Client;
  void noteAsked(const std::string& clientId);
  void noteAcknowledged(const std::string& clientId);

  mutable std::mutex mutex_;
  std::map<std::string, int> asked_;
  std::map<std::string, int> acknowledged_;
};

}  // namespace testing_support
