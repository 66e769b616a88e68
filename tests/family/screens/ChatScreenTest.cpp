// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/family/screens/ChatScreenFixture.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>
#include <filesystem>
#include <limits>

#include "fakes/FakeFamilyService.h"
#include "family/FamilyGroups.h"
#include "family/MVFamilyIdentity.h"
#include "family/screens/SessionViewController.h"
#include "family/screens/TeamCardViewController.h"
#include "store/MVDataManager.h"
#include "store/WriteFailure.h"
#include "support/FolderFaults.h"
#include "support/TempDir.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/MenuController.h"

namespace family_screens {
namespace {

using ui::test::isShown;

TEST_F(ChatScreenTest, LoadsTheStoredMessagesWithTimeLinesNamesAndPortraits) {
  const uint64_t t = now() - 3600000;
  stored("ann", "first", t);
  stored("bob", "three minutes later", t + 180000);      // shares the line above
  stored("me", "one millisecond more", t + 360001);      // its own time line
  stored("ann", "unread too", t + 360002);
  ASSERT_EQ(MVIMDataManager::sharedManager()->loadIMSession("g42")->_unreadCount, 3);
  openChat();
  ASSERT_EQ(rows(), 4);
  std::vector<std::string> texts;
  for (const auto& m : chat_->messageArray()) texts.push_back(m->_text.value_or(""));
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "three minutes later", "one millisecond more", "unread too"}));
  // Reading the chat marks the received messages read.
  EXPECT_EQ(MVIMDataManager::sharedManager()->loadIMSession("g42")->_unreadCount, 0);
  struct Row {
    int row;
    bool time;
    std::string name;
  };
  for (const auto& r : std::vector<Row>{{0, true, "Ann"}, {1, false, "Bob"}, {2, true, "我"}, {3, false, "Ann"}}) {
    SCOPED_TRACE(r.row);
    auto c = cell(r.row);
    ASSERT_TRUE(c);
    EXPECT_EQ(!c->timeLabel()->isHidden(), r.time);
    EXPECT_EQ(c->nameLabel()->text(), r.name);
    EXPECT_FALSE(c->portraitImg()->image().isNull());  // the default head while the picture loads
  }
  EXPECT_EQ(cell(0)->timeLabel()->text(), ChatViewCell::getDateDisplayString(t));
  // Four rows fit the screen: the list did not scroll.
  EXPECT_EQ(table().contentOffset().y, 0);
  saveSnapshot("chat-group.png");
}

TEST_F(ChatScreenTest, OneToOneNamesComeFromTheLaterFamilyGroup) {
  auto groups = MVIMDataManager::sharedManager()->groups();
  groups->push_back(MVFamilyGroupInfo::objectWithDictionary(group(43, "Other", "g43", Json::array({member(2, "ann", "Annie")}))));
  groups->push_back(MVFamilyGroupInfo::objectWithDictionary(
      group(44, "Hub", "g44", Json::array({member(2, "ann", "Hub Ann")}), 2)));
  stored("ann", "hello", now() - 1000, false);
  openChat(false);
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(cell(0)->nameLabel()->text(), "Annie");
}

TEST_F(ChatScreenTest, ReceivingForThisSessionOnly) {
  annOnline();
  openChat();
  annSays("to the group");
  ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
  annSays("private", false);
  loop().runUntil([] { return false; }, 300);
  settle();
  EXPECT_EQ(rows(), 1);
  // The card's control text reloads the list and never shows.
  stored("bob", "stored meanwhile", now());
  annSays("MDIFYNAME");
  ASSERT_TRUE(waitFor([&] { return rows() == 2; }));
  for (const auto& m : chat_->messageArray()) EXPECT_NE(m->_text, "MDIFYNAME");
}

TEST_F(ChatScreenTest, SendingText) {
  annOnline();
  openChat();
  auto& input = *chat_->textInput()->internalTextView();
  me_->holdNextCompletion();
  typeText(input, "hello www.x.cn");
  input.pressReturn();
  settle();
  EXPECT_EQ(chat_->textInput()->text(), "");
  ASSERT_EQ(rows(), 1);
  {
    auto c = cell(0);
    EXPECT_EQ(chat_->messageArray()[0]->_messageState, 1);
    EXPECT_TRUE(isShown(*c->spinner()));
    EXPECT_FALSE(isShown(*c->retryButton()));
  }
  me_->releaseHeld();
  // The row is redrawn when the answer comes.
  ASSERT_TRUE(waitFor([&] { return !isShown(*cell(0)->sendingStateView()); }));
  EXPECT_EQ(chat_->messageArray()[0]->_messageState, 0);
  EXPECT_EQ(storedTexts(), std::vector<std::string>{"hello www.x.cn"});
  ASSERT_TRUE(waitFor([&] { return annPeer_->received().size() == 1; }));

  // A refused send shows the retry button as soon as its answer comes.
  me_->completeNextSendWith(171099);
  typeText(input, "lost");
  input.pressReturn();
  ASSERT_TRUE(waitFor([&] { return rows() == 2 && isShown(*cell(1)->retryButton()); }));
  EXPECT_EQ(chat_->messageArray().back()->_messageState, -1);
  saveSnapshot("chat-sent-and-failed.png");
  auto failed = cell(1);
  ASSERT_TRUE(tap(*failed->retryButton()));
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->message(), "重发该消息？");
  ASSERT_TRUE(answerAlert("重发"));
  ASSERT_TRUE(waitFor([&] { return chat_->messageArray().back()->_messageState == 0; }));
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"hello www.x.cn", "lost"}));

  // Blank text: an alert, nothing sent.
  typeText(input, "  \n");
  settle();
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->message(), "不能发送空白消息");
  answerAlert("确定");
  EXPECT_EQ(rows(), 2);
}

TEST_F(ChatScreenTest, AfterLeavingTheGroupNothingIsSent) {
  openChat();
  auto notice = std::make_shared<MVIMGroupNotice>();
  notice->_groupId = "g42";
  notice->_type = 5;
  chat_->onIMReceiveGroupNotice(notice);
  EXPECT_TRUE(chat_->isLeave());
  auto& input = *chat_->textInput()->internalTextView();
  typeText(input, "anyone?");
  input.pressReturn();
  settle();
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"您已经不在该群组，不能继续发送消息"});
  // What was typed stays where it was typed.
  EXPECT_EQ(chat_->textInput()->text(), "anyone?");
  EXPECT_EQ(rows(), 0);
  // Voice is blocked alike.
  chat_->sendMediaMessage(MVMessage::voiceMessageWithPath("/nowhere.amr", "x"));
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(storedTexts().empty());
}

TEST_F(ChatScreenTest, CopyAndDelete) {
  const uint64_t t = now() - 60000;
  stored("ann", "copy me", t);
  stored("ann", "middle", t + 1);
  stored("me", "last", t + 2);
  openChat();
  ASSERT_EQ(rows(), 3);
  longPress(*cell(0)->bubbleView());
  EXPECT_EQ(menuItemTitles(), (std::vector<std::string>{"复制", "删除"}));
  ASSERT_TRUE(chooseMenuItem("复制"));
  EXPECT_EQ(platform::generalPasteboard()->string(), "copy me");
  EXPECT_FALSE(ui::MenuController::shared().isMenuVisible());

  longPress(*cell(1)->bubbleView());
  ASSERT_TRUE(chooseMenuItem("删除"));
  settle();
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"copy me", "last"}));
  longPress(*cell(1)->bubbleView());
  ASSERT_TRUE(chooseMenuItem("删除"));
  settle();
  EXPECT_EQ(storedTexts(), std::vector<std::string>{"copy me"});
  EXPECT_EQ(MVIMDataManager::sharedManager()->loadIMSession("g42")->_brief.value_or(""), "copy me");
}

// A delete the store does not keep (a folder that takes nothing) leaves the
// message in its place, as the next start shows it, and says why.
TEST_F(ChatScreenTest, ADeleteTheStoreRefusesKeepsTheMessageAndSaysWhy) {
  const uint64_t t = now() - 60000;
  stored("ann", "first", t);
  stored("me", "last", t + 1);
  openChat();
  ASSERT_EQ(rows(), 2);
  testing_support::ScopedPermissionsHold permissions;  // also for root
  testing_support::setFolderReadOnly(documents(), true);
  for (const int row : {1, 0}) {  // the last message, and one before it
    SCOPED_TRACE(row);
    longPress(*cell(row)->bubbleView());
    ASSERT_TRUE(chooseMenuItem("删除"));
    settle();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(storedTexts(), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(shownToasts(), std::vector<std::string>{MVIMDataManager::sharedManager()->lastWriteFaultText()});
    EXPECT_NE(MVIMDataManager::sharedManager()->lastWriteFaultText(), "");
    advance(3);
  }
  testing_support::setFolderReadOnly(documents(), false);
}

// A message received while the store refuses it (a data folder read-only
// from the start, or one that fills during the run) is said as not kept
// where it shows: in its chat, or on the chat page when no chat is open.
// It stays in the chat for this run (a reload of the chat still shows it),
// and the next run shows what the store holds.
TEST_F(ChatScreenTest, AReceivedMessageTheStoreRefusesIsSaidWhereItShowsAndStaysForThisRun) {
  enum class Fault { ReadOnlyFromTheStart, FillsDuringTheRun };
  struct Row {
    const char* name;
    Fault fault;
    bool chatOpen;  // else the chat page shows
  };
  const Row roads[] = {
      {"read-only from the start, its chat open", Fault::ReadOnlyFromTheStart, true},
      {"read-only from the start, the chat page open", Fault::ReadOnlyFromTheStart, false},
      {"filling during the run, its chat open", Fault::FillsDuringTheRun, true},
      {"filling during the run, the chat page open", Fault::FillsDuringTheRun, false},
  };
  for (const Row& row : roads) {
    SCOPED_TRACE(row.name);
    const bool fills = row.fault == Fault::FillsDuringTheRun;
    const std::string words =
        "此消息未保存在这台电脑上：" + storeWriteFaultText(fills ? StoreWriteFault::full : StoreWriteFault::readOnly);
    std::optional<testing_support::ScopedPermissionsHold> hold;
    std::optional<testing_support::ScopedFileSizeLimit> full;
    if (!fills) {
      // Read-only as the run starts (for every thread of it, also as root).
      hold.emplace();
      testing_support::setFolderReadOnly(documents(), true);
      restartMessagingAndStore();
    }
    annOnline();
    std::shared_ptr<SessionViewController> page;
    if (row.chatOpen) {
      openChat();
    } else {
      page = std::dynamic_pointer_cast<SessionViewController>(ui::Storyboard::make("SessionViewController"));
      ASSERT_TRUE(page);
      show(page);
      settle();
    }
    auto said = [&] { return row.chatOpen ? shownToasts() : toasts(*page->view()); };
    if (fills) {
      annSays("kept");
      // Shown once its whole save is over (the session's row comes before
      // the message's): only then does the disk fill.
      if (row.chatOpen) {
        ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
      } else {
        ASSERT_TRUE(waitFor([&] { return page->sessionList().size() == 1; }));
      }
      ASSERT_TRUE(MVIMDataManager::sharedManager()->loadIMSession("g42") != nullptr);
      full.emplace(1);
    }
    annSays("not kept");
    ASSERT_TRUE(waitFor([&] { return !said().empty(); }))
        << "the refusal is not said; the chat shows " << (row.chatOpen ? rows() : -1) << ", unkept "
        << MVIMDataManager::sharedManager()->unkeptInSession(std::string("g42")).size();
    // That the message is not kept, with the store's words.
    EXPECT_EQ(said(), std::vector<std::string>{words});
    if (!row.chatOpen) {
      // Its chat is listed, with the message.
      ASSERT_EQ(page->sessionList().size(), 1u);
      EXPECT_EQ(page->sessionList().front()->_sessionId, "g42");
      EXPECT_EQ(page->sessionList().front()->_brief.value_or(""), fills ? "kept" : "not kept");
    }
    advance(3);
    if (!row.chatOpen) openChat();  // from the page: the message is there
    EXPECT_TRUE(shownToasts().empty()) << "said twice";
    keptThisRunThenAsStored(fills ? std::vector<std::string>{"kept", "not kept"} : std::vector<std::string>{"not kept"},
                            fills ? std::vector<std::string>{"kept"} : std::vector<std::string>{}, hold, full);
    if (HasFatalFailure()) return;
  }
}

// A message the user sends while the store refuses it (a folder read-only
// from the start, a disk that fills during the run): it stays in the chat
// for this run, and the refusal is said once with the store's words (on the
// read-only folder it still reaches the other side); the next run shows
// what the store holds.
TEST_F(ChatScreenTest, ASentMessageTheStoreRefusesIsSaidAndStaysForThisRun) {
  for (const bool fills : {false, true}) {
    SCOPED_TRACE(fills ? "filling during the run" : "read-only from the start");
    const std::string words =
        "此消息未保存在这台电脑上：" + storeWriteFaultText(fills ? StoreWriteFault::full : StoreWriteFault::readOnly);
    std::optional<testing_support::ScopedPermissionsHold> hold;
    std::optional<testing_support::ScopedFileSizeLimit> full;
    if (!fills) {
      hold.emplace();
      testing_support::setFolderReadOnly(documents(), true);
      restartMessagingAndStore();
    }
    annOnline();
    openChat();
    auto& input = *chat_->textInput()->internalTextView();
    const auto send = [&](const std::string& text) {
      typeText(input, text);
      input.pressReturn();
      settle();
    };
    if (fills) {
      send("kept");
      ASSERT_TRUE(waitFor([&] { return storedTexts() == std::vector<std::string>{"kept"}; }));
      full.emplace(1);
    }
    send("not kept");
    // (The messaging service here keeps its files on the same full disk:
    // there the send fails too, and the row offers to send again.)
    if (!fills) { ASSERT_TRUE(waitFor([&] { return annPeer_->received().size() == 1u; })) << "Ann got nothing"; }
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); })) << "the refusal is not said";
    EXPECT_EQ(shownToasts(), std::vector<std::string>{words});
    advance(3);
    keptThisRunThenAsStored(fills ? std::vector<std::string>{"kept", "not kept"} : std::vector<std::string>{"not kept"},
                            fills ? std::vector<std::string>{"kept"} : std::vector<std::string>{}, hold, full);
    if (HasFatalFailure()) return;
  }
}

// The chat of a family group that no longer holds the user (the host took
// the user out; the user left it from another copy, which left the
// messaging group too): the chat reads the user's groups as it opens, says
// at once that the user is no longer in the group, and sends nothing to it;
// the card opened from the chat's people button says so too. A user still
// in the group is told nothing and the message goes.
TEST_F(ChatScreenTest, TheChatOfAGroupThatNoLongerHoldsTheUserSaysSoAndSendsNothing) {
  struct Row {
    const char* name;
    bool takenOut;      // out of the family group
    bool messagingToo;  // out of its messaging group as well
  };
  const Row rows[] = {
      {"taken out by the host", true, false},
      {"left from another copy", true, true},
      {"still in the group", false, false},
  };
  const std::string notHeld = "您已不在这个家庭群组中";
  fakes::FakeFamilyService service(server_);
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto demo = service.createGroup("Family " + std::to_string(++n), "ann", "Ann");
    const int64_t memberId = service.addMember(demo.id, 8, "me", "Me");
    logInUser(8)->_member_id = memberId;
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("member_id", Json(std::to_string(memberId))));
    ASSERT_EQ(MVFamilyIdentity::current().memberId, memberId);
    // The group as the tab read it last, the user in it.
    auto groups = std::make_shared<MVIMDataManager::GroupList>();
    groups->push_back(MVFamilyGroupInfo::objectWithDictionary(service.groupRecord(demo.id)));
    MVIMDataManager::sharedManager()->setGroups(groups);
    ASSERT_TRUE(groups->front()->member(memberId));
    // Ann and the user in the group's messaging group.
    auto ann = messaging_->makeClient();
    auto annPeer = std::make_shared<Peer>();
    ann->setDelegate(annPeer);
    ann->login(platform::im::LoginInfo{"ann", 1, std::string(project::kMessagingAppKey),
                                       std::string(project::kMessagingAppToken)},
               nullptr);
    ann->joinGroup(demo.imToken, "", nullptr);
    std::optional<int32_t> joined;
    MVYuntxIMHelper::sharedInstance()->joinGroup(demo.imToken, [&joined](int32_t c) { joined = c; });
    ASSERT_TRUE(loop().runUntil([&] { return joined.has_value(); }, 10000));

    if (row.takenOut) service.removeMember(demo.id, memberId);
    if (row.messagingToo) {
      std::optional<int32_t> quit;
      MVYuntxIMHelper::sharedInstance()->quitGroup(demo.imToken, [&quit](int32_t c) { quit = c; });
      ASSERT_TRUE(loop().runUntil([&] { return quit.has_value(); }, 10000));
    }
    auto session = std::make_shared<MVIMSession>();
    session->_sessionId = demo.imToken;
    session->_isGroup = true;
    chat_ = ui::make<ChatViewController>();
    chat_->setSession(session);
    chat_->setGroupInfo(groups->front());
    const size_t reads = answers("quarrent/loadFamiliesByUserId");
    show(ui::make<ui::ViewController>());
    nav_->push(chat_, false);
    settle();
    ASSERT_TRUE(waitFor([&] { return answers("quarrent/loadFamiliesByUserId") > reads; })) << "the groups were not read";
    if (row.takenOut) waitFor([&] { return !shownToasts().empty(); });
    settle();
    EXPECT_EQ(shownToasts(), row.takenOut ? std::vector<std::string>{notHeld} : std::vector<std::string>{});
    EXPECT_EQ(chat_->isLeave(), row.takenOut);
    advance(4);  // the words read

    auto& input = *chat_->textInput()->internalTextView();
    typeText(input, "hello");
    input.pressReturn();
    settle();
    if (row.takenOut) {
      EXPECT_EQ(shownToasts(), std::vector<std::string>{"您已经不在该群组，不能继续发送消息"});
      loop().runUntil([] { return false; }, 300);
      EXPECT_TRUE(annPeer->received().empty()) << "sent to a group that no longer holds the user";
      EXPECT_TRUE(shownTexts().empty()) << "shown as sent";
      EXPECT_TRUE(storedTexts(demo.imToken).empty());
    } else {
      ASSERT_TRUE(waitFor([&] { return annPeer->received().size() == 1u; })) << "Ann got nothing";
      EXPECT_EQ(shownTexts(), std::vector<std::string>{"hello"});
      EXPECT_TRUE(shownToasts().empty());
    }
    advance(3);

    // The card of the chat's people button.
    const auto& right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    ASSERT_TRUE(tap(*right[0]));
    settle();
    auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->isLeave(), row.takenOut);
    // At once where the chat found it out; a fresh read finds nothing here
    // for a user still in the group.
    if (!row.takenOut) loop().runUntil([] { return false; }, 300);
    settle();
    EXPECT_EQ(toastsShown(), row.takenOut ? std::vector<std::string>{notHeld} : std::vector<std::string>{});
    advance(4);
    card.reset();
    chat_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
    ann->logout(nullptr);
    if (HasFatalFailure()) return;
  }
}

// Copy 2 of the same account leaves a family group (the messaging service
// still takes the group's messages), and copy 1 has read its groups since:
// the group is gone from its list. On every road to the group's chat in copy
// 1 a message typed there goes nowhere: the chat says that the user is no
// longer in the group, the field keeps the text, the store keeps nothing and
// the other member receives nothing.
TEST_F(ChatScreenTest, AGroupLeftFromAnotherCopyGetsNoMessageOnAnyRoad) {
  enum class Road { OpenBeforeTheLeave, Reopened, AfterARestart, FromTheSessionsList };
  struct Row {
    const char* name;
    Road road;
  };
  const Row rows[] = {
      {"the chat open since before the leave", Road::OpenBeforeTheLeave},
      {"the chat opened again", Road::Reopened},
      {"after a restart, the groups not read yet", Road::AfterARestart},
      {"from the sessions list", Road::FromTheSessionsList},
  };
  const std::string notHeld = "您已不在这个家庭群组中";
  fakes::FakeFamilyService service(server_);
  auto groups = [] { return MVIMDataManager::sharedManager()->groups(); };
  // The family tab's read of the user's groups.
  auto readGroups = [&] {
    std::optional<bool> listed;
    familygroups::refresh([&listed](bool ok, const std::shared_ptr<MVIMDataManager::GroupList>&) { listed = ok; });
    ASSERT_TRUE(waitFor([&] { return listed.has_value(); }));
    ASSERT_TRUE(*listed);
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto demo = service.createGroup("Family " + std::to_string(++n), "ann", "Ann");
    const int64_t memberId = service.addMember(demo.id, 8, "me", "Me");
    logInUser(8)->_member_id = memberId;
    ASSERT_TRUE(platform::UserDefaults::standard().setObject("member_id", Json(std::to_string(memberId))));
    readGroups();
    ASSERT_TRUE(familygroups::withImToken(groups(), demo.imToken));
    // A message of Ann's in the group's chat, kept.
    auto kept = MVMessage::textMessageWithText("hello from Ann");
    kept->_from = "ann";
    kept->_to = demo.imToken;
    kept->_isGroup = true;
    kept->_timestamp = now();
    kept->_messageId = "kept-" + std::to_string(n);
    kept->_messageState = 2;
    ASSERT_TRUE(MVIMDataManager::sharedManager()->saveInMessage(kept));

    auto openChat = [&] {
      auto session = MVIMDataManager::sharedManager()->loadIMSession(demo.imToken);
      ASSERT_TRUE(session);
      chat_ = ui::make<ChatViewController>();
      chat_->setSession(session);
      chat_->setGroupInfo(familygroups::withImToken(groups(), demo.imToken));
      nav_->push(chat_, false);
      settle();
    };
    show(ui::make<ui::ViewController>());
    if (row.road == Road::OpenBeforeTheLeave) {
      const size_t reads = answers("quarrent/loadFamiliesByUserId");
      openChat();
      ASSERT_TRUE(waitFor([&] { return answers("quarrent/loadFamiliesByUserId") > reads; }));
      EXPECT_TRUE(toastsShown().empty()) << "the user is still in the group";
    }
    // Copy 2 leaves; copy 1 reads its groups again.
    service.removeMember(demo.id, memberId);
    readGroups();
    ASSERT_FALSE(familygroups::withImToken(groups(), demo.imToken));
    if (row.road == Road::AfterARestart) {
      restartMessagingAndStore();
      MVIMDataManager::sharedManager()->setGroups(nullptr);
      show(ui::make<ui::ViewController>());
    }
    // Ann and the user in the group's messaging group: the messaging service
    // would take the message.
    auto ann = messaging_->makeClient();
    auto annPeer = std::make_shared<Peer>();
    ann->setDelegate(annPeer);
    ann->login(platform::im::LoginInfo{"ann", 1, std::string(project::kMessagingAppKey),
                                       std::string(project::kMessagingAppToken)},
               nullptr);
    ann->joinGroup(demo.imToken, "", nullptr);
    std::optional<int32_t> joined;
    MVYuntxIMHelper::sharedInstance()->joinGroup(demo.imToken, [&joined](int32_t c) { joined = c; });
    ASSERT_TRUE(loop().runUntil([&] { return joined.has_value(); }, 10000));

    if (row.road == Road::Reopened || row.road == Road::AfterARestart) openChat();
    if (row.road == Road::FromTheSessionsList) {
      auto list = std::dynamic_pointer_cast<SessionViewController>(ui::Storyboard::make("SessionViewController"));
      ASSERT_TRUE(list);
      nav_->push(list, false);
      settle();
      const auto& sessions = list->sessionList();
      const auto at = std::find_if(sessions.begin(), sessions.end(),
                                   [&](const auto& s) { return s && s->_sessionId == demo.imToken; });
      ASSERT_NE(at, sessions.end()) << "the chat is not listed";
      const int index = static_cast<int>(at - sessions.begin());
      ASSERT_TRUE(tap(*list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0))));
      settle();
      chat_ = std::dynamic_pointer_cast<ChatViewController>(nav_->topViewController());
      ASSERT_TRUE(chat_);
    }
    std::vector<std::string> said;
    auto look = [&] {
      for (const auto& words : toastsShown())
        if (std::find(said.begin(), said.end(), words) == said.end()) said.push_back(words);
    };
    look();
    auto& input = *chat_->textInput()->internalTextView();
    typeText(input, "after leave");
    input.pressReturn();
    waitFor([&] {
      look();
      return chat_->isLeave();
    });
    for (int i = 0; i < 20; ++i) {
      look();
      advance(0.5);
    }
    EXPECT_TRUE(chat_->isLeave());
    EXPECT_NE(std::find(said.begin(), said.end(), notHeld), said.end()) << "not said";
    EXPECT_EQ(chat_->textInput()->text(), "after leave") << "the typed text was lost";
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"hello from Ann"}) << "shown as sent";
    EXPECT_EQ(storedTexts(demo.imToken), std::vector<std::string>{"hello from Ann"}) << "kept as sent";
    // The messaging service has done all it was given: Ann got nothing.
    ASSERT_TRUE(messaging_->waitIdle());
    settle();
    EXPECT_TRUE(annPeer->received().empty()) << "sent to a group that no longer holds the user";

    chat_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
    ann->logout(nullptr);
    if (HasFatalFailure()) return;
  }
}

// The group of a hub is no family group the list names: its chat sends as
// before, with nothing said, when the family groups list lacks it.
TEST_F(ChatScreenTest, AHubsGroupChatSendsWithoutTheFamilyList) {
  annOnline();
  openChat();
  auto hub = MVDataManager::sharedManager()->saveMVManagerRemote(cachedGroup());
  ASSERT_TRUE(hub);
  MVIMDataManager::sharedManager()->setGroups(std::make_shared<MVIMDataManager::GroupList>());
  auto& input = *chat_->textInput()->internalTextView();
  typeText(input, "to the hub");
  input.pressReturn();
  ASSERT_TRUE(waitFor([&] { return annPeer_->received().size() == 1u; })) << "Ann got nothing";
  EXPECT_FALSE(chat_->isLeave());
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"to the hub"});
  EXPECT_TRUE(shownToasts().empty());
  EXPECT_TRUE(MVDataManager::sharedManager()->removeMVManager(hub));
}

TEST_F(ChatScreenTest, DeletingTheLastMessagesKeepsTheListInView) {
  const uint64_t t = now() - 3600000;
  for (int i = 0; i < 20; ++i) stored("ann", "message " + std::to_string(i), t + static_cast<uint64_t>(i) * 1000);
  openChat();
  ASSERT_EQ(rows(), 20);
  advance(0.5);
  EXPECT_DOUBLE_EQ(table().contentOffset().y, table().maximumOffset().y) << "at the end";
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    const int last = rows() - 1;
    longPress(*cell(last)->bubbleView());
    ASSERT_TRUE(chooseMenuItem("删除"));
    settle();
    ASSERT_EQ(rows(), last);
    EXPECT_LE(table().contentOffset().y, table().maximumOffset().y) << "not scrolled past the end";
    EXPECT_TRUE(chat_->cellAt(last - 1)) << "the new last row is in view";
  }
}

TEST_F(ChatScreenTest, DidAppearScrollsToTheFirstUnreadRow) {
  const uint64_t t = now() - 3600000;
  for (int i = 0; i < 20; ++i) stored("ann", "message " + std::to_string(i), t + static_cast<uint64_t>(i) * 200000);
  auto session = MVIMDataManager::sharedManager()->loadIMSession("g42");
  session->_unreadCount = 50;  // more than the rows: the first row
  chat_ = ui::make<ChatViewController>();
  chat_->setSession(session);
  chat_->setGroupInfo(cachedGroup());
  show(ui::make<ui::ViewController>());
  // Loaded first, as during the push animation on a phone: the list's own
  // scroll to its end is behind it when the screen appears.
  chat_->view();
  advance(0.5);
  nav_->push(chat_, false);
  settle();
  advance(0.4);  // the animated scroll
  EXPECT_EQ(table().contentOffset().y, 0);
  EXPECT_TRUE(table().cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(session->_unreadCount, 0);

  // Unread messages but no rows: nothing to scroll to.
  auto empty = std::make_shared<MVIMSession>();
  empty->_sessionId = "g99";
  empty->_isGroup = true;
  empty->_unreadCount = 3;
  auto other = ui::make<ChatViewController>();
  other->setSession(empty);
  nav_->push(other, false);
  settle();
  EXPECT_EQ(other->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(other->tableView()->contentOffset().y, 0);
}

TEST_F(ChatScreenTest, TheInputBarFollowsItsModesAndTheKeyboard) {
  useOnScreenKeyboard(ui::kKeyboardHeight);
  stored("ann", "one", now() - 1000);
  openChat();
  const double viewHeight = chat_->view()->bounds().height();
  auto container = chat_->inputContainer();
  auto top = [&] { return container->frame().minY(); };
  // Collapsed: only the bar shows at the bottom.
  EXPECT_DOUBLE_EQ(top(), viewHeight - chat_->barHeight());
  EXPECT_DOUBLE_EQ(chat_->tableView()->frame().maxY(), top());
  // Focus: mode 0, the bar on the keyboard.
  chat_->textInput()->becomeFirstResponder();
  settle();
  const double keyboardTop = chat_->view()->convertRectFrom(ui::Keyboard::shared().frame(), nullptr).minY();
  EXPECT_EQ(chat_->toolbarDisplay(), 0);
  EXPECT_TRUE(chat_->isDisplayKeyborad());
  EXPECT_DOUBLE_EQ(top() + chat_->barHeight(), keyboardTop);
  // More: the keyboard goes, the panel shows.
  ASSERT_TRUE(tap(*chat_->moreButton()));
  settle();
  EXPECT_EQ(chat_->toolbarDisplay(), 1);
  EXPECT_FALSE(chat_->isDisplayKeyborad());
  EXPECT_DOUBLE_EQ(top(), viewHeight - chat_->barHeight() - ChatViewController::kPanelHeight);
  EXPECT_TRUE(isShown(*chat_->panel()));
  // Voice: the talk button, collapsed.
  ASSERT_TRUE(tap(*chat_->voiceButton()));
  settle();
  EXPECT_EQ(chat_->toolbarDisplay(), 2);
  EXPECT_TRUE(isShown(*chat_->talkButton()));
  EXPECT_FALSE(isShown(*chat_->textInput()));
  EXPECT_DOUBLE_EQ(container->frame().height(), chat_->barHeight() + ChatViewController::kPanelHeight);
  EXPECT_DOUBLE_EQ(top(), viewHeight - chat_->barHeight());
  saveSnapshot("chat-voice-mode.png");
  chat_->endOperation();  // nothing in voice mode
  EXPECT_EQ(chat_->toolbarDisplay(), 2);
  // The same button again: text with the keyboard.
  ASSERT_TRUE(tap(*chat_->voiceButton()));
  settle();
  EXPECT_EQ(chat_->toolbarDisplay(), 0);
  EXPECT_TRUE(chat_->textInput()->isFirstResponder());
  EXPECT_FALSE(isShown(*chat_->talkButton()));
  // A tap on the list collapses and keeps the mode.
  tapAt(chat_->tableView()->convertPoint({100, 20}, nullptr));
  settle();
  EXPECT_FALSE(chat_->isDisplayKeyborad());
  EXPECT_EQ(chat_->toolbarDisplay(), 0);
  EXPECT_DOUBLE_EQ(top(), viewHeight - chat_->barHeight());
  // A second line moves the bar up by its growth.
  const double before = top();
  const double inputBefore = chat_->textInput()->frame().height();
  chat_->textInput()->setText("one\n");
  settle();
  const double d = chat_->textInput()->frame().height() - inputBefore;
  EXPECT_GT(d, 10);
  EXPECT_DOUBLE_EQ(top(), before - d);
  // Never more than four lines.
  chat_->textInput()->setText("1\n2\n3\n4\n5\n6\n7");
  EXPECT_DOUBLE_EQ(chat_->textInput()->frame().height(),
                   chat_->textInput()->internalTextView()->heightForLines(
                       chat_->textInput()->frame().width() - 10, 4, 4) + 8);
}

// The field shows the lines it holds whole, in Latin and Han script, on one
// line and on several (it grows to four, then scrolls), also after a long
// message was sent: every line its editor shows lies wholly inside the
// editor's window, as many lines show as fit four, and the editor lies inside
// every view that holds it (each cuts what reaches past it).
TEST_F(ChatScreenTest, TheFieldDrawsItsLinesWhole) {
  annOnline();
  openChat();
  auto& input = *chat_->textInput()->internalTextView();
  auto* editor = input.findChild<QPlainTextEdit*>();
  ASSERT_TRUE(editor);
  struct Lines {
    int total = 0, whole = 0, cut = 0;
  };
  auto shownLines = [&] {
    Lines lines;
    const QRect window = editor->viewport()->rect();
    QTextCursor cursor(editor->document());
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
      const QTextLayout* layout = block.layout();
      for (int i = 0; i < layout->lineCount(); ++i) {
        ++lines.total;
        // Inside the line (its start may stand for the end of the line above).
        const QTextLine line = layout->lineAt(i);
        cursor.setPosition(block.position() + line.textStart() + std::min(1, line.textLength()));
        // The line's glyphs: a box reaching less than a pixel into the
        // window shows nothing of them.
        QRect r = editor->cursorRect(cursor);
        r.setHeight(static_cast<int>(std::floor(line.ascent() + line.descent())));
        if (window.contains(r)) ++lines.whole;
        else if (window.intersects(r)) ++lines.cut;
      }
    }
    return lines;
  };
  // The editor lies inside the views holding it up to the bar, and inside the
  // screen (the bar reaches past the screen's bottom, where its panel waits).
  auto editorInsideItsHolders = [&] {
    QWidget* bar = chat_->inputContainer().get();
    for (QWidget* w = editor; w != bar && w->parentWidget(); w = w->parentWidget())
      if (!w->parentWidget()->rect().contains(w->geometry())) return false;
    QWidget* screen = chat_->view().get();
    return screen->rect().contains(QRect(editor->mapTo(screen, QPoint(0, 0)), editor->size()));
  };
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += "a long message to the family number " + std::to_string(i) + " ";
  struct Case {
    const char* name;
    std::string text;
    bool send;
  };
  const std::vector<Case> cases{
      {"Latin", "hello there", false},
      {"Han", "今天晚上回家吃饭", false},
      {"Han on two lines", "今天晚上回家吃饭吗？我们做了红烧肉和青菜，还有你喜欢的汤。", false},
      {"a long message", longText, true},
      {"Latin after the long message", "hello again", false},
      {"Han after the long message", "晚安", false},
      {"Latin and Han on three lines", "one\n两行\nthree", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chat_->textInput()->setText("");
    ASSERT_TRUE(tap(input));
    typeText(input, c.text);
    advance(0.3);
    settle();
    const Lines lines = shownLines();
    EXPECT_GE(lines.total, 1);
    EXPECT_EQ(lines.cut, 0);
    EXPECT_EQ(lines.whole, std::min(lines.total, chat_->textInput()->maxNumberOfLines()));
    EXPECT_TRUE(editorInsideItsHolders());
    if (c.send) {
      input.pressReturn();
      advance(0.3);
      settle();
      EXPECT_EQ(chat_->textInput()->text(), "");
    }
  }
  saveSnapshot("chat-field-lines.png");
}

// On the desktop no on-screen keyboard comes and goes: "+" opens the panel
// while the field has the focus too (as it has after sending).
TEST_F(ChatScreenTest, TheMoreButtonOpensThePanelWhileTheFieldHasFocus) {
  openChat();
  const double viewHeight = chat_->view()->bounds().height();
  auto top = [&] { return chat_->inputContainer()->frame().minY(); };
  ASSERT_TRUE(tap(*chat_->textInput()->internalTextView()));
  settle();
  ASSERT_TRUE(chat_->textInput()->isFirstResponder());
  EXPECT_FALSE(chat_->isDisplayKeyborad());
  ASSERT_TRUE(tap(*chat_->moreButton()));
  advance(0.3);
  settle();
  EXPECT_EQ(chat_->toolbarDisplay(), 1);
  EXPECT_FALSE(chat_->textInput()->isFirstResponder());
  EXPECT_DOUBLE_EQ(top(), viewHeight - chat_->barHeight() - ChatViewController::kPanelHeight);
  EXPECT_TRUE(isShown(*chat_->panel()));
  EXPECT_DOUBLE_EQ(chat_->tableView()->frame().maxY(), top());
  // A tap on the list collapses it again, focus or not.
  ASSERT_TRUE(tap(*chat_->textInput()->internalTextView()));
  settle();
  tapAt(chat_->tableView()->convertPoint({100, 20}, nullptr));
  advance(0.3);
  settle();
  EXPECT_DOUBLE_EQ(top(), viewHeight - chat_->barHeight());
}

TEST_F(ChatScreenTest, LoadingOlderMessages) {
  const uint64_t t = now() - 7200000;
  for (int i = 0; i < 45; ++i) stored("ann", "m" + std::to_string(i), t + static_cast<uint64_t>(i) * 1000);
  openChat();
  ASSERT_EQ(rows(), 31);
  EXPECT_TRUE(chat_->hasLoadMoreMarker());
  EXPECT_EQ(chat_->messageArray()[1]->_text, "m15");
  // The marker row is no message cell: a long press there opens no menu.
  table().setContentOffset({0, 0}, false);
  table().layoutIfNeeded();
  auto marker = table().cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(marker);
  EXPECT_FALSE(std::dynamic_pointer_cast<ChatViewCell>(marker));
  EXPECT_EQ(marker->reuseIdentifier(), ChatViewController::kMarkerCellId);
  // The marker row shows: a second later the next page comes in after it.
  table().setContentOffset({0, 0}, false);
  table().layoutIfNeeded();
  const double fromEnd = table().contentSize().height - table().contentOffset().y;
  advance(1.1);
  EXPECT_FALSE(chat_->hasLoadMoreMarker());
  ASSERT_EQ(rows(), 45);
  EXPECT_EQ(chat_->messageArray()[0]->_text, "m0");
  EXPECT_EQ(chat_->messageArray()[15]->_text, "m15");
  EXPECT_NEAR(table().contentSize().height - table().contentOffset().y, fromEnd, 1);
}

}  // namespace
}  // namespace family_screens
