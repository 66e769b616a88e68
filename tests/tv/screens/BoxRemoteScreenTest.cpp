// SPDX-License-Identifier: GPL-3.0-or-later
// The set-top box's remote tab: its menu between the key remote and the
// pointer remote, their layouts on the small phone, the key codes each button
// sends, the touch pad's moves and clicks, nothing sent without a current
// box, and sharing a picture of the screen. The box service runs over a
// scripted transport.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "fakes/ScriptedBoxTransport.h"
#include "platform/DeviceProfile.h"
#include "platform/ShareService.h"
#include "support/qt/ShownTexts.h"
#include "tv/MVBoxService.h"
#include "tv/screens/BoxAnswering.h"
#include "tv/screens/BoxKeyboardRemoteViewController.h"
#include "tv/screens/BoxMouseRemoteViewController.h"
#include "tv/screens/BoxRemoteViewController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/DisabledLook.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HMSegmentedControlViewController.h"

namespace box_remote_test {

using testing_support::concat;
using testing_support::u4;

class BoxRemoteScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    useProfile(platform::DeviceProfile::smallPhone());
    registerShellScreens();
    platform::setShareService(share_);
    service_ = MVBoxService::create(MVBoxService::Config(), transport_);
    MVBoxService::resetForTesting(service_);
    auto box = std::make_shared<MVBoxServer>();
    box->address = "127.0.0.2";
    service_->setServer(box);
    remote_ = std::dynamic_pointer_cast<BoxRemoteViewController>(ui::Storyboard::instantiate("box", "boxRemote"));
    ASSERT_TRUE(remote_) << "\"boxRemote\" of \"box\" is not the box remote";
    nav_ = ui::make<ui::NavigationController>(remote_);
    setRoot(nav_);
    settle();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    remote_.reset();
    loop().runUntilIdle();
    service_.reset();
    MVBoxService::resetForTesting();
    platform::setShareService(nullptr);
  }

  template <class T>
  std::shared_ptr<T> child() {
    const auto& children = remote_->childViewControllers();
    return children.empty() ? nullptr : std::dynamic_pointer_cast<T>(children.front());
  }
  // The keys of the remote shown: the key remote's tagged keys, or the
  // pointer remote's tool keys.
  std::vector<ui::Button*> remoteKeys() {
    std::vector<ui::Button*> buttons;
    if (auto keys = child<BoxKeyboardRemoteViewController>())
      for (const auto& view : keys->view()->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(view.get()); button && button->tag() != 0) buttons.push_back(button);
    if (auto pointer = child<BoxMouseRemoteViewController>())
      for (const auto& view : pointer->toolView()->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(view.get())) buttons.push_back(button);
    return buttons;
  }
  std::vector<std::string> menuTitles() {
    remote_->showMenuHandler();
    auto menu = frontPopupMenu();
    std::vector<std::string> titles;
    if (menu)
      for (const auto& item : menu->items()) titles.push_back(item.title);
    return titles;
  }
  // The frames the box was sent since `from`, one per connection.
  std::vector<Bytes> framesSince(size_t from) {
    std::vector<Bytes> frames;
    for (const auto& [id, conn] : transport_->conns)
      if (static_cast<size_t>(id) > from)
        for (const auto& w : conn.writes) frames.push_back(w);
    return frames;
  }
  size_t connCount() const { return transport_->conns.size(); }
  static Bytes keyFrame(uint32_t code) { return concat({u4(5), u4(4), u4(code)}); }
  static Bytes cursorFrame(int32_t x, int32_t y) {
    return concat({u4(10), u4(8), u4(static_cast<uint32_t>(x)), u4(static_cast<uint32_t>(y))});
  }

  std::shared_ptr<platform::LinuxShareService> share_ = std::make_shared<platform::LinuxShareService>();
  std::shared_ptr<testing_support::ScriptedBoxTransport> transport_ =
      std::make_shared<testing_support::ScriptedBoxTransport>();
  std::shared_ptr<MVBoxService> service_;
  std::shared_ptr<BoxRemoteViewController> remote_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(BoxRemoteScreenTest, MenuSwitchesBetweenTheTwoRemotes) {
  EXPECT_EQ(remote_->getRemoteMethod(), 0u);
  EXPECT_TRUE(child<BoxKeyboardRemoteViewController>());
  saveSnapshot("box-keys.png");
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{"鼠标", "分享"}));
  ASSERT_TRUE(choosePopupMenuItem("鼠标"));
  settle();
  EXPECT_EQ(remote_->getRemoteMethod(), 1u);
  EXPECT_TRUE(child<BoxMouseRemoteViewController>());
  EXPECT_EQ(remote_->childViewControllers().size(), 1u);
  saveSnapshot("box-pointer.png");
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{"键盘", "分享"}));
  ASSERT_TRUE(choosePopupMenuItem("键盘"));
  settle();
  EXPECT_EQ(remote_->getRemoteMethod(), 0u);
  EXPECT_TRUE(child<BoxKeyboardRemoteViewController>());
  EXPECT_EQ(remote_->childViewControllers().size(), 1u);
}

TEST_F(BoxRemoteScreenTest, KeyRemoteLayoutAndKeyCodes) {
  auto keys = child<BoxKeyboardRemoteViewController>();
  ASSERT_TRUE(keys);
  EXPECT_DOUBLE_EQ(keys->pace(), 320.0 / 48);
  EXPECT_EQ(keys->view()->backgroundColor(), ui::Color::fromWhite(0.8, 0.5));
  ASSERT_TRUE(keys->btnTest());
  EXPECT_FALSE(keys->btnTest()->currentImage().isNull());
  auto* ok = dynamic_cast<ui::Button*>(keys->view()->viewWithTag(66));
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(ok->frame().x(), 120);
  EXPECT_NEAR(ok->frame().y(), 86.667, 0.001);
  EXPECT_DOUBLE_EQ(ok->frame().width(), 80);
  EXPECT_DOUBLE_EQ(ok->frame().height(), 80);
  EXPECT_TRUE(ok->ignoresTransparentTouches());

  for (int code : {19, 20, 21, 22, 66, 24, 25, 23, 82, 26, 4, 164}) {
    SCOPED_TRACE(code);
    auto* button = dynamic_cast<ui::Button*>(keys->view()->viewWithTag(code));
    ASSERT_TRUE(button);
    const size_t before = connCount();
    keys->btnKeyDownHandler(*button);
    EXPECT_EQ(framesSince(before), std::vector<Bytes>{keyFrame(static_cast<uint32_t>(code))});
  }
  // A finger on the power key sends it.
  const size_t before = connCount();
  ASSERT_TRUE(tap(*keys->view()->viewWithTag(26)));
  EXPECT_EQ(framesSince(before), std::vector<Bytes>{keyFrame(26)});
}

TEST_F(BoxRemoteScreenTest, PointerRemoteKeysPadAndClicks) {
  remote_->changeRemoteMethod();
  settle();
  auto pointer = child<BoxMouseRemoteViewController>();
  ASSERT_TRUE(pointer);
  const std::vector<int> codes = {26, 82, 4, 23, 25, 24};
  const auto& buttons = pointer->toolView()->subviews();
  ASSERT_EQ(buttons.size(), codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->tag(), codes[i]);
    EXPECT_NEAR(buttons[i]->frame().x(), static_cast<double>(i) * (44 + 11.2), 1e-9);
    EXPECT_DOUBLE_EQ(buttons[i]->frame().width(), 44);
    const size_t before = connCount();
    ASSERT_TRUE(tap(*buttons[i]));
    EXPECT_EQ(framesSince(before), std::vector<Bytes>{keyFrame(static_cast<uint32_t>(codes[i]))});
  }

  // The pad: the pan begins past the touch slop; then each point or more is
  // sent four times over, and smaller steps add up.
  size_t before = connCount();
  pan(*pointer->activityView(), {{10, 0}, {10.5, 0}, {11, 0}, {11.7, 0}, {11.7, 0.4}});
  settle();
  EXPECT_EQ(framesSince(before), (std::vector<Bytes>{cursorFrame(42, 0), cursorFrame(4, 0)}));

  before = connCount();
  ASSERT_TRUE(tap(*pointer->activityView()));
  EXPECT_EQ(framesSince(before), std::vector<Bytes>{concat({u4(11), u4(0)})});
}

// The remote tab as the home screen holds it, a page beside the box's
// videos: a slow horizontal drag on the pointer pad moves the box's pointer
// and never the screen's content, which stays on its page.
TEST_F(BoxRemoteScreenTest, ADragOnThePointerPadMovesThePointerNotTheScreen) {
  window().setRootViewController(nullptr);
  remote_ = std::dynamic_pointer_cast<BoxRemoteViewController>(ui::Storyboard::instantiate("box", "boxRemote"));
  ASSERT_TRUE(remote_);
  auto tabs = ui::make<ui::HMSegmentedControlViewController>();
  tabs->setViewControllers({remote_, ui::make<ui::ViewController>()}, {"Remote", "Videos"}, {});
  nav_ = ui::make<ui::NavigationController>(tabs);
  setRoot(nav_);
  settle();
  remote_->changeRemoteMethod();
  settle();
  auto pointer = child<BoxMouseRemoteViewController>();
  ASSERT_TRUE(pointer);
  auto scroll = tabs->scrollView();
  const ui::View& pad = *pointer->activityView();
  const ui::Point centre = pad.convertPoint(pad.bounds().center(), nullptr);
  for (const ui::Point by : {ui::Point{30, 0}, ui::Point{-30, 0}, ui::Point{60, 3}}) {
    SCOPED_TRACE(by.x);
    const size_t before = connCount();
    // A slow drag: a small step every 0.05 s, then the finger rests and lifts.
    std::vector<ui::Point> steps;
    for (int i = 1; i <= 10; ++i) steps.push_back({by.x * i / 10, by.y * i / 10});
    steps.push_back(by);
    pan(centre, steps);
    advance(1);
    EXPECT_FALSE(framesSince(before).empty()) << "the box's pointer moves";
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(pad.convertPoint(pad.bounds().center(), nullptr), centre);
  }
  // The "Remote" segment shows the page whole.
  const ui::Rect segment = tabs->segmentedControl()->segmentFrame(0);
  tapAt(tabs->segmentedControl()->convertPoint(segment.center(), nullptr));
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
}

TEST_F(BoxRemoteScreenTest, WithoutACurrentBoxNothingIsSent) {
  service_->setServer(nullptr);
  auto keys = child<BoxKeyboardRemoteViewController>();
  ASSERT_TRUE(keys);
  tap(*keys->view()->viewWithTag(66));
  remote_->changeRemoteMethod();
  settle();
  auto pointer = child<BoxMouseRemoteViewController>();
  ASSERT_TRUE(pointer);
  ASSERT_TRUE(tap(*pointer->activityView()));
  pan(*pointer->activityView(), {{12, 0}, {20, 0}});
  tap(*pointer->toolView()->subviews().front());
  advance(30);
  EXPECT_TRUE(transport_->conns.empty());
  EXPECT_TRUE(toasts(*nav_->view()).empty());
}

TEST_F(BoxRemoteScreenTest, KeysAreDrawnDisabledWhileNoBoxIsCurrent) {
  // Each remote's keys, as the box comes and goes while it is shown and as
  // it is opened afresh.
  struct Row {
    const char* when;
    bool box;        // a box is current
    bool reopen;     // the remote tab is made afresh in that state
  };
  const std::vector<Row> rows = {
      {"opened with a box", true, false},
      {"the box is cleared while shown", false, false},
      {"opened afresh without a box", false, true},
      {"a box is set while shown", true, false},
  };
  for (const bool pointerRemote : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(pointerRemote ? "pointer remote, " : "key remote, ") + row.when);
      std::shared_ptr<MVBoxServer> box;
      if (row.box) {
        box = std::make_shared<MVBoxServer>();
        box->address = "127.0.0.2";
      }
      service_->setServer(box);
      if (row.reopen) {
        remote_ = std::dynamic_pointer_cast<BoxRemoteViewController>(ui::Storyboard::instantiate("box", "boxRemote"));
        nav_ = ui::make<ui::NavigationController>(remote_);
        setRoot(nav_);
        settle();
      }
      if (pointerRemote != (remote_->getRemoteMethod() == 1)) {
        remote_->changeRemoteMethod();
        settle();
      }
      const std::vector<ui::Button*> buttons = remoteKeys();
      if (auto pointer = child<BoxMouseRemoteViewController>()) {
        EXPECT_DOUBLE_EQ(pointer->activityView()->alpha(), row.box ? 1.0 : ui::kDisabledAlpha) << "the pad";
      }
      ASSERT_EQ(buttons.size(), pointerRemote ? 6u : 12u);
      for (auto* button : buttons) EXPECT_EQ(button->isEnabled(), row.box) << "key " << button->tag();
      // A live key sends; a dimmed one sends nothing.
      const size_t before = connCount();
      tap(*buttons.front());
      EXPECT_EQ(framesSince(before).size(), row.box ? 1u : 0u);
    }
  }
}

// The box stops answering: a key press that fails has the box asked for its
// version, and with no answer there either both remotes draw their keys
// disabled, as without a box, with one line saying so. Nothing asks in the
// background; a tap on the dimmed remote asks again, and so does the remote
// shown again, where the box back brings the keys to life.
TEST_F(BoxRemoteScreenTest, ABoxThatStopsAnsweringDimsTheKeysUntilItAnswersAgain) {
  auto keys = child<BoxKeyboardRemoteViewController>();
  ASSERT_TRUE(keys);
  auto* ok = dynamic_cast<ui::Button*>(keys->view()->viewWithTag(66));
  ASSERT_TRUE(ok);
  // The latest connection fails (the box stopped), or the box answers the
  // question for its version.
  auto stopped = [&] {
    transport_->drop(transport_->lastConn());
    settle();
  };
  // The second in which the question's connection is judged.
  auto judged = [&] {
    advance(1.5);
    settle();
  };
  auto answersVersion = [&] {
    const auto conn = transport_->lastConn();
    transport_->connected(conn);
    judged();
    const Bytes body = testing_support::text("1.0.9#x");
    transport_->reply(conn, testing_support::header(static_cast<uint32_t>(body.size())));
    transport_->reply(conn, body);
    settle();
  };
  struct Look {
    bool keysLive;
    bool lineShown;
  };
  auto look = [&](const char* when, Look expected) {
    SCOPED_TRACE(when);
    const std::vector<ui::Button*> buttons = remoteKeys();
    const box_answering::SilentView* silent = nullptr;
    if (auto k = child<BoxKeyboardRemoteViewController>()) silent = &k->silentView();
    if (auto pointer = child<BoxMouseRemoteViewController>()) {
      EXPECT_DOUBLE_EQ(pointer->activityView()->alpha(), expected.keysLive ? 1.0 : ui::kDisabledAlpha);
      silent = &pointer->silentView();
    }
    ASSERT_TRUE(silent);
    ASSERT_FALSE(buttons.empty());
    for (auto* b : buttons) EXPECT_EQ(b->isEnabled(), expected.keysLive) << "key " << b->tag();
    EXPECT_EQ(ui::test::isShown(*silent->line()), expected.lineShown);
    EXPECT_EQ(silent->line()->text(), "盒子没有应答，轻点遥控器重试");
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{});
  };
  look("the box answered so far", {true, false});

  ASSERT_TRUE(tap(*ok));
  stopped();  // the key press
  look("a key press went unanswered, the version not yet asked", {true, false});
  stopped();  // the question for its version
  judged();
  look("the box does not answer", {false, true});
  saveSnapshot("box-keys-silent.png");
  const size_t asked = connCount();
  advance(60);
  EXPECT_EQ(connCount(), asked) << "nothing asks in the background";

  // The pointer remote shows the same.
  remote_->changeRemoteMethod();
  settle();
  look("the pointer remote", {false, true});
  remote_->changeRemoteMethod();
  settle();

  // A tap on the dimmed remote asks again; the box is still stopped.
  keys = child<BoxKeyboardRemoteViewController>();
  ASSERT_TRUE(keys);
  ASSERT_TRUE(tap(*keys->silentView().cover()));
  EXPECT_EQ(connCount(), asked + 1);
  EXPECT_EQ(transport_->conn(transport_->lastConn()).writes, std::vector<Bytes>{}) << "asked, not a key sent";
  stopped();
  judged();
  look("asked again by a tap, still stopped", {false, true});

  // Shown again with the box back.
  nav_->push(ui::make<ui::ViewController>(), false);
  settle();
  EXPECT_EQ(connCount(), asked + 1) << "not asked while hidden";
  nav_->pop(false);
  settle();
  EXPECT_EQ(connCount(), asked + 2) << "asked as the remote is shown again";
  answersVersion();
  look("the box answers again", {true, false});
  const size_t before = connCount();
  ASSERT_TRUE(tap(*child<BoxKeyboardRemoteViewController>()->view()->viewWithTag(66)));
  EXPECT_EQ(framesSince(before), std::vector<Bytes>{keyFrame(66)});

  // Shown again while it answers: nothing is asked.
  nav_->push(ui::make<ui::ViewController>(), false);
  settle();
  nav_->pop(false);
  settle();
  EXPECT_EQ(connCount(), before + 1);
}

TEST_F(BoxRemoteScreenTest, ShareRecordsOneSheet) {
  EXPECT_EQ(menuTitles().size(), 2u);
  ASSERT_TRUE(choosePopupMenuItem("分享"));
  settle();
  const auto calls = share_->callsNamed("presentShareSheet");
  ASSERT_EQ(calls.size(), 1u);
  const Json& sheet = calls[0].arguments;
  EXPECT_EQ(sheet["text"], "我正在使用Morvek");
  EXPECT_EQ(sheet["appKey"], "9f1e7ab04c83d5f2e17b9ad0");
  EXPECT_GT(sheet["imageBytes"].get<size_t>(), 0u);
  EXPECT_EQ(sheet["targets"], (Json{"wxsession", "wxtimeline", "wxfavorite", "sina", "tencent", "renren", "qq", "qzone",
                                    "douban", "facebook", "twitter", "instagram", "whatsapp", "line", "email"}));
  // No sheet could be shown: the screen says that nothing was shared.
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"未分享：此电脑没有分享服务。"});
}

}  // namespace box_remote_test
