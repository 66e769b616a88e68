// SPDX-License-Identifier: GPL-3.0-or-later
// The stage of the finding screen tests: the UI test kit with the store
// opened on fresh shipped databases, the shell's screens registered, a
// loopback server that every base address of the web client points at (its
// posts counted as they are answered), the small built-in code tables for
// the web client to fall back on, and a scripted emitter as the current one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "fakes/FakeWebServer.h"
#include "fakes/ScriptedEmitter.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "model/MVRemote.h"
#include "net/LocalIrDbQueries.h"
#include "net/MVWebService.h"
#include "net/MVWebServiceFallbacks.h"
#include "platform/HttpClient.h"
#include "platform/Reachability.h"
#include "store/MVDataManager.h"
#include "support/AnsweredHttpClient.h"
#include "support/IrDbFixture.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/testing/AppHarness.h"

namespace finding_screen_test {

constexpr int64_t kWaitMs = 10000;
inline const std::string kUserRemote = "/iquendar/services/remote/";
inline const std::string kOfficialRemote = "/iquendarofficial/services/remote/";

// An inner reply of the older services with a result type and its object.
inline Json reply(int resultType, Json data = Json()) {
  Json d{{"resultType", resultType}};
  if (!data.is_null()) d["concernObj"] = std::move(data);
  return Json{{"responseType", 0}, {"data", d}};
}

// The web client and the network's reachability pointed at `server`,
// started on loopback, as the finding screens' tests and the walks that open
// a finding screen stage them.
[[nodiscard]] inline bool startLoopbackWebService(fakes::FakeWebServer& server,
                                                  const std::shared_ptr<testing_support::AnsweredHttpClient>& http,
                                                  const std::shared_ptr<platform::SimReachability>& net) {
  platform::setHttpClient(http);
  platform::setReachability(net);
  if (!server.start()) return false;
  MVWebService::resetForTesting();
  auto& service = MVWebService::sharedWebService();
  service.setEndpoints(ServiceEndpoints::allAt(server.baseUrl()));
  // A stalled reply stays unanswered for the whole test, however slow the
  // machine: the client's time-out (real time) never turns it into a failed
  // question behind the test's back. The stop drops the client unanswered.
  service.setPostTimeoutMs(120000);
  return true;
}
// Undoes startLoopbackWebService; `http` is let go.
inline void stopLoopbackWebService(fakes::FakeWebServer& server,
                                   std::shared_ptr<testing_support::AnsweredHttpClient>& http) {
  MVWebService::resetForTesting();
  platform::setHttpClient(nullptr);
  http.reset();  // closes the kept-alive connections, so the server stops at once
  server.stop();
  platform::setReachability(nullptr);
}

class FindingScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    ASSERT_TRUE(startLoopbackWebService(server_, http_, net_));
    tables_ = std::make_unique<ir::ScopedIrDbTables>(irdbtest::fixtureTables());
    db_ = std::make_unique<MVLocalIrDb>();
    setConnected(true);
  }
  // Screens the test holds go first: `closeScreens` drops them.
  void TearDown() override {
    window().setRootViewController(nullptr);
    closeScreens();
    nav_.reset();
    loop().runUntilIdle();
    stopLoopbackWebService(server_, http_);
    db_.reset();
    tables_.reset();
    MVDataManager::resetForTesting();
  }
  virtual void closeScreens() {}

  std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
  // The current emitter, connected or not.
  void setConnected(bool connected) {
    emitter_->setConnected(connected);
    store()->irSender()->setDevice(emitter_);
  }
  // The web client answers from the built-in database, as the application's
  // does, with the network there or not.
  void useBuiltIn(bool online) {
    net_->setReachable(online);
    MVWebServiceFallbacks::install(MVWebService::sharedWebService(), std::make_shared<MVLocalIrDbQueries>(db_.get()));
  }

  // The JSON of a whole TV remote with the codes of a built-in one, under
  // `id` (its machine, keys and codes too), with that model name.
  Json remoteJson(const std::string& id, const std::string& modelName = "KDL-40") {
    auto remote = db_->downloadReomte(irdbtest::id0(1, 0, 0, irdbtest::kSony), std::nullopt, store()->curLang());
    EXPECT_TRUE(remote);
    if (!remote) return Json();
    Json json = remote->toJsonObject();
    json["id"] = id;
    json["name"] = "Sony TV " + id;
    json["machine_id"] = "machine-" + id;
    json["machine"]["id"] = "machine-" + id;
    json["machine"]["serialnumber"] = modelName;
    for (auto& key : json["keys"]) {
      const std::string keyId = id + "-" + std::to_string(key.value("key_type_value", 0));
      key["id"] = keyId;
      key["controller_id"] = id;
      int n = 0;
      for (auto& code : key["infrareds"]) {
        code["id"] = keyId + "-" + std::to_string(n++);
        code["key_id"] = keyId;
      }
    }
    return json;
  }
  // Whether the current scene lists a remote of that id.
  bool inScene(const std::string& id) {
    for (const auto& item : store()->remoteList())
      if (auto remote = std::dynamic_pointer_cast<MVRemote>(item); remote && remote->_id == id) return true;
    return false;
  }

  // The "data" of each request sent to `path`, in order.
  std::vector<Json> sent(const std::string& path) {
    std::vector<Json> out;
    for (const auto& r : server_.requests())
      if (r.path == path && r.envelopeRequest) out.push_back((*r.envelopeRequest)["data"]);
    return out;
  }
  // Runs the main queue until `done` (bounded), then lets animations end.
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = loop().runUntil(done, kWaitMs);
    settle();
    return ok;
  }

  fakes::FakeWebServer server_;
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ = std::make_shared<testing_support::AnsweredHttpClient>();
  std::shared_ptr<platform::SimReachability> net_ = std::make_shared<platform::SimReachability>(true);
  std::unique_ptr<ir::ScopedIrDbTables> tables_;
  std::unique_ptr<MVLocalIrDb> db_;
  std::shared_ptr<fakes::ScriptedEmitter> emitter_ = std::make_shared<fakes::ScriptedEmitter>();
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace finding_screen_test
