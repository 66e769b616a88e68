// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screen's fixture: "me" logged in to the loopback messaging
// service, Ann as the other family member on a second client, the family
// group "g42" cached in the store, the time zone pinned to Asia/Shanghai and
// the simulated audio platform.
#pragma once

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "family/ChatRules.h"
#include "family/screens/ChatViewCell.h"
#include "family/screens/ChatViewController.h"
#include "tests/model/ModelFixtures.h"
#include "platform/AmrVoice.h"
#include "platform/Pasteboard.h"
#include "platform/ProjectConstants.h"
#include "platform/SimAudio.h"
#include "tests/family/screens/FamilyScreensFixture.h"
#include "tests/support/FolderFaults.h"
#include "tests/support/TempDir.h"

namespace family_screens {

// The other member's client: keeps what it receives.
class Peer : public platform::MessagingDelegate {
 public:
  void onReceiveMessage(const platform::im::Message& m) override {
    std::lock_guard<std::mutex> lock(mutex);
    messages.push_back(m);
  }
  std::vector<platform::im::Message> received() {
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
  }
  std::mutex mutex;
  std::vector<platform::im::Message> messages;
};

class ChatScreenTest : public FamilyScreensTest {
 protected:
  void SetUp() override {
    FamilyScreensTest::SetUp();
    audio_ = std::make_shared<platform::SimAudio>();
    platform::setAudioPlatform(audio_);
    me_->setVoiceRecorder(std::make_shared<platform::AmrVoiceRecorder>());
    me_->setVoicePlayer(std::make_shared<platform::AmrVoicePlayer>());
    logInUser(8);
    logInMessaging();
    cacheFamilyGroup();
    ChatViewController::setRecordingCounterForTesting(0);
  }
  void cacheFamilyGroup() {
    auto groups = std::make_shared<MVIMDataManager::GroupList>();
    groups->push_back(MVFamilyGroupInfo::objectWithDictionary(familyGroup()));
    MVIMDataManager::sharedManager()->setGroups(groups);
  }
  // A new run of the messaging and the message store on the same folders,
  // "me" logged in again; nothing shown.
  void restartMessagingAndStore() {
    chat_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
    if (ann_) ann_->logout(nullptr);
    ann_.reset();
    stopMessaging();
    MVIMDataManager::resetForTesting();
    startMessaging();
    me_->setVoiceRecorder(std::make_shared<platform::AmrVoiceRecorder>());
    me_->setVoicePlayer(std::make_shared<platform::AmrVoicePlayer>());
    logInMessaging();
    cacheFamilyGroup();
  }
  void TearDown() override {
    chat_.reset();
    if (ann_) ann_->logout(nullptr);
    ann_.reset();
    FamilyScreensTest::TearDown();
    platform::setAudioPlatform(nullptr);
  }

  static Json familyGroup(int type = 1) {
    Json g = group(42, "Family42", "g42",
                   Json::array({member(2, "ann", "Ann"), member(7, "me", "Me", "Home"), member(3, "bob", "Bob")}), type);
    g["members"][0]["portrait_url"] = "http://127.0.0.1:9/ann.png";
    return g;
  }
  std::shared_ptr<MVFamilyGroupInfo> cachedGroup(size_t i = 0) { return MVIMDataManager::sharedManager()->groups()->at(i); }

  // Ann online (and in "g42" with me).
  void annOnline() {
    ann_ = messaging_->makeClient();
    ann_->setDelegate(annPeer_);
    ann_->setVoicePlayer(std::make_shared<platform::AmrVoicePlayer>());
    ann_->login(platform::im::LoginInfo{"ann", 1, std::string(project::kMessagingAppKey),
                                        std::string(project::kMessagingAppToken)},
                nullptr);
    ann_->joinGroup("g42", "", nullptr);
    std::optional<int32_t> joined;
    MVYuntxIMHelper::sharedInstance()->joinGroup("g42", [&joined](int32_t c) { joined = c; });
    ASSERT_TRUE(loop().runUntil([&] { return joined.has_value(); }, 10000));
  }
  // Ann sends a text to the group (or to me).
  void annSays(const std::string& text, bool toGroup = true) {
    platform::im::Message m;
    m.to = toGroup ? "g42" : "me";
    m.isGroup = toGroup;
    m.userData = "{\"morvekMessageType\":0}";
    platform::im::Body body;
    body.kind = 1;
    body.text = text;
    m.body = body;
    ann_->sendMessage(m, nullptr);
  }

  // A message in the store, `ms` milliseconds since 1970.
  std::shared_ptr<MVMessage> stored(const std::string& from, const std::string& text, uint64_t ms,
                                    bool group = true) {
    auto m = MVMessage::textMessageWithText(text);
    m->_from = from;
    m->_to = group ? "g42" : (from == "me" ? "ann" : "me");
    m->_isGroup = group;
    m->_timestamp = ms;
    m->_messageId = "stored-" + std::to_string(++stored_);
    m->_messageState = from == "me" ? 0 : 2;
    auto store = MVIMDataManager::sharedManager();
    EXPECT_TRUE(from == "me" ? store->saveOutMessage(m, std::nullopt) : store->saveInMessage(m));
    return m;
  }
  uint64_t now() const { return static_cast<uint64_t>(platform::millisecondsSinceEpoch(platform::currentClock()->now())); }

  // Opens the chat of the group (or of Ann) over a first screen.
  void openChat(bool group = true) {
    std::shared_ptr<MVIMSession> session =
        group ? MVIMDataManager::sharedManager()->loadIMSession("g42")
              : MVIMDataManager::sharedManager()->loadIMSessionBetweenOtherUser("ann");
    if (!session) {
      session = std::make_shared<MVIMSession>();
      session->_sessionId = group ? "g42" : "me-ann";
      session->_isGroup = group;
      session->_other = group ? std::nullopt : std::optional<std::string>("ann");
    }
    chat_ = ui::make<ChatViewController>();
    chat_->setSession(session);
    chat_->setGroupInfo(group ? cachedGroup() : nullptr);
    chat_->setName(group ? "Home" : "Ann");
    show(ui::make<ui::ViewController>());
    nav_->push(chat_, false);
    settle();
    advance(0.5);
  }
  ui::TableView& table() { return *chat_->tableView(); }
  int rows() { return table().numberOfRowsInSection(0); }
  std::shared_ptr<ChatViewCell> cell(int row) {
    table().scrollToRow({0, row}, ui::TableView::ScrollPosition::Middle, false);
    table().layoutIfNeeded();
    return chat_->cellAt(row);
  }
  std::vector<std::string> shownToasts() { return toasts(*chat_->view()); }
  // The texts of the messages the chat shows, in order.
  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (const auto& m : chat_->messageArray())
      if (m) texts.push_back(m->_text.value_or(""));
    return texts;
  }
  // The chat of a folder that refused some of its messages (read-only while
  // `hold` lives, or full while `full` does) shows `thisRun`, also after a
  // reload, and says nothing again; the next run on the freed folder shows
  // `stored`, what the store holds, and says nothing. The chat is emptied
  // after.
  void keptThisRunThenAsStored(const std::vector<std::string>& thisRun, const std::vector<std::string>& stored,
                               std::optional<testing_support::ScopedPermissionsHold>& hold,
                               std::optional<testing_support::ScopedFileSizeLimit>& full) {
    ASSERT_TRUE(waitFor([&] { return shownTexts() == thisRun; })) << "the chat shows " << shownTexts().size();
    // A reload of the chat (the card's control text) keeps it this run.
    annSays("MDIFYNAME");
    loop().runUntil([] { return false; }, 300);
    settle();
    EXPECT_EQ(shownTexts(), thisRun);
    EXPECT_TRUE(shownToasts().empty()) << "said twice";

    const bool readOnly = hold.has_value();
    full.reset();
    if (readOnly) testing_support::setFolderReadOnly(documents(), false);
    hold.reset();
    restartMessagingAndStore();
    openChat();
    EXPECT_EQ(shownTexts(), stored);
    EXPECT_TRUE(shownToasts().empty());
    ASSERT_TRUE(MVIMDataManager::sharedManager()->deleteAllMessageBefore(std::numeric_limits<uint64_t>::max()));
    ASSERT_TRUE(MVIMDataManager::sharedManager()->deleteIMSession("g42"));
    restartMessagingAndStore();
  }
  std::vector<std::string> storedTexts(const std::string& session = "g42") {
    std::vector<std::string> texts;
    for (const auto& m : MVIMDataManager::sharedManager()->loadMessageInSession(session))
      texts.push_back(m->_text.value_or(""));
    return texts;
  }

  PinnedTimeZone zone_{"Asia/Shanghai"};
  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<ChatViewController> chat_;
  std::shared_ptr<platform::LoopbackMessagingClient> ann_;
  std::shared_ptr<Peer> annPeer_ = std::make_shared<Peer>();
  int stored_ = 0;
};

}  // namespace family_screens
