// SPDX-License-Identifier: GPL-3.0-or-later
// The family service in memory, answering on a FakeWebServer: account id
// conversion, the account sign-up (which opens a messaging account), groups
// with members and messaging group ids, 6-digit invitation codes, peek, join,
// load, the member changes and quitting. Replies are V2-coded. Replies queued
// on the server for a path take precedence, for failure tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeWebServer.h"
#include "platform/Types.h"

namespace fakes {

class FakeFamilyService {
 public:
  struct Group {
    int64_t id = 0;
    std::string name;
    std::string imToken;  // the messaging group id
    std::string code;     // the invitation code
    int type = 1;
    std::vector<int64_t> members;  // member ids in joining order
  };

  // Installs itself as the server's handler under `basePath`.
  explicit FakeFamilyService(FakeWebServer& server, std::string basePath = "/mqir/mvtt/");
  // A request that reaches the server after the service is gone (a late
  // one of the screens, while the test ends) gets the server's own reply.
  ~FakeFamilyService();
  FakeFamilyService(const FakeFamilyService&) = delete;
  FakeFamilyService& operator=(const FakeFamilyService&) = delete;

  // A group with a host member (messaging account `hostAccount`); answers it.
  Group createGroup(const std::string& name, const std::string& hostAccount, const std::string& hostName);
  std::optional<Group> group(int64_t id) const;
  // The group `id` as loadFamily answers it (null without one).
  Json groupRecord(int64_t id) const;
  // The family user `userId` (messaging account `account`) signed up and in
  // the group `familyId`, as after joining it by its code; answers the
  // member id.
  int64_t addMember(int64_t familyId, int64_t userId, const std::string& account, const std::string& name);
  // The member `memberId` out of the group `familyId`, as a removal by the
  // group's host leaves it.
  void removeMember(int64_t familyId, int64_t memberId);
  // The service as a restart of an in-memory one leaves it: every account,
  // group and membership forgotten, the ids counted again from the start.
  void restart();

  // From the first request of `op` on (any request when empty), the
  // service is paused, as a process stopped by SIGSTOP: the requests that
  // arrive wait, unapplied, and their clients get no answer at all (the
  // connection ends mid-reply at once, standing for the client's
  // time-out). Resumed, it applies them in order, late; their answers reach
  // no one.
  void pauseAt(std::string op = {});
  void resume();
  // From the first request of `op` on (any when empty), the service is
  // stopped: what arrives is dropped, never applied. Started again, it
  // answers with what it held (its store outlives the process).
  void stopAt(std::string op = {});
  void start();
  // Requests waiting for a resume.
  size_t waiting() const;

 private:
  struct Account {
    int64_t memberId = 0;
    int64_t userId = 0;
    std::string name;
    std::string imToken;
    std::string portrait;
  };
  struct Membership {
    std::string name;
    std::optional<std::string> alias;
    std::string portrait;
  };
  std::optional<ScriptedReply> answer(const RecordedRequest& request);
  Json reply(const std::string& op, const Json& p);
  Json groupJson(const Group& group) const;  // lock held

  // What the server's handler reaches: this service while it lives; an
  // answer under way holds it until it is given.
  struct Answering {
    std::mutex mutex;
    FakeFamilyService* service = nullptr;
  };
  std::shared_ptr<Answering> answering_ = std::make_shared<Answering>();
  std::string base_;
  mutable std::mutex mutex_;
  std::map<std::string, int64_t> userIds_;  // account id text -> user id
  std::map<int64_t, Account> accounts_;     // by member id
  std::map<int64_t, Group> groups_;         // by family id
  std::map<std::pair<int64_t, int64_t>, Membership> memberships_;  // (family, member)
  enum class Outage { None, PauseAt, Paused, StopAt, Stopped };
  Outage outage_ = Outage::None;
  std::string outageOp_;
  std::vector<std::pair<std::string, Json>> waiting_;  // (op, params) that came while paused
  static constexpr int64_t kFirstId = 100;
  int64_t nextId_ = kFirstId;
};

}  // namespace fakes
