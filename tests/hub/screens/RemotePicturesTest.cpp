// SPDX-License-Identifier: GPL-3.0-or-later
// Remote photos as a user takes them: the order, the wait with its moving
// dot, the hub's picture answer, the time-out, the list of requests and
// deleting a picture, against the simulated hub on the virtual clock.
#include "HubScreensFixture.h"
#include "app/SharedHelpers.h"
#include "hub/screens/RemotePictureViewController.h"
#include "ui/kit/Storyboard.h"

namespace hub_screens {
namespace {

// Takes remote photos on the page and follows each request from the order at the simulated hub to
// the picture page, the request list and the store. SetUp() chooses the hub and logs the user in
// before it shows the page, so every test begins with a page ready to send. How the hub behaves is
// set before takePhoto(), because the order goes out there. Time is virtual: the wait, its dot and
// the time-out move only with advance().
class RemotePicturesTest : public HubScreensTest {
 protected:
  void SetUp() override {
    HubScreensTest::SetUp();
    chooseHub();
    int32_t code = 99;
    MVYuntxIMHelper::sharedInstance()->login(kMe, "", [&code](int32_t c) { code = c; });
    pump();
    ASSERT_EQ(code, 0);
    page_ = std::dynamic_pointer_cast<RemotePictureViewController>(ui::Storyboard::make("RemotePictureViewController"));
    ASSERT_TRUE(page_);
    show(page_);
  }
  // The pump carries the order to the hub and an undelayed answer back, so without a delay the
  // picture page is already open when this returns.
  void takePhoto() {
    touchDown(*page_->pictureButton());
    touchUp();
    pump();
  }
  void openList() {
    auto item = page_->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    item->trigger();
    pump();
  }
  // Null when another page is on top, so the tests also use it to ask which page is shown.
  // listPage() works the same way.
  std::shared_ptr<ShowRemotePicViewController> picturePage() {
    return std::dynamic_pointer_cast<ShowRemotePicViewController>(nav_->topViewController());
  }
  std::shared_ptr<RemotePicListViewController> listPage() {
    return std::dynamic_pointer_cast<RemotePicListViewController>(nav_->topViewController());
  }
  // The wait view may outlive its showing, so it counts only while it hangs in a superview.
  bool waiting() { return page_->waitReceiveView() && page_->waitReceiveView()->superview(); }
  // Read from the store at each call, so the checks see what was saved and not what a page holds.
  std::vector<std::shared_ptr<MVManagerRemotePic>> requests() {
    return MVIMDataManager::sharedManager()->loadRemotePic(kMe);
  }
  // A family chat message from the hub's account.
  void chatFromHub() {
    platform::im::Message chat;
    chat.to = kMe;
    chat.userData = R"({"morvekMessageType":0})";
    platform::im::Body body;
    body.kind = 1;
    body.text = "晚饭好了";
    chat.body = body;
    hub_->client()->sendMessage(chat, nullptr);
    pump();
  }

  std::shared_ptr<RemotePictureViewController> page_;
};

TEST_F(RemotePicturesTest, AnAnswerAt19SecondsOpensThePicture) {
  EXPECT_EQ(page_->title(), "远程拍照");
  EXPECT_NE(ui::test::findLabel(*page_->view(), "点击拍照"), nullptr);
  // One second less than the 20 after which the wait gives up.
  hub_->setDelayMs(19000);
  takePhoto();
  ASSERT_TRUE(waiting());
  EXPECT_EQ(hub_->lastOrder().taskType(), 3u);
  EXPECT_EQ(page_->pageControl()->currentPage(), 0);
  saveSnapshot("hub-photo-wait.png");
  advance(1);
  EXPECT_EQ(page_->pageControl()->currentPage(), 1);
  advance(4);
  // The dot moves one place a second over five places: after 1 + 4 = 5 seconds it is at 0 again.
  EXPECT_EQ(page_->pageControl()->currentPage(), 0) << "from the fifth back to the first";
  chatFromHub();
  EXPECT_TRUE(waiting()) << "a chat message is no answer";
  // 1 + 4 + 14 = 19 seconds since the order, the moment the answer is due.
  advance(14);
  pump();
  ASSERT_TRUE(picturePage());
  ASSERT_TRUE(picturePage()->remotePic());
  const auto url = picturePage()->remotePic()->_remoteUrl.value_or("");
  // rfind() from position 0 asks whether the address starts with the scheme; an absent address
  // became "" above and fails here.
  EXPECT_EQ(url.rfind(platform::LoopbackMessagingService::kMediaScheme, 0), 0u) << url;
  EXPECT_EQ(requests().at(0)->_remoteUrl, std::optional<std::string>(url)) << "stored";
  EXPECT_FALSE(page_->isTicking());
  // Goes on to 21 seconds, past the time-out that would have struck at 20.
  advance(2);
  EXPECT_TRUE(toasts(*page_->view()).empty()) << "no time-out after the answer";
  saveSnapshot("hub-photo-shown.png");
}

TEST_F(RemotePicturesTest, NoAnswerTimesOutAndTheRequestStaysUnanswered) {
  hub_->setSilent(true);
  takePhoto();
  ASSERT_TRUE(waiting());
  advance(20);
  EXPECT_EQ(toasts(*page_->view()), std::vector<std::string>{"请求超时，请重试！"});
  EXPECT_FALSE(waiting());
  openList();
  ASSERT_TRUE(listPage());
  // A request without an answer is still in the list, marked as not received and with the
  // placeholder picture.
  ASSERT_EQ(listPage()->remotePicList().size(), 1u);
  auto cell = std::dynamic_pointer_cast<RemotePictureListCell>(
      listPage()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->stateLabel()->text(), "未接收");
  EXPECT_EQ(cell->timeLabel()->text(), "拍摄时间为:" + app::dayStringFromDate(loop().clock()->now()));
  EXPECT_TRUE(cell->uploadImageView()->image().sameAs(ui::Image::named("img_remote_upload_image.png")));
  saveSnapshot("hub-photo-list.png");
}

TEST_F(RemotePicturesTest, ASendFailureShowsItsToastAndNoWait) {
  // Makes the next send end with an error code, so the failure comes from the messaging and not
  // from the hub.
  me_->completeNextSendWith(171002);
  takePhoto();
  EXPECT_FALSE(waiting());
  EXPECT_EQ(toasts(*page_->view()), std::vector<std::string>{"发送远程拍照请求失败！"});
  EXPECT_EQ(requests().size(), 1u) << "the request is kept";
}

TEST_F(RemotePicturesTest, OpeningTheListStopsTheTickAndALaterAnswerStillOpensThePicture) {
  // Five seconds leave room to open the list before the answer comes.
  hub_->setDelayMs(5000);
  takePhoto();
  ASSERT_TRUE(page_->isTicking());
  openList();
  EXPECT_FALSE(page_->isTicking());
  ASSERT_TRUE(listPage());
  advance(5);
  pump();
  // Stopping the tick must not stop the listening: the picture opens even from the list.
  ASSERT_TRUE(picturePage());
  EXPECT_TRUE(picturePage()->remotePic() && picturePage()->remotePic()->_remoteUrl);
}

TEST_F(RemotePicturesTest, AnEmptyListStillHasItsButton) {
  openList();
  ASSERT_TRUE(listPage());
  EXPECT_EQ(listPage()->title(), "远程拍照接收列表");
  EXPECT_TRUE(listPage()->remotePicList().empty());
}

TEST_F(RemotePicturesTest, DeletingReturnsToAListWithoutTheRow) {
  // From the answer: the picture page is replaced by a new list.
  takePhoto();
  ASSERT_TRUE(picturePage());
  // Taken with the picture page on top. The same depth afterwards means that the list took its
  // place and was not pushed above it.
  const size_t depth = stack().size();
  touchDown(*picturePage()->deleteButton());
  touchUp();
  pump();
  ASSERT_TRUE(listPage());
  EXPECT_EQ(stack().size(), depth);
  EXPECT_TRUE(listPage()->remotePicList().empty());

  // From the list: back to that list, without the row.
  nav_->popTo(page_.get(), false);
  pump();
  // Each photo is answered at once and opens its picture, so the way back to the page is needed
  // before the next one.
  for (int i = 0; i < 2; ++i) {
    takePhoto();
    nav_->popTo(page_.get(), false);
    pump();
  }
  openList();
  ASSERT_EQ(listPage()->remotePicList().size(), 2u);
  auto list = listPage();
  ASSERT_TRUE(tap(*list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  pump();
  ASSERT_TRUE(picturePage());
  touchDown(*picturePage()->deleteButton());
  touchUp();
  pump();
  // Compares the objects: the very list that was left is shown again, and it has dropped the row
  // itself.
  EXPECT_EQ(listPage(), list);
  EXPECT_EQ(list->remotePicList().size(), 1u);
}

TEST_F(RemotePicturesTest, AnAnswerWithAnUnknownCommandIdShowsThePlaceholder) {
  // No stored request has this id, so the answer cannot be matched to the one just made.
  hub_->setAnswerCommandId("555");
  takePhoto();
  ASSERT_TRUE(picturePage());
  EXPECT_FALSE(picturePage()->remotePic());
  EXPECT_TRUE(picturePage()->imageView()->image().sameAs(ui::Image::named("img_remote_upload_image.png")));
  ASSERT_EQ(requests().size(), 1u);
  // An address that is absent and one that is empty both count as not stored.
  EXPECT_FALSE(requests()[0]->_remoteUrl && !requests()[0]->_remoteUrl->empty()) << "nothing stored";
  // The unmatched answer must not create a record of its own either.
  EXPECT_EQ(MVIMDataManager::sharedManager()->getRemotePic("555"), nullptr);
}

}  // namespace
}  // namespace hub_screens
