// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "family/ChatRules.h"
#include "family/screens/ChatViewCell.h"
#include "platform/DeviceProfile.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Font.h"
#include "ui/kit/TextInput.h"
#include "ui/kit/testing/AppHarness.h"

namespace chat_cells_test {

using ui::test::isShown;

// A screen that takes every event of its cells.
class CellEventCatcher : public ui::ViewController {
 public:
  void dispatchCustomEvent(const std::string& name, const ui::CustomEventInfo& info) override {
    events.emplace_back(name, info);
  }
  std::vector<std::pair<std::string, ui::CustomEventInfo>> events;
};

class ChatCellsTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    catcher_ = ui::make<CellEventCatcher>();
    setRoot(catcher_);
  }
  template <class Cell>
  std::shared_ptr<Cell> show(const std::shared_ptr<MVMessage>& m, double y = 20) {
    auto cell = ui::make<Cell>(m->_messageState != 2, "test");
    cell->setFrame(ui::Rect(0, y, platform::deviceProfile().width, 180));
    catcher_->view()->addSubview(cell);
    cell->bubbleViewWithData(m);
    cell->layoutIfNeeded();
    return cell;
  }
  static std::shared_ptr<MVMessage> text(const std::string& t, int state) {
    auto m = MVMessage::textMessageWithText(t);
    m->_messageState = state;
    m->_messageId = "t1";
    return m;
  }
  std::shared_ptr<CellEventCatcher> catcher_;
};

TEST_F(ChatCellsTest, SendingStates) {
  struct Case {
    int state;
    bool received;
    bool spinner, retry;
  };
  for (const auto& c : std::vector<Case>{{1, false, true, false}, {-1, false, false, true}, {0, false, false, false},
                                         {2, true, false, false}}) {
    SCOPED_TRACE(c.state);
    auto cell = show<ChatViewTextCell>(text("hi", c.state));
    if (c.received) {
      EXPECT_FALSE(cell->sendingStateView());
    } else {
      EXPECT_EQ(isShown(*cell->spinner()), c.spinner);
      EXPECT_EQ(cell->spinner()->isAnimating(), c.spinner);
      EXPECT_EQ(isShown(*cell->retryButton()), c.retry);
      if (c.spinner || c.retry) {
        const ui::Rect b = cell->bubbleView()->frame();
        EXPECT_EQ(cell->sendingStateView()->frame(), ui::Rect(b.minX() - 30, b.minY() + b.height() / 2 - 14, 30, 28));
      }
    }
    EXPECT_GE(cell->bubbleView()->frame().height(), 46);
    cell->removeFromSuperview();
  }
  // The retry button's event carries the cell itself.
  auto failed = show<ChatViewTextCell>(text("hi", -1));
  ASSERT_TRUE(tap(*failed->retryButton()));
  ASSERT_EQ(catcher_->events.size(), 1u);
  EXPECT_EQ(catcher_->events[0].first, KResponderCustomChatViewCellResendEvent);
  const auto* carried = std::any_cast<std::shared_ptr<ChatViewCell>>(&catcher_->events[0].second[KResponderCustomTableCellKey]);
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->get(), failed.get());
}

TEST_F(ChatCellsTest, LinksOpenFromTheirSecondCharacter) {
  auto cell = show<ChatViewTextCell>(text("go www.x.cn or file:///etc/passwd foo://x", 2));
  ASSERT_EQ(cell->urlMatches().size(), 1u);
  auto label = cell->textLabel();
  // The point of a character as the label draws it.
  auto pointOf = [&](int index) {
    for (double x = 0; x < label->bounds().width(); x += 0.5)
      for (double y = 0; y < label->bounds().height(); y += 2)
        if (label->characterIndexAtPoint({x, y}) == index) return ui::Point{x, y};
    ADD_FAILURE() << "no point shows character " << index;
    return ui::Point{-1, -1};
  };
  const auto bubbleOf = [&](int index) { return label->convertPoint(pointOf(index), cell->bubbleView().get()); };
  cell->bubbleViewTapGesture(bubbleOf(3));  // "w", the link's first character
  EXPECT_TRUE(openedUrls().empty());
  cell->bubbleViewTapGesture(bubbleOf(4));
  EXPECT_EQ(openedUrls(), std::vector<std::string>{"http://www.x.cn"});
  const int file = static_cast<int>(std::string("go www.x.cn or ").size()) + 3;
  cell->bubbleViewTapGesture(bubbleOf(file));
  cell->bubbleViewTapGesture({-50, -50});
  EXPECT_EQ(openedUrls().size(), 1u);
  // The bubble's event comes every time, before the link test.
  EXPECT_EQ(catcher_->events.size(), 4u);
  EXPECT_EQ(catcher_->events[0].first, KResponderCustomChatViewTextCellBubbleViewEvent);
  // Links are drawn blue and underlined.
  ASSERT_EQ(label->runs().size(), 1u);
  EXPECT_TRUE(label->runs()[0].underline);
}

TEST_F(ChatCellsTest, ReadOncePicturesAcrossARestart) {
  // A real picture file.
  const auto path = (documents() / "p.png").string();
  const Bytes png = ui::Image::render({100, 1000}, 1, true, [](ui::Painter&) {}).pngData();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  auto picture = [&](const std::string& id, int state) {
    auto m = MVMessage::imageMessageWithPath(path, "p.png");
    m->_messageId = id;
    m->_messageState = state;
    m->_mediaDownloadStatus = 2;
    // A service's user data: every key is kept.
    m->_messageUserData = std::make_shared<MVMessageObjectUserData>(
        Json{{"morvekMessageType", 0}, {"commandId", "c"}, {"fireMessage", true}});
    return m;
  };
  auto received = show<ChatViewImageCell>(picture("r1", 2));
  EXPECT_EQ(received->pictureView()->frame(), ui::Rect(15, 5, 70, 120));
  EXPECT_EQ(received->bubbleView()->frame().size, (ui::Size{90, 130}));
  received->bubbleViewTapGesture({});
  received->bubbleViewTapGesture({});
  EXPECT_EQ(catcher_->events.size(), 1u);
  // The flag is in the user-defaults file: it holds after a restart.
  platform::UserDefaults::resetForTesting(documents().string());
  received->bubbleViewTapGesture({});
  EXPECT_EQ(catcher_->events.size(), 1u);
  auto own = show<ChatViewImageCell>(picture("o1", 0), 220);
  own->bubbleViewTapGesture({});
  own->bubbleViewTapGesture({});
  EXPECT_EQ(catcher_->events.size(), 3u);
  EXPECT_EQ(catcher_->events.back().first, KResponderCustomChatViewImageCellBubbleViewEvent);
  // A broken picture is sized for the placeholder, without dividing by zero.
  auto broken = picture("b1", 0);
  broken->_localPath = (documents() / "missing.png").string();
  auto cell = show<ChatViewImageCell>(broken, 400);
  EXPECT_GE(cell->pictureView()->frame().width(), 70);
  cell->getImageWithwidth(300, 0);
  EXPECT_GE(cell->pictureView()->frame().width(), 70);
}

TEST_F(ChatCellsTest, VoiceLengthFromTheFileSize) {
  const auto path = (documents() / "v.amr").string();
  std::ofstream(path, std::ios::binary) << std::string(6500, 'x');
  auto m = MVMessage::voiceMessageWithPath(path, "v.amr");
  m->_messageState = 0;
  auto cell = show<ChatViewVoiceCell>(m);
  EXPECT_EQ(m->_duration, 10);
  EXPECT_EQ(cell->lengthLabel()->text(), "10″");
  EXPECT_EQ(cell->bubbleView()->frame().width(), 152);
  // A received voice not yet fetched: no length, the bubble flashes.
  auto pending = MVMessage::voiceMessageWithPath(path, "v.amr");
  pending->_messageState = 2;
  pending->_mediaDownloadStatus = 0;
  pending->_duration = 7;
  auto other = show<ChatViewVoiceCell>(pending, 220);
  EXPECT_EQ(pending->_duration, 0);
  EXPECT_FALSE(isShown(*other->lengthLabel()));
  EXPECT_FALSE(isShown(*other->voicePlayImgView()));
  EXPECT_TRUE(other->bubbleBackground()->isAnimating());
  EXPECT_EQ(other->bubbleView()->frame().width(), 140);
}

// A text as many times as it takes to reach `units` UTF-16 units.
std::string repeated(const std::string& piece, int units) {
  std::string out;
  while (ui::utf16Length(out) < units) out += piece;
  return out;
}

// A long text shows whole: the label draws every line of it (its drawn
// lines, joined, are the text), they fit the label's height, the label lies
// inside its bubble and the bubble inside its row, for own and received
// messages, in words, path-like words, text without a blank, emoji chains,
// Hindi and Chinese, of one line to 10,000 characters.
TEST_F(ChatCellsTest, ALongTextShowsEveryLineInsideItsBubble) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases{
      {"one line", "hi"},
      {"paths", repeated("Hello /usr/local/share/very/long/path/to/the/chat/folder/", 2052)},
      {"words", repeated("The remote for the living room television is on the shelf by the window. ", 1829)},
      {"no blank", repeated("abcdefghijklmnopqrstuvwxyz0123456789", 2000)},
      {"emoji chains", repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F1E9\U0001F1EA"
                                "\U0001F44D\U0001F3FD\U0001F600",
                                2000)},
      {"Hindi short", repeated("रिमोट का बटन दबाएँ और टीवी चालू करें। ", 1170)},
      {"Hindi", repeated("रिमोट का बटन दबाएँ और टीवी चालू करें। ", 2000)},
      {"Chinese", repeated("家里的空调开了吗好的", 2000)},
      {"paths, 10,000", repeated("/usr/local/share/very/long/path/", 10000)},
  };
  const double lineHeight = ui::Font::system(chat::kTextFontSize).lineHeight();
  double y = 0;
  for (const Case& c : cases) {
    for (const int state : {0, 2}) {
      SCOPED_TRACE(std::string(c.name) + (state == 2 ? ", received" : ", own"));
      auto cell = show<ChatViewTextCell>(text(c.text, state), y);
      const double row = ChatViewTextCell::getHightOfCellViewWith(c.text);
      cell->setFrame(ui::Rect(0, y, cell->frame().width(), row));
      cell->layoutIfNeeded();
      auto label = cell->textLabel();
      const std::vector<std::string> lines = label->drawnLines();
      std::string drawn;
      for (const auto& line : lines) drawn += line;
      EXPECT_EQ(drawn.size(), c.text.size()) << "of " << lines.size() << " lines drawn";
      EXPECT_TRUE(drawn == c.text) << "the drawn lines are not the text";
      EXPECT_LE(static_cast<double>(lines.size()) * lineHeight, label->bounds().height() + 1e-6);
      const ui::Rect bubble = cell->bubbleView()->bounds();
      EXPECT_TRUE(bubble.contains(label->frame())) << "the text runs out of its bubble";
      EXPECT_LE(cell->bubbleView()->frame().maxY(), row + 1e-6) << "the bubble runs out of its row";
      EXPECT_EQ(cell->bubbleBackground()->frame(), bubble);
      y += row;
      cell->removeFromSuperview();
    }
  }
}

// An emoji alone is a one-line text: its bubble is measured as any text's
// (the same height as a word's) and the emoji sits where a line of text
// does, centred in the bubble's text, not at the top of its line.
TEST_F(ChatCellsTest, AnEmojiAloneSitsAsALineOfText) {
  auto emoji = show<ChatViewTextCell>(text("\U0001F600", 2), 20);
  auto word = show<ChatViewTextCell>(text("Hg", 2), 120);
  const ui::Size measured = ChatViewTextCell::measure("\U0001F600");
  EXPECT_EQ(emoji->bubbleView()->frame().size,
            (ui::Size{chat::textBubbleWidth(std::ceil(measured.width)), chat::textBubbleHeight(measured.height)}));
  EXPECT_EQ(emoji->bubbleView()->frame().height(), word->bubbleView()->frame().height());
  EXPECT_EQ(emoji->textLabel()->frame().height(), word->textLabel()->frame().height());
  // The rows of the window's picture, in the label's coordinates, where the
  // label's text leaves ink (the received bubble is white under the text).
  const ui::Image shot = window().snapshot();
  const double scale = static_cast<double>(shot.pixelWidth()) / window().bounds().width();
  struct Ink {
    double top = 1e9, bottom = -1e9;
  };
  auto inkOf = [&](const ChatViewTextCell& cell) {
    const ui::Label& label = *cell.textLabel();
    const ui::Rect r = label.convertRect(label.bounds(), nullptr);
    Ink ink;
    for (int py = static_cast<int>(r.minY() * scale); py < static_cast<int>(r.maxY() * scale); ++py)
      for (int px = static_cast<int>(r.minX() * scale); px < static_cast<int>(r.maxX() * scale); ++px) {
        const ui::Color c = shot.pixel(px, py);
        if (c.red + c.green + c.blue > 2.4) continue;
        ink.top = std::min(ink.top, py / scale - r.minY());
        ink.bottom = std::max(ink.bottom, (py + 1) / scale - r.minY());
      }
    return ink;
  };
  const Ink e = inkOf(*emoji), w = inkOf(*word);
  ASSERT_LT(e.top, e.bottom) << "no emoji drawn";
  ASSERT_LT(w.top, w.bottom) << "no text drawn";
  const double height = emoji->textLabel()->bounds().height();
  SCOPED_TRACE("emoji " + std::to_string(e.top) + " to " + std::to_string(e.bottom) + ", text " +
               std::to_string(w.top) + " to " + std::to_string(w.bottom) + " in " + std::to_string(height));
  // Within the band of a line of text (its capital's top to its descender's
  // foot) and about as far from the label's top as from its bottom.
  EXPECT_GE(e.top, w.top - 0.5);
  EXPECT_LE(e.bottom, w.bottom + 0.5);
  EXPECT_LE(std::abs(e.top - (height - e.bottom)), 2.5);
}

}  // namespace chat_cells_test
