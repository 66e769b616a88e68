// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated home hub on the loopback messaging service: a client logged in
// as the hub's account (its group's owner) that notes every order it gets
// and answers as a hub does, by command id:
//   2/1 (list the timed tasks)  a text whose taskObj is the scripted task list;
//   2/0, 2/2 (add, change)      a text, once the task is kept in its list
//                               (added, or put in place of its id's);
//   3/0 (take a photo)          a picture message (a small PNG it writes);
//   4/1 (health-centre device)  a text whose taskObj is the scripted meter id;
//   1/0, 5/0 and anything else  no answer.
// Every answer's user data is {"morvekMessageType":1,"commandId":<the order's>}.
// Knobs: stay silent, answer later (on the main queue's clock), answer with
// another command id, answer twice, or answer a list order with a raw text.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/CommandContent.h"
#include "platform/LoopbackMessaging.h"

namespace fakes {

class HubPeer : public platform::MessagingDelegate, public std::enable_shared_from_this<HubPeer> {
 public:
  struct Order {
    std::shared_ptr<CommandContent> content;  // null when the text is not an order body
    std::optional<std::string> text;
    Json userData;  // null when absent or not JSON
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::string commandId() const { return content ? content->_commandId.value_or("") : ""; }
    uint64_t taskType() const { return content ? content->_taskType : 0; }
    uint64_t commandType() const { return content ? content->_commandType : 0; }
    // The order's task object (null when it has none).
    Json taskObj() const { return content && content->_taskObj ? *content->_taskObj : Json(); }
  };

  // Logs in as `account`; the picture it sends is written into `folder`.
  static std::shared_ptr<HubPeer> create(const std::shared_ptr<platform::LoopbackMessagingService>& service,
                                         const std::string& account, const std::string& folder);

  const std::string& account() const { return account_; }
  std::shared_ptr<platform::LoopbackMessagingClient> client() const { return client_; }

  // ---- script
  void setTasks(Json tasks);                           // the taskObj of a list answer
  Json tasks() const;                                  // the tasks it holds
  void setListText(std::optional<std::string> text);  // a raw text instead of the list body
  void setMeterId(std::string id);
  void setSilent(bool silent);
  // Answers `ms` later on the main queue (0: at once, on the service's thread).
  void setDelayMs(int64_t ms);
  void setAnswerCommandId(std::optional<std::string> commandId);
  void setAnswerTwice(bool twice);

  // ---- what it got
  std::vector<Order> orders() const;
  size_t orderCount() const;
  Order lastOrder() const;
  // The path of the picture it sends.
  const std::string& picturePath() const { return picturePath_; }

  // Answers an order now, as the script says (also when silent).
  void answer(const Order& order);

  void onReceiveMessage(const platform::im::Message& message) override;
  void onReceiveOfflineMessage(const platform::im::Message& message) override { onReceiveMessage(message); }

 private:
  HubPeer(std::string account, std::string picturePath);
  void send(const Order& order, const std::string& commandId);

  const std::string account_;
  const std::string picturePath_;
  std::shared_ptr<platform::LoopbackMessagingClient> client_;
  mutable std::mutex mutex_;
  std::vector<Order> orders_;
  Json tasks_ = Json::array();
  std::optional<std::string> listText_;
  std::string meterId_ = "meter-1";
  bool silent_ = false;
  int64_t delayMs_ = 0;
  std::optional<std::string> answerCommandId_;
  bool twice_ = false;
};

// Writes a small real PNG picture (4 × 3 pixels, one colour).
void writeSmallPng(const std::string& path);

}  // namespace fakes
