// SPDX-License-Identifier: GPL-3.0-or-later
// The rights page of a socket: the shared-account list only when someone
// shares, the share code read back from the QR symbol, removals done on the
// socket then in the cloud (each completing on its own account's row), and
// giving up the main account.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/MVNetUtil.h"
#include "platform/Strings.h"
#include "socket/screens/AuthorizeViewController.h"
#include "socket/screens/SocketAirChoice.h"
#include "socket/screens/SocketScreenFixture.h"
#include "support/qt/QrSymbols.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/AlertView.h"

namespace authorize_screen_test {

using namespace socket_screens;
using fakes::FakeSocketService;
using Answer = FakeSocketService::Answer;
using Timing = FakeSocketService::Timing;

// Builds the list that loadDeviceUsers answers with. Each token is "ut-" plus the name, so
// users({"Bo"}) gives user_token "ut-Bo", and a test can tell from a later call which row it was
// about.
Json users(std::vector<std::string> names) {
  Json list = Json::array();
  for (const auto& n : names) list.push_back({{"group", 2}, {"user_token", "ut-" + n}, {"user_name", n}});
  return list;
}

class AuthorizeScreenTest : public SocketScreenTest {
 protected:
  // The reply is queued before the page is shown, because showing the page is what asks for the
  // users. It returns once the page has handled the answer, good or bad, so the tests of failed
  // lists can use it too.
  void open(fakes::ScriptedReply usersReply) {
    socket_ = storeSocket("tok-01", "Desk");
    server_.enqueue(kCloud + "loadDeviceUsers", std::move(usersReply));
    page_ = ui::make<AuthorizeViewController>();
    page_->setSocket(socket_);
    showOnStack(page_);
    ASSERT_TRUE(waitFor([&] { return page_->usersAnswered(); }));
  }
  // Reads the page's own account list in its order. An account without a name comes out as an
  // empty string, so the size still equals the number of accounts.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& u : page_->accountList()) out.push_back(u->_user_name.value_or(""));
    return out;
  }
  // May be null as long as nothing has been asked of the socket, so callers check it or fetch it
  // after the first request.
  std::shared_ptr<FakeSocketService> service() { return mqttOf("tok-01"); }

  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  std::shared_ptr<AuthorizeViewController> page_;
};

TEST_F(AuthorizeScreenTest, NobodySharesNoList) {
  open(v2(10000, Json::array()));
  EXPECT_FALSE(page_->tableView());
  EXPECT_EQ(page_->codeBtn()->currentTitle(), "点击生成二维码");
  EXPECT_EQ(page_->navigationItem().title(), "权限管理");
  const auto sent = sentTo("loadDeviceUsers");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["device_token"], "tok-01");
}

TEST_F(AuthorizeScreenTest, ThePageShowsItsTextsWholeInBothLanguages) {
  for (const char* code : {"zh-Hans", "en"}) {
    SCOPED_TRACE(code);
    // Set before open() builds the page, so that the captions are made in this language.
    ASSERT_TRUE(platform::setLanguage(code));
    open(v2(10000, users({"Bo"})));
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{});
  }
  // Back to Chinese, since the other tests here compare captions and toasts with Chinese text.
  platform::setLanguage("zh-Hans");
}

TEST_F(AuthorizeScreenTest, TheQrSymbolCarriesTheSocketsOwnToken) {
  open(v2(10000, Json::array()));
  // The cloud's reply names another device_token on purpose: the symbol must carry the token of
  // the socket the page was given, and take only the code, remote_id and wifi_name from the reply.
  server_.enqueue(kCloud + "buildAuthCode",
                  v2(10000, {{"device_token", "someone-else"}, {"code", "C-77"}, {"remote_id", "5"}, {"wifi_name", "home"}}));
  tap(*page_->codeBtn());
  // Checked before the loop runs again, so this is the waiting state: the button is blank and
  // cannot ask for a second code.
  EXPECT_FALSE(page_->codeBtn()->isEnabled());
  EXPECT_EQ(page_->codeBtn()->currentTitle(), "");
  ASSERT_TRUE(waitFor([&] { return !page_->codeBtn()->currentImage().isNull(); }));
  const auto symbols = testing_support::readQrSymbols(page_->codeBtn()->currentImage());
  ASSERT_EQ(symbols.size(), 1u);
  // The symbol's text is Base64 around a JSON object, so it is decoded to bytes before it is
  // parsed.
  const auto bytes = MVNetUtil::base64Decode(symbols[0]);
  ASSERT_TRUE(bytes);
  const Json code = Json::parse(std::string(bytes->begin(), bytes->end()));
  EXPECT_EQ(code["device_token"], "tok-01");
  EXPECT_EQ(code["code"], "C-77");
  EXPECT_EQ(code["remote_id"], "5");
  EXPECT_EQ(code["wifi_name"], "home");
  EXPECT_EQ(sentTo("buildAuthCode")[0]["device_token"], "tok-01");
  saveSnapshot("socket-share-code.png");
}

// Each step of the page that asks the socket cloud says in one line, the
// same for all, that the cloud failed: refused, or the connection dropped.
// A failed code leaves the button blank and disabled.
TEST_F(AuthorizeScreenTest, EachCloudStepThatFailsSaysSoAndAFailedCodeLeavesTheButtonBlank) {
  // The body is that of a successful reply, so only the broken connection can make the step fail.
  // The same reply serves both the list and the code request.
  fakes::ScriptedReply dropped = v2(10000, users({"Bo"}));
  dropped.abortMidway = true;
  struct Row {
    const char* name;
    fakes::ScriptedReply users;
    std::optional<fakes::ScriptedReply> code;  // then a code is asked for
  };
  const std::vector<Row> rows = {
      {"the list refused", v2(10010), std::nullopt},
      {"the list's connection dropped", dropped, std::nullopt},
      {"the code refused", v2(10000, Json::array()), v2(10010)},
      {"the code's connection dropped", v2(10000, Json::array()), dropped},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    open(row.users);
    if (row.code) {
      // The empty list was answered without a toast, so the one awaited below can only come from
      // the code request.
      EXPECT_EQ(toasts(*page_->view()), std::vector<std::string>{});
      server_.enqueue(kCloud + "buildAuthCode", *row.code);
      // The request count runs on through the rows: the last row starts at 1, left by the row
      // before, and waits for 2.
      const size_t before = requestsTo("buildAuthCode");
      tap(*page_->codeBtn());
      ASSERT_TRUE(waitFor([&] { return requestsTo("buildAuthCode") == before + 1 && !toasts(*page_->view()).empty(); }));
      EXPECT_FALSE(page_->codeBtn()->isEnabled());
      EXPECT_EQ(page_->codeBtn()->currentTitle(), "");
      EXPECT_TRUE(page_->codeBtn()->currentImage().isNull());
      EXPECT_EQ(page_->codeBtn()->backgroundColor(), AuthorizeViewController::disabledBoxColor()) << "drawn live";
    } else {
      // The users' answer being handled does not yet mean that the toast is up, so it is awaited
      // separately.
      ASSERT_TRUE(waitFor([&] { return !toasts(*page_->view()).empty(); }));
      EXPECT_FALSE(page_->tableView()) << "no list shown";
    }
    EXPECT_EQ(toasts(*page_->view()), std::vector<std::string>{kCloudFailed});
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{});
    advance(3);
  }
}

TEST_F(AuthorizeScreenTest, RemovalsNeedTheSocketThenTheCloudAndFindTheirOwnRow) {
  open(v2(10000, users({"Bo", "Cy", "Di"})));
  ASSERT_TRUE(page_->tableView());
  EXPECT_EQ(names(), (std::vector<std::string>{"Bo", "Cy", "Di"}));

  // The socket refuses: nothing goes to the cloud.
  std::shared_ptr<FakeSocketService> socketSide;
  // Set before the first removal, because the fake service is made only when the page first talks
  // to the socket. That is also why service() is fetched after the removal.
  prepare = [](FakeSocketService& made) { made.setAnswer("deleteAccount", Answer{-1, Timing::Deferred}); };
  deleteRow(*page_->tableView(), ui::IndexPath::forRow(0, 0));
  runUntilIdle();
  socketSide = service();
  ASSERT_TRUE(socketSide);
  ASSERT_EQ(socketSide->callsOf("deleteAccount").size(), 1u);
  EXPECT_EQ(socketSide->callsOf("deleteAccount")[0].arguments["userToken"], "ut-Bo");
  // The toast is the same whichever side refuses, so the number of deleteUser requests is what
  // shows how far a removal got: 0 here, 1 when the cloud is the one that refuses.
  EXPECT_EQ(requestsTo("deleteUser"), 0u);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bo", "Cy", "Di"}));
  EXPECT_EQ(toasts(*page_->view()), std::vector<std::string>{"删除失败"});
  advance(3);

  // "Already done" from the cloud is a failure here.
  socketSide->setAnswer("deleteAccount", Answer{0, Timing::Deferred});
  server_.enqueue(kCloud + "deleteUser", v2(10010));
  deleteRow(*page_->tableView(), ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(waitFor([&] { return !toasts(*page_->view()).empty(); }));
  EXPECT_EQ(requestsTo("deleteUser"), 1u);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bo", "Cy", "Di"}));
  EXPECT_EQ(toasts(*page_->view()), std::vector<std::string>{"删除失败"});
  advance(3);

  // Di's removal is slow on the socket; Bo's completes in between (the
  // spinner of the first removal covers the list, so the second is asked of
  // the page directly).
  socketSide->queueAnswer("deleteAccount", Answer{0, Timing::Delayed, 2000});
  server_.enqueue(kCloud + "deleteUser", v2(10000));
  server_.enqueue(kCloud + "deleteUser", v2(10000));
  deleteRow(*page_->tableView(), ui::IndexPath::forRow(2, 0));
  // Bo leaves while Di's removal is under way, which moves Di from row 2 to row 1. A completion
  // that trusted the row number it started with would miss Di in the shorter list, so the row has
  // to be found by its account.
  page_->deleteAccount(0);
  ASSERT_TRUE(waitFor([&] { return names().size() == 2; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Cy", "Di"}));
  // Lets the 2000 ms of Di's answer pass.
  advance(2);
  ASSERT_TRUE(waitFor([&] { return names().size() == 1; }));
  EXPECT_EQ(names(), std::vector<std::string>{"Cy"});
  const auto calls = socketSide->callsOf("deleteAccount");
  ASSERT_GE(calls.size(), 2u);
  // The socket's calls are in the order they were asked, Di then Bo, although they completed the
  // other way round. The two earlier calls, both for Bo, come before them.
  EXPECT_EQ(calls[calls.size() - 2].arguments["userToken"], "ut-Di");
  EXPECT_EQ(calls.back().arguments["userToken"], "ut-Bo");
  const auto sent = sentTo("deleteUser");
  EXPECT_EQ(sent.back()["device_token"], "tok-01");
}

TEST_F(AuthorizeScreenTest, GivingUpTheMainAccountNeedsBothSides) {
  open(v2(10000, Json::array()));
  // Cancelling changes nothing.
  page_->ripAccount();
  auto alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "确定解除主账号权限吗？");
  answerAlert(0);
  runUntilIdle();
  // No service at all is as good as one without calls: either way the socket was asked nothing.
  EXPECT_TRUE(service() == nullptr || service()->callsOf("deleteMainAccount").empty());

  // The cloud refuses: the socket stays on the phone.
  page_->ripAccount();
  // No deleteUser reply has been queued at this point, so this attempt fails at the cloud after
  // the socket was asked.
  answerAlert(1);
  ASSERT_TRUE(waitFor([&] { return !toasts(*page_->view()).empty(); }));
  EXPECT_EQ(requestsTo("deleteUser"), 1u);
  EXPECT_EQ(store().getLocalWiFiSocketList().size(), 1u);
  EXPECT_EQ(toasts(*page_->view()), std::vector<std::string>{"解除主账号失败"});
  advance(3);

  server_.enqueue(kCloud + "deleteUser", v2(10000));
  page_->ripAccount();
  answerAlert(1);
  // The socket leaves the phone's store only after both sides agreed, so an empty store marks the
  // end of the whole sequence.
  ASSERT_TRUE(waitFor([&] { return store().getLocalWiFiSocketList().empty(); }));
  settle();
  const auto sent = sentTo("deleteUser").back();
  EXPECT_EQ(sent["device_token"], "tok-01");
  ASSERT_FALSE(posted("updateRemoteList").empty());
  EXPECT_EQ(stack(), std::vector<std::string>{"ViewController"});
  // One call for each confirmed attempt, including the one the cloud then refused, and none for
  // the cancelled one.
  EXPECT_EQ(service()->callsOf("deleteMainAccount").size(), 2u);
}

}  // namespace authorize_screen_test
