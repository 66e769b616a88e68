// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/FakeFamilyService.h"

#include <algorithm>
#include <utility>

namespace fakes {

namespace {

// Plays the server side of the family service from memory. The handler given to the web server
// passes each request to answer(), which filters it, applies a scripted outage and lets reply()
// read or change the accounts, groups and memberships. A group's member list and the memberships
// keyed by group and member change together, since groupJson() reads one through the other. mutex_
// guards this state, and reply() takes it itself, so no caller may hold it; the mutex in
// answering_ ties the handler to the service's lifetime.
int64_t number(const Json& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end()) return 0;
  if (it->is_number()) return it->get<int64_t>();
  if (it->is_string()) {
    try {
      // stoll reads leading digits, so "12abc" gives 12; text without a number or out of range
      // throws and counts as 0, just like a missing key.
      return std::stoll(it->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::string text(const Json& p, const char* key) {
  auto it = p.find(key);
  return it != p.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json code(int32_t errcode) { return Json{{"errcode", errcode}}; }

Json ok(Json data) { return Json{{"errcode", 10000}, {"data", std::move(data)}}; }

}  // namespace

FakeFamilyService::FakeFamilyService(FakeWebServer& server, std::string basePath) : base_(std::move(basePath)) {
  answering_->service = this;
  // The handler holds the shared answering_ and not the service itself, so the server may keep
  // calling it after the service is gone; it then gives no answer.
  server.setHandler([answering = answering_](const RecordedRequest& request) -> std::optional<ScriptedReply> {
    std::lock_guard<std::mutex> lock(answering->mutex);
    if (!answering->service) return std::nullopt;
    return answering->service->answer(request);
  });
}

FakeFamilyService::~FakeFamilyService() {
  // The handler keeps this mutex for the whole of answer(), so destruction waits for a request in
  // progress before the pointer is cleared.
  std::lock_guard<std::mutex> lock(answering_->mutex);
  answering_->service = nullptr;
}

std::optional<ScriptedReply> FakeFamilyService::answer(const RecordedRequest& request) {
  if (request.path.rfind(base_, 0) != 0 || request.method != "POST") return std::nullopt;
  const std::string op = request.path.substr(base_.size());
  // Absent parameters, or ones that are not an object, become an empty object, so reply() can look
  // up keys without checking.
  const Json params = request.v2Params && request.v2Params->is_object() ? *request.v2Params : Json::object();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // PauseAt and StopAt are only armed. The first matching operation, or any one if no name was
    // given, switches to Paused or Stopped, and the checks below then catch that same request and
    // the ones after it.
    if ((outage_ == Outage::PauseAt || outage_ == Outage::StopAt) && (outageOp_.empty() || op == outageOp_))
      outage_ = outage_ == Outage::PauseAt ? Outage::Paused : Outage::Stopped;
    if (outage_ == Outage::Paused) {
      waiting_.emplace_back(op, params);
      // The request went in and no answer comes out: the connection ends
      // mid-reply, standing for the client's time-out without the wait.
      ScriptedReply dropped = ScriptedReply::raw(200, "{", "application/json");
      dropped.abortMidway = true;
      return dropped;
    }
    // Stopped: nothing takes the request; no answer the client can read.
    if (outage_ == Outage::Stopped) return ScriptedReply::raw(503, "no answer");
  }
  // The lock above has ended by now; reply() locks the same mutex, which cannot be taken twice by
  // one thread.
  Json body = reply(op, params);
  if (body.is_null()) return std::nullopt;
  return ScriptedReply::v2(std::move(body), true, "application/json");
}

Json FakeFamilyService::groupRecord(int64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = groups_.find(id);
  return it == groups_.end() ? Json() : groupJson(it->second);
}

void FakeFamilyService::pauseAt(std::string op) {
  std::lock_guard<std::mutex> lock(mutex_);
  outage_ = Outage::PauseAt;
  outageOp_ = std::move(op);
}

// The kept requests take effect in the order they came, and their answers are dropped because the
// clients' connections have already ended. The list is swapped out under the lock and replayed
// without it, as reply() locks for itself.
void FakeFamilyService::resume() {
  std::vector<std::pair<std::string, Json>> waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outage_ = Outage::None;
    waiting.swap(waiting_);
  }
  for (const auto& [op, params] : waiting) reply(op, params);
}

void FakeFamilyService::stopAt(std::string op) {
  std::lock_guard<std::mutex> lock(mutex_);
  outage_ = Outage::StopAt;
  outageOp_ = std::move(op);
}

// Unlike resume(), this replays nothing: requests refused while stopped were never kept.
void FakeFamilyService::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  outage_ = Outage::None;
}

size_t FakeFamilyService::waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size();
}

FakeFamilyService::Group FakeFamilyService::createGroup(const std::string& name, const std::string& hostAccount,
                                                        const std::string& hostName) {
  std::lock_guard<std::mutex> lock(mutex_);
  Account host;
  // Accounts, users and groups draw from one counter, so a new group uses up three ids in a row:
  // host member, host user, group.
  host.memberId = nextId_++;
  host.userId = nextId_++;
  host.name = hostName;
  host.imToken = hostAccount;
  accounts_[host.memberId] = host;
  Group g;
  g.id = nextId_++;
  g.name = name;
  g.imToken = "family-" + std::to_string(g.id);
  // The remainder is below 900000, so the code has six digits; id 3 would give 100000 + 23757 =
  // "123757".
  g.code = std::to_string(100000 + (g.id * 7919) % 900000);
  // The host has to be first in the list, because groupJson() reports the first member as host_id.
  g.members.push_back(host.memberId);
  memberships_[{g.id, host.memberId}] = Membership{hostName, std::nullopt, ""};
  groups_[g.id] = g;
  return g;
}

std::optional<FakeFamilyService::Group> FakeFamilyService::group(int64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = groups_.find(id);
  if (it == groups_.end()) return std::nullopt;
  return it->second;
}

// Makes a new account on each call, even for a user who has one, and returns its id even when the
// family is unknown; the account then belongs to no group.
int64_t FakeFamilyService::addMember(int64_t familyId, int64_t userId, const std::string& account,
                                     const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Account a;
  a.memberId = nextId_++;
  a.userId = userId;
  a.name = name;
  a.imToken = account;
  accounts_[a.memberId] = a;
  auto g = groups_.find(familyId);
  if (g != groups_.end()) {
    g->second.members.push_back(a.memberId);
    memberships_[{familyId, a.memberId}] = Membership{name, g->second.name, ""};
  }
  return a.memberId;
}

void FakeFamilyService::removeMember(int64_t familyId, int64_t memberId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto g = groups_.find(familyId);
  if (g == groups_.end()) return;
  // List entry and membership go together; the account stays, so the member can join again.
  std::erase(g->second.members, memberId);
  memberships_.erase({familyId, memberId});
}

void FakeFamilyService::restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  userIds_.clear();
  accounts_.clear();
  groups_.clear();
  memberships_.clear();
  // Ids start over as well, so the same calls after a restart give the same ids. An outage and its
  // waiting requests are left alone.
  nextId_ = kFirstId;
}

// The caller must hold mutex_. at() throws if a listed member has no account or no membership in
// this group.
Json FakeFamilyService::groupJson(const Group& g) const {
  Json members = Json::array();
  for (int64_t memberId : g.members) {
    const auto& account = accounts_.at(memberId);
    const auto& m = memberships_.at({g.id, memberId});
    Json item = {{"member_id", memberId}, {"im_token", account.imToken}, {"name", m.name},
                 {"family_id", g.id},     {"groupId", g.imToken},        {"portrait_url", m.portrait},
                 {"add_time", "2026-01-01 08:00:00"}};
    // The key is left out when there is no alias, as for the host of a new group, so a client can
    // tell that from an empty alias.
    if (m.alias) item["family_alias"] = *m.alias;
    members.push_back(item);
  }
  return Json{{"id", g.id}, {"name", g.name}, {"im_token", g.imToken}, {"type", g.type},
              {"host_id", g.members.empty() ? 0 : g.members.front()}, {"members", members}};
}

Json FakeFamilyService::reply(const std::string& op, const Json& p) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (op == "user/loadUserByOldId") {
    // Any account text, the empty one of a user who has not logged in too,
    // gets its own id, so the screens can be tried without a user server.
    const std::string account = text(p, "user_id");
    // emplace leaves an existing entry alone, so an account seen before gets its old id back and
    // the counter moves only for a new one.
    auto [it, added] = userIds_.emplace(account, nextId_);
    if (added) ++nextId_;
    return ok({{"id", it->second}});
  }
  if (op == "quarrent/signUp4Iquendar") {
    const int64_t userId = number(p, "user_id");
    if (userId == 0) return code(12002);
    for (const auto& [id, a] : accounts_) {
      // A second sign-up creates nothing: the answer is 12011 with the existing account's data,
      // and the name sent this time is ignored.
      if (a.userId == userId)
        return Json{{"errcode", 12011},
                    {"data", {{"id", id}, {"user_id", userId}, {"name", a.name}, {"im_token", a.imToken}}}};
    }
    Account a;
    a.memberId = nextId_++;
    a.userId = userId;
    a.name = text(p, "name");
    a.portrait = text(p, "portrait_url");
    a.imToken = "user-" + std::to_string(userId);
    accounts_[a.memberId] = a;
    return ok({{"id", a.memberId}, {"user_id", userId}, {"name", a.name}, {"im_token", a.imToken}});
  }
  if (op == "quarrent/loadFamiliesByUserId") {
    const int64_t userId = number(p, "user_id");
    Json list = Json::array();
    for (const auto& [id, g] : groups_) {
      for (int64_t m : g.members) {
        if (accounts_.at(m).userId == userId) {
          list.push_back(groupJson(g));
          // One match is enough; without the break, a user with two accounts in a group would see
          // that group twice.
          break;
        }
      }
    }
    return ok(list);
  }
  if (op == "quarrent/peekFamily") {
    const std::string c = text(p, "code");
    for (const auto& [id, g] : groups_) {
      if (g.code == c) return ok({{"family_id", g.id}, {"im_token", g.imToken}, {"name", g.name}, {"url", ""}});
    }
    return code(12012);
  }
  if (op == "quarrent/loadFamily") {
    auto it = groups_.find(number(p, "family_id"));
    return it == groups_.end() ? code(12003) : ok(groupJson(it->second));
  }
  const int64_t familyId = number(p, "family_id");
  const int64_t memberId = number(p, "member_id");
  auto g = groups_.find(familyId);
  // Checked before the operation's name, so an unknown "quarrent/" operation gets 12003 when the
  // family or account is missing and reaches 12005 only for a member. Outside that prefix the null
  // result makes answer() decline the request.
  if (g == groups_.end() || accounts_.count(memberId) == 0) {
    if (op.rfind("quarrent/", 0) == 0) return code(12003);
    return nullptr;
  }
  auto& members = g->second.members;
  const bool isMember = std::find(members.begin(), members.end(), memberId) != members.end();
  if (op == "quarrent/joinFamily") {
    // Joining again succeeds but changes nothing, so a name or alias set since the first time is
    // kept.
    if (!isMember) {
      members.push_back(memberId);
      // A new member's own name for the group starts as the group's name.
      memberships_[{familyId, memberId}] = Membership{text(p, "member_name"), g->second.name, ""};
    }
    return code(10000);
  }
  if (!isMember) return code(12004);
  // Past the member check the entry exists already, so the lookup does not create one.
  auto& m = memberships_[{familyId, memberId}];
  if (op == "quarrent/modifyFamilyMemberName") m.name = text(p, "member_name");
  else if (op == "quarrent/modifyFamilyAlias") m.alias = text(p, "family_alias");
  else if (op == "quarrent/modifyFamilyMemberPortrait") m.portrait = text(p, "portrait_url");
  else if (op == "quarrent/quitFamily") {
    members.erase(std::remove(members.begin(), members.end(), memberId), members.end());
    // This ends the entry that m refers to, so m must not be used after it.
    memberships_.erase({familyId, memberId});
  } else {
    return code(12005);
  }
  return code(10000);
}

}  // namespace fakes
