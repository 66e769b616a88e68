// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel's changes on a data folder that takes no change: a
// rename the socket and the cloud took, and an air conditioner bound for the
// thermostat, each on a read-only folder and on a full disk. The refusal is
// still on screen once it has had time to be read, the panel shows what is
// stored, and the panel after a restart on the same folder shows the same;
// on a folder that takes them, each change is kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DataFolderNotice.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/screens/SocketViewController.h"
#include "socket/screens/SocketScreenFixture.h"
#include "store/WriteFailure.h"
#include "support/FolderFaults.h"
#include "support/TempDir.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace socket_faulty_folder_test {
namespace {

using socket_screens::kCloud;
using socket_screens::v2;
using Answer = fakes::FakeSocketService::Answer;

// A message gone before this is gone before it could be read.
constexpr double kReadingSeconds = 1.5;

class SocketFaultyFolderTest : public socket_screens::SocketScreenTest {
 protected:
  void SetUp() override {
    SocketScreenTest::SetUp();
    // The socket reports the name the phone keeps for it, as a socket whose
    // name only the phone changes.
    prepare = [](fakes::FakeSocketService& service) {
      const std::string token = service.currentDevice()->_token.value_or("");
      auto info = std::make_shared<MVWiFiSocketOutletDeviceInfo>();
      info->_token = token;
      info->_ip = "127.0.0.9";
      info->_mac = "AA:BB:CC:00:00:01";
      info->_version = "MV_SOCKET_V30";
      if (auto store = MVDataManager::sharedManager())
        for (const auto& stored : store->getLocalWiFiSocketList())
          if (stored && stored->_token == token) info->_name = stored->_name;
      Answer answer;
      answer.deviceInfo = info;
      service.setAnswer("getDeviceInfo", answer);
      service.setConnected(true);
    };
  }
  void TearDown() override {
    panel_.reset();
    SocketScreenTest::TearDown();
  }

  // A new process on the same folder: the store and the settings as the
  // files hold them, the socket clients new.
  void restart() {
    window().setRootViewController(nullptr);
    nav_.reset();
    panel_.reset();
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
    DataFolderNotice::resetForTesting();
    platform::UserDefaults::resetForTesting(documents().string());
    resetClients();
    factory_.install();
  }
  // The panel, its sockets connected.
  void openPanel() {
    panel_ = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
    ASSERT_TRUE(panel_);
    showOnStack(panel_);
    advance(0.01);
    runUntilIdle();
  }
  // What the panel shows of its first socket: the name in its header and
  // the remote it is bound to.
  std::string shown() {
    if (!panel_ || panel_->socketList().empty()) return "<no socket>";
    auto header = panel_->headerView(0);
    const auto& socket = panel_->socketList().front();
    return (header ? header->plugNameLabel()->text() : std::string("<no header>")) + " / bound to " +
           socket->_id.value_or("none");
  }

  // ---- the changes
  void rename() {
    server_.enqueue(kCloud + "modifyDeviceName", v2(10000));
    auto header = panel_->headerView(0);
    ASSERT_TRUE(header);
    tap(*header->editNameBtn());
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    alert->textFieldAtIndex(0)->setText("Study");
    answerAlert(1);
    ASSERT_TRUE(waitFor([&] { return !toastsShown().empty(); }));
  }
  // An air conditioner downloaded into the current scene, for the binding.
  void givenAirConditioner() {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = std::string(32, 'b');
    remote->_name = "remote air";
    remote->_machine_id = "machine-air";
    remote->_ctr_source_type = 1;
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = 2;
    machine->_serialnumber = "KF-air";
    remote->setMachine(machine);
    remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
    ASSERT_TRUE(store().saveCompletedRemote(remote));
    ASSERT_TRUE(store().addRemoteToScene(remote, store().curScene()));
  }
  void bindForTheThermostat() {
    server_.enqueue(kCloud + "saveDeviceRemote", v2(10000));
    auto card = panel_->openCard();
    ASSERT_TRUE(card);
    tap(*card->constantBtn());
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker && picker->data());
    tap(*ui::test::findButton(window(), "确定"));
    ASSERT_TRUE(waitFor([&] { return !toastsShown().empty() || stack().back() != "SocketViewController"; }));
  }

  struct Change {
    const char* name;
    std::function<void(SocketFaultyFolderTest&)> given;
    std::function<void(SocketFaultyFolderTest&)> make;
    // What the peers would be asked: the cloud's call and the socket's.
    const char* cloudCall;
    const char* socketCall;
  };
  // How often the sockets made so far were asked `operation`.
  size_t socketCalls(const char* operation) const {
    size_t n = 0;
    for (const auto& s : factory_.made()) n += operation ? s->callsOf(operation).size() : 0;
    return n;
  }
  static std::vector<Change> changes() {
    return {
        {"rename of the socket", [](SocketFaultyFolderTest&) {}, [](SocketFaultyFolderTest& t) { t.rename(); },
         "modifyDeviceName", "setDeviceName"},
        {"air conditioner bound for the thermostat", [](SocketFaultyFolderTest& t) { t.givenAirConditioner(); },
         [](SocketFaultyFolderTest& t) { t.bindForTheThermostat(); }, "saveDeviceRemote", nullptr},
    };
  }
  // A fresh folder with one socket of the user's and what the change needs.
  void given(const Change& change) {
    storeSocket("tok-01", "Desk");
    change.given(*this);
    EXPECT_TRUE(platform::UserDefaults::standard().synchronize());
    restart();
  }

  std::shared_ptr<SocketViewController> panel_;
};

TEST_F(SocketFaultyFolderTest, ARefusedChangeIsSaidAndThePanelShowsWhatARestartShows) {
  using testing_support::StoreFault;
  for (const testing_support::StoreFaultCase& f : testing_support::storeFaultCases()) {
    for (const Change& change : changes()) {
      SCOPED_TRACE(std::string(f.name) + ": " + change.name);
      restart();
      for (const auto& socket : store().getLocalWiFiSocketList()) EXPECT_TRUE(store().removeWifiSocket(socket));
      given(change);
      openPanel();
      const std::string before = shown();

      std::string afterChange;
      {
        const testing_support::ScopedStoreFault fault(documents(), f.fault);
        if (f.fault == StoreFault::readOnly) {
          restart();
          openPanel();
        }
        change.make(*this);
        afterChange = shown();
        // Nothing the folder cannot keep is sent: the socket and the cloud
        // would give it back at the next refresh.
        EXPECT_EQ(requestsTo(change.cloudCall), 0u);
        EXPECT_EQ(socketCalls(change.socketCall), 0u);
        advance(kReadingSeconds);
        EXPECT_EQ(toastsShown(), std::vector<std::string>{storeWriteFaultText(f.said)});
        // The panel stays in front: nothing opens on what was not kept.
        EXPECT_EQ(stack().back(), "SocketViewController");
        restart();
      }

      restart();
      openPanel();
      const std::string afterRestart = shown();
      EXPECT_EQ(afterChange, before);
      EXPECT_EQ(afterRestart, before);
    }
  }
}

TEST_F(SocketFaultyFolderTest, OnAFolderThatTakesThemEachChangeIsKept) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.name);
    restart();
    for (const auto& socket : store().getLocalWiFiSocketList()) EXPECT_TRUE(store().removeWifiSocket(socket));
    given(change);
    openPanel();
    const std::string before = shown();
    change.make(*this);
    nav_->popToRoot(false);
    nav_->push(panel_, false);
    settle();
    const std::string afterChange = shown();
    EXPECT_NE(afterChange, before);
    restart();
    openPanel();
    EXPECT_EQ(shown(), afterChange);
  }
}

}  // namespace
}  // namespace socket_faulty_folder_test
