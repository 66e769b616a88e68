// SPDX-License-Identifier: GPL-3.0-or-later
// The remote and key pickers of the timed tasks, and the timer list's cells.
#include <gtest/gtest.h>

#include "socket/screens/SelectRemoteViewController.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "socket/screens/TimerTaskCells.h"

namespace socket_task_screens {
namespace {

// A caller answering both operations, or the key operation only.
struct Chosen {
  std::string remote;
  std::string key;
  // Stays -1 when the key operation reported the choice; the power operation stores the value it
  // was given.
  int power = -1;
};

class KeyCaller : public SelectRemoteKeyDelegate {
 public:
  void didSelectRemote(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key) override {
    // A missing remote or key is recorded as an empty id. One that is passed must have its _id
    // set, as the fixture's remotes and keys do.
    chosen.push_back({remote ? *remote->_id : "", key ? *key->_id : "", -1});
  }
  std::vector<Chosen> chosen;
};

// Both operations add to the one list inherited from KeyCaller, so its size counts every report,
// whichever way it came.
class BothCaller : public KeyCaller, public SelectRemoteAirPowerDelegate {
 public:
  void didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                                   int power) override {
    chosen.push_back({remote ? *remote->_id : "", key ? *key->_id : "", power});
  }
};

class TaskPickersTest : public SocketTaskScreenTest {
 protected:
  void SetUp() override {
    // Must run first: it opens the store and logs the user in, and the remotes below are saved
    // into that store.
    SocketTaskScreenTest::SetUp();
    addTelevision();
    addAirWithScreen();
    addAirWithoutPower();
  }
  // Opens the remote picker and chooses the remote named `name`.
  std::shared_ptr<SelectInfraredViewController> chooseRemote(std::shared_ptr<SelectRemoteViewControllerDelegate> caller,
                                                            const std::string& id) {
    // Each call makes a new picker, and push builds a new navigation stack, so a test can choose
    // several times from a fresh start.
    picker_ = ui::make<SelectRemoteViewController>();
    picker_->setDelegate(std::move(caller));
    push(picker_);
    EXPECT_EQ(picker_->title(), "请选择按键信号");
    const auto& remotes = picker_->remoteList();
    for (size_t i = 0; i < remotes.size(); ++i) {
      // The match is by id, and the position in remoteList is taken as the row in section 0. The
      // loop goes on after the tap, which works because picker_ keeps the list alive under the
      // pushed screen.
      if (remotes[i]->_id == id) {
        auto cell = picker_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(i), 0));
        EXPECT_EQ(cell->textLabel()->text(), remotes[i]->localeName());
        EXPECT_TRUE(tap(*cell));
        settle();
      }
    }
    // If no remote matched, the picker itself is still on top and the cast gives null, which
    // callers test before using the result.
    return std::dynamic_pointer_cast<SelectInfraredViewController>(topViewController());
  }
  std::vector<std::string> rowTexts(SelectInfraredViewController& keys) {
    std::vector<std::string> texts;
    for (int i = 0; i < keys.tableView()->numberOfRowsInSection(0); ++i) {
      texts.push_back(keys.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0))->textLabel()->text());
    }
    return texts;
  }
  void chooseRow(SelectInfraredViewController& keys, int row) {
    // A failed ASSERT leaves only this function, not the test that called it. It also needs a void
    // function, so chooseRemote, which returns a pointer, uses EXPECT.
    ASSERT_TRUE(tap(*keys.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))));
    settle();
  }

  std::shared_ptr<SelectRemoteViewController> picker_;
};

TEST_F(TaskPickersTest, AnAirConditionerWithADisplayOffersPowerOnAndOff) {
  auto caller = std::make_shared<BothCaller>();
  auto keys = chooseRemote(caller, "air-1");
  ASSERT_TRUE(keys);
  EXPECT_TRUE(keys->isAirRemoteHasScreen());
  // The two power rows replace the remote's own keys, "Mode" and "Power".
  EXPECT_EQ(rowTexts(*keys), (std::vector<std::string>{"电源开", "电源关"}));
  // Row 1 is the "off" row, so power is 0. The key reported is air-k1, the remote's power key,
  // although it is stored second.
  chooseRow(*keys, 1);
  ASSERT_EQ(caller->chosen.size(), 1u);
  EXPECT_EQ(caller->chosen[0].remote, "air-1");
  EXPECT_EQ(caller->chosen[0].key, "air-k1");
  EXPECT_EQ(caller->chosen[0].power, 0);
  // The pickers do not close themselves.
  EXPECT_EQ(topViewController(), keys);
}

TEST_F(TaskPickersTest, KeyListsByRemote) {
  struct Case {
    const char* remote;
    std::vector<std::string> rows;
  };
  // air-2 has the display layout but no power key, so its list is empty and does not fall back to
  // "Mode". The television's keys keep their stored order; sorting would put "Alpha" first.
  const std::vector<Case> cases = {{"air-2", {}}, {"tv-1", {"Zeta", "Alpha", "Mid"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    auto keys = chooseRemote(std::make_shared<BothCaller>(), c.remote);
    ASSERT_TRUE(keys);
    EXPECT_EQ(rowTexts(*keys), c.rows);
  }
}

TEST_F(TaskPickersTest, OnlyTheOperationsACallerAnswersAreCalled) {
  auto keyOnly = std::make_shared<KeyCaller>();
  auto keys = chooseRemote(keyOnly, "air-1");
  ASSERT_TRUE(keys);
  chooseRow(*keys, 0);
  // A power row is reported through the power operation alone. This caller lacks it, so the choice
  // is dropped and not passed to didSelectRemote.
  EXPECT_TRUE(keyOnly->chosen.empty());
  // The same caller is used again with its list still empty, so the single entry below can only
  // come from the television.
  keys = chooseRemote(keyOnly, "tv-1");
  chooseRow(*keys, 1);
  ASSERT_EQ(keyOnly->chosen.size(), 1u);
  EXPECT_EQ(keyOnly->chosen[0].key, "tv-k2");
  // Without a delegate nothing is reported and the key picker stays.
  keys = chooseRemote(nullptr, "tv-1");
  chooseRow(*keys, 0);
  EXPECT_EQ(topViewController(), keys);
}

class CellDelegate : public TimerTaskNormalCellDelegate, public DelayTimerTaskCellDelegate {
 public:
  void timerTaskNormalSwitchChanged(ui::Switch& s, ui::IndexPath ip) override { reported.push_back({ip, s.isOn()}); }
  void delayTimerSwitchChanged(ui::Switch& s, ui::IndexPath ip) override { reported.push_back({ip, s.isOn()}); }
  // Both kinds of cell report into this list, with the switch state read at the moment of the
  // call.
  std::vector<std::pair<ui::IndexPath, bool>> reported;
};

TEST_F(TaskPickersTest, CellsReportTheirLastIndexPathAndPlaceTheirStateLine) {
  auto delegate = std::make_shared<CellDelegate>();
  auto normal = std::make_shared<TimerTaskNormalCell>();
  normal->setFrame(ui::Rect(0, 0, 375, 90));
  normal->setDelegate(delegate);
  normal->setIndexPath(ui::IndexPath::forRow(0, 0));
  // Sets a second path, as when a cell is reused for another row; the report must carry row 4, not
  // row 0.
  normal->setIndexPath(ui::IndexPath::forRow(4, 0));
  normal->taskSwitch()->setOn(true);
  // Sent by hand after setOn. The single report expected below shows that setOn alone does not
  // notify the delegate.
  normal->taskSwitch()->sendActionsForControlEvents(ui::control_event::ValueChanged);
  ASSERT_EQ(delegate->reported.size(), 1u);
  EXPECT_EQ(delegate->reported[0].first.row, 4);
  EXPECT_TRUE(delegate->reported[0].second);

  auto delay = std::make_shared<DelayTimerTaskCell>();
  delay->setStateSubTitle("");
  EXPECT_DOUBLE_EQ(delay->stateLabelCenterOffset(), 0);
  delay->setStateSubTitle("TV Power");
  EXPECT_DOUBLE_EQ(delay->stateLabelCenterOffset(), -10);
  EXPECT_EQ(delay->stateSubTitleLabel()->text(), "TV Power");
  // No value leaves the offset where the last text put it, at -10.
  delay->setStateSubTitle(std::nullopt);
  EXPECT_DOUBLE_EQ(delay->stateLabelCenterOffset(), -10);
  // Without a delegate the switch only changes itself.
  delay->taskSwitch()->setOn(true);
  delay->taskSwitch()->sendActionsForControlEvents(ui::control_event::ValueChanged);
  // Still the one report from the normal cell, so the delay cell's event reached nobody.
  EXPECT_EQ(delegate->reported.size(), 1u);
}

}  // namespace
}  // namespace socket_task_screens
