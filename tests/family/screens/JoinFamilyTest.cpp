// SPDX-License-Identifier: GPL-3.0-or-later
// Joining a family as a user would: typing or scanning a code, the peek,
// a cached group read afresh, the join and load, and every failure toast.
#include <gtest/gtest.h>

#include "family/screens/JoinFamilyViewController.h"
#include "platform/Pasteboard.h"
#include "platform/TextToast.h"
#include "family/screens/TeamCardViewController.h"
#include "tests/family/screens/FamilyScreensFixture.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/FakeQrReaderView.h"

namespace family_screens {
namespace {

class JoinFamilyTest : public FamilyScreensTest {
 protected:
  void SetUp() override {
    FamilyScreensTest::SetUp();
    ui::test::FakeQrReaderView::install();
    logInUser(8);
    // The joining screen over a screen below it, as from the family tab.
    show(ui::make<ui::ViewController>());
    join_ = std::dynamic_pointer_cast<JoinFamilyViewController>(ui::Storyboard::make("JoinFamilyViewController"));
    ASSERT_TRUE(join_);
    nav_->push(join_, false);
    settle();
  }
  void TearDown() override {
    join_.reset();
    ui::test::FakeQrReaderView::uninstall();
    FamilyScreensTest::TearDown();
  }

  void type(const std::string& code) {
    typeText(*join_->codeTextField(), code);
    ASSERT_TRUE(tap(*join_->submitButton()));
  }
  std::shared_ptr<ui::test::FakeQrReaderView> scan() {
    EXPECT_TRUE(tap(*join_->scanButton()));
    settle();
    auto reader = ui::test::FakeQrReaderView::last();
    EXPECT_TRUE(reader);
    return reader;
  }
  std::vector<std::string> shownToasts() { return toasts(*join_->view()); }
  std::shared_ptr<TeamCardViewController> card() {
    return std::dynamic_pointer_cast<TeamCardViewController>(nav_->topViewController());
  }
  void cache(std::vector<Json> groups) {
    auto list = std::make_shared<MVIMDataManager::GroupList>();
    for (const auto& g : groups) list->push_back(MVFamilyGroupInfo::objectWithDictionary(g));
    MVIMDataManager::sharedManager()->setGroups(list);
  }
  static fakes::ScriptedReply peeked(int64_t familyId) {
    return ok({{"family_id", familyId}, {"im_token", "g" + std::to_string(familyId)}, {"name", "Home"}});
  }

  std::shared_ptr<JoinFamilyViewController> join_;
};

TEST_F(JoinFamilyTest, TheScreenAsLaidOut) {
  EXPECT_EQ(join_->title(), "加入家庭");
  const double w = join_->view()->bounds().width();
  EXPECT_EQ(join_->scanButton()->frame(), ui::Rect(w * 0.3, 108 - 64, w * 0.4, w * 0.4));
  EXPECT_EQ(join_->submitButton()->frame(), ui::Rect(w - 100, join_->scanButton()->frame().maxY() + 50, 80, 44));
  EXPECT_EQ(join_->codeTextField()->frame().x(), 20);
  EXPECT_EQ(join_->codeTextField()->frame().maxX(), w - 101);
  EXPECT_EQ(join_->submitButton()->currentTitle(), "确定");
  saveSnapshot("join-family.png");
}

// A code of a group the cached list holds: whether the user is still in it
// is the service's to say, so the page reads the user's groups first; the
// card opens on the group as the service lists it now, without joining.
TEST_F(JoinFamilyTest, ACachedGroupOpensItsCardOnceAFreshReadListsIt) {
  cache({group(41, "Other", "g41", nullptr), group(42, "Home", "g42", nullptr)});
  server_.enqueue(kBase + "quarrent/peekFamily", peeked(42));
  server_.enqueue(kBase + "quarrent/loadFamiliesByUserId",
                  ok(Json::array({group(42, "Home now", "g42", Json::array({member(7, "me", "Ann")}))})));
  auto reader = scan();
  EXPECT_EQ(reader->starts(), 1);
  const ui::Rect crop = reader->scanCrop();
  EXPECT_DOUBLE_EQ(crop.x(), 0.25);
  EXPECT_DOUBLE_EQ(crop.y(), 0.35);
  EXPECT_DOUBLE_EQ(crop.width(), 0.5);
  EXPECT_DOUBLE_EQ(crop.height(), 1.0 / 3);
  // The overlay's clear window is the crop.
  auto overlay = join_->overlay();
  ASSERT_TRUE(overlay);
  const ui::Rect b = join_->view()->bounds();
  EXPECT_EQ(overlay->transparentArea(), ui::Rect(b.width() / 4, 0.35 * b.height(), b.width() / 2, b.height() / 3));
  EXPECT_TRUE(overlay->isDescendantOf(join_->view().get()));
  reader->deliver({ui::QrSymbol::fromText("QR-Code", "123456"), ui::QrSymbol::fromText("QR-Code", "999999")});
  EXPECT_EQ(reader->stops(), 1);
  EXPECT_FALSE(join_->reader());
  EXPECT_FALSE(join_->overlay());
  EXPECT_FALSE(overlay->superview());
  ASSERT_TRUE(waitFor([&] { return card() != nullptr; }));
  EXPECT_EQ(card()->groupInfo()->_id, 42);
  EXPECT_EQ(card()->groupInfo()->_name, std::optional<std::string>("Home now")) << "not the fresh record";
  EXPECT_EQ(stack().size(), 2u);  // the card took the joining screen's place
  EXPECT_EQ(unordered(server_.requests().at(0).v2Params), unordered(Json{{"code", "123456"}}));
  EXPECT_EQ(posts("quarrent/loadFamiliesByUserId"), 1u);
  EXPECT_EQ(posts("quarrent/joinFamily"), 0u);
}

// The cached list still holds a group the service no longer lists the user
// in (left from another copy, taken out): the page joins it rather than open
// a card of a membership that is gone; a read that gets no answer opens
// nothing and says the group could not be read.
TEST_F(JoinFamilyTest, ACachedGroupTheServiceNoLongerListsIsJoined) {
  logInMessaging();
  struct Row {
    const char* name;
    fakes::ScriptedReply groups;
    bool joins;
  };
  const Json loaded = group(42, "Home", "g42", Json::array({member(7, "me", "Ann")}));
  const Row rows[] = {
      {"no longer listed", ok(Json::array({group(41, "Other", "g41", nullptr)})), true},
      {"the read unanswered", fakes::ScriptedReply::raw(500, "down"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cache({group(41, "Other", "g41", nullptr), group(42, "Home", "g42", nullptr)});
    if (!join_ || nav_->topViewController() != join_) {
      join_ = ui::make<JoinFamilyViewController>();
      nav_->setViewControllers({nav_->viewControllers().front(), join_}, false);
      settle();
    }
    const size_t joinsBefore = posts("quarrent/joinFamily");
    server_.enqueue(kBase + "quarrent/peekFamily", peeked(42));
    server_.enqueue(kBase + "quarrent/loadFamiliesByUserId", row.groups);
    if (row.joins) {
      server_.enqueue(kBase + "quarrent/joinFamily", ok());
      server_.enqueue(kBase + "quarrent/loadFamily", ok(loaded));
    }
    join_->codeTextField()->setText("");
    type("123456");
    ASSERT_TRUE(waitFor([&] { return card() != nullptr || !shownToasts().empty(); }));
    EXPECT_EQ(posts("quarrent/joinFamily") - joinsBefore, row.joins ? 1u : 0u);
    if (row.joins) {
      ASSERT_TRUE(card());
      EXPECT_EQ(card()->groupInfo()->_id, 42);
      EXPECT_TRUE(card()->groupInfo()->member(7)) << "the card of the group joined";
    } else {
      EXPECT_FALSE(card());
      EXPECT_EQ(shownToasts(), std::vector<std::string>{"获取群组信息失败，请重新尝试"});
      advance(3);
    }
  }
}

TEST_F(JoinFamilyTest, CodesAsScannedAndAsTyped) {
  // A scanned code with letters never reaches the service.
  auto reader = scan();
  reader->deliver({ui::QrSymbol::fromText("QR-Code", "12ab")});
  EXPECT_FALSE(join_->reader());
  EXPECT_EQ(reader->stops(), 1);
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"获取群组信息失败，请重新尝试"});
  advance(3);
  // Neither does data that is no text.
  reader = scan();
  reader->deliver({ui::QrSymbol::make("QR-Code", Bytes{0xff, 0x31})});
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"获取群组信息失败，请重新尝试"});
  advance(3);
  EXPECT_EQ(server_.requestCount(), 0u);
  // An empty field asks for a code.
  ASSERT_TRUE(tap(*join_->submitButton()));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"请输入验证码"});
  advance(3);
  // Typed codes go as typed, by the button or by Return in the field; an
  // invalid one keeps the text.
  struct Case {
    const char* typed;
    fakes::ScriptedReply reply;
    std::string toast;
    bool byReturn = false;
  };
  const std::vector<Case> cases = {
      {"12ab", code(12012), "验证码无效"},
      {"   ", code(12345), "获取群组信息失败，请重新尝试"},
      {"1", fakes::ScriptedReply::raw(200, "<html/>", "text/html"), "获取群组信息失败，请重新尝试"},
      {"4455", code(12012), "验证码无效", true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.typed);
    join_->codeTextField()->setText("");
    server_.enqueue(kBase + "quarrent/peekFamily", c.reply);
    if (c.byReturn) {
      ASSERT_TRUE(tap(*join_->codeTextField()));
      typeKeys(c.typed);
      pressKey("Return");
    } else {
      type(c.typed);
    }
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
    EXPECT_EQ(unordered(server_.requests().at(i).v2Params), unordered(Json{{"code", c.typed}}));
    EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(join_->codeTextField()->text(), c.typed);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(join_->view().get()) &&
                 ui::ProgressHUD::HUDForView(join_->view().get())->mode() != ui::ProgressHUD::Mode::Text);
    advance(3);
  }
}

TEST_F(JoinFamilyTest, WhatNoCodeIsTypedWithIsRefusedWithTheNoticeAndTheRestGoesAsTyped) {
  // Pasted into the code: a tab, a line break or any character that shows
  // nothing (a joiner between digits too) is left out and a notice says so
  // (never a blank inside the code), what the field held kept; what is left
  // goes to the service as it stands, and its answer is said.
  struct Row {
    const char* name;
    std::string pasted;
    std::string kept;
    std::string held = "";
  };
  const std::vector<Row> rows = {
      {"a tab", "12\t3456", "123456"},
      {"a line break", "12\n3456", "123456"},
      {"CR LF", "12\r\n3456", "123456"},
      {"a zero-width space", "12\u200B3456", "123456"},
      {"a byte order mark", "\uFEFF123456", "123456"},
      {"a joiner between digits", "90\u200D7738", "907738"},
      {"a joiner after what the field held", "\u200D7738", "907738", "90"},
      {"a non-joiner between letters", "ab\u200Ccd", "abcd"},
      {"a left-to-right mark", "\u200E907738", "907738"},
      {"a variation selector", "9\uFE0F07738", "907738"},
      {"a control character", "90\u00077738", "907738"},
  };
  const auto notices = std::make_shared<platform::RecordingTextToast>();
  const auto shown = platform::textToast();
  platform::setTextToast(notices);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    join_->codeTextField()->setText("");
    ASSERT_TRUE(tap(*join_->codeTextField()));
    typeKeys(row.held);
    const size_t said = notices->shown().size();
    platform::generalPasteboard()->setString(row.pasted);
    pressKey("Ctrl+V");
    EXPECT_EQ(join_->codeTextField()->text(), row.kept);
    EXPECT_EQ(notices->shown().size(), said + 1) << "left out without a word";
    server_.enqueue(kBase + "quarrent/peekFamily", code(12012));
    pressKey("Return");
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
    EXPECT_EQ(unordered(server_.requests().at(i).v2Params), unordered(Json{{"code", row.kept}}));
    EXPECT_EQ(shownToasts(), std::vector<std::string>{"验证码无效"});
    advance(3);
  }
  // Blanks typed go as typed.
  join_->codeTextField()->setText("");
  server_.enqueue(kBase + "quarrent/peekFamily", code(12012));
  type("12 3456");
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  EXPECT_EQ(unordered(server_.requests().at(rows.size()).v2Params), unordered(Json{{"code", "12 3456"}}));
  platform::setTextToast(shown);
}

// What is said about the code lies clear of the code and its button, in
// the languages whose answers take two lines or more.
TEST_F(JoinFamilyTest, AnswersAboutTheCodeCoverNeitherTheCodeNorItsButton) {
  struct Answer {
    const char* name;
    std::vector<std::pair<std::string, fakes::ScriptedReply>> replies;  // none: an empty code
  };
  const std::vector<Answer> answers = {
      {"no code", {}},
      {"an invalid code", {{"quarrent/peekFamily", code(12012)}}},
      {"no group read", {{"quarrent/peekFamily", fakes::ScriptedReply::raw(200, "<html/>", "text/html")}}},
      {"a refused join",
       {{"quarrent/peekFamily", peeked(60)}, {"quarrent/joinFamily", code(12003)}}},
  };
  const std::string language = platform::currentLanguage();
  for (const char* tongue : {"zh-Hans", "en", "de", "ru", "th", "hi", "ja"}) {
    SCOPED_TRACE(tongue);
    ASSERT_TRUE(platform::setLanguage(tongue));
    for (const Answer& answer : answers) {
      SCOPED_TRACE(answer.name);
      logInMessaging();
      MVIMDataManager::sharedManager()->setGroups(nullptr);
      for (const auto& [path, reply] : answer.replies) server_.setDefault(kBase + path, reply);
      join_->codeTextField()->setText("");
      if (answer.replies.empty()) {
        ASSERT_TRUE(tap(*join_->submitButton()));
      }
      else type("123456");
      ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
      const auto hud = ui::ProgressHUD::HUDForView(join_->view().get());
      ASSERT_TRUE(hud);
      ASSERT_EQ(hud->mode(), ui::ProgressHUD::Mode::Text);
      const ui::Rect said = hud->convertRect(hud->panelRect(), nullptr);
      for (const auto& part : {ui::ViewPtr(join_->codeTextField()), ui::ViewPtr(join_->submitButton())}) {
        const ui::Rect place = part->convertRect(part->bounds(), nullptr);
        EXPECT_FALSE(said.intersects(place)) << shownToasts().front() << " covers " << part->identifier();
      }
      EXPECT_TRUE(join_->view()->convertRect(join_->view()->bounds(), nullptr).contains(said)) << "said off the screen";
      advance(8);
    }
  }
  ASSERT_TRUE(platform::setLanguage(language));
}

TEST_F(JoinFamilyTest, JoiningLoadsAppendsAndOpensTheCard) {
  logInMessaging();
  struct Case {
    const char* name;
    bool cached;  // a cached list exists
    fakes::ScriptedReply joined;
    std::optional<fakes::ScriptedReply> loaded;
    std::string toast;  // empty: the card opens
  };
  const Json loadedGroup = group(50, "Home", "g50", Json::array({member(7, "me", "Ann")}));
  const std::vector<Case> cases = {
      {"join refused", true, code(12345), std::nullopt, "获取群组信息失败"},
      {"load failed", true, ok(), code(12345), "获取群组信息失败"},
      {"load without a group", true, ok(), ok(), "获取群组信息失败"},
      {"joined with a cached list", true, ok(), ok(loadedGroup), ""},
      {"joined without a cached list", false, ok(), ok(loadedGroup), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cached) cache({group(41, "Other", "g41", nullptr)});
    else MVIMDataManager::sharedManager()->setGroups(nullptr);
    if (!join_ || nav_->topViewController() != join_) {
      join_ = ui::make<JoinFamilyViewController>();
      nav_->setViewControllers({nav_->viewControllers().front(), join_}, false);
      settle();
    }
    const size_t before = server_.requestCount();
    server_.enqueue(kBase + "quarrent/peekFamily", peeked(50));
    server_.enqueue(kBase + "quarrent/joinFamily", c.joined);
    if (c.loaded) server_.enqueue(kBase + "quarrent/loadFamily", *c.loaded);
    join_->codeTextField()->setText("");
    type("123456");
    ASSERT_TRUE(waitFor([&] { return card() != nullptr || !shownToasts().empty(); }));
    EXPECT_EQ(server_.requestCount() - before, c.loaded ? 3u : 2u);
    EXPECT_EQ(unordered(server_.requests().at(before + 1).v2Params),
              unordered(Json{{"member_id", 7}, {"family_id", 50}, {"member_name", "Ann"}, {"groupId", "g50"}}));
    auto cached = MVIMDataManager::sharedManager()->groups();
    if (c.toast.empty()) {
      ASSERT_TRUE(card());
      EXPECT_EQ(card()->groupInfo()->_id, 50);
      EXPECT_EQ(stack().size(), 2u);
      if (c.cached) {
        ASSERT_TRUE(cached);
        ASSERT_EQ(cached->size(), 2u);
        EXPECT_EQ(cached->back(), card()->groupInfo());
      } else {
        EXPECT_FALSE(cached);
      }
    } else {
      EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
      ASSERT_TRUE(cached);
      EXPECT_EQ(cached->size(), 1u);
      advance(3);
    }
  }
}

}  // namespace
}  // namespace family_screens
