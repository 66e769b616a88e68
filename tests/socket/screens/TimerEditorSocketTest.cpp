// SPDX-License-Identifier: GPL-3.0-or-later
// The timer editors against a simulated socket on a real broker: the list
// screen's list changes only when the socket has taken the new list. Over
// the limit nothing changes; a failed save then a retry puts one new task on
// the socket; a refused delete keeps the task listed. A save is made over
// the list the socket holds at that moment: what another phone changed while
// the editor was open stays, a timer it deleted is not brought back, and the
// limit is that of the list sent.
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
    socketTakes(tasks);
  }
  // Only the socket: another phone's change.
  void socketTakes(const TaskList& tasks) {
    Json written = Json::array();
    for (const auto& t : tasks) written.push_back(t->toJsonObject());
    device_->edit([&](SimSocketState& s) { s.timerTasks = written; });
  }
  // The next list written to the socket is refused with an errorcode.
  void refuseNextList() {
    SimSocketFault fault;
    fault.stream = kTimerStream;
    fault.writesOnly = true;
    fault.errorcodes = {{kTimerStream, 9}};
    device_->script(fault);
  }
  size_t tasksOnTheSocket() const { return device_->state().timerTasks.size(); }
  // Whether a request writes its first stream (a read carries a method
  // instead; a timer's action inside a value has one too).
  static bool writes(const std::string& text) {
    const Json request = Json::parse(text, nullptr, false);
    const Json* streams = request.is_object() && request.contains("streams") ? &request["streams"] : nullptr;
    return streams && streams->is_array() && !streams->empty() && (*streams)[0].contains("value");
  }
  // The lists written to the socket (reads of it left out).
  size_t listsReceived() const {
    size_t count = 0;
    for (const auto& r : device_->received())
      if (!r.streamIds.empty() && r.streamIds.front() == kTimerStream && writes(r.text)) ++count;
    return count;
  }
  std::vector<int32_t> idsOnTheSocket() const {
    std::vector<int32_t> ids;
    for (const auto& t : device_->state().timerTasks) ids.push_back(t.value("id_seq", 0));
    return ids;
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
  std::string deleteTask() { return act([&] { triggerDelete(*editor_); }); }
  static void triggerDelete(ui::ViewController& editor) {
    auto item = editor.navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    item->trigger();
  }
  void triggerSave(TimerEditorViewController& editor) {
    if (auto delay = dynamic_cast<DelayTimerViewController*>(&editor)) {
      ASSERT_TRUE(tap(*delay->saveButton()));
    } else if (auto timer = dynamic_cast<AddTimerTaskViewController*>(&editor)) {
      ASSERT_TRUE(tap(*timer->saveButton()));
    }
  }
  // What is said once the editor has its answer: on the editor (it may
  // have closed after saying it), or on the page under it when it closed
  // to say it there.
  std::string saidAfterAnswer() {
    const auto said = [&]() -> std::vector<std::string> {
      auto top = nav_->topViewController();
      if (top && top != editor_) {
        auto texts = toastTexts(*top->view());
        if (!texts.empty()) return texts;
      }
      return toastTexts(*editor_->view());
    };
    loop().runUntil([&] { return !said().empty(); }, kWaitMs);
    settle();
    const auto shown = said();
    advance(3);
    return shown.empty() ? std::string() : shown.back();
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
    ASSERT_EQ(list_->size(), 1u);
    EXPECT_EQ(list_->front()->toJsonObject(), held.front()->toJsonObject());
    EXPECT_EQ(tasksOnTheSocket(), 1u);
  }
}

// Two phones on one socket. The second phone's change reaches the socket
// while the first phone has a timer open in its editor; the first phone's
// save or delete then keeps that change: a timer the other phone deleted is
// said and not brought back, a timer it added stays, and a socket it filled
// takes no more.
TEST_F(TimerEditorSocketTest, AChangeFromAnotherPhoneMadeWhileTheEditorIsOpenStays) {
  enum class Other { DeletesTheEditedTimer, AddsATimer, FillsTheSocket };
  enum class Here { Saves, Deletes, Adds };
  struct Row {
    const char* name;
    std::function<std::shared_ptr<TimerEditorViewController>()> make;
    Other other;
    Here here;
    const char* said;
    std::vector<int32_t> held;  // the timers the socket holds after it (ids in order)
  };
  constexpr int32_t kKept = 500;
  constexpr int32_t kEdited = 700;
  constexpr int32_t kDelay = 2023837000;
  constexpr int32_t kAdded = 900;
  const Row rows[] = {
      {"deleted there, delay saved here", makeDelay, Other::DeletesTheEditedTimer, Here::Saves,
       "插座上已没有这个定时任务", {kKept}},
      {"deleted there, timer saved here", makeTimer, Other::DeletesTheEditedTimer, Here::Saves,
       "插座上已没有这个定时任务", {kKept}},
      {"deleted there, deleted here", makeDelay, Other::DeletesTheEditedTimer, Here::Deletes,
       "插座上已没有这个定时任务", {kKept}},
      {"added there, timer saved here", makeTimer, Other::AddsATimer, Here::Saves, "定时任务设置成功",
       {static_cast<int32_t>(kNow), kKept, kAdded}},
      {"added there, delay deleted here", makeDelay, Other::AddsATimer, Here::Deletes, "定时任务删除成功",
       {kKept, kAdded}},
      {"filled there, delay added here", makeDelay, Other::FillsTheSocket, Here::Adds,
       "定时任务数量达到插座上限，请先删除一些定时任务！", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool delay = std::dynamic_pointer_cast<DelayTimerViewController>(row.make()) != nullptr;
    const TaskPtr kept = task(kKept, 1, 3600, 1301, 1);
    const TaskPtr edited = delay ? task(kDelay, 0, kNow + 1500, 1302, 0) : task(kEdited, 0, kNow + 1500, 1302, 0);
    holdTasks({kept, edited});
    const bool editing = row.here != Here::Adds;
    open(row.make(), editing ? std::optional<TaskList>(TaskList{edited}) : std::nullopt);

    // The other phone, with its own record of the socket and its own pages.
    std::vector<int32_t> full;
    if (row.other == Other::DeletesTheEditedTimer) {
      auto otherSocket = std::make_shared<MVWiFiSocketOutlet>(*socket_);
      auto otherList = std::make_shared<TaskList>();
      for (const auto& t : *list_) otherList->push_back(std::make_shared<Task>(*t));
      auto otherEditor = row.make();
      otherEditor->setSocket(otherSocket);
      otherEditor->setServiceTimerTasks(otherList);
      otherEditor->setEditTasks(TaskList{otherList->back()});
      auto otherNav = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
      nav_->presentViewController(otherNav, false);
      otherNav->push(otherEditor, false);
      settle();
      triggerDelete(*otherEditor);
      loop().runUntil([&] { return otherNav->topViewController() != otherEditor; }, kWaitMs);
      settle();
      ASSERT_EQ(idsOnTheSocket(), std::vector<int32_t>{kKept}) << "the other phone's delete";
      nav_->dismissViewController(false);
      settle();
      // The other phone's words are its own: they have gone before this
      // phone acts (in this one window they would follow to its screen).
      advance(3);
    } else {
      TaskList more;
      if (row.other == Other::AddsATimer) more = {kept, edited, task(kAdded, 1, 7200, 1302, 1)};
      for (int i = 0; row.other == Other::FillsTheSocket && more.size() < SocketTaskTime::kMaxTasks; ++i)
        more.push_back(task(kAdded + i, 1, 7200, 1302, 1));
      socketTakes(more);
      for (const auto& t : more) full.push_back(t->_id_seq);
    }
    ASSERT_EQ(nav_->topViewController(), editor_);
    const size_t writesBefore = listsReceived();

    if (row.here == Here::Deletes) {
      triggerDelete(*editor_);
    } else {
      triggerSave(*editor_);
    }
    EXPECT_EQ(saidAfterAnswer(), row.said);
    const std::vector<int32_t> held = row.other == Other::FillsTheSocket ? full : row.held;
    EXPECT_EQ(idsOnTheSocket(), held);
    // The list under an editor that closed is the socket's (one left open
    // over a full socket stays; the list reads the socket when it shows).
    if (row.other != Other::FillsTheSocket) {
      std::vector<int32_t> listed;
      for (const auto& t : *list_) listed.push_back(t->_id_seq);
      EXPECT_EQ(listed, held);
      EXPECT_NE(nav_->topViewController(), editor_);
    } else {
      EXPECT_EQ(nav_->topViewController(), editor_);
    }
    // What was deleted by the other phone, or is over the limit, was not sent.
    if (row.other != Other::AddsATimer) { EXPECT_EQ(listsReceived(), writesBefore); }
    editor_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }
}

}  // namespace
}  // namespace socket_task_screens
