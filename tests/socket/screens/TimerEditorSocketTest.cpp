// SPDX-License-Identifier: GPL-3.0-or-later
// The timer editors against a simulated socket on a real broker: the list
// screen's list changes only when the socket has taken the new list. Over
// the limit nothing changes; a failed save then a retry puts one new task on
// the socket; a refused delete keeps the task listed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "net/MVNetUtil.h"
#include "socket/SocketEndpoints.h"
#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/DelayTimerViewController.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/SharedBrokerTest.h"
#include "ui/kit/Storyboard.h"

namespace socket_task_screens {
namespace {

constexpr int64_t kWaitMs = 10'000;
constexpr int32_t kTimerStream = 210;

class TimerEditorSocketTest : public testing_support::SharedBrokerOn<SocketTaskScreenTest> {
 protected:
  void SetUp() override {
    SharedBrokerOn::SetUp();
    if (HasFatalFailure()) return;
    // The socket's own services, over the broker, in place of scripted ones.
    sockets_.uninstall();
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    SocketEndpoints::setCurrent(endpoints);
    // A fresh token: the phone's client ids last for the process.
    socket_->_token = "sock-" + MVNetUtil::newStringId();
    device_ = std::make_shared<SimSocketDevice>(*socket_->_token);
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs)) << "the simulated socket did not subscribe";
  }
  void TearDown() override {
    editor_.reset();
    sim_.reset();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    SocketEndpoints::resetForTesting();
    SocketTaskScreenTest::TearDown();
  }

  // The socket and the list screen both hold `tasks`.
  void holdTasks(const TaskList& tasks) {
    *list_ = tasks;
    Json written = Json::array();
    for (const auto& t : tasks) written.push_back(t->toJsonObject());
    device_->edit([&](SimSocketState& s) { s.timerTasks = written; });
  }
  // The next list written to the socket is refused with an errorcode.
  void refuseNextList() {
    SimSocketFault fault;
    fault.stream = kTimerStream;
    fault.errorcodes = {{kTimerStream, 9}};
    device_->script(fault);
  }
  size_t tasksOnTheSocket() const { return device_->state().timerTasks.size(); }
  size_t listsReceived() const {
    size_t count = 0;
    for (const auto& r : device_->received())
      if (!r.streamIds.empty() && r.streamIds.front() == kTimerStream) ++count;
    return count;
  }

  // The delay screen, or the timer editor as its storyboard makes it.
  static std::shared_ptr<TimerEditorViewController> makeDelay() { return ui::make<DelayTimerViewController>(); }
  static std::shared_ptr<TimerEditorViewController> makeTimer() {
    return std::dynamic_pointer_cast<AddTimerTaskViewController>(ui::Storyboard::instantiate("box", "addTimerTask"));
  }
  void open(const std::shared_ptr<TimerEditorViewController>& editor, std::optional<TaskList> edit) {
    ASSERT_TRUE(editor);
    editor->setSocket(socket_);
    editor->setServiceTimerTasks(list_);
    editor->setEditTasks(std::move(edit));
    push(editor);
    editor_ = editor;
  }
  // Runs the action and waits for its toast (the socket's answer, or the
  // editor's own refusal); the toast then fades.
  std::string act(const std::function<void()>& action) {
    action();
    loop().runUntil([&] { return !toastTexts(*editor_->view()).empty(); }, kWaitMs);
    settle();
    const auto shown = toastTexts(*editor_->view());
    advance(3);
    return shown.empty() ? std::string() : shown.back();
  }
  std::string deleteTask() {
    return act([&] {
      auto item = editor_->navigationItem().rightBarButtonItem();
      ASSERT_TRUE(item);
      item->trigger();
    });
  }

  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
  std::shared_ptr<TaskList> list_ = std::make_shared<TaskList>();
  std::shared_ptr<TimerEditorViewController> editor_;
};

TEST_F(TimerEditorSocketTest, AFailedDelayThenARetryPutsOneNewTaskOnTheSocket) {
  holdTasks({task(500, 1, 3600, 1301, 1)});
  refuseNextList();
  auto delay = ui::make<DelayTimerViewController>();
  open(delay, std::nullopt);
  EXPECT_EQ(act([&] { ASSERT_TRUE(tap(*delay->saveButton())); }), "延时定时任务设置失败");
  EXPECT_EQ(list_->size(), 1u);
  EXPECT_EQ(tasksOnTheSocket(), 1u);
  EXPECT_EQ(act([&] { ASSERT_TRUE(tap(*delay->saveButton())); }), "延时定时任务设置成功");
  EXPECT_EQ(listsReceived(), 2u);
  EXPECT_EQ(tasksOnTheSocket(), 2u);
  ASSERT_EQ(list_->size(), 2u);
  EXPECT_EQ(list_->front()->_id_seq, 500);
  EXPECT_TRUE(SocketTaskTime::isDelayIdSeq(list_->back()->_id_seq));
}

TEST_F(TimerEditorSocketTest, OverTheLimitNothingChanges) {
  TaskList full;
  for (int i = 0; i < static_cast<int>(SocketTaskTime::kMaxTasks); ++i) full.push_back(task(600 + i, 1, 3600, 1302, 1));
  holdTasks(full);
  auto delay = ui::make<DelayTimerViewController>();
  open(delay, std::nullopt);
  EXPECT_EQ(act([&] { ASSERT_TRUE(tap(*delay->saveButton())); }), "定时任务数量达到插座上限，请先删除一些定时任务！");
  EXPECT_EQ(*list_, full);
  EXPECT_EQ(listsReceived(), 0u);
  EXPECT_EQ(tasksOnTheSocket(), full.size());
}

TEST_F(TimerEditorSocketTest, ARefusedDeleteKeepsTheTaskListed) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<TimerEditorViewController>()> make;
    TaskPtr edited;
  };
  const Case cases[] = {
      {"delay", makeDelay, task(2023837000, 0, kNow + 1500, 1302, 0)},
      {"timer", makeTimer, task(700, 0, kNow + 1500, 1302, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TaskList held = {task(500, 1, 3600, 1301, 1), c.edited};
    holdTasks(held);
    refuseNextList();
    open(c.make(), TaskList{c.edited});
    EXPECT_EQ(deleteTask(), "定时任务删除失败");
    EXPECT_EQ(*list_, held);
    EXPECT_EQ(tasksOnTheSocket(), 2u);
    // Accepted, it goes from the list and the socket.
    EXPECT_EQ(deleteTask(), "定时任务删除成功");
    EXPECT_EQ(*list_, TaskList{held.front()});
    EXPECT_EQ(tasksOnTheSocket(), 1u);
  }
}

}  // namespace
}  // namespace socket_task_screens
