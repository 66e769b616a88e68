// SPDX-License-Identifier: GPL-3.0-or-later
// The stage of the accessory screens' tests: the shipped "iquendar.db" in a
// temporary Documents folder with a few downloaded remotes in the current
// scene, the simulated audio platform (no dongle plugged), the simulated
// Bluetooth platform with scripted accessories, and a navigation stack over
// a root screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrSender.h"
#include "emitters/MorvekDevUtilFixture.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/StandardRemoteList.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "model/MVScene.h"
#include "platform/Audio.h"
#include "platform/SimAudio.h"
// Qt's "emit" keyword, defined by a Qt test of the same unity unit, would
// hide the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"

namespace accessory_screens {

class RootScreen final : public ui::ViewController {};

class AccessoryScreenTest : public ui::test::AppHarness {
 public:
  void SetUp() override {
    resetProcessState();
    audio_ = std::make_shared<platform::SimAudio>();
    audio_->simSession()->setOutputPorts({"Speaker"});
    platform::setAudioPlatform(audio_);
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
    auto scene = std::make_shared<MVScene>();
    scene->_id = "scene-1";
    scene->_name = "Home";
    EXPECT_TRUE(store()->saveScene(scene));
    store()->setCurScene(scene);
  }

  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    pindles_.clear();
    loop().runUntilIdle();
    resetProcessState();
    loop().runUntilIdle();
    platform::setBlePlatform(nullptr);
    platform::setAudioPlatform(nullptr);
  }

  static void resetProcessState() {
    MVDataManager::resetForTesting();
    MorvekBlueStd::resetForTesting();
    MVAudioIrDevice::resetForTesting();
  }

  // ---- the store and the defaults
  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
  static std::shared_ptr<MVIrSender> sender() { return store()->irSender(); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
  static void rememberNames(const std::vector<std::string>& names) {
    EXPECT_TRUE(defaults().setObject(emitters::kLocalBlueDeviceListKey, Json(names)));
  }
  static Json standardRemoteList() {
    return defaults().objectForKey(emitters::StandardRemoteList::kKey).value_or(Json::array());
  }
  static Json entry(const std::string& devId, const std::string& remoteId, const std::string& mapId) {
    return Json{{"standard_id", devId}, {"controller_id", remoteId}, {"map_id", mapId}};
  }

  // A downloaded remote of the current scene with a few keys and codes.
  std::shared_ptr<MVRemote> addRemote(const std::string& id, int32_t machineType, bool uei = false,
                                      const std::optional<std::string>& modelId = std::nullopt, int32_t protocol = 0) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = "remote " + id;
    remote->_machine_id = "machine-" + id;
    remote->_ctr_source_type = 1;
    remote->_uei = uei;
    remote->_model_id = modelId;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = machineType;
    machine->_brand_number = "BR-" + id;
    machine->_serialnumber = id;
    remote->setMachine(machine);
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (int32_t type : {800, 801, 802, 803, 804}) {
      auto key = std::make_shared<MVIrKey>();
      key->_id = id + "-" + std::to_string(type);
      key->_controller_id = id;
      key->_keyType = type;
      key->_protocol = protocol;
      auto code = std::make_shared<MVInfrared>();
      code->_id = key->_id.value_or("") + "-code";
      code->_keyType = type;
      code->_key_id = key->_id;
      code->_freq = 38000;
      code->_infraredValue = devformats_test::blobOf(devformats_test::runLength({100 + type % 20, 50, 35, 35, 2000}));
      key->setInfrareds(std::vector{code});
      keys.push_back(key);
    }
    remote->setKeys(std::move(keys));
    EXPECT_TRUE(store()->saveCompletedRemote(remote)) << id;
    EXPECT_TRUE(store()->addRemoteToScene(remote, store()->curScene())) << id;
    return store()->getRemote(id);
  }

  // What the screens show for the remote of that id.
  static std::string name(const std::string& id) {
    auto remote = store()->getRemote(id);
    return remote ? remote->localeName() : "<no remote " + id + ">";
  }

  // ---- the accessories
  std::shared_ptr<platform::SimPindle> addPindle(const std::string& advertised, const std::string& identifier,
                                                 Bytes version = {0x01, 0x02, 0x03, 0x04, 0x02, 0x00, 0x0A}) {
    platform::SimPindleOptions options;
    options.name = advertised;
    options.identifier = identifier;
    options.version = std::move(version);
    auto pindle = platform::SimPindle::create(ble_->central(), options);
    pindles_.push_back(pindle);
    return pindle;
  }
  platform::SimBleCentral& central() { return *ble_->central(); }
  static std::shared_ptr<MorvekBlueStd> manager() { return MorvekBlueStd::getDevice(); }
  // Connects the accessory advertising `name` through the manager, as a
  // screen did before, and makes it the sender's emitter.
  void connectDirectly(const std::string& name) {
    std::shared_ptr<MVBlueDevice> found;
    ASSERT_EQ(manager()->startScan(15, [&found, name](std::shared_ptr<MVBlueDevice> d) {
      if (d && d->name == name && !found) found = d;
    }), 0);
    loop().runUntilIdle();
    ASSERT_TRUE(found) << name;
    ASSERT_EQ(manager()->connect(found, 30, [](std::shared_ptr<MVBlueDevice>, int) {}), 0);
    waitForLink();
    ASSERT_TRUE(manager()->getBlueDevice());
    ASSERT_FALSE(manager()->getBlueDevice()->devId.empty());
    sender()->useBlueStdDevice();
  }
  // Lets a connection or a download run its exchanges (the version command
  // waits 0.5 s).
  void waitForLink() {
    for (int i = 0; i < 20; ++i) advance(0.1);
  }
  std::string devId() {
    auto device = manager()->getBlueDevice();
    return device ? device->devId : std::string();
  }

  // ---- the screens
  void showOnStack(const ui::ViewControllerPtr& screen) {
    nav_ = ui::make<ui::NavigationController>(ui::make<RootScreen>());
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
    runUntilIdle();
    settle();
  }
  ui::NavigationController& nav() { return *nav_; }
  platform::SimAudio& audio() { return *audio_; }

 protected:
  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::SimBle> ble_;
  std::vector<std::shared_ptr<platform::SimPindle>> pindles_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace accessory_screens
