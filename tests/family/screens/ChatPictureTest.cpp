// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/family/screens/ChatScreenFixture.h"

#include <filesystem>
#include <fstream>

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
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  ASSERT_TRUE(ui::ProgressHUD::HUDForView(chat_->view().get()));
  EXPECT_EQ(ui::ProgressHUD::HUDForView(chat_->view().get())->labelText(), "正在获取文件");
  ASSERT_TRUE(waitFor([&] {
    const auto shown = shownToasts();
    return std::find(shown.begin(), shown.end(), "获取文件失败") != shown.end();
  }));
  EXPECT_EQ(nav_->topViewController(), chat_);
  advance(3);

  // Fetched, then opened at the picture's second entry.
  ASSERT_TRUE(tap(*cell(0)->bubbleView()));
  ASSERT_TRUE(waitFor([&] { return browser() != nullptr; }));
  EXPECT_TRUE(std::filesystem::exists(*picture->_localPath));
  EXPECT_EQ(chat_->getImageMessageLocalPath(),
            (std::vector<std::string>{*picture->_localPath, *picture->_localPath}));
  EXPECT_EQ(browser()->currentIndex(), 1u);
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

}  // namespace
}  // namespace family_screens
