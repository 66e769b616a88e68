// SPDX-License-Identifier: GPL-3.0-or-later
// The group card: its fields, editing the display name (announced to the
// other members) and the remark, the picture road (the fake file chooser,
// the cropper, Documents and the image bucket on the loopback server),
// opening the chat, leaving the group and a removal notice.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>

#include "app/PeerActions.h"
#include "app/PeerOrders.h"
#include "family/screens/ChatViewController.h"
#include "family/screens/FamilyManagerViewController.h"
#include "family/screens/SessionViewController.h"
#include "family/screens/TeamCardViewController.h"
#include "net/MVOssDataManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ProjectConstants.h"
#include "support/Loopback.h"
#include "support/qt/TestPictures.h"
#include "tests/family/screens/FamilyScreensFixture.h"
#include "ui/kit/ImageCropperController.h"
#include "ui/kit/ImagePickerController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/WebImageCache.h"
#include "ui/widgets/PictureOrientation.h"

namespace family_screens {
namespace {

// The other member: notes the texts it receives.
class Bob : public platform::MessagingDelegate {
 public:
  void onReceiveMessage(const platform::im::Message& m) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (m.body && m.body->text) texts.push_back(*m.body->text);
  }
  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(mutex);
    return texts;
  }
  std::mutex mutex;
  std::vector<std::string> texts;
};

// A storage service that takes connections and then answers nothing, as a
// stopped process does (its kernel still accepts them): the connections
// are taken and never read.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() {
    for (int c : taken_) ::close(c);
    if (fd_ >= 0) ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }
  // The connections made so far (what comes on them is taken in, as a
  // stopped process's kernel takes it).
  size_t connections() {
    for (int c; fd_ >= 0 && (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
      taken_.push_back(c);
      requests_.emplace_back();
    }
    for (size_t i = 0; i < taken_.size(); ++i) {
      char buffer[4096];
      for (ssize_t n; (n = ::recv(taken_[i], buffer, sizeof buffer, 0)) > 0;) requests_[i].append(buffer, size_t(n));
    }
    return taken_.size();
  }
  // The tries of an object's put so far (the bucket's creation aside).
  size_t puts() {
    connections();
    return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(), [](const std::string& r) {
      return r.find("/quarrent/") != std::string::npos;
    }));
  }
  // Whether the request of the object's put `index` came whole (its head
  // and the body its length names).
  bool whole(size_t index) {
    connections();
    std::vector<const std::string*> putRequests;
    for (const auto& r : requests_)
      if (r.find("/quarrent/") != std::string::npos) putRequests.push_back(&r);
    if (index >= putRequests.size()) return false;
    const std::string& r = *putRequests[index];
    const size_t head = r.find("\r\n\r\n");
    if (head == std::string::npos) return false;
    const std::regex lengthField("content-length: *([0-9]+)", std::regex::icase);
    std::smatch m;
    const std::string headText = r.substr(0, head);
    const size_t length = std::regex_search(headText, m, lengthField) ? std::stoul(m[1].str()) : 0;
    return r.size() >= head + 4 + length;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> taken_;
  std::vector<std::string> requests_;
};

// Long enough for a modal screen to come or go.
constexpr double kTransition = 0.4;

class TeamCardTest : public FamilyScreensTest {
 protected:
  void SetUp() override {
    FamilyScreensTest::SetUp();
    logInUser(8);
    logInMessaging();
  }
  void TearDown() override {
    card_.reset();
    bob_.reset();
    FamilyScreensTest::TearDown();
  }

  // The card of `group` over the family tab (not loaded from the service).
  void openCard(const Json& group) {
    auto list = std::make_shared<MVIMDataManager::GroupList>();
    list->push_back(MVFamilyGroupInfo::objectWithDictionary(group));
    MVIMDataManager::sharedManager()->setGroups(list);
    server_.setDefault(kBase + "quarrent/loadFamiliesByUserId", code(12345));
    // The tab's read of the groups is answered before the card acts: an
    // answer of the service that came after a change failed would rightly
    // have the run read the service at once, ahead of the test's clock.
    auto heard = std::make_shared<size_t>(0);
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MVFamilyClient::kHeardNotification, [heard](const platform::Notification&) { ++*heard; });
    auto tab = ui::Storyboard::make("FamilyManagerViewController");
    show(tab);
    card_ = std::dynamic_pointer_cast<TeamCardViewController>(ui::Storyboard::make("TeamCardViewController"));
    ASSERT_TRUE(card_);
    card_->setGroupInfo(list->front());
    nav_->push(card_, false);
    settle();
    EXPECT_TRUE(waitFor([&] { return *heard >= 1; })) << "the tab's read of the groups got no answer";
    center.removeObserver(this, MVFamilyClient::kHeardNotification);
  }
  // Bob online and in the messaging group "g42", as "me" is.
  void bobInTheGroup() {
    bob_ = messaging_->makeClient();
    bob_->setDelegate(bobPeer_);
    bob_->login(platform::im::LoginInfo{"bob", 1, std::string(project::kMessagingAppKey),
                                        std::string(project::kMessagingAppToken)},
                nullptr);
    bob_->joinGroup("g42", "", nullptr);
    std::optional<int32_t> joined;
    MVYuntxIMHelper::sharedInstance()->joinGroup("g42", [&joined](int32_t c) { joined = c; });
    ASSERT_TRUE(loop().runUntil([&] { return joined.has_value(); }, 10000));
    ASSERT_EQ(*joined, 0);
  }
  // "me" in the messaging group, as after joining the family.
  void joinMessagingGroup(const std::string& groupId) {
    std::optional<int32_t> joined;
    MVYuntxIMHelper::sharedInstance()->joinGroup(groupId, [&joined](int32_t c) { joined = c; });
    ASSERT_TRUE(loop().runUntil([&] { return joined.has_value(); }, 10000));
    ASSERT_EQ(*joined, 0);
  }
  std::vector<std::string> shownToasts() { return toasts(*card_->view()); }

  // Pictures upload to the loopback server's object storage (or to a
  // closed port).
  void objectStorage(bool reachable) {
    const std::string endpoint =
        reachable ? server_.baseUrl() + "/oss"
                  : "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/oss";
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ObjectStorageEndpoint", Json(endpoint)));
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ObjectStoragePublicBase", Json(server_.baseUrl() + "/pub/")));
    MVOssDataManager::resetForTesting();
  }
  // Taps the picture, takes "从相册中选取" and chooses `path` in the file
  // chooser; answers the cropper that shows then (none when none does).
  std::shared_ptr<ui::ImageCropperController> choosePicture(const std::string& path) {
    if (!tap(*card_->headImageView())) return nullptr;
    auto sheet = frontActionSheet();
    if (!sheet) return nullptr;
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "拍照");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "从相册中选取");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
    chooseSheet(1);
    advance(kTransition);
    if (!std::dynamic_pointer_cast<ui::ImagePickerController>(topViewController())) {
      ADD_FAILURE() << "no picture taker";
      return nullptr;
    }
    fileChooser().choose(path);
    advance(2 * kTransition);  // the taker goes, then the cropper comes
    return std::dynamic_pointer_cast<ui::ImageCropperController>(topViewController());
  }
  // The JPEG files saved in Documents.
  std::vector<std::filesystem::path> savedPictures() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(documents()))
      if (entry.path().extension() == ".jpg") found.push_back(entry.path());
    return found;
  }
  std::string picture(const std::string& name, const ui::Image& image) {
    return testing_support::writeBytes(folder() / name, image.pngData());
  }
  void addSession(const std::string& id, bool isGroup, const std::string& other) {
    auto s = std::make_shared<MVIMSession>();
    s->_sessionId = id;
    s->_local = "me";
    s->_other = other;
    s->_isGroup = isGroup;
    ASSERT_TRUE(MVIMDataManager::sharedManager()->saveIMSession(s));
  }

  static Json myGroup(int type = 1) {
    return group(42, "Family42", "g42",
                 Json::array({member(2, "ann", "Ann"), member(7, "me", "Annie", "Home"), member(3, "bob", "Bob")}), type);
  }

  std::shared_ptr<TeamCardViewController> card_;
  std::shared_ptr<platform::LoopbackMessagingClient> bob_;
  std::shared_ptr<Bob> bobPeer_ = std::make_shared<Bob>();
};

TEST_F(TeamCardTest, FieldsFromTheMemberRecordOrTheUserAndTheGroup) {
  struct Case {
    const char* name;
    Json group;
    std::string nameField;
    std::string remarkField;
    bool leave;
  };
  const std::vector<Case> cases = {
      {"with the user's member record", myGroup(), "Annie", "Home", false},
      {"member by account only", group(43, "Family43", "g43", Json::array({member(9, "me", "Other")})), "Ann",
       "Family43", false},
      {"not a member", group(44, "Family44", "g44", Json::array({member(2, "ann", "Ann")})), "Ann", "Family44", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openCard(c.group);
    EXPECT_EQ(card_->title(), "群名片");
    EXPECT_EQ(card_->nameTextField()->text(), c.nameField);
    EXPECT_EQ(card_->remarkTextField()->text(), c.remarkField);
    EXPECT_EQ(card_->isLeave(), c.leave);
    EXPECT_FALSE(card_->headImageView()->image().isNull());
    if (c.leave) {
      ASSERT_TRUE(tap(*card_->chatButton()));
      EXPECT_EQ(shownToasts(), std::vector<std::string>{"您已经退出该群组"});
      advance(3);
      card_->leaveTeamAction();
      EXPECT_EQ(shownToasts(), std::vector<std::string>{"您已经退出该群组"});
      EXPECT_EQ(stack().back(), "TeamCardViewController");
      EXPECT_EQ(posts("quarrent/quitFamily"), 0u);
    }
  }
  saveSnapshot("team-card.png");
}

TEST_F(TeamCardTest, ThePictureIsTheMembersPortraitOrTheDefaultPicture) {
  const auto portrait = ui::Image::render({31, 31}, 1, true, [](ui::Painter&) {}).pngData();
  server_.setDefault("/portraits/me.png",
                     fakes::ScriptedReply::raw(200, std::string(portrait.begin(), portrait.end()), "image/png"));
  server_.setDefault("/portraits/page.png", fakes::ScriptedReply::raw(200, "<html></html>", "text/html"));
  const int defaultWidth = ui::Image::named(TeamCardViewController::kDefaultHead).pixelWidth();
  ASSERT_NE(defaultWidth, 31);
  struct Case {
    const char* name;
    std::optional<std::string> url;  // of the user's member record
    bool inGroup;
    int width;
    size_t requests;  // of the portrait address
  };
  const std::string base = server_.baseUrl();
  const std::vector<Case> cases = {
      {"a loading portrait", base + "/portraits/me.png", true, 31, 1},
      {"the same portrait again, from memory", base + "/portraits/me.png", true, 31, 0},
      {"a missing portrait", base + "/portraits/none.png", true, defaultWidth, 1},
      {"a page instead of a picture", base + "/portraits/page.png", true, defaultWidth, 1},
      {"another scheme", "ftp://127.0.0.1/portraits/me.png", true, defaultWidth, 0},
      {"no portrait address", std::nullopt, true, defaultWidth, 0},
      {"no member record", base + "/portraits/me.png", false, defaultWidth, 0},
  };
  size_t askedBefore = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json mine = member(7, "me", "Annie", "Home");
    if (c.url) mine["portrait_url"] = *c.url;
    Json members = Json::array({member(2, "ann", "Ann")});
    if (c.inGroup) members.push_back(mine);
    openCard(group(42, "Family42", "g42", members));
    auto head = card_->headImageView();
    if (c.inGroup && c.url) {
      // The card's load is under way or done; once it has answered, the
      // card has its picture (a second ask here could start a second
      // download of an address that failed, and count it).
      const std::string url = *c.url;
      ASSERT_TRUE(loop().runUntil([url] { return !ui::WebImageCache::shared().isLoading(url); }, 10000));
    }
    loop().runUntilIdle();
    ASSERT_FALSE(head->image().isNull());
    EXPECT_EQ(head->image().pixelWidth(), c.width);
    size_t asked = 0;
    for (const auto& r : server_.requests()) asked += r.path.starts_with("/portraits/") ? 1 : 0;
    EXPECT_EQ(asked - askedBefore, c.requests);
    askedBefore = asked;
  }
  saveSnapshot("team-card-portrait.png");
}

TEST_F(TeamCardTest, CommittingTheNameAnnouncesItAndTheRemarkUpdatesTheRecord) {
  bobInTheGroup();
  openCard(myGroup());
  // The name, unchanged, is still sent; on success "MDIFYNAME" goes to the group.
  server_.enqueue(kBase + "quarrent/modifyFamilyMemberName", ok());
  ASSERT_TRUE(tap(*card_->editNameBtn()));
  EXPECT_EQ(card_->editNameBtn()->currentTitle(), "完成");
  ASSERT_TRUE(tap(*card_->editNameBtn()));
  EXPECT_EQ(card_->editNameBtn()->currentTitle(), "编辑");
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"修改群名片成功"});
  EXPECT_EQ(unordered(server_.requests().back().v2Params),
            unordered(Json{{"member_id", 7}, {"family_id", 42}, {"member_name", "Annie"}}));
  ASSERT_TRUE(loop().runUntil([&] { return !bobPeer_->received().empty(); }, 10000));
  EXPECT_EQ(bobPeer_->received(), std::vector<std::string>{"MDIFYNAME"});
  EXPECT_FALSE(MVIMDataManager::sharedManager()->loadIMSession("g42"));
  advance(3);

  // The remark: the shown record changes, nothing is announced.
  server_.enqueue(kBase + "quarrent/modifyFamilyAlias", ok());
  ASSERT_TRUE(tap(*card_->editRemarkBtn()));
  card_->remarkTextField()->setText("");
  typeText(*card_->remarkTextField(), "Nest");
  pressReturn(*card_->remarkTextField());
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"修改群备注名称成功"});
  EXPECT_EQ(card_->groupInfo()->_members->at(1)->_family_alias, "Nest");
  advance(3);

  // Refusals.
  server_.enqueue(kBase + "quarrent/modifyFamilyMemberName", code(12345));
  card_->commitEditNameAction();
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"修改群名片失败"});
  advance(3);
  server_.enqueue(kBase + "quarrent/modifyFamilyAlias", code(12345));
  card_->commitEditRemarkAction();
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"修改群备注名称失败"});
  EXPECT_EQ(bobPeer_->received().size(), 1u);
}

// A name or a note said to fail (its answer lost, as from a paused
// service) that the service took all the same: the field keeps what was
// typed, the run reads the group again a while later (again when that read
// goes unanswered or does not hold the change yet: a paused service may
// answer a read before the change it was sent first) and says the change
// was made. One the service never takes says nothing more once the service
// answered twice without it. A read that finds the user no longer in the group (a service
// restarted without it, or a leave from another copy) closes the card on
// the tab and says so.
TEST_F(TeamCardTest, AChangeSaidToFailThatTheServiceTookIsSaidOnceTheGroupIsReadAgain) {
  // What each read of the group gets: no answer, the group without the
  // change, the group with it, no such group, the group without the user.
  enum class Read { Lost, Old, Taken, NoGroup, NotIn };
  struct Row {
    const char* name;
    bool note;
    std::vector<Read> reads;
  };
  const std::vector<Read> never(peer_orders::Ledger::kNotMadeReads, Read::Old);
  const Row rows[] = {
      {"name, taken", false, {Read::Taken}},
      {"name, taken, first read unanswered", false, {Read::Lost, Read::Taken}},
      {"name, taken after a read that did not hold it yet", false, {Read::Old, Read::Taken}},
      {"name, not taken", false, never},
      {"note, taken", true, {Read::Taken}},
      {"note, taken, first read unanswered", true, {Read::Lost, Read::Taken}},
      {"note, taken after a read that did not hold it yet", true, {Read::Old, Read::Taken}},
      {"note, not taken", true, never},
      {"name, the service holds no such group", false, {Read::NoGroup}},
      {"note, the group no longer holds the user", true, {Read::Lost, Read::NotIn}},
  };
  // No answer the client can read (the service's own was lost).
  const fakes::ScriptedReply lost = fakes::ScriptedReply::raw(500, "down");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    openCard(myGroup());
    const std::string typed = row.note ? "Nest" : "Nan";
    server_.enqueue(kBase + (row.note ? "quarrent/modifyFamilyAlias" : "quarrent/modifyFamilyMemberName"), lost);
    ui::TextField& field = row.note ? *card_->remarkTextField() : *card_->nameTextField();
    ui::Button& button = row.note ? *card_->editRemarkBtn() : *card_->editNameBtn();
    ASSERT_TRUE(tap(button));
    field.setText("");
    typeText(field, typed);
    ASSERT_TRUE(tap(button));
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
    EXPECT_EQ(shownToasts(), std::vector<std::string>{row.note ? "修改群备注名称失败" : "修改群名片失败"});
    EXPECT_EQ(field.text(), typed);
    double sinceFailure = 3;
    advance(sinceFailure);

    const Json taken = group(42, "Family42", "g42",
                             Json::array({member(2, "ann", "Ann"),
                                          row.note ? member(7, "me", "Annie", "Nest") : member(7, "me", "Nan", "Home"),
                                          member(3, "bob", "Bob")}));
    const Json withoutMe =
        group(42, "Family42", "g42", Json::array({member(2, "ann", "Ann"), member(3, "bob", "Bob")}));
    for (const Read read : row.reads) {
      const fakes::ScriptedReply reply = read == Read::Lost      ? lost
                                         : read == Read::Old     ? ok(myGroup())
                                         : read == Read::Taken   ? ok(taken)
                                         : read == Read::NoGroup ? code(MVFamilyClient::kNoSuchGroup)
                                                                 : ok(withoutMe);
      server_.enqueue(kBase + "quarrent/loadFamily", reply);
    }
    const bool took = row.reads.back() == Read::Taken;
    const bool gone = row.reads.back() == Read::NoGroup || row.reads.back() == Read::NotIn;
    const size_t reads = row.reads.size();
    const size_t readsBefore = posts("quarrent/loadFamily");
    for (size_t i = 1; i <= reads; ++i) {
      EXPECT_EQ(posts("quarrent/loadFamily"), readsBefore + i - 1) << "read before its time";
      const size_t requests = server_.requestCount();
      // To the read and no further: words an answer says while the clock
      // still moves would be gone before they are looked at.
      advance(peer_orders::Ledger::kCheckSeconds - sinceFailure);
      sinceFailure = 0;
      ASSERT_TRUE(waitForRequests(requests + 1));
      EXPECT_EQ(posts("quarrent/loadFamily"), readsBefore + i);
    }
    if (gone) {
      ASSERT_TRUE(waitFor([&] { return stack().back() != "TeamCardViewController"; })) << "the card stays";
      EXPECT_EQ(stack().back(), "FamilyManagerViewController");
      EXPECT_EQ(toastsShown(), std::vector<std::string>{"您已不在这个家庭群组中"});
      auto kept = MVIMDataManager::sharedManager()->groups();
      EXPECT_TRUE(!kept || std::none_of(kept->begin(), kept->end(), [](const auto& g) { return g && g->_id == 42; }))
          << "the group stays listed";
    } else if (!took) {
      EXPECT_TRUE(shownToasts().empty());
    } else {
      ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
      EXPECT_EQ(shownToasts(),
                std::vector<std::string>{row.note ? "家庭服务稍后完成了修改群备注名称" : "家庭服务稍后完成了修改群名片"});
    }
    if (!gone) { EXPECT_EQ(field.text(), typed); }
    if (row.note && took) {
      EXPECT_EQ(card_->groupInfo()->_members->at(1)->_family_alias, "Nest");
    }
    // A read that finds the change is the last, as is the last try.
    advance(peer_orders::Ledger::kCheckSeconds * 3);
    loop().runUntil([] { return false; }, 200);
    EXPECT_EQ(posts("quarrent/loadFamily"), readsBefore + reads);
    card_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }
}

// Every action of the card that the family service answers with "not a
// member" or "no such group" (the user taken out of the group, or the group
// gone, from another copy or by the host): the user's groups are read at
// once. No longer listed there, the card closes at once, a change saying
// that the user is no longer in the group (never that the change failed,
// and nothing is read again later), a leave as left; still listed, the
// failure is said and the card stays.
TEST_F(TeamCardTest, AnActionTheServiceSaysIsNotAMembersClosesTheCardAtOnceWhenTheGroupIsGone) {
  using peer_actions::NotHeld;
  using peer_actions::PeerAction;
  using peer_actions::Said;
  const std::string photo = picture("photo.png", testing_support::quadrantPicture(300, 300));
  const auto opOf = [](PeerAction action) -> std::string {
    switch (action) {
      case PeerAction::FamilyGroupCard: return "quarrent/modifyFamilyMemberName";
      case PeerAction::FamilyGroupNote: return "quarrent/modifyFamilyAlias";
      case PeerAction::FamilyPortrait: return "quarrent/modifyFamilyMemberPortrait";
      case PeerAction::FamilyLeave: return "quarrent/quitFamily";
      default: return "";
    }
  };
  const Json otherGroup = group(43, "Family43", "g43", Json::array({member(7, "me", "Annie")}));
  // A change said to fail while the group is still listed is followed by
  // the run after its card is left: the service holds the group without it.
  server_.setDefault(kBase + "quarrent/loadFamily", ok(myGroup()));
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    if (row.peer != peer_actions::Peer::Family || row.notHeld == NotHeld::NotAsked) continue;
    ASSERT_NE(opOf(action), "") << row.name << ": a card action this test does not know";
    for (const int32_t answer : {MVFamilyClient::kNotAMember, MVFamilyClient::kNoSuchGroup}) {
      for (const bool listed : {false, true}) {
        SCOPED_TRACE(std::string(row.name) + (answer == MVFamilyClient::kNotAMember ? ", not a member" : ", no such group") +
                     (listed ? ", the group still listed" : ", the group no longer listed"));
        if (action == PeerAction::FamilyLeave) joinMessagingGroup("g42");
        openCard(myGroup());
        if (action == PeerAction::FamilyPortrait) objectStorage(true);
        server_.enqueue(kBase + opOf(action), code(answer));
        // What the service lists, whoever asks (the tab below reads it too).
        server_.setDefault(kBase + "quarrent/loadFamiliesByUserId",
                           ok(listed ? Json::array({myGroup(), otherGroup}) : Json::array({otherGroup})));
        const size_t listsBefore = posts("quarrent/loadFamiliesByUserId");
        const size_t readsBefore = posts("quarrent/loadFamily");
        switch (action) {
          case PeerAction::FamilyGroupCard:
          case PeerAction::FamilyGroupNote: {
            const bool note = action == PeerAction::FamilyGroupNote;
            ASSERT_TRUE(tap(note ? *card_->editRemarkBtn() : *card_->editNameBtn()));
            ui::TextField& field = note ? *card_->remarkTextField() : *card_->nameTextField();
            field.setText("");
            typeText(field, "Nest");
            ASSERT_TRUE(tap(note ? *card_->editRemarkBtn() : *card_->editNameBtn()));
            break;
          }
          case PeerAction::FamilyPortrait: {
            auto cropper = choosePicture(photo);
            ASSERT_TRUE(cropper);
            ASSERT_TRUE(tap(*cropper->doneButton()));
            break;
          }
          default: card_->leaveTeamAction(); break;
        }
        // At once: the virtual clock does not move from here on.
        ASSERT_TRUE(waitFor([&] { return posts(opOf(action)) > 0 && posts("quarrent/loadFamiliesByUserId") > listsBefore; }))
            << "the user's groups were not read";
        if (!listed) {
          ASSERT_TRUE(waitFor([&] { return stack().back() != "TeamCardViewController"; })) << "the card stays";
          EXPECT_EQ(stack().back(), "FamilyManagerViewController");
          const std::string words = row.notHeld == NotHeld::Closes ? peer_actions::said(action, Said::NotHeld) : "";
          if (row.notHeld == NotHeld::Closes) { EXPECT_EQ(words, "您已不在这个家庭群组中"); }
          EXPECT_EQ(toastsShown(), words.empty() ? std::vector<std::string>{} : std::vector<std::string>{words});
          auto kept = MVIMDataManager::sharedManager()->groups();
          EXPECT_TRUE(!kept || std::none_of(kept->begin(), kept->end(), [](const auto& g) { return g && g->_id == 42; }))
              << "the group stays listed";
        } else {
          ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
          EXPECT_EQ(shownToasts(), std::vector<std::string>{peer_actions::said(action, Said::Failed)});
          EXPECT_EQ(stack().back(), "TeamCardViewController");
        }
        // Nothing is read again later once the card has closed.
        advance(peer_orders::Ledger::kCheckSeconds * 4);
        loop().runUntil([] { return false; }, 200);
        if (!listed) { EXPECT_EQ(posts("quarrent/loadFamily"), readsBefore); }
        ++ran;
        card_.reset();
        window().setRootViewController(nullptr);
        nav_.reset();
        settle();
        server_.setDefault(kBase + opOf(action), code(12345));
      }
    }
  }
  EXPECT_EQ(ran, 16) << "the card's four actions, each answered two ways, with the group listed or not";
}

TEST_F(TeamCardTest, ChosenPicturesReachTheCropperReducedToAShorterSideOf640) {
  openCard(myGroup());
  struct Case {
    const char* name;
    int width, height;
    double croppedWidth, croppedHeight;
  };
  const std::vector<Case> cases = {
      {"a wide photo", 3000, 2000, 960, 640},
      {"a tall photo", 2000, 3000, 640, 960},
      {"a narrow photo goes on as it is", 600, 4000, 600, 4000},
      {"exactly 640 wide", 640, 640, 640, 640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cropper = choosePicture(picture("photo.png", ui::Image::render({static_cast<double>(c.width),
                                                                         static_cast<double>(c.height)},
                                                                        1, true, [](ui::Painter&) {})));
    ASSERT_TRUE(cropper);
    EXPECT_EQ(cropper->image().size().width, c.croppedWidth);
    EXPECT_EQ(cropper->image().size().height, c.croppedHeight);
    const double w = card_->view()->bounds().width();
    EXPECT_EQ(cropper->cropFrame(), ui::Rect(0, 100, w, w));
    EXPECT_EQ(cropper->limitScaleRatio(), 3);
    ASSERT_TRUE(tap(*cropper->cancelButton()));
    advance(kTransition);
    EXPECT_EQ(topViewController(), card_);
  }
  EXPECT_TRUE(savedPictures().empty());
  EXPECT_EQ(posts("quarrent/modifyFamilyMemberPortrait"), 0u);
}

TEST_F(TeamCardTest, TheCameraDoesNothingAndACancelledChoiceChangesNothing) {
  openCard(myGroup());
  const int defaultWidth = card_->headImageView()->image().pixelWidth();
  ASSERT_TRUE(tap(*card_->headImageView()));
  ASSERT_TRUE(chooseSheet(0));
  advance(kTransition);
  EXPECT_EQ(topViewController(), card_);
  EXPECT_TRUE(fileChooser().requests().empty());
  ASSERT_TRUE(tap(*card_->headImageView()));
  ASSERT_TRUE(chooseSheet(2));
  advance(kTransition);
  EXPECT_EQ(topViewController(), card_);
  // Cancelled in the chooser, or a file that is no picture.
  std::ofstream(folder() / "notes.jpg") << "not a picture";
  const std::vector<std::optional<std::string>> answers = {std::nullopt, (folder() / "notes.jpg").string()};
  for (const auto& answer : answers) {
    ASSERT_TRUE(tap(*card_->headImageView()));
    ASSERT_TRUE(chooseSheet(1));
    advance(kTransition);
    ASSERT_TRUE(answer ? fileChooser().choose(*answer) : fileChooser().cancel());
    advance(kTransition);
    EXPECT_EQ(topViewController(), card_);
  }
  EXPECT_EQ(card_->headImageView()->image().pixelWidth(), defaultWidth);
  EXPECT_TRUE(savedPictures().empty());
}

TEST_F(TeamCardTest, ACroppedPictureIsSavedUprightUploadedAndBecomesThePortrait) {
  bobInTheGroup();
  objectStorage(true);
  // A camera photo: stored a quarter anticlockwise and tagged to show a
  // quarter clockwise, 400 × 600 as it shows (narrow: it is not reduced).
  const ui::Image upright = testing_support::quadrantPicture(400, 600);
  const ui::Image stored = ui::fixOrientation(upright.withOrientation(ui::ImageOrientation::Left));
  const std::string photo =
      testing_support::writeBytes(folder() / "camera.jpg", testing_support::jpegWithExifOrientation(stored, 6));
  openCard(myGroup());
  auto cropper = choosePicture(photo);
  ASSERT_TRUE(cropper);
  EXPECT_EQ(cropper->image().orientation(), ui::ImageOrientation::Right);
  server_.enqueue(kBase + "quarrent/modifyFamilyMemberPortrait", ok());
  ASSERT_TRUE(tap(*cropper->doneButton()));
  EXPECT_EQ(card_->headImageView()->image().pixelWidth(), 400) << "the cropped square shows at once";
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"头像修改成功"});
  EXPECT_EQ(topViewController(), card_);

  // Saved in Documents under its time, upright, without a flag.
  const auto saved = savedPictures();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(std::regex_match(saved.front().filename().string(), std::regex("[0-9]{17}\\.jpg")))
      << saved.front();
  const ui::Image file = ui::Image::fromFile(saved.front().string());
  EXPECT_EQ(file.orientation(), ui::ImageOrientation::Up);
  EXPECT_EQ(file.pixelWidth(), 400);
  EXPECT_EQ(file.pixelHeight(), 400);
  using testing_support::Quadrant;
  for (Quadrant q : {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight})
    EXPECT_EQ(testing_support::storedQuadrantAt(file, q), q);

  // The very file went to the bucket; its public address is the portrait.
  std::string key;
  for (const auto& r : server_.requests())
    if (r.method == "PUT" && r.path.find("/quarrent/") != std::string::npos) key = r.path;
  ASSERT_FALSE(key.empty());
  const auto object = server_.storedObject(key);
  ASSERT_TRUE(object);
  std::ifstream in(saved.front(), std::ios::binary);
  EXPECT_EQ(*object, std::string(std::istreambuf_iterator<char>(in), {}));
  std::optional<Json> change;
  for (const auto& r : server_.requests())
    if (r.path == kBase + "quarrent/modifyFamilyMemberPortrait") change = r.v2Params;
  ASSERT_TRUE(change);
  EXPECT_EQ((*change)["family_id"], 42);
  EXPECT_EQ((*change)["member_id"], 7);
  EXPECT_TRUE(std::regex_match((*change)["portrait_url"].get<std::string>(),
                               std::regex(server_.baseUrl() + "/pub/quarrent/[0-9a-f]{32}\\.jpg")))
      << *change;
  EXPECT_EQ(card_->groupInfo()->_members->at(1)->_portrait_url, (*change)["portrait_url"].get<std::string>())
      << "the shown record holds the group's portrait";
  // Announced like a new name.
  ASSERT_TRUE(loop().runUntil([&] { return !bobPeer_->received().empty(); }, 10000));
  EXPECT_EQ(bobPeer_->received(), std::vector<std::string>{"MDIFYNAME"});
  advance(kTransition);
  EXPECT_TRUE(window().overlays().empty()) << "the cropper has gone";
  saveSnapshot("team-card-new-portrait.png");
}

// A new portrait that fails shows the picture the group holds: an upload
// the storage refuses (nothing listens), an upload to a storage that takes
// the connection and then answers nothing (a stopped process: each of the
// 4 tries ends after 30 s, and then the failure is said), and a change the
// family service refuses after the upload.
TEST_F(TeamCardTest, AFailedPortraitShowsThePictureTheGroupHolds) {
  const auto held = ui::Image::render({31, 31}, 1, true, [](ui::Painter&) {}).pngData();
  server_.setDefault("/portraits/me.png",
                     fakes::ScriptedReply::raw(200, std::string(held.begin(), held.end()), "image/png"));
  Json mine = member(7, "me", "Annie", "Home");
  mine["portrait_url"] = server_.baseUrl() + "/portraits/me.png";
  const Json withPortrait = group(42, "Family42", "g42", Json::array({member(2, "ann", "Ann"), mine}));
  const std::string photo = picture("photo.png", testing_support::quadrantPicture(300, 300));
  const auto config = MVOssDataManager::defaultConfig();
  const int tries = config.maxRetries + 1;
  const double tryTime = static_cast<double>(config.requestTimeoutMs) / 1000;
  ASSERT_EQ(tries, 4);
  ASSERT_EQ(tryTime, 30);
  enum class Storage { Refused, Silent, Reachable };
  struct Row {
    const char* name;
    Storage storage;
    std::string toast;
    size_t portraitPosts;
  };
  const Row rows[] = {
      {"the storage refuses the connection", Storage::Refused, "上传头像失败", 0},
      {"the storage takes the connection and answers nothing", Storage::Silent, "上传头像失败", 0},
      {"the family service refuses the portrait", Storage::Reachable, "修改头像失败", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    openCard(withPortrait);
    ASSERT_TRUE(waitFor([&] { return card_->headImageView()->image().pixelWidth() == 31; }));
    std::optional<SilentListener> silent;
    if (row.storage == Storage::Silent) {
      silent.emplace();
      EXPECT_TRUE(platform::UserDefaults::standard().setObject(
          "ObjectStorageEndpoint", Json("http://127.0.0.1:" + std::to_string(silent->port()) + "/oss")));
      MVOssDataManager::resetForTesting();
    } else {
      objectStorage(row.storage == Storage::Reachable);
    }
    const size_t before = posts("quarrent/modifyFamilyMemberPortrait");
    server_.setDefault(kBase + "quarrent/modifyFamilyMemberPortrait", code(12345));
    auto cropper = choosePicture(photo);
    ASSERT_TRUE(cropper);
    ASSERT_TRUE(tap(*cropper->doneButton()));
    if (silent) {
      // Each try waits its time and no longer; the next begins then.
      for (int attempt = 1; attempt <= tries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        // The try has sent its whole request, and has nothing more to move.
        ASSERT_TRUE(waitFor([&] { return silent->whole(static_cast<size_t>(attempt - 1)); }));
        advance(tryTime - 1);
        EXPECT_TRUE(shownToasts().empty()) << "the try ended before its time";
        EXPECT_EQ(silent->puts(), static_cast<size_t>(attempt));
        advance(1);
      }
    }
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); })) << "the failure is not said";
    EXPECT_EQ(shownToasts(), std::vector<std::string>{row.toast});
    if (silent) { EXPECT_EQ(silent->puts(), static_cast<size_t>(tries)) << "the written tries"; }
    EXPECT_TRUE(waitFor([&] { return card_->headImageView()->image().pixelWidth() == 31; }))
        << "the card shows a picture the group does not hold: " << card_->headImageView()->image().pixelWidth();
    EXPECT_EQ(posts("quarrent/modifyFamilyMemberPortrait") - before, row.portraitPosts);
    advance(3);
    card_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }
  // Each picture chosen stays in Documents.
  EXPECT_EQ(savedPictures().size(), 3u);
}

// A portrait this card made, then a new one that fails: the card shows the
// one it made, which the group holds (the shown record keeps its former
// address), from memory, as a paused service could not send it back.
TEST_F(TeamCardTest, AFailedPortraitAfterOneTheCardMadeShowsTheOneItMade) {
  const std::string photo = picture("photo.png", testing_support::quadrantPicture(300, 300));
  openCard(myGroup());
  const int defaultWidth = card_->headImageView()->image().pixelWidth();
  objectStorage(true);
  server_.enqueue(kBase + "quarrent/modifyFamilyMemberPortrait", ok());
  auto cropper = choosePicture(photo);
  ASSERT_TRUE(cropper);
  ASSERT_TRUE(tap(*cropper->doneButton()));
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"头像修改成功"});
  const int made = card_->headImageView()->image().pixelWidth();
  ASSERT_NE(made, defaultWidth);
  advance(3);

  objectStorage(false);
  const size_t gets = server_.requestCount();
  cropper = choosePicture(picture("other.png", testing_support::quadrantPicture(200, 200)));
  ASSERT_TRUE(cropper);
  ASSERT_TRUE(tap(*cropper->doneButton()));
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"上传头像失败"});
  settle();
  EXPECT_EQ(card_->headImageView()->image().pixelWidth(), made) << "the card shows a picture the group does not hold";
  for (size_t i = gets; i < server_.requests().size(); ++i)
    EXPECT_EQ(server_.requests()[i].path.find("/pub/"), std::string::npos) << "fetched back: " << server_.requests()[i].path;
}

// A change the service took is written into the record the card shows, so
// that a card opened again with that record (as the chat opens it) shows
// what the service holds: the name, the note and the portrait alike.
TEST_F(TeamCardTest, AChangeTheServiceTookShowsOnACardOpenedAgainWithItsRecord) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  for (const PeerAction action : {PeerAction::FamilyGroupCard, PeerAction::FamilyGroupNote, PeerAction::FamilyPortrait}) {
    SCOPED_TRACE(peer_actions::peerAction(action).name);
    openCard(myGroup());
    const auto record = card_->groupInfo();
    if (action == PeerAction::FamilyPortrait) {
      objectStorage(true);
      server_.enqueue(kBase + "quarrent/modifyFamilyMemberPortrait", ok());
      auto cropper = choosePicture(picture("photo.png", testing_support::quadrantPicture(300, 300)));
      ASSERT_TRUE(cropper);
      ASSERT_TRUE(tap(*cropper->doneButton()));
    } else {
      const bool note = action == PeerAction::FamilyGroupNote;
      server_.enqueue(kBase + (note ? "quarrent/modifyFamilyAlias" : "quarrent/modifyFamilyMemberName"), ok());
      ui::TextField& field = note ? *card_->remarkTextField() : *card_->nameTextField();
      ui::Button& button = note ? *card_->editRemarkBtn() : *card_->editNameBtn();
      ASSERT_TRUE(tap(button));
      field.setText("");
      typeText(field, "Nest");
      ASSERT_TRUE(tap(button));
    }
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
    EXPECT_EQ(shownToasts(), std::vector<std::string>{peer_actions::said(action, Said::Succeeded)});
    const int shownWidth = card_->headImageView()->image().pixelWidth();
    advance(3);

    auto again = std::dynamic_pointer_cast<TeamCardViewController>(ui::Storyboard::make("TeamCardViewController"));
    ASSERT_TRUE(again);
    again->setGroupInfo(record);
    nav_->push(again, false);
    settle();
    EXPECT_EQ(again->nameTextField()->text(), action == PeerAction::FamilyGroupCard ? "Nest" : "Annie");
    EXPECT_EQ(again->remarkTextField()->text(), action == PeerAction::FamilyGroupNote ? "Nest" : "Home");
    if (action == PeerAction::FamilyPortrait) {
      EXPECT_TRUE(waitFor([&] { return again->headImageView()->image().pixelWidth() == shownWidth; }))
          << "the card shows " << again->headImageView()->image().pixelWidth();
    }
    card_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }
}

// A new portrait said to fail (the change's answer lost, as from a paused
// service) that the service took all the same: once the group is read again
// a while later, the card's record holds the new portrait and the change is
// said as made; one the service did not take says nothing more and the card
// keeps the default picture.
TEST_F(TeamCardTest, APortraitSaidToFailThatTheServiceTookIsSaidOnceTheGroupIsReadAgain) {
  const std::string photo = picture("photo.png", testing_support::quadrantPicture(300, 300));
  const fakes::ScriptedReply lost = fakes::ScriptedReply::raw(500, "down");
  for (bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "taken" : "not taken");
    openCard(myGroup());
    const int defaultWidth = card_->headImageView()->image().pixelWidth();
    objectStorage(true);
    server_.enqueue(kBase + "quarrent/modifyFamilyMemberPortrait", lost);
    auto cropper = choosePicture(photo);
    ASSERT_TRUE(cropper);
    ASSERT_TRUE(tap(*cropper->doneButton()));
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
    EXPECT_EQ(shownToasts(), std::vector<std::string>{"修改头像失败"});
    EXPECT_EQ(card_->headImageView()->image().pixelWidth(), defaultWidth);
    std::string url;
    for (const auto& r : server_.requests())
      if (r.path == kBase + "quarrent/modifyFamilyMemberPortrait" && r.v2Params)
        url = r.v2Params->value("portrait_url", std::string());
    ASSERT_FALSE(url.empty());
    const double sinceFailure = 3;
    advance(sinceFailure);

    Json me = member(7, "me", "Annie", "Home");
    if (taken) me["portrait_url"] = url;
    const Json members = Json::array({member(2, "ann", "Ann"), me, member(3, "bob", "Bob")});
    server_.enqueue(kBase + "quarrent/loadFamily", ok(group(42, "Family42", "g42", members)));
    const size_t requests = server_.requestCount();
    advance(peer_orders::Ledger::kCheckSeconds - sinceFailure);
    ASSERT_TRUE(waitForRequests(requests + 1));
    const auto mine = card_->groupInfo()->_members->at(1);
    if (taken) {
      ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
      EXPECT_EQ(shownToasts(), std::vector<std::string>{"家庭服务稍后完成了修改头像"});
      EXPECT_EQ(mine->_portrait_url, std::optional<std::string>(url));
    } else {
      EXPECT_TRUE(shownToasts().empty());
      EXPECT_FALSE(mine->_portrait_url.value_or("") == url);
      EXPECT_EQ(card_->headImageView()->image().pixelWidth(), defaultWidth);
    }
    advance(3);
    card_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }
}

TEST_F(TeamCardTest, TheChatOfTheGroup) {
  openCard(myGroup());
  ASSERT_TRUE(tap(*card_->chatButton()));
  settle();
  auto chat = std::dynamic_pointer_cast<ChatViewController>(nav_->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->session()->_sessionId, "g42");
  EXPECT_TRUE(chat->session()->_isGroup);
  EXPECT_FALSE(MVIMDataManager::sharedManager()->loadIMSession("g42"));
  EXPECT_EQ(chat->groupInfo(), card_->groupInfo());
  EXPECT_EQ(chat->name(), "Home");
  // Its text field takes the keyboard's typing as it opens, before any click.
  typeKeys("hello");
  EXPECT_EQ(chat->textInput()->internalTextView()->text(), "hello");
}

// A group whose members the family service could not list (it was down):
// the card does not take it for a group the user left; "Leave family" asks
// the service, and with the service still down says that it failed, the
// stored groups keeping the group.
TEST_F(TeamCardTest, WithTheServiceDownLeavingSaysThatItFailed) {
  openCard(group(45, "Family45", "g45", Json()));
  EXPECT_FALSE(card_->isLeave());
  server_.stop();
  card_->leaveTeamAction();
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"退出家庭失败"});
  EXPECT_EQ(stack().back(), "TeamCardViewController");
  auto groups = MVIMDataManager::sharedManager()->groups();
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ(groups->front()->_im_token, "g45");
}

TEST_F(TeamCardTest, Leaving) {
  openCard(myGroup());
  // The messaging service refuses: the family service is not asked, and the
  // user is told.
  me_->answerQuitWith(171099);
  card_->leaveTeamAction();
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"退出家庭失败"});
  EXPECT_EQ(posts("quarrent/quitFamily"), 0u);
  EXPECT_EQ(stack().back(), "TeamCardViewController");
  advance(3);
  // Not in the messaging group (left there by an earlier try): that step
  // counts as done and the family service is asked; it refuses.
  server_.enqueue(kBase + "quarrent/quitFamily", code(12345));
  card_->leaveTeamAction();
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"退出家庭失败"});
  EXPECT_EQ(posts("quarrent/quitFamily"), 1u);
  EXPECT_EQ(stack().back(), "TeamCardViewController");
  advance(3);
  // Left: the group chat and only the first private chat go, and the tab shows.
  joinMessagingGroup("g42");
  addSession("g42", true, "g42");
  addSession("s-ann", false, "ann");
  addSession("s-bob", false, "bob");
  server_.enqueue(kBase + "quarrent/quitFamily", ok());
  card_->leaveTeamAction();
  ASSERT_TRUE(waitFor([&] { return stack().back() == "FamilyManagerViewController"; }));
  std::optional<Json> quit;
  for (const auto& r : server_.requests())
    if (r.path == kBase + "quarrent/quitFamily") quit = r.v2Params;
  EXPECT_EQ(unordered(quit), unordered(Json{{"member_id", 7}, {"family_id", 42}}));
  auto store = MVIMDataManager::sharedManager();
  EXPECT_FALSE(store->loadIMSession("g42"));
  EXPECT_FALSE(store->loadIMSession("s-ann"));
  EXPECT_TRUE(store->loadIMSession("s-bob"));
  EXPECT_TRUE(store->groups()->empty());
  EXPECT_EQ(stack().size(), 1u);
}

// The hub's road to the card: the chats opened from the hub's page, the
// group chat, its people icon, then "Leave family" on the card's bar. No
// family page is on the stack.
TEST_F(TeamCardTest, LeavingFromTheHubsChatClosesTheCardOnceTheServiceAgreed) {
  enum class Answer { Yes, No, None };
  struct Row {
    const char* name;
    Answer answer;
    fakes::ScriptedReply reply;
  };
  fakes::ScriptedReply dropped = ok();
  dropped.abortMidway = true;
  const std::vector<Row> rows = {
      {"the family service agrees", Answer::Yes, ok()},
      {"the family service refuses", Answer::No, code(12345)},
      {"the family service does not answer", Answer::None, dropped},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    joinMessagingGroup("g42");
    auto list = std::make_shared<MVIMDataManager::GroupList>();
    list->push_back(MVFamilyGroupInfo::objectWithDictionary(myGroup()));
    MVIMDataManager::sharedManager()->setGroups(list);
    addSession("g42", true, "g42");
    auto session = MVIMDataManager::sharedManager()->loadIMSession("g42");
    ASSERT_TRUE(session);
    // The hub's chats page, as its "family" button opens it, then the group's chat.
    auto chats = ui::make<SessionViewController>();
    chats->setGroups(list);
    auto chat = ui::make<ChatViewController>();
    chat->setSession(session);
    chat->setGroupInfo(list->front());
    show(ui::make<ui::ViewController>());
    nav_->push(chats, false);
    settle();
    ASSERT_EQ(chats->sessionList().size(), 1u);
    nav_->push(chat, false);
    settle();
    auto tapBarButton = [&] {
      const auto& right = nav_->navigationBar()->rightViews();
      ASSERT_FALSE(right.empty());
      ASSERT_TRUE(tap(*right[0]));
      settle();
    };
    tapBarButton();  // the people icon
    auto card = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
    ASSERT_TRUE(card);
    advance(1);
    const size_t before = posts("quarrent/quitFamily");
    server_.enqueue(kBase + "quarrent/quitFamily", row.reply);
    tapBarButton();  // "Leave family"
    if (row.answer == Answer::Yes) {
      // Off the card and off the chat of the group left: the chats page
      // lists no row for it (neither named nor nameless), and the stored
      // chats that Family's chats page reads hold none either.
      ASSERT_TRUE(waitFor([&] { return nav_->topViewController() == chats; }));
      advance(1);
      EXPECT_EQ(stack().size(), 2u);
      EXPECT_TRUE(chats->sessionList().empty());
      EXPECT_EQ(chats->tableView()->numberOfRowsInSection(0), 1) << "only the empty row";
      EXPECT_FALSE(MVIMDataManager::sharedManager()->loadIMSession("g42"));
      EXPECT_TRUE(MVIMDataManager::sharedManager()->loadIMSession().empty());
      EXPECT_TRUE(MVIMDataManager::sharedManager()->groups()->empty());
      // A card opened again on the same group record (from a chat opened on
      // it before) knows the user left: a tap on "Leave family" says so and
      // asks nobody.
      nav_->push(chat, false);
      settle();
      tapBarButton();
      auto again = std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
      ASSERT_TRUE(again);
      EXPECT_TRUE(again->isLeave());
      // Opened from the chat, it says so at once.
      EXPECT_EQ(toastsShown(), std::vector<std::string>{"您已不在这个家庭群组中"});
      advance(4);
      tapBarButton();
      runUntilIdle();
      EXPECT_EQ(toasts(*again->view()), std::vector<std::string>{"您已经退出该群组"});
      EXPECT_EQ(posts("quarrent/quitFamily"), before + 1);
    } else {
      ASSERT_TRUE(waitFor([&] { return !toasts(*card->view()).empty(); }));
      // Refused, the leave failed; sent without an answer, the service may
      // still make it.
      EXPECT_EQ(toasts(*card->view()), std::vector<std::string>{row.answer == Answer::No
                                                                    ? "退出家庭失败"
                                                                    : "家庭服务没有应答，可能稍后仍会完成更改"});
      EXPECT_EQ(nav_->topViewController(), card);
      EXPECT_FALSE(card->isLeave());
      EXPECT_EQ(MVIMDataManager::sharedManager()->groups()->size(), 1u);
      EXPECT_TRUE(MVIMDataManager::sharedManager()->loadIMSession("g42")) << "the group's chat stays listed";
    }
    // What the family service was asked, and the messaging group the user left.
    EXPECT_EQ(posts("quarrent/quitFamily"), before + 1);
    std::optional<Json> quit;
    for (const auto& r : server_.requests())
      if (r.path == kBase + "quarrent/quitFamily") quit = r.v2Params;
    EXPECT_EQ(unordered(quit), unordered(Json{{"member_id", 7}, {"family_id", 42}}));
    const auto members = messaging_->groupMembers("g42");
    EXPECT_EQ(std::count(members.begin(), members.end(), "me"), 0);
    advance(3);
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }
}

TEST_F(TeamCardTest, ARemovalNoticeForAnotherGroup) {
  openCard(myGroup());
  auto other = MVFamilyGroupInfo::objectWithDictionary(group(43, "Club", "g43", Json::array({member(2, "ann", "Ann")}), 2));
  MVIMDataManager::sharedManager()->groups()->push_back(other);
  addSession("g43", true, "g43");
  addSession("s-ann", false, "ann");
  auto notice = std::make_shared<MVIMGroupNotice>();
  notice->_groupId = "g43";
  notice->_type = 5;
  card_->onIMReceiveGroupNotice(notice);
  EXPECT_FALSE(card_->isLeave());
  auto store = MVIMDataManager::sharedManager();
  EXPECT_FALSE(store->loadIMSession("g43"));
  EXPECT_FALSE(store->loadIMSession("s-ann"));
  EXPECT_EQ(store->groups()->size(), 1u);
  notice->_groupId = "g42";
  card_->onIMReceiveGroupNotice(notice);
  EXPECT_TRUE(card_->isLeave());
  EXPECT_EQ(store->groups()->size(), 1u);  // a type-1 group stays listed
}

}  // namespace
}  // namespace family_screens
