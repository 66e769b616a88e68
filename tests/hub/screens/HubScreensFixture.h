// SPDX-License-Identifier: GPL-3.0-or-later
// The hub screens' fixture: the application's screens registered, the
// loopback messaging service in manual delivery with the application's
// client, a simulated hub logged in as "hub-owner", the user's messaging
// account "me", the family service's loopback fake (the one family-peer
// runs) at the family address, and the stores in the test's Documents
// folder (with the shipped databases, so remotes can be downloaded).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/PeerOrders.h"
#include "app/screens/ShellScreens.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "fakes/FakeFamilyService.h"
#include "fakes/FakeWebServer.h"
#include "fakes/HubPeer.h"
#include "family/MVFamilyClient.h"
#include "hub/MVManager.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MessagingDevice.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"

namespace hub_screens {

inline constexpr const char* kMe = "me";
inline constexpr const char* kHubOwner = "hub-owner";
inline constexpr const char* kFamilyBase = "/mqir/mvtt/";

class HubScreensTest : public ui::test::AppHarness {
 protected:
  using Service = platform::LoopbackMessagingService;

  void SetUp() override {
    platform::setCurrentClock(loop().clock());
    peer_orders::Ledger::shared().resetForTesting();
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    MVDataManager::resetForTesting();
    MVIMDataManager::resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    platform::MessagingDevice::shared().resetForTesting();
    registerShellScreens();
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("im_token", Json(kMe)));
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    ASSERT_TRUE(familyServer_.start());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints",
                                                 Json{{"family", familyServer_.baseUrl() + kFamilyBase}}));
    MVFamilyClient::resetForTesting();
    service_ = Service::create(Service::Delivery::Manual, (documents() / "Caches" / "loopback-media").string());
    me_ = service_->makeClient();
    auto& device = platform::MessagingDevice::shared();
    device.setClient(me_);
    device.setDelegate(MVYuntxIMHelper::sharedInstance());
    startHub();
    pump();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    pump();
    // The orders a test left waiting go with it.
    peer_orders::Ledger::shared().resetForTesting();
    platform::MessagingDevice::shared().resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    hub_.reset();
    me_.reset();
    service_.reset();
    platform::setHttpClient(nullptr);
    familyServer_.stop();
    MVFamilyClient::resetForTesting();
    MVIMDataManager::resetForTesting();
    MVDataManager::resetForTesting();
    platform::setCurrentClock(nullptr);
  }

  // The simulated hub's process stopped: its messaging account logged out
  // and gone, what is sent to it lost. startHub() runs it again on the same
  // folder, which keeps what it held.
  void stopHub() {
    hub_->client()->logout(nullptr);
    pump();
    hub_.reset();
  }
  void startHub() { hub_ = fakes::HubPeer::create(service_, kHubOwner, (folder() / "hub").string()); }

  // Runs the service's and the main queue's ready work until both rest.
  void pump() {
    for (int round = 0; round < 100; ++round) {
      size_t ran = service_->runPending();
      ran += loop().runUntilIdle();
      if (ran == 0) break;
    }
    settle();
  }

  // Pumps as above, and waits (bounded, in real time) for answers from the
  // family service, until `done` holds.
  bool waitFor(const std::function<bool()>& done) {
    for (int round = 0; round < 1000; ++round) {
      pump();
      if (done()) return true;
      loop().runUntil(done, 10);
    }
    pump();
    return done();
  }

  // The user in the family service's group `familyId` as family user 8 with
  // the messaging account "me", ids kept as the family tab keeps them.
  void joinFamily(int64_t familyId, const std::string& name) {
    const int64_t memberId = family_.addMember(familyId, 8, kMe, name);
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setObject("user_id", Json("8")));
    EXPECT_TRUE(defaults.setObject("member_id", Json(std::to_string(memberId))));
  }

  // A hub made the current remote, as when it is chosen in the remote list.
  std::shared_ptr<MVManager> chooseHub(int32_t type = 1, const std::optional<std::string>& name = "客厅") {
    auto hub = std::make_shared<MVManager>();
    hub->_type = type;
    hub->_name = name;
    hub->_groupId = 31;
    hub->_owner = kHubOwner;
    MVDataManager::sharedManager()->setCurRemote(hub);
    return hub;
  }

  // A downloaded remote of the current scene.
  std::shared_ptr<MVRemote> downloadRemote(const std::string& id, const std::string& name) {
    auto store = MVDataManager::sharedManager();
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = name;
    remote->_machine_id = "machine-" + id;
    remote->_ctr_source_type = 1;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = 1;
    remote->setMachine(machine);
    EXPECT_TRUE(store->saveCompletedRemote(remote));
    EXPECT_TRUE(store->addRemoteToScene(remote, store->curScene()));
    return store->getRemote(id);
  }

  void show(const ui::ViewControllerPtr& root) {
    nav_ = ui::make<ui::NavigationController>(root);
    setRoot(nav_);
    pump();
  }

  std::shared_ptr<Service> service_;
  std::shared_ptr<platform::LoopbackMessagingClient> me_;
  std::shared_ptr<fakes::HubPeer> hub_;
  fakes::FakeWebServer familyServer_;
  fakes::FakeFamilyService family_{familyServer_};
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace hub_screens
