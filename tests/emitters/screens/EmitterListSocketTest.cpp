// SPDX-License-Identifier: GPL-3.0-or-later
// The emitter list's socket rows against a real mosquitto broker on
// loopback and a simulated socket on it: a socket that answers becomes the
// emitter, a silent one is shown unreachable, and a tap during a socket
// connection only asks the user to wait.
#include "emitters/screens/SocketEmitterFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emitters/MVSocketIrDevice.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/DeviceListViewController.h"
#include "ui/kit/Storyboard.h"

namespace emitter_list_socket_test {
namespace {

using List = DeviceListViewController;

class Host final : public ui::ViewController {};

class EmitterListSocketTest : public accessory_screens::SocketEmitterTest {
 protected:
  // The list and its host are released first, before the base fixture takes down the environment
  // they were built in.
  void TearDown() override {
    list_.reset();
    host_.reset();
    SocketEmitterTest::TearDown();
  }
  // Each test adds its socket before calling this. A failed ASSERT here returns only from open(),
  // not from the calling test.
  void open() {
    host_ = ui::make<Host>();
    showOnStack(host_);
    list_ = layEmitterList(*host_);
    ASSERT_TRUE(list_);
  }
  // Table rows run one ahead of deviceList(): the socket at index 0 has its button in row 1. The
  // result is null when the row has no cell or the cell has no such button.
  ui::Button* check(int row) {
    auto cell = list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    return cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(List::kCheckTag)) : nullptr;
  }
  // The pointer form of any_cast yields null for an entry of another type instead of throwing,
  // while at() throws on a bad index. The result shares the list's own object, so later reads of
  // _connectState see what the connection changed.
  std::shared_ptr<MVWiFiSocketOutlet> socketAt(size_t index) {
    const auto* socket = std::any_cast<std::shared_ptr<MVWiFiSocketOutlet>>(&list_->deviceList().at(index));
    return socket ? *socket : nullptr;
  }
  std::shared_ptr<Host> host_;
  std::shared_ptr<List> list_;
};

TEST_F(EmitterListSocketTest, ASocketThatAnswersBecomesTheEmitter) {
  addSocket("Desk", true);
  open();
  ASSERT_EQ(list_->deviceList().size(), 1u);
  auto socket = socketAt(0);
  ASSERT_TRUE(socket);
  ASSERT_TRUE(tap(*check(1)));
  EXPECT_TRUE(list_->isConnecting());
  // A tap meanwhile only asks to wait.
  ASSERT_TRUE(tap(*check(0)));
  // Comparing the whole vector also rules out a second toast.
  EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{"Connecting device, please wait"});
  waitUntil([&] { return !list_->isConnecting(); }, 2);
  EXPECT_FALSE(list_->isConnecting());
  EXPECT_EQ(socket->_connectState, 4);
  auto device = std::dynamic_pointer_cast<MVSocketIrDevice>(sender()->device());
  ASSERT_TRUE(device) << "the socket's service is not the emitter";
  ASSERT_TRUE(device->currentDevice());
  // Compared with isEqualTo, so the device may hold another object for the same socket.
  EXPECT_TRUE(device->currentDevice()->isEqualTo(*socket));
  EXPECT_EQ(posted("updateTitleNotification").size(), 1u);
  // On success the list leaves its host's view; after a failure it stays there.
  EXPECT_EQ(list_->view()->superview(), nullptr);
}

TEST_F(EmitterListSocketTest, ASilentSocketIsShownUnreachable) {
  addSocket("Shelf", false);
  open();
  auto socket = socketAt(0);
  ASSERT_TRUE(socket);
  ASSERT_TRUE(tap(*check(1)));
  // Latched across polls, since a toast may have gone by the time the connection ends.
  bool toasted = false;
  waitUntil(
      [&] {
        // Toasts are read before the state is returned, so one shown as the connection ends still
        // counts.
        for (const auto& t : toasts(*list_->view())) toasted = toasted || t == "Could not connect to the socket";
        return !list_->isConnecting();
      },
      25);
  EXPECT_FALSE(list_->isConnecting());
  EXPECT_TRUE(toasted);
  EXPECT_EQ(socket->_connectState, 1);
  EXPECT_FALSE(std::dynamic_pointer_cast<MVSocketIrDevice>(sender()->device()));
  EXPECT_TRUE(list_->view()->superview());
  EXPECT_FALSE(check(1)->isHidden());
}

TEST_F(EmitterListSocketTest, DeletingASocketKeepsTheEmitter) {
  addSocket("Desk", false);
  open();
  auto before = sender()->device();
  ASSERT_TRUE(deleteRow(*list_->tableView(), ui::IndexPath::forRow(1, 0)));
  settle();
  EXPECT_TRUE(store()->getLocalWiFiSocketDeviceList().empty());
  // Pointer equality: the very same emitter object must remain.
  EXPECT_EQ(sender()->device(), before);
  EXPECT_TRUE(list_->deviceList().empty());
}

}  // namespace
}  // namespace emitter_list_socket_test
