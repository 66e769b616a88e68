// SPDX-License-Identifier: GPL-3.0-or-later
// The gold-coin task page: rows marked from the pending list and the
// service, the balance, the gift, sign-up and share tasks, the exchange gate,
// the product pictures, the shop routing and the account number mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "account/BuyLinks.h"
#include "account/MVDoVavUtil.h"
#include "account/MVUser.h"
#include "account/NotSubmitTaskList.h"
#include "account/screens/AccountImageNames.h"
#include "account/screens/AccountScreenFixture.h"
#include "account/screens/ConvertViewController.h"
#include "account/screens/RegisterViewController.h"
#include "account/screens/TaskIndexViewController.h"
#include "account/screens/TaskWebViewController.h"
#include "app/screens/ADViewController.h"
#include "fakes/ServiceFakes.h"
#include "platform/Analytics.h"
#include "platform/ProjectConstants.h"
#include "platform/ShareService.h"
#include "platform/Strings.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/ShareOutcome.h"

namespace {

using namespace account_screens;
using Page = TaskIndexViewController;

const std::string kTaskBase = "/mqir/mvtt/";
const std::string kGold = kTaskBase + "task/get_gold";
const std::string kProducts = kTaskBase + "task/get_products";
const std::string kCompleted = kTaskBase + "task/get_completed_tasks";
const std::string kFirstGold = kTaskBase + "task/get_first_gold";

// The list's order, not the id, gives a product its index: 0 is the socket at 500 coins, 1 the
// audio accessory at 800. The progress, tag and exchange checks below count on these positions and
// prices.
const Json kProductList = Json::array({Json{{"id", 2}, {"brief", "智能插座"}, {"gold", 500}},
                                       Json{{"id", 1}, {"brief", "音频配件"}, {"gold", 800}}});

class TaskPageTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    // The page's texts are written in Chinese: they read as written in simplified Chinese.
    platform::setLanguage("zh-Hans");
    AccountScreenTest::SetUp();
    platform::setAnalytics(analytics_);
    platform::setShareService(share_);
    // By default just web links can be opened. A test that wants a shop's application adds its
    // scheme, and one without a browser passes an empty set.
    opener()->setOpenableSchemes({"http", "https"});
  }
  void TearDown() override {
    platform::setShareService(nullptr);
    platform::setAnalytics(nullptr);
    AccountScreenTest::TearDown();
  }
  // Looks up the installed opener on each call, and gives null if it is not the fake. It can be
  // used once the base class has set up the platform.
  ui::test::FakeUrlOpener* opener() { return dynamic_cast<ui::test::FakeUrlOpener*>(platform::urlOpener().get()); }
  // Logs in without any request. The number goes both into the user record and under "user_id" in
  // the defaults, which are separate stores. A userId of 0 stands for an account whose number has
  // not been mapped yet.
  void login(int64_t userId) {
    auto user = std::make_shared<MVUser>();
    user->_id = "u-17";
    user->_user_id = userId;
    user->_email = "ann@example.org";
    user->_token = "tok-17";
    EXPECT_TRUE(store().login(user));
    EXPECT_TRUE(platform::UserDefaults::standard().setInteger("user_id", userId));
  }
  // Puts a task on the pending list without an account number. It must run before make(), since
  // the page reads the list while loading its view.
  static void keep(uint64_t taskId, int32_t gold) {
    MVTask task;
    task._task_id = taskId;
    task._gold = gold;
    task._brief = "pending";
    NotSubmitTaskList::append(task);
  }
  // Makes the page and loads its view: the pending list is read at once.
  void make(fakes::ScriptedReply completed, fakes::ScriptedReply gold, fakes::ScriptedReply products = v2(10000, kProductList)) {
    // The three answers are queued before the view loads, so they are ready whenever the page
    // asks. make() stops short of showing the page, which lets a test look at it before the
    // answers are in.
    server_.enqueue(kCompleted, std::move(completed));
    server_.enqueue(kGold, std::move(gold));
    server_.enqueue(kProducts, std::move(products));
    page_ = std::dynamic_pointer_cast<Page>(ui::Storyboard::instantiate("more", "TaskIndexViewController"));
    ASSERT_TRUE(page_) << "\"TaskIndexViewController\" of \"more\" is not the task page";
    page_->view();
  }
  // Shows the made page and waits for its three first answers.
  void showAndWait() {
    showOnStack(page_);
    ASSERT_TRUE(waitFor([&] { return !page_->isLoading() && !spinnerShown(*page_->view()); }));
  }
  void open(fakes::ScriptedReply completed, fakes::ScriptedReply gold) {
    make(std::move(completed), std::move(gold));
    showAndWait();
  }
  // viewWithTag gives a plain pointer, so shared_from_this turns it into an owning one before the
  // cast. The row must contain a view with the action tag, because the result is used without a
  // check.
  std::shared_ptr<ui::Button> action(const ui::ViewPtr& row) {
    return std::dynamic_pointer_cast<ui::Button>(row->viewWithTag(Page::kActionTag)->shared_from_this());
  }
  // Returns false when no view under the root has the tag. It settles before returning, so a
  // screen pushed by the tap is already on top when the caller looks.
  bool tapButton(const ui::ViewPtr& root, int tag) {
    auto* view = root->viewWithTag(tag);
    if (!view) return false;
    const bool ok = tap(*view);
    settle();
    return ok;
  }
  std::vector<std::string> shownToasts() { return toasts(*page_->view()); }
  // Returns the events recorded after a count taken earlier: with five events and from = 3 it
  // gives the last two. The minimum keeps a count beyond the end from passing the list's end and
  // gives an empty result.
  std::vector<platform::AnalyticsEvent> eventsSince(size_t from) {
    auto all = analytics_->events();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<fakes::FakeShareService> share_ = std::make_shared<fakes::FakeShareService>();
  std::shared_ptr<Page> page_;
};

TEST_F(TaskPageTest, RowsComeFromThePendingListThenFromTheCompletedTasks) {
  struct Case {
    const char* name;
    bool loggedIn;
    bool pendingGift;
    fakes::ScriptedReply completed;
    bool gift, signUp, share;
    double signUpHeight;
    bool signUpMarker;
  };
  // A refused service leaves just the pending tasks to mark rows. A proper list without task 2
  // folds the sign-up row to height 0 for a logged-in user, but not when logged out. An object in
  // place of a list marks nothing and leaves the row at 54.
  const std::vector<Case> cases = {
      {"logged out, pending gift, service refused", false, true, v2(10001), true, false, false, 54, true},
      {"logged out, nothing done", false, false, v2(10000, Json::array()), false, false, false, 54, true},
      {"signed up and shared", true, false,
       v2(10000, Json::array({Json{{"task_id", 2}}, Json{{"task_id", 3}}})), false, true, true, 54, true},
      {"logged in without sign-up task", true, false, v2(10000, Json::array({Json{{"task_id", 1}}})), true, false,
       false, 0, true},
      {"completed tasks not a list", true, false, v2(10000, Json{{"task_id", 2}}), false, false, false, 54, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey(NotSubmitTaskList::kKey));
    // Sets the login state both ways, because the store keeps its user from one case to the next.
    if (c.loggedIn) login(55); else EXPECT_TRUE(store().logout());
    if (c.pendingGift) keep(1, 30);
    open(c.completed, v2(10000, 700));
    EXPECT_EQ(Page::isDone(*page_->firstTaskView()), c.gift);
    EXPECT_EQ(Page::isDone(*page_->registerTaskView()), c.signUp);
    EXPECT_EQ(Page::isDone(*page_->sharedTaskView()), c.share);
    // The download row is not done in any of these cases, whatever the service reports.
    EXPECT_FALSE(Page::isDone(*page_->downloadTaskView()));
    EXPECT_EQ(page_->registerTaskViewHeight(), c.signUpHeight);
    // The marker is expected even in the case where the row is folded: height 0 hides the row but
    // does not remove its parts.
    EXPECT_EQ(page_->registerTaskView()->viewWithTag(Page::kMarkerTag) != nullptr, c.signUpMarker);
    // A pending gift's marker goes; one the service reports stays.
    EXPECT_EQ(page_->firstTaskView()->viewWithTag(Page::kMarkerTag) == nullptr, c.pendingGift);
    // The service's balance replaces the local sum. In the first case the pending 30 coins are not
    // added to the 700.
    EXPECT_EQ(page_->goldLabel()->text(), "已有700金币");
  }
  saveSnapshot("task-page.png");
}

TEST_F(TaskPageTest, TheBalanceShowsThePendingSumThenTheServices) {
  keep(1, 30);
  keep(3, 20);  // a pending share adds its coins and marks no row
  // Uses make() rather than open(), so the label can be read while it still shows the local sum of
  // 30 + 20 = 50.
  make(v2(10001), v2(10000, 640));
  EXPECT_EQ(page_->title(), "遥控配件兑换");
  EXPECT_EQ(page_->goldLabel()->text(), "已有50金币");
  EXPECT_EQ(store().curUserGold(), 50);
  EXPECT_FALSE(Page::isDone(*page_->sharedTaskView()));
  showAndWait();
  // The answer replaces the 50 pending coins and is not added to them, which would give 690.
  EXPECT_EQ(page_->goldLabel()->text(), "已有640金币");
  EXPECT_EQ(store().curUserGold(), 640);
  // A failed balance request shows 0 at the next appearance.
  server_.enqueue(kGold, v2(10001));
  // Calls the appearance hook directly, which asks for the balance again. The refusal must show 0
  // and not keep the earlier 640.
  page_->viewWillAppear(false);
  ASSERT_TRUE(waitFor([&] { return !spinnerShown(*page_->view()); }));
  EXPECT_EQ(page_->goldLabel()->text(), "已有0金币");
}

TEST_F(TaskPageTest, NoCoinsShowTheEmptyPicturesAndProgress) {
  open(v2(10001), v2(10000, 0));
  ASSERT_EQ(page_->productList().size(), 2u);
  EXPECT_TRUE(page_->productImage(0)->image().sameAs(ui::Image::named(account::images::kSocketEmpty)));
  EXPECT_TRUE(page_->productImage(1)->image().sameAs(ui::Image::named(account::images::kAudioEmpty)));
  EXPECT_EQ(page_->progressImage(0)->progress(), 0.0F);
  EXPECT_EQ(page_->progressImage(1)->progress(), 0.0F);
  // Setting the balance redraws pictures and bars at once, with no request. Progress is coins
  // divided by price: 400 / 500 = 0.8 for the socket and 400 / 800 = 0.5 for the audio accessory.
  page_->setGold(400);
  EXPECT_TRUE(page_->productImage(0)->image().sameAs(ui::Image::named(account::images::kSocketCoins)));
  EXPECT_TRUE(page_->productImage(1)->image().sameAs(ui::Image::named(account::images::kAudioCoins)));
  EXPECT_FLOAT_EQ(page_->progressImage(0)->progress(), 0.8F);
  EXPECT_FLOAT_EQ(page_->progressImage(1)->progress(), 0.5F);
  // 900 / 500 would be 1.8, so this shows that the bar is capped at 1.
  page_->setGold(900);
  EXPECT_FLOAT_EQ(page_->progressImage(0)->progress(), 1.0F);
}

TEST_F(TaskPageTest, AFailedProductListShowsTheToastAndKeepsSayingSo) {
  struct Case {
    const char* name;
    fakes::ScriptedReply products;
  };
  // The two failures arrive differently, one as an accepted answer whose data is no list and one
  // as an HTTP error, but must look the same to the user.
  const std::vector<Case> cases = {{"no list", v2(10000, Json{{"id", 2}})},
                                   {"no service", fakes::ScriptedReply::raw(500, "down")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls make() and showAndWait() separately because open() has no parameter for the products'
    // answer.
    make(v2(10001), v2(10000, 5), c.products);
    showAndWait();
    EXPECT_TRUE(page_->productList().empty());
    EXPECT_EQ(shownToasts(), std::vector<std::string>{"获取可兑换商品列表失败"});
    // After the toast the products' place says what failed, not nothing.
    advance(2.5);
    EXPECT_TRUE(shownToasts().empty());
    auto note = LoadFailureView::shownOver(*page_->productView());
    ASSERT_TRUE(note) << "the products' place is left blank";
    EXPECT_EQ(note->failureLabel()->text(), "获取可兑换商品列表失败");
    EXPECT_EQ(note->retryLabel()->text(), "重新打开此页面可再试一次");
    // The note fills the whole place of the products, so no blank part is left around it.
    EXPECT_EQ(note->frame(), page_->productView()->bounds());
    saveSnapshot(std::string("task-page-") + (c.products.status == 500 ? "no-service" : "no-list") + ".png");
  }
}

TEST_F(TaskPageTest, TheGiftIsCreditedOnlyWhenTheServiceGaveIt) {
  struct Case {
    const char* name;
    fakes::ScriptedReply gift;
    fakes::ScriptedReply complete;  // unused when the gift fails
    bool done;
    int32_t balance;
    std::string toast;
    size_t completes;
  };
  // The gift and the task record are two requests. With both accepted, 100 + 40 = 140 and the row
  // is done. With the record refused, the 40 coins still count but the row stays open. With the
  // gift refused, the balance stays at 100 and no record is sent.
  const std::vector<Case> cases = {
      {"gift and task accepted", v2(10000, Json{{"gold", 40}, {"average", 35}}), v2(10000), true, 140,
       "获得随机奖励+40\n今日玩家均值35", 1},
      {"task refused", v2(10000, Json{{"gold", 40}, {"average", 35}}), v2(10001), false, 140, "领取金币失败，请重试", 1},
      {"gift refused", v2(10001), v2(10000), false, 100, "领取金币失败，请重试", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case's words have been read (they would follow to this page).
    advance(5);
    // With an account number the gift is reported to the service at once. Without one it would go
    // to the pending list, as the next test shows.
    login(55);
    open(v2(10001), v2(10000, 100));
    const size_t events = analytics_->events().size();
    // The server keeps the requests of earlier cases, so the check below compares the difference
    // and not the total.
    const size_t completesBefore = requestsTo(kCompletePath).size();
    server_.enqueue(kFirstGold, c.gift);
    server_.enqueue(kCompletePath, c.complete);
    ASSERT_TRUE(tap(*action(page_->firstTaskView())));
    // The gift's toast, then the task's refusal in its place when it is
    // refused: one toast shows at a time.
    ASSERT_TRUE(waitFor([&] {
      const auto shown = shownToasts();
      return shown.size() == 1 && shown.back() == c.toast && !spinnerShown(*page_->view()) &&
             Page::isDone(*page_->firstTaskView()) == c.done;
    }));
    EXPECT_EQ(eventsSince(events), (std::vector<platform::AnalyticsEvent>{
                                       {"做任务", "点击领取大礼包", "task_mainpage_doing_big_gift_click"}}));
    EXPECT_EQ(Page::isDone(*page_->firstTaskView()), c.done);
    EXPECT_EQ(store().curUserGold(), c.balance);
    EXPECT_EQ(shownToasts().back(), c.toast);
    EXPECT_EQ(requestsTo(kCompletePath).size() - completesBefore, c.completes);
    if (c.completes) {
      ASSERT_FALSE(requestsTo(kCompletePath).empty());
      const Json sent = requestsTo(kCompletePath).back().v2Params.value_or(Json());
      EXPECT_EQ(sent["task_id"], 1);
      EXPECT_EQ(sent["gold"], 40);
      EXPECT_EQ(sent["user_id"], 55);
    }
    // Holds for the refused task too: with an account number, a failed report is not kept for a
    // later try.
    EXPECT_TRUE(NotSubmitTaskList::tasks().empty());
    if (!c.done) {
      // The row stays active: a second tap asks the service again.
      const size_t asked = requestsTo(kFirstGold).size();
      server_.enqueue(kFirstGold, v2(10001));
      advance(5);  // the toasts have gone
      // The old toast has the same words as the one expected next. Unless it is gone first, the
      // wait below could succeed on it before the second answer arrives.
      ASSERT_TRUE(waitFor([&] { return shownToasts().empty(); }));
      ASSERT_TRUE(tap(*action(page_->firstTaskView())));
      ASSERT_TRUE(waitFor([&] { return shownToasts() == std::vector<std::string>{"领取金币失败，请重试"}; }));
      EXPECT_EQ(requestsTo(kFirstGold).size(), asked + 1);
    }
  }
}

TEST_F(TaskPageTest, AGiftWithoutAccountNumberGoesToThePendingList) {
  // The balance request fails as well, so the page starts from 0 and the 25 coins checked at the
  // end come from the gift alone.
  open(v2(10001), v2(10001));
  server_.enqueue(kFirstGold, v2(10000, Json{{"gold", 25}, {"average", 30}}));
  ASSERT_TRUE(tap(*action(page_->firstTaskView())));
  ASSERT_TRUE(waitFor([&] { return Page::isDone(*page_->firstTaskView()); }));
  const auto pending = NotSubmitTaskList::tasks();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]->_task_id, 1u);
  EXPECT_EQ(pending[0]->_gold, 25);
  // 0 marks a task with no account yet. The time is stamped when the task is queued, so a later
  // submission can still carry it.
  EXPECT_EQ(pending[0]->_user_id, 0);
  EXPECT_EQ(pending[0]->_brief, "首次任务大礼包");
  EXPECT_TRUE(pending[0]->_time.has_value());
  EXPECT_TRUE(requestsTo(kCompletePath).empty());
  EXPECT_EQ(store().curUserGold(), 25);
}

TEST_F(TaskPageTest, SigningUpFromThePageQueuesTheReward) {
  open(v2(10001), v2(10000, 10));
  const size_t events = analytics_->events().size();
  ASSERT_TRUE(tap(*action(page_->registerTaskView())));
  settle();
  // The delegate is taken from the screen the page has pushed, which proves that the page
  // connected it.
  auto signUp = std::dynamic_pointer_cast<RegisterViewController>(nav_->topViewController());
  ASSERT_TRUE(signUp);
  ASSERT_TRUE(signUp->delgate());
  EXPECT_EQ(eventsSince(events), (std::vector<platform::AnalyticsEvent>{
                                     {"做任务", "点击注册任务", "task_mainpage_doing_register_click"}}));
  // Back on the page, the next balance answer replaces the sum.
  server_.enqueue(kGold, v2(10000, 90));
  // Calls the delegate by hand in place of a real sign-up, so no registration request is needed.
  signUp->delgate()->didRegisterUserFinished();
  // Read before the queue runs again, while the local sum 10 + 300 = 310 still shows. The queued
  // answer of 90 replaces it afterwards.
  EXPECT_EQ(store().curUserGold(), 310);
  EXPECT_TRUE(Page::isDone(*page_->registerTaskView()));
  ASSERT_TRUE(waitFor([&] { return !page_->isLoading(); }));
  // Telling the delegate also brings the page back: the sign-up screen is no longer on top.
  EXPECT_EQ(nav_->topViewController(), page_);
  EXPECT_EQ(store().curUserGold(), 90);
  const auto pending = NotSubmitTaskList::tasks();
  // Nobody is logged in here, so the reward stays on the pending list instead of being sent.
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]->_task_id, 2u);
  EXPECT_EQ(pending[0]->_gold, 300);
  EXPECT_EQ(pending[0]->_brief, "注册送金币");
}

TEST_F(TaskPageTest, SharingCreditsOnlyAPostTheServiceConfirmed) {
  // Without an account number: only the toast.
  open(v2(10001), v2(10000, 10));
  ASSERT_TRUE(tap(*action(page_->sharedTaskView())));
  settle();
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"请先登录或注册"});
  EXPECT_FALSE(share_->received("postToMoments"));

  struct Case {
    const char* name;
    int response;
    bool done;
    int32_t balance;
  };
  // Response 200 credits the reward, 10 + 1000 = 1010. Both 0 and -2 leave the balance at 10, but
  // they differ in what the page says, as checked below.
  for (const Case& c : {Case{"posted", 200, true, 1010}, Case{"not available", 0, false, 10},
                        Case{"cancelled", -2, false, 10}}) {
    SCOPED_TRACE(c.name);
    // The last case's words have been read (they would follow to this page).
    advance(5);
    login(55);
    open(v2(10001), v2(10000, 10));
    // The fake share service is shared by the cases, so its calls are cleared to let the count of
    // one post hold for each.
    share_->clearCalls();
    share_->setMomentsResponseCode(c.response);
    server_.enqueue(kCompletePath, v2(10000));
    const size_t events = analytics_->events().size();
    const size_t completes = requestsTo(kCompletePath).size();
    ASSERT_TRUE(tap(*action(page_->sharedTaskView())));
    if (c.done) {
      ASSERT_TRUE(waitFor([&] { return Page::isDone(*page_->sharedTaskView()); }));
    } else {
      // Nothing on the page changes when a post is not confirmed, so the test waits for the call
      // itself. It then drains the queue, so that a reward credited late would still be caught.
      ASSERT_TRUE(waitFor([&] { return share_->received("postToMoments"); }));
      runUntilIdle();
    }
    const auto posts = share_->callsNamed("postToMoments");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].arguments["text"], Page::kShareText);
    EXPECT_EQ(posts[0].arguments["imageName"], "shared_logo.png");
    EXPECT_EQ(posts[0].arguments["link"], std::string(project::kShareLandingPage));
    EXPECT_EQ(Page::isDone(*page_->sharedTaskView()), c.done);
    EXPECT_EQ(store().curUserGold(), c.balance);
    // Without a sharing platform the page says that nothing was shared.
    const auto shown = toasts(*page_->view());
    // The notice appears once for response 0 and not at all for a cancelled post, since the user
    // already knows about the latter.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), platform::localized(ui::kNothingSharedText)),
              c.response == 0 ? 1 : 0);
    // The tap is recorded in each case, the finished share just after a confirmed post. Comparing
    // the full list also catches an event too many.
    std::vector<platform::AnalyticsEvent> expected = {{"做任务", "点击分享任务", "task_mainpage_doing_share_click"}};
    if (c.done) {
      expected.push_back({"做任务", "完成分享任务", "task_mainpage_doing_share_done"});
      ASSERT_FALSE(requestsTo(kCompletePath).empty());
      const Json sent = requestsTo(kCompletePath).back().v2Params.value_or(Json());
      EXPECT_EQ(sent["task_id"], 3);
      EXPECT_EQ(sent["gold"], 1000);
      EXPECT_EQ(sent["brief"], "分享app到朋友圈");
    } else {
      EXPECT_EQ(requestsTo(kCompletePath).size(), completes);
    }
    EXPECT_EQ(eventsSince(events), expected);
  }
}

TEST_F(TaskPageTest, TheOfferWallNeedsAnAccountNumber) {
  open(v2(10001), v2(10000, 10));
  ASSERT_TRUE(tap(*action(page_->downloadTaskView())));
  settle();
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"请先登录或注册"});
  EXPECT_EQ(nav_->topViewController(), page_);
  // Logs in while the page is already open. The next tap must go through without reopening it, so
  // the account number is looked up at the time of the tap.
  login(55);
  advance(3);
  const size_t events = analytics_->events().size();
  ASSERT_TRUE(tap(*action(page_->downloadTaskView())));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<TaskWebViewController>(nav_->topViewController()));
  EXPECT_EQ(eventsSince(events), (std::vector<platform::AnalyticsEvent>{
                                     {"做任务", "点击下载任务", "task_mainpage_doing_appdownload_click"}}));
}

TEST_F(TaskPageTest, TheExchangeOpensOnlyWithEnoughCoins) {
  // The balance equals the socket's price, so the refusal that follows can only be due to the
  // missing login.
  open(v2(10001), v2(10000, 500));
  // Logged out: nobody to exchange for.
  ASSERT_TRUE(tapButton(page_->productView(), Page::kConvertTag));
  EXPECT_EQ(shownToasts().back(), "请先登录或注册");
  login(55);
  advance(3);
  // One coin below the price of 500, so the toast must name a gap of 1.
  page_->setGold(499);
  ASSERT_TRUE(tapButton(page_->productView(), Page::kConvertTag));
  EXPECT_EQ(shownToasts().back(), "还差1金币才可以兑换，请继续努力！");
  EXPECT_EQ(nav_->topViewController(), page_);
  const size_t events = analytics_->events().size();
  advance(3);
  // Exactly the price is enough. The limit is included, and the exchange opens.
  page_->setGold(500);
  // The exchange screen asks for the stored address as it opens, so its answer must be queued
  // before the tap.
  server_.enqueue(kTaskBase + "task/get_address", v2(10001));
  ASSERT_TRUE(tapButton(page_->productView(), Page::kConvertTag));
  auto exchange = std::dynamic_pointer_cast<ConvertViewController>(nav_->topViewController());
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->product(), page_->productList()[0]);
  EXPECT_EQ(eventsSince(events),
            (std::vector<platform::AnalyticsEvent>{{"兑换", "点击兑换智能插座", "exchange_socket_click"}}));
  // A tag outside the list does nothing.
  page_->convertAction(Page::kConvertTag + 7);
  // No button carries these tags, so the actions are called directly. With two products, offsets
  // of 7 and -1 both fall outside the list.
  page_->buyAction(Page::kBuyTag + 7);
  page_->demoAction(Page::kDemoTag - 1);
  EXPECT_EQ(nav_->topViewController(), exchange);
  // Lets the exchange screen's own request finish before the test ends.
  ASSERT_TRUE(waitFor([&] { return !spinnerShown(*exchange->view()); }));
}

TEST_F(TaskPageTest, DemoOpensTheAccessoryPage) {
  open(v2(10001), v2(10000, 0));
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const size_t events = analytics_->events().size();
    ASSERT_TRUE(tapButton(page_->productView(), Page::kDemoTag + static_cast<int>(i)));
    auto demo = std::dynamic_pointer_cast<ADViewController>(nav_->topViewController());
    ASSERT_TRUE(demo);
    // The page type is not the index in the list: the first product opens type 2 and the second
    // type 0.
    EXPECT_EQ(demo->type(), i == 0 ? 2 : 0);
    const platform::AnalyticsEvent expected =
        i == 0 ? platform::AnalyticsEvent{"体验点击", "做任务送配件页面：插座体验按钮", "demo_click_task_mainpage_socket"}
               : platform::AnalyticsEvent{"体验点击", "做任务送配件页面：音频体验按钮", "demo_click_task_mainpage_audio"};
    EXPECT_EQ(eventsSince(events), std::vector<platform::AnalyticsEvent>{expected});
    // Going back makes the page appear again, which starts a new balance request. The wait lets it
    // finish before the next product is tapped.
    nav_->popTo(page_.get(), false);
    ASSERT_TRUE(waitFor([&] { return !page_->isLoading() && !spinnerShown(*page_->view()); }));
  }
}

TEST_F(TaskPageTest, BuyRoutesThroughTheShopLinks) {
  open(v2(10001), v2(10000, 0));
  struct Case {
    const char* name;
    int32_t language;
    std::set<std::string> schemes;
    std::string opened;  // empty: the pop-up
    const char* label;
    const char* what;
  };
  // The expected application links are derived from the web links with the same helper, so the
  // cases follow the constants if those change.
  const std::string jdApp = BuyLinks::getAppURLSchema(std::string(project::kSocketJdLink), "openapp.jdmobile");
  const std::string taobaoApp = BuyLinks::getAppURLSchema(std::string(project::kSocketTaobaoLink), "taobao");
  // Languages 0 and 1 are routed as Chinese, 4 is not. For Chinese, the JD application comes
  // before Taobao when both are installed, and the pop-up appears when neither is.
  const std::vector<Case> cases = {
      {"not Chinese", 4, {"http", "https"}, std::string(project::kSocketAliExpressLink), "速卖通", "aliexpress"},
      {"Chinese, JD app", 0, {"http", "https", "openapp.jdmobile", "taobao"}, jdApp, "京东app", "app_jd"},
      {"Chinese, only Taobao app", 1, {"http", "https", "taobao"}, taobaoApp, "淘宝app", "app_taobao"},
      {"Chinese, neither", 0, {"http", "https"}, "", "京东web", "web_jd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This setting picks the shop. It is separate from the platform language chosen in SetUp,
    // which picks the texts.
    store().setCurLang(c.language);
    opener()->setOpenableSchemes(c.schemes);
    const size_t opened = opener()->opened().size();
    const size_t events = analytics_->events().size();
    ASSERT_TRUE(tapButton(page_->productView(), Page::kBuyTag));
    ASSERT_TRUE(page_->message());
    EXPECT_EQ(page_->message()->_type, 2);
    EXPECT_EQ(page_->message()->_ad_link, std::string(project::kSocketAdPage));
    if (c.opened.empty()) {
      // The pop-up opens nothing by itself. A link is opened after the user has picked a shop in
      // it.
      ASSERT_EQ(opener()->opened().size(), opened);
      auto popup = page_->popup();
      ASSERT_TRUE(popup);
      auto panel = popup->customView();
      ASSERT_TRUE(panel);
      EXPECT_EQ(panel->frame().size.height, 120);
      auto* jd = ui::test::find<ui::View>(*panel, "shopJd");
      ASSERT_TRUE(jd);
      ASSERT_TRUE(tap(*jd));
      settle();
      ASSERT_EQ(opener()->opened().size(), opened + 1);
      EXPECT_EQ(opener()->opened().back(), std::string(project::kSocketJdLink));
      // Closes the pop-up so that it does not cover the page for whatever follows.
      popup->dismiss();
      settle();
    } else {
      ASSERT_EQ(opener()->opened().size(), opened + 1);
      EXPECT_EQ(opener()->opened().back(), c.opened);
    }
    // Read after the shop was chosen, because in the pop-up case the event names the choice made
    // there: "web_jd" and not merely that the pop-up was shown.
    EXPECT_EQ(eventsSince(events), (std::vector<platform::AnalyticsEvent>{
                                       {"智能插座土豪买", c.label, std::string("task_mainpage_rich_buy_socket_") + c.what}}));
  }
  saveSnapshot("task-page-buy.png");
}

// Without a browser, a shop's page that does not open is said so with its
// address, and the offer to open it again opens it once a browser answers.
TEST_F(TaskPageTest, WithoutABrowserJustBuyItSaysNothingOpened) {
  open(v2(10001), v2(10000, 0));
  struct Case {
    const char* name;
    int32_t language;
    std::string link;
  };
  const std::vector<Case> cases = {
      {"not Chinese: the AliExpress page", 4, std::string(project::kSocketAliExpressLink)},
      {"Chinese: the chosen JD page", 0, std::string(project::kSocketJdLink)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store().setCurLang(c.language);
    // With no scheme openable, neither a shop's application nor a browser can take the link.
    opener()->setOpenableSchemes({});
    const size_t opened = opener()->opened().size();
    ASSERT_TRUE(tapButton(page_->productView(), Page::kBuyTag));
    // In Chinese the failure shows up one step later, once a shop has been picked in the pop-up.
    // Otherwise the tap on the buy button leads straight to it.
    if (c.language == 0) {
      auto popup = page_->popup();
      ASSERT_TRUE(popup && popup->customView());
      auto* jd = ui::test::find<ui::View>(*popup->customView(), "shopJd");
      ASSERT_TRUE(jd);
      ASSERT_TRUE(tap(*jd));
      settle();
    }
    auto alert = frontAlert();
    ASSERT_TRUE(alert) << "nothing says that the page did not open";
    EXPECT_EQ(alert->message(), ui::noBrowserNote(c.link));
    // The failed attempt does not count as an opened link, so the retry below must raise the count
    // by exactly one.
    EXPECT_EQ(opener()->opened().size(), opened);
    saveSnapshot(std::string("task-page-buy-no-browser-") + std::to_string(c.language) + ".png");
    // The browser comes back before the alert is answered, so the offer to open again can succeed.
    // The alert must then stay away.
    opener()->setOpenableSchemes({"http", "https"});
    ASSERT_TRUE(answerAlert(platform::localized(ui::BrowserPageView::kOpenAgain)));
    settle();
    ASSERT_EQ(opener()->opened().size(), opened + 1);
    EXPECT_EQ(opener()->opened().back(), c.link);
    EXPECT_FALSE(frontAlert());
    if (auto popup = page_->popup()) popup->dismiss();
    settle();
  }
}

// A cached buy record is used; a JD link that is no item page gives no JD
// application link, so the Taobao application follows.
TEST_F(TaskPageTest, ACachedJdLinkWithoutItemPageFallsBackToTaobao) {
  auto record = std::make_shared<MVNoticeMessage>();
  record->_id = "3";
  // Saved with type 0, while the page reports type 2 for its message at the end. The page
  // therefore sets the type itself and takes the links from the record.
  record->_type = 0;
  record->_link_jd = "https://item.jd.invalid/shop/3700009";
  record->_link_taobao = "https://item.taobao.invalid/item.htm?id=9";
  // The record is cached before the page opens, so that it is there when the buy button looks for
  // it.
  MVDoVavUtil::saveNoticeMessage({record});
  open(v2(10001), v2(10000, 0));
  store().setCurLang(0);
  // The JD application can be opened here. That Taobao is used all the same is due to the link's
  // form and not to a missing application.
  opener()->setOpenableSchemes({"http", "https", "openapp.jdmobile", "taobao"});
  ASSERT_TRUE(tapButton(page_->productView(), Page::kBuyTag));
  ASSERT_FALSE(opener()->opened().empty());
  // The application link keeps the host, path and query of the web link and changes just the
  // scheme.
  EXPECT_EQ(opener()->opened().back(), "taobao://item.taobao.invalid/item.htm?id=9");
  EXPECT_EQ(page_->message()->_link_jd, record->_link_jd);
  EXPECT_EQ(page_->message()->_type, 2);
}

TEST_F(TaskPageTest, TheAccountNumberIsMappedAndOnlyARealOneRegistersForPush) {
  struct Case {
    const char* name;
    uint64_t mapped;
    size_t pushes;
  };
  for (const Case& c : {Case{"number 0", 0, 0}, Case{"number 77", 77, 1}}) {
    SCOPED_TRACE(c.name);
    // A logged-in user with number 0 is what makes the page ask for the mapping.
    login(0);
    const size_t pushes = requestsTo(kPushPath).size();
    const size_t golds = requestsTo(kGold).size();
    server_.enqueue(kMapPath, v2(10000, Json{{"id", c.mapped}}));
    // Two balance answers are queued, this one and the one in make(), because the page asks twice
    // in this flow. Both say 70, so it does not matter which is used first.
    server_.enqueue(kGold, v2(10000, 70));
    make(v2(10001), v2(10000, 70));
    showAndWait();

    // The number 0 is stored like a real one, as the next checks show, but it must not lead to a
    // push registration.
    EXPECT_EQ(requestsTo(kPushPath).size() - pushes, c.pushes);
    EXPECT_EQ(store().getCurrentUser()->_user_id, static_cast<int64_t>(c.mapped));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("user_id"), std::to_string(c.mapped));
    EXPECT_EQ(requestsTo(kGold).size() - golds, 2u);
    // The last balance request carries the mapped number, so the balance is asked for again once
    // the mapping is known.
    EXPECT_EQ(requestsTo(kGold).back().v2Params, (Json{{"user_id", c.mapped}}));
  }
}

}  // namespace
