// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/family/screens/ChatScreenFixture.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/DataFiles.h"

#include "support/qt/TestPictures.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/PhotoBrowser.h"

namespace family_screens {
namespace {

class ChatPictureTest : public ChatScreenTest {
 protected:
  // Ann sends a real PNG picture to the group.
  void annSendsPicture(const std::string& name) {
    const auto path = folder() / name;
    const Bytes png = ui::Image::render({300, 200}, 1, true, [](ui::Painter& p) {
                        p.fillRect({0, 0, 300, 200}, ui::Color::rgba(0.1, 0.6, 0.2, 1));
                      }).pngData();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    platform::im::Message m;
    m.to = "g42";
    m.isGroup = true;
    m.userData = "{\"morvekMessageType\":0}";
    platform::im::Body body;
    body.kind = 4;
    body.localPath = path.string();
    body.displayName = name;
    m.body = body;
    ann_->sendMessage(m, nullptr);
  }
  // Opens the panel and its "图片" entry, and answers the file chooser.
  void pick(const std::string& path) {
    ASSERT_TRUE(tap(*chat_->moreButton()));
    settle();
    auto* entry = ui::test::find<ui::Button>(*chat_->panel(), "chatPanel_图片");
    ASSERT_TRUE(entry);
    ASSERT_TRUE(tap(*entry));
    advance(0.5);  // the taker's presentation
    ASSERT_TRUE(fileChooser().isOpen());
    ASSERT_TRUE(fileChooser().choose(path));
    advance(0.5);
    loop().runUntil([] { return false; }, 200);
    settle();
  }
  std::vector<std::filesystem::path> stored(const std::string& extension) {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(documents()))
      if (e.path().extension() == extension) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  }
  std::shared_ptr<ui::PhotoBrowser> browser() { return std::dynamic_pointer_cast<ui::PhotoBrowser>(nav_->topViewController()); }
};

TEST_F(ChatPictureTest, AReceivedPictureIsFetchedAndOpensInTheBrowser) {
  annOnline();
  openChat();
  annSendsPicture("garden.png");
  ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
  auto picture = chat_->messageArray()[0];
  // Shown from the Documents folder, where it is not yet.
  EXPECT_EQ(std::filesystem::path(*picture->_localPath).parent_path(), documents());
  ASSERT_FALSE(std::filesystem::exists(*picture->_localPath));

  // A failed fetch.
  me_->failNextFetch();
  // The fetch answers once the progress was looked at.
  me_->holdNextCompletion();
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  ASSERT_TRUE(ui::ProgressHUD::HUDForView(chat_->view().get()));
  EXPECT_EQ(ui::ProgressHUD::HUDForView(chat_->view().get())->labelText(), "正在获取文件");
  me_->releaseHeld();
  ASSERT_TRUE(waitFor([&] {
    const auto shown = shownToasts();
    return std::find(shown.begin(), shown.end(), "获取文件失败") != shown.end();
  }));
  EXPECT_EQ(nav_->topViewController(), chat_);
  advance(3);

  // Fetched, then opened at the picture: the one picture the chat has.
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  ASSERT_TRUE(waitFor([&] { return browser() != nullptr; }));
  EXPECT_TRUE(std::filesystem::exists(*picture->_localPath));
  EXPECT_EQ(chat_->getImageMessageLocalPath(), (std::vector<std::string>{*picture->_localPath}));
  EXPECT_EQ(browser()->currentIndex(), 0u);
  EXPECT_EQ(browser()->photoCount(), 1u);
  EXPECT_EQ(browser()->shownImage().pixelWidth(), 300);
  // Five seconds later the stack is back at the chat.
  advance(5.1);
  settle();
  EXPECT_EQ(nav_->topViewController(), chat_);
}

TEST_F(ChatPictureTest, TheFiveSecondReturnOnlyWhileTheBrowserIsOnTop) {
  annOnline();
  openChat();
  annSendsPicture("porch.png");
  ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
  std::filesystem::copy_file(folder() / "porch.png", *chat_->messageArray()[0]->_localPath);
  // Back to the chat before the time: nothing happens then.
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  settle();
  ASSERT_TRUE(browser());
  advance(2);
  nav_->pop(false);
  settle();
  const auto stackBefore = nav_->viewControllers();
  advance(3.5);
  settle();
  EXPECT_EQ(nav_->viewControllers(), stackBefore);
  // Leaving the chat altogether: nothing either.
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  settle();
  ASSERT_TRUE(browser());
  advance(1);
  nav_->popToRoot(false);
  settle();
  advance(5);
  settle();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(ChatPictureTest, PickedPicturesAreStoredUprightAndSent) {
  using namespace testing_support;
  annOnline();
  openChat();
  // Taken with the phone on its side: stored 400 × 300, shown 300 × 400.
  const auto source = quadrantPicture(400, 300);
  const auto sideways = writeBytes(folder() / "sideways.jpg", jpegWithExifOrientation(source, 6));
  const ui::Image shown = ui::Image::fromFile(sideways);
  pick(sideways);
  ASSERT_TRUE(waitFor([&] { return annPeer_->received().size() == 1; }));
  auto jpegs = stored(".jpg");
  ASSERT_EQ(jpegs.size(), 1u);
  const std::string name = jpegs[0].filename().string();
  EXPECT_EQ(name.size(), std::string("20160101000000000.jpg").size());
  EXPECT_TRUE(std::filesystem::exists(documents() / (name + ".jpg_thum")));
  const ui::Image upright = ui::Image::fromFile(jpegs[0].string());
  EXPECT_EQ(upright.pixelHeight(), 960);
  EXPECT_EQ(upright.pixelWidth(), 720);
  for (auto q : {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight})
    EXPECT_EQ(storedQuadrantAt(upright, q), shownQuadrantAt(shown, q));
  const ui::Image thumb = ui::Image::fromFile((documents() / (name + ".jpg_thum")).string());
  EXPECT_EQ(thumb.pixelHeight(), 90);
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(chat_->messageArray()[0]->_messageType, 4);
  EXPECT_EQ(chat_->messageArray()[0]->_displayName, name);
  const auto received = annPeer_->received()[0];
  ASSERT_TRUE(received.body);
  EXPECT_EQ(received.body->kind, 4);
  saveSnapshot("chat-picture.png");
  // A picture offers deleting only.
  longPress(*cell(0)->bubbleView());
  EXPECT_EQ(menuItemTitles(), std::vector<std::string>{"删除"});
  ui::MenuController::shared().hideMenu();

  // A small picture is scaled up to 960.
  const auto small = writeBytes(folder() / "small.jpg", quadrantPicture(200, 300).jpegData(0.9));
  pick(small);
  ASSERT_TRUE(waitFor([&] { return rows() == 2; }));
  jpegs = stored(".jpg");
  ASSERT_EQ(jpegs.size(), 2u);
  EXPECT_EQ(ui::Image::fromFile(jpegs[1].string()).pixelHeight(), 960);
  EXPECT_EQ(ui::Image::fromFile(jpegs[1].string()).pixelWidth(), 640);

  // A GIF, or a file that is no picture: nothing stored, nothing sent.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                     0x21, 0xf9, 4, 1, 0, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b};
  pick(writeBytes(folder() / "moving.gif", gif));
  pick(writeBytes(folder() / "broken.jpg", Bytes{'n', 'o', 'p', 'e'}));
  advance(1);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(stored(".jpg").size(), 2u);
  EXPECT_EQ(nav_->topViewController(), chat_);
}

// A text, a picture and a text in each of two runs of the messaging and the
// store: after another restart the chat shows all six, each stored under an
// id of its own, and each picture's copy in the media folder is its own.
TEST_F(ChatPictureTest, MessagesOfTwoRunsKeepTheirOwnRowsAndPictures) {
  using namespace testing_support;
  auto sendThree = [&](const std::string& run, int width) {
    openChat();
    auto& input = *chat_->textInput()->internalTextView();
    typeText(input, run + " hello");
    input.pressReturn();
    settle();
    pick(writeBytes(folder() / (run + ".jpg"), quadrantPicture(width, 300).jpegData(0.9)));
    typeText(input, run + " bye");
    input.pressReturn();
    ASSERT_TRUE(waitFor([&] {
      const auto& shown = chat_->messageArray();
      return shown.size() >= 3 && std::all_of(shown.end() - 3, shown.end(),
                                               [](const auto& m) { return m && m->_messageState == 0; });
    }));
  };
  sendThree("first", 200);
  restartMessagingAndStore();
  sendThree("second", 240);
  restartMessagingAndStore();
  openChat();

  EXPECT_EQ(rows(), 6);
  std::set<std::string> ids;
  std::vector<std::string> texts;
  int pictures = 0;
  for (const auto& m : MVIMDataManager::sharedManager()->loadMessageInSession("g42")) {
    ids.insert(m->_messageId.value_or(""));
    if (m->_messageType == 1) texts.push_back(m->_text.value_or(""));
    if (m->_messageType != 4) continue;
    ++pictures;
    SCOPED_TRACE(m->_remotePath.value_or(""));
    // "loopback-media://<id>/<name>": the folder of its id holds its picture alone.
    const std::string key = m->_remotePath.value_or("").substr(std::string(platform::LoopbackMessagingService::kMediaScheme).size());
    const auto folderOfId = mediaFolder() / key.substr(0, key.find('/'));
    EXPECT_EQ(key.substr(0, key.find('/')), m->_messageId.value_or(""));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folderOfId), std::filesystem::directory_iterator()), 1);
    const auto copy = platform::readWholeFile((mediaFolder() / key).string());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy, platform::readWholeFile(m->_localPath.value_or("")));
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(pictures, 2);
  EXPECT_EQ(texts, (std::vector<std::string>{"first hello", "first bye", "second hello", "second bye"}));
}

TEST_F(ChatPictureTest, PicturesAreBlockedAfterLeaving) {
  openChat();
  chat_->setIsLeave(true);
  pick(testing_support::writeBytes(folder() / "p.jpg", testing_support::quadrantPicture(40, 30).jpegData(0.9)));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"您已经不在该群组，不能继续发送消息"});
}

}  // namespace
}  // namespace family_screens
