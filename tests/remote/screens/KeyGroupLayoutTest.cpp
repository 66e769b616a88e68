// SPDX-License-Identifier: GPL-3.0-or-later
// The key layout on a host view, driven through taps as a user would: keys
// reaching the delegate, the number and extended pop-ups, moving keys out of
// the extended keys in edit mode, saving and building again, and the misuse
// of building without a delegate.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QTextBoundaryFinder>

#include "model/KeyNames.h"
#include "platform/Strings.h"
#include "remote/PlannerFixture.h"
#include "remote/screens/KeyGroupLayout.h"
#include "support/BuiltDataSet.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "support/qt/WordBreaks.h"
#include "ui/kit/Font.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using planner_test::kOtherTemplate;
using planner_test::kPhoneHostHeight;
using planner_test::kPhoneHostWidth;
using planner_test::kTvTemplate;
using planner_test::KeySeed;
using remote::KeyButton;
using remote::KeyGroupLayout;

// Records every call of the engine.
class RecordingDelegate : public remote::KeyGroupLayoutDelegate {
 public:
  void onRequestSendKeySignal(const std::shared_ptr<MVIrKey>& key) override { sent.push_back(key->_id.value_or("")); }
  void onKeyMovedOutFromMore(const std::shared_ptr<MVIrKey>& key) override { movedOut.push_back(key->_id.value_or("")); }
  void panKeyGroupMove(ui::PanGestureRecognizer& recognizer) override { pans.push_back(recognizer.view()->tag()); }
  void btnFavorites(KeyButton&) override { ++favorites; }
  void volumeTouchBegin(KeyButton& b) override { volume.push_back("begin " + b.keyid()); }
  void volumeTouchEnd(KeyButton& b) override { volume.push_back("end " + b.keyid()); }
  ui::NavigationController* navigationController() const override { return nav; }

  ui::NavigationController* nav = nullptr;
  std::vector<std::string> sent;
  std::vector<std::string> movedOut;
  std::vector<int> pans;
  int favorites = 0;
  std::vector<std::string> volume;
};

class KeyGroupLayoutTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    MVDataManager::resetForTesting();
    screen_ = ui::make<ui::ViewController>();
    nav_ = ui::make<ui::NavigationController>(screen_);
    setRoot(nav_);
    delegate_->nav = nav_.get();
    host_ = ui::make<ui::View>(ui::Rect(0, 0, kPhoneHostWidth, kPhoneHostHeight));
    screen_->view()->addSubview(host_);
  }
  void TearDown() override {
    layout_.reset();
    window().setRootViewController(nullptr);
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
  }

  std::shared_ptr<MVRemote> storeRemote(const std::string& id, int32_t machineType,
                                        const std::optional<std::string>& modelId, const std::vector<KeySeed>& seeds) {
    return planner_test::storeRemote(*MVDataManager::sharedManager(), id, machineType, modelId, seeds);
  }

  // A new engine on an emptied host view showing `remote`.
  void show(const std::shared_ptr<MVRemote>& remote, bool edit = false) {
    for (auto view : std::vector<ui::ViewPtr>(host_->subviews())) view->removeFromSuperview();
    layout_ = KeyGroupLayout::initWithParentView(host_);
    layout_->setDelegate(delegate_);
    layout_->setEditEnable(edit);
    layout_->showLayout(remote);
    settle();
  }

  // The key button of that type on the host view (not in a pop-up).
  KeyButton* key(int32_t keyType) {
    for (const auto& container : host_->subviews())
      for (const auto& view : container->subviews())
        if (auto* b = dynamic_cast<KeyButton*>(view.get()); b && b->tag() == keyType) return b;
    return nullptr;
  }

  // The buttons of an open pop-up, in order.
  static std::vector<KeyButton*> buttons(const std::shared_ptr<ui::PopupView>& popup) {
    std::vector<KeyButton*> found;
    if (!popup) return found;
    for (const auto& view : popup->content())
      if (auto* b = dynamic_cast<KeyButton*>(view.get())) found.push_back(b);
    return found;
  }
  static bool isOpen(const std::shared_ptr<ui::PopupView>& popup) {
    return popup && popup->backgroundView() && ui::test::isShown(*popup->backgroundView());
  }

  // The remote's "..." sheet opened in an interface language.
  std::shared_ptr<ui::PopupView> openSheetIn(const std::string& language, const std::shared_ptr<MVRemote>& remote) {
    EXPECT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    show(remote);
    tap(*key(2003));
    return layout_->popupViewCustoms();
  }

  std::vector<ui::Rect> containerFrames() {
    std::vector<ui::Rect> frames;
    for (const auto& view : host_->subviews()) frames.push_back(view->frame());
    return frames;
  }

  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::NavigationController> nav_;
  ui::ViewPtr host_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<KeyGroupLayout> layout_;
};

TEST_F(KeyGroupLayoutTest, TappedKeysReachTheDelegate) {
  struct Case {
    const char* what;
    bool with822;
    bool edit;
    int32_t keyType;
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"a single key", true, false, 800, {"tv-800"}},
      {"a group key", true, false, 808, {"tv-808"}},
      {"a key in edit mode", true, true, 804, {"tv-804"}},
      {"a template key the remote lacks", false, false, 822, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    show(storeRemote(c.with822 ? "tv" : "tv-no822", 1, kTvTemplate, planner_test::tvSeeds(c.with822)), c.edit);
    delegate_->sent.clear();
    KeyButton* button = key(c.keyType);
    ASSERT_NE(button, nullptr);
    if (c.sent.empty()) {
      EXPECT_FALSE(button->isEnabled());
      layout_->onKeyClicked(*button);  // even called directly nothing is sent
    } else {
      tap(*button);
    }
    std::vector<std::string> expected;
    for (const auto& id : c.sent) expected.push_back(c.with822 ? id : "tv-no822" + id.substr(2));
    EXPECT_EQ(delegate_->sent, expected);
  }
}

TEST_F(KeyGroupLayoutTest, ContainersAndTheirRecognisers) {
  show(storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds()));
  struct Case {
    int32_t keyType;
    int tag;
    bool pan;
  };
  const std::vector<Case> cases = {{800, 1, true}, {808, 3, true}, {819, 11, true},
                                   {2002, 12, false}, {2001, 12, false}, {2003, 12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyType);
    KeyButton* button = key(c.keyType);
    ASSERT_NE(button, nullptr);
    auto* container = dynamic_cast<remote::LayoutContainerView*>(button->superview());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->tag(), c.tag);
    EXPECT_EQ(!container->gestureRecognizers().empty(), c.pan);
  }
  EXPECT_EQ(layout_->customKeyFrame(), ui::Rect(304.6875, 429.6875, 62.5, 62.5));

  // Dragging a container reaches the delegate's pan action.
  pan(*key(800)->superview(), {{0, 20}, {0, 40}});
  EXPECT_FALSE(delegate_->pans.empty());
  EXPECT_TRUE(std::all_of(delegate_->pans.begin(), delegate_->pans.end(), [](int tag) { return tag == 1; }));

  tap(*key(2001));
  EXPECT_EQ(delegate_->favorites, 1);
}

TEST_F(KeyGroupLayoutTest, VolumeKeysReportTheirTouches) {
  show(storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds()));
  struct Case {
    const char* what;
    int32_t keyType;
    int how;  // 0 up inside, 1 up outside, 2 cancel
    std::vector<std::string> volume;
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"up inside", 809, 0, {"begin tv-809", "end tv-809"}, {"tv-809"}},
      {"up outside", 810, 1, {"begin tv-810", "end tv-810"}, {}},
      {"cancelled", 809, 2, {"begin tv-809", "end tv-809"}, {}},
      {"channel keys have none", 808, 0, {}, {"tv-808"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    delegate_->volume.clear();
    delegate_->sent.clear();
    touchDown(*key(c.keyType));
    if (c.how == 0) touchUp(true);
    if (c.how == 1) touchUp(false);
    if (c.how == 2) cancelTouch();
    EXPECT_EQ(delegate_->volume, c.volume);
    EXPECT_EQ(delegate_->sent, c.sent);
  }
}

TEST_F(KeyGroupLayoutTest, NumberPopupByMachineType) {
  struct Case {
    const char* what;
    int32_t machineType;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {"TV", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 803, 0, 805}},
      {"DVD", 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 806, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = std::string("r") + c.what;
    show(storeRemote(id, c.machineType, kTvTemplate, planner_test::tvSeeds()));
    ASSERT_NE(key(2002), nullptr);
    tap(*key(2002));
    auto popup = layout_->popupViewNums();
    ASSERT_TRUE(isOpen(popup));
    EXPECT_EQ(popup->titleLabel()->text(), platform::localized("Number key"));
    EXPECT_EQ(popup->panel()->frame(), ui::Rect(18.75, 18.75 + 66, 337.5, 347.5));
    std::vector<int> order;
    for (KeyButton* b : buttons(popup)) {
      order.push_back(b->tag());
      EXPECT_NEAR(b->frame().size.width, (337.5 - 40) / 3, 1e-9);
      EXPECT_EQ(b->frame().size.height, 48);
      EXPECT_EQ(b->isEnabled(), b->tag() != 806) << b->tag();  // the remote has no 806
      // The key's picture is drawn whole inside the button: its round top
      // and bottom are not cut flat.
      b->layoutIfNeeded();
      EXPECT_TRUE(b->bounds().contains(b->imageView()->frame())) << b->tag() << " " << b->imageView()->frame();
      const ui::Size picture = b->currentImage().size();
      const ui::Size drawn = b->imageView()->frame().size;
      if (picture.height > 0 && drawn.height > 0) {
        EXPECT_NEAR(drawn.width / drawn.height, picture.width / picture.height, 1e-6) << b->tag();
      }
    }
    EXPECT_EQ(order, c.order);
    delegate_->sent.clear();
    tap(*buttons(popup)[4]);
    EXPECT_EQ(delegate_->sent, std::vector<std::string>{id + "-5"});
    layout_->dismissPopupView();
    settle();
    EXPECT_FALSE(isOpen(popup));
  }
}

TEST_F(KeyGroupLayoutTest, DismissClosesBothPopupsAndIsHarmlessWithNone) {
  show(storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds()));
  layout_->dismissPopupView();  // none open
  tap(*key(2002));
  auto numbers = layout_->popupViewNums();
  layout_->btnMoreClicked(*key(2003));
  auto extended = layout_->popupViewCustoms();
  ASSERT_TRUE(isOpen(numbers));
  ASSERT_TRUE(isOpen(extended));
  layout_->dismissPopupView();
  settle();
  EXPECT_FALSE(isOpen(numbers));
  EXPECT_FALSE(isOpen(extended));
  layout_->dismissPopupView();  // closed already
}

// Escape closes the open pop-up as a tap beside it does, one at a time, and
// leaves the remote's screen where it is.
TEST_F(KeyGroupLayoutTest, EscapeClosesTheNumberAndTheExtendedKeys) {
  show(storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds()));
  struct Case {
    const char* name;
    std::function<std::shared_ptr<ui::PopupView>()> open;
  };
  const std::vector<Case> cases = {
      {"number keys", [&] {
         tap(*key(2002));
         return layout_->popupViewNums();
       }},
      {"extended keys", [&] {
         tap(*key(2003));
         return layout_->popupViewCustoms();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto popup = c.open();
    settle();
    ASSERT_TRUE(isOpen(popup));
    pressKey("Esc");
    settle();
    EXPECT_FALSE(isOpen(popup));
    EXPECT_EQ(nav_->topViewController(), screen_);
    EXPECT_TRUE(ui::test::isShown(*key(2002)));
  }
}

TEST_F(KeyGroupLayoutTest, ExtendedPopupOutsideEditModeSends) {
  show(storeRemote("power", 1, kTvTemplate, {{800, ""}}));
  tap(*key(2003));
  EXPECT_EQ(layout_->popupViewCustoms(), nullptr) << "nothing opens for an empty list";

  show(storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds()));
  tap(*key(2003));
  auto popup = layout_->popupViewCustoms();
  ASSERT_TRUE(isOpen(popup));
  EXPECT_EQ(popup->titleLabel()->text(), platform::localized("Extended key"));
  auto list = buttons(popup);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->keyid(), "tv-841");
  EXPECT_EQ(list[1]->currentTitle(), "Lamp");
  EXPECT_NEAR(list[0]->frame().size.width, (337.5 - 40) / 3, 1e-9);
  EXPECT_EQ(list[0]->frame().size.height, 44);
  EXPECT_EQ(list[0]->titleEdgeInsets(), (ui::EdgeInsets{4, 6, 4, 6}));
  tap(*list[0]);
  EXPECT_EQ(delegate_->sent, std::vector<std::string>{"tv-841"});
  EXPECT_TRUE(isOpen(popup)) << "the pop-up stays open outside edit mode";
}

TEST_F(KeyGroupLayoutTest, ExtendedKeysReadInTheUsersLanguageAndTwoOfANameReadApart) {
  // Keys the code data names by the remote collection's English words; one
  // name twice (two codes); a name the user gave (-91) shows as written.
  const std::vector<KeySeed> seeds = {
      {800, ""},           {-101, "", "Blue"},    {-102, "", "hold"},    {-103, "", "Subtitle"},
      {-104, "", "Subtitle"}, {-105, "", "sizemode"}, {-106, "", "Cd Play"}, {-107, "", "Input 2"},
      {-108, "", "Kpplus"},   {-109, "", "RC5 X12"},  {-91, "", "Red"},
  };
  struct Case {
    const char* language;
    std::vector<std::string> titles;  // in the sheet's order
  };
  const std::vector<Case> cases = {
      {"en", {"Blue", "Hold", "Subtitle", "Subtitle 2", "Size mode", "CD Play", "Input 2", "+", "RC5 X12", "Red"}},
      {"de",
       {"Blau", "Halten", "Untertitel", "Untertitel 2", "Größenmodus", "CD Wiedergabe", "Quelle 2", "+", "RC5 X12",
        "Red"}},
      {"ja", {"青", "ホールド", "字幕", "字幕 2", "サイズモード", "CD 再生", "入力切換 2", "+", "RC5 X12", "Red"}},
      {"zh-Hans", {"蓝色", "保持", "字幕", "字幕 2", "尺寸模式", "CD 播放", "信号源 2", "+", "RC5 X12", "Red"}},
      {"ru", {"Синяя", "Удержание", "Субтитры", "Субтитры 2", "Режим размера", "CD: Воспроизвести", "Источник 2", "+",
              "RC5 X12", "Red"}},
      {"fr", {"Bleu", "Maintien", "Sous-titres", "Sous-titres 2", "Mode de taille", "Lecture CD", "Source 2", "+",
              "RC5 X12", "Red"}},
  };
  auto remote = storeRemote("ext", 1, kTvTemplate, seeds);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto popup = openSheetIn(c.language, remote);
    ASSERT_TRUE(isOpen(popup));
    std::vector<std::string> titles;
    for (KeyButton* b : buttons(popup)) titles.push_back(b->currentTitle());
    std::vector<std::string> sorted = titles;
    std::vector<std::string> expected = c.titles;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // The first stored of the two keys named "Subtitle" keeps the bare
    // name, wherever the sheet lists it.
    std::map<std::string, std::string> byKey;
    for (KeyButton* b : buttons(popup)) byKey[b->keyid()] = b->currentTitle();
    EXPECT_EQ(byKey["ext--103"], c.titles[2]);
    EXPECT_EQ(byKey["ext--104"], c.titles[3]);
    popup->dismiss();
    settle();
  }
  platform::setLanguage("en", "");
}

// What a key of the extended sheet shows: the lines its title label draws.
static std::string visibleTitle(const KeyButton& button) {
  std::string shown;
  for (const std::string& line : button.titleLabel()->drawnLines()) shown += (shown.empty() ? "" : "\n") + line;
  return shown;
}

// The characters of a text without its blanks and line breaks.
static std::string dense(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  return text;
}

// Whether a title too wide for one line of the key at the smallest size
// would show whole on the key's two lines at that size, broken anywhere
// between two characters (with a hyphen between two letters): the key has
// room for it. Every place is tried.
static bool hasRoomOnTwoLines(const std::string& title, double width) {
  const ui::Font smallest = ui::Font::system(15 * 0.6);
  const QString q = QString::fromStdString(title);
  const auto fits = [&](const QString& line) { return ui::textWidth(line.trimmed().toStdString(), smallest) <= width; };
  if (fits(q)) return true;
  QTextBoundaryFinder places(QTextBoundaryFinder::Grapheme, q);
  for (qsizetype at = places.toNextBoundary(); at > 0 && at < q.size(); at = places.toNextBoundary()) {
    const int p = static_cast<int>(at);
    if (fits(q.left(p) + (testing_support::takesAHyphen(q, p) ? "-" : "")) && fits(q.mid(p))) return true;
  }
  return false;
}

TEST_F(KeyGroupLayoutTest, WideTitlesShowWholeWhereTheKeyHasRoom) {
  // Names of the collection whose readings are wide in some languages (a
  // TV/VCR switch, teletext and mix, the picture mode and the tuner preset
  // with their signs, a video recorder): whole, on the key's two lines where
  // one line at the smallest size does not hold them; a title two lines do
  // not hold either is cut in the middle, keeping its start and its sign at
  // the end; no two keys alike.
  const std::vector<KeySeed> seeds = {
      {800, ""},           {-101, "", "Picture mode+"}, {-102, "", "Picture mode-"}, {-103, "", "Blue"},
      {-104, "", "Tuner Preset +"}, {-105, "", "Tuner Preset -"}, {-106, "", "TV/VCR"}, {-107, "", "Text/Mix"},
      {-108, "", "VCR"},    {-109, "", "Audio"},  {-110, "", "Slow"},  {-111, "", "Still"},
  };
  auto remote = storeRemote("cut", 1, kTvTemplate, seeds);
  for (const char* language : {"ru", "uk", "pl", "hi", "ko", "th", "it", "de", "en", "ja"}) {
    SCOPED_TRACE(language);
    auto popup = openSheetIn(language, remote);
    ASSERT_TRUE(isOpen(popup));
    std::vector<std::string> shown;
    for (KeyButton* b : buttons(popup)) {
      SCOPED_TRACE(b->currentTitle());
      const auto lines = b->titleLabel()->drawnLines();
      EXPECT_LE(lines.size(), 2u);
      EXPECT_GE(b->titleLabel()->fittedFont().pointSize, 15 * 0.6);
      shown.push_back(visibleTitle(*b));
      // Whole, or cut in the middle on one line: its start and its end stay.
      EXPECT_EQ(dense(shown.back()), dense(b->currentTitle()));
      const size_t cut = shown.back().find("\u2026");
      if (cut != std::string::npos) {
        EXPECT_EQ(lines.size(), 1u) << shown.back();
        EXPECT_GT(cut, 0u) << shown.back();
        EXPECT_LT(cut + 3, shown.back().size()) << shown.back();
      }
      const ui::Rect room = b->bounds().inset(b->titleEdgeInsets());
      EXPECT_TRUE(b->titleLabel()->frame().size.height <= room.height() + 1e-9) << b->titleLabel()->frame();
      const char end = b->currentTitle().back();
      if (end == '+' || end == '-') {
        EXPECT_EQ(shown.back().back(), end) << shown.back();
      }
    }
    std::vector<std::string> apart = shown;
    std::sort(apart.begin(), apart.end());
    EXPECT_EQ(std::adjacent_find(apart.begin(), apart.end()), apart.end());
    popup->dismiss();
    settle();
  }
  platform::setLanguage("en", "");
}

// Titles walked cut on one small line where the key's two lines hold them:
// a source after a slash, one long word; each now whole on two lines, a
// word broken after its sign or between two characters only where no line
// holds it, at a readable size.
TEST_F(KeyGroupLayoutTest, TitlesTheKeysTwoLinesHoldShowWholeBreakingAWordWhereTheyMust) {
  const double d = 0.9 * platform::deviceProfile().width;
  const std::vector<std::string> titles = {
      "\u0418\u0441\u0442\u043E\u0447\u043D\u0438\u043A \u0422\u0412/\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D",
      "\u0422\u0412/\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D",
      "IndexSearchForward",
      "Programmf\u00FChrer Timer-Aufnahme",
      "\u0930\u093F\u092E\u094B\u091F \u0915\u093E \u092C\u091F\u0928",
  };
  std::vector<remote::PopupButtonSpec> specs(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    specs[i].title = titles[i];
    specs[i].width = (d - 40) / 3;
    specs[i].height = 44;
  }
  const auto buttons = KeyGroupLayout::extendedKeySheetButtons(specs);
  ASSERT_EQ(buttons.size(), titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    const ui::Rect room = buttons[i]->bounds().inset(buttons[i]->titleEdgeInsets());
    ASSERT_TRUE(hasRoomOnTwoLines(titles[i], room.width()));
    const std::string shown = visibleTitle(*buttons[i]);
    EXPECT_TRUE(testing_support::showsWholeWithHyphens(shown, titles[i])) << shown;
    EXPECT_EQ(shown.find("\u2026"), std::string::npos) << shown;
    EXPECT_LE(buttons[i]->titleLabel()->drawnLines().size(), 2u);
    EXPECT_GE(buttons[i]->titleLabel()->fittedFont().pointSize, 15 * 0.6);
    for (const std::string& line : buttons[i]->titleLabel()->drawnLines())
      EXPECT_LE(ui::textWidth(line, buttons[i]->titleLabel()->fittedFont()), room.width()) << line;
  }
}

// How a key of the sheet may show a title, found by trying every way of
// splitting it, apart from the sheet's own fitting: one line, or two lines
// split at a place between two characters as the user sees them. A split is
// between words where a line may end there (the language's line breaking),
// after a sign where the character before it is punctuation or a symbol,
// else between two characters; a line ending between two letters of a
// script with capitals ends in a hyphen, which takes its room on the line.
// Sizes from 15 points down to 9 by half points.
class SheetTitleSplits {
 public:
  enum Kind { kWords = 0, kAfterSign = 1, kLetters = 2 };
  static constexpr double kLargest = 15;
  static constexpr double kSmallest = 15 * 0.6;

  SheetTitleSplits(const std::string& title, double width, double height)
      : title_(QString::fromStdString(title)), width_(width), height_(height) {
    const std::vector<int> words = ui::lineBreaks(title);
    QTextBoundaryFinder places(QTextBoundaryFinder::Grapheme, title_);
    for (qsizetype at = places.toNextBoundary(); at > 0 && at < title_.size(); at = places.toNextBoundary()) {
      const int p = static_cast<int>(at);
      // A split before a blank is the split after it.
      if (title_.at(p).isSpace()) continue;
      const QChar before = title_.at(p - 1);
      const Kind kind = std::binary_search(words.begin(), words.end(), p) ? kWords
                        : opensSomething(before)                ? kLetters
                        : before.isPunct() || before.isSymbol() ? kAfterSign
                                                                : kLetters;
      splits_.push_back({p, kind});
      if (kind == kLetters && testing_support::takesAHyphen(title_, p)) hyphenated_.insert(p);
    }
  }

  // A bracket or quote that opens belongs to what follows it.
  static bool opensSomething(QChar c) {
    return c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_InitialQuote;
  }

  // Whether the title shows whole at `size` split with a break of `kind`
  // (one line counts among the splits between words).
  bool holdsAt(double size, Kind kind) const {
    const ui::Font font = ui::Font::system(size);
    if (kind == kWords && fits(title_, font)) return true;
    if (2 * font.lineHeight() > height_ + 0.5) return false;
    for (const auto& [at, k] : splits_)
      if (k == kind && fits(firstLine(at), font) && fits(title_.mid(at), font)) return true;
    return false;
  }
  // The largest size at which a split of `kind` holds it.
  std::optional<double> largestSize(Kind kind) const {
    for (double size = kLargest; size >= kSmallest - 1e-9; size -= 0.5)
      if (holdsAt(size, kind)) return size;
    return std::nullopt;
  }
  // The split that makes `lines` of the title: its kind, and whether its
  // first line ends in a hyphen exactly where the split takes one; nothing
  // where the lines are not the title split once.
  struct Drawn {
    Kind kind;
    bool hyphenRight;
  };
  std::optional<Drawn> kindOf(const std::vector<std::string>& lines) const {
    if (lines.size() == 1)
      return lines[0] == title_.trimmed().toStdString() ? std::optional(Drawn{kWords, true}) : std::nullopt;
    if (lines.size() != 2) return std::nullopt;
    for (const auto& [at, kind] : splits_) {
      if (title_.mid(at).trimmed().toStdString() != lines[1]) continue;
      const std::string bare = title_.left(at).trimmed().toStdString();
      if (firstLine(at).toStdString() == lines[0]) return Drawn{kind, true};
      if (lines[0] == bare || lines[0] == bare + "-") return Drawn{kind, false};
    }
    return std::nullopt;
  }

 private:
  // The first line of the split at `at`, with its hyphen where it takes one.
  QString firstLine(int at) const { return title_.left(at).trimmed() + (hyphenated_.contains(at) ? "-" : ""); }
  bool fits(const QString& line, const ui::Font& font) const {
    return ui::textWidth(line.trimmed().toStdString(), font) <= width_;
  }
  QString title_;
  double width_;
  double height_;
  std::vector<std::pair<int, Kind>> splits_;
  std::set<int> hyphenated_;
};

// What went wrong with a title on a key of the sheet, or nothing: the title
// is whole wherever a way of splitting holds it, broken inside a word only
// where no split between words (then after a sign) holds it at any size,
// and at the largest size its kind of split holds it; a line that ends
// between two letters ends in a hyphen, and no other line gains one.
static std::optional<std::string> sheetTitleFault(const std::string& title, const KeyButton& button) {
  const ui::Rect room = button.bounds().inset(button.titleEdgeInsets());
  const SheetTitleSplits splits(title, room.width(), room.height());
  const std::vector<std::string> lines = button.titleLabel()->drawnLines();
  const ui::Font font = button.titleLabel()->fittedFont();
  std::string shown;
  for (const std::string& line : lines) shown += (shown.empty() ? "" : " | ") + line;
  const auto fault = [&](const std::string& what) { return std::optional(what + ": \"" + shown + "\" at " +
                                                                         std::to_string(font.pointSize)); };
  for (const std::string& line : lines)
    if (ui::textWidth(line, font) > room.width() + 1e-9) return fault("a line wider than the key");
  const std::optional<SheetTitleSplits::Drawn> split = splits.kindOf(lines);
  std::optional<SheetTitleSplits::Kind> holding;
  for (const auto kind : {SheetTitleSplits::kWords, SheetTitleSplits::kAfterSign, SheetTitleSplits::kLetters})
    if (!holding && splits.largestSize(kind)) holding = kind;
  if (!split) return holding ? fault("cut or changed although a split holds it") : std::nullopt;
  if (!split->hyphenRight)
    return fault(lines[0].ends_with('-') ? "a hyphen where the break is not between two letters"
                                         : "broken between two letters without a hyphen");
  const std::optional<SheetTitleSplits::Kind> drawn = split->kind;
  if (!holding || *holding < *drawn)
    return fault(*holding == SheetTitleSplits::kWords ? "broken inside a word although a split between words holds it"
                                                      : "broken between letters although a split after a sign holds it");
  if (const auto largest = splits.largestSize(*drawn); !largest || *largest > font.pointSize + 1e-9)
    return fault("smaller than the " + std::to_string(largest.value_or(0)) + " points its split holds it at");
  return std::nullopt;
}

// The widths of a key of the sheet: three to a row on a phone, four on a
// tablet.
static double phoneSheetKeyWidth() { return (0.9 * platform::deviceProfile().width - 40) / 3; }
static double tabletSheetKeyWidth() { return (0.9 * platform::DeviceProfile::pad().width - 50) / 4; }

// The sheet's key of one title, as the sheet lays it out (a phone's by
// default).
static std::shared_ptr<KeyButton> sheetKey(const std::string& title, double width = phoneSheetKeyWidth()) {
  std::vector<remote::PopupButtonSpec> specs(1);
  specs[0].title = title;
  specs[0].width = width;
  specs[0].height = 44;
  return KeyGroupLayout::extendedKeySheetButtons(specs).front();
}

// Titles walked in Russian broken inside a word where a split after the
// sign or between words holds them at a smaller size, and titles shrunk to
// one tiny line where two lines between words hold them larger. On a
// phone's key "Видеомагнитофон" and "Оставшееся время" are wider than the
// key even at the smallest size, so there the break between two letters is
// the one that holds them, at the largest size it does, its line ending in
// a hyphen so that the word does not read as two; a tablet's key holds them
// after the sign or between the words.
TEST_F(KeyGroupLayoutTest, ASheetTitleBreaksBetweenWordsBeforeInsideAWordAndTakesTwoLinesBeforeATinyOne) {
  struct Row {
    std::string title;
    double width;
    std::vector<std::string> lines;  // as drawn; empty: only the rule is checked
  };
  const std::string tvVcr =
      "\u0422\u0412/\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D";
  const std::string timeLeft =
      "\u041A\u0430\u0441\u0441\u0435\u0442\u0430: \u041E\u0441\u0442\u0430\u0432\u0448\u0435\u0435\u0441\u044F "
      "\u0432\u0440\u0435\u043C\u044F";
  const double phone = phoneSheetKeyWidth();
  const double tablet = tabletSheetKeyWidth();
  const Row rows[] = {
      {tvVcr, tablet,
       {"\u0422\u0412/", "\u0412\u0438\u0434\u0435\u043E\u043C\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D"}},
      {tvVcr, phone,
       {"\u0422\u0412/\u0412\u0438\u0434\u0435\u043E\u043C-",
        "\u0430\u0433\u043D\u0438\u0442\u043E\u0444\u043E\u043D"}},
      {timeLeft, phone,
       {"\u041A\u0430\u0441\u0441\u0435\u0442\u0430: \u041E\u0441\u0442\u0430-",
        "\u0432\u0448\u0435\u0435\u0441\u044F \u0432\u0440\u0435\u043C\u044F"}},
      {timeLeft, tablet,
       {"\u041A\u0430\u0441\u0441\u0435\u0442\u0430:",
        "\u041E\u0441\u0442\u0430\u0432\u0448\u0435\u0435\u0441\u044F \u0432\u0440\u0435\u043C\u044F"}},
      {"Usb Source Power", phone, {"Usb Source", "Power"}},
      {"Tuner Preset Down", phone, {"Tuner Preset", "Down"}},
      {"Dsp Sur Decode", phone, {}},
      {"TheatreMode BBE", phone, {"TheatreMode", "BBE"}},
      {"\u0418\u0441\u0442\u043E\u0447\u043D\u0438\u043A HDMI 4", phone, {}},
      {"CD: Wy\u015Bwietlacz", phone, {"CD:", "Wy\u015Bwietlacz"}},
      {"Radio Source Power", phone, {}},
      {"<<Videoregistratore", phone, {"<<", "Videoregistratore"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title + (row.width == phone ? " on a phone" : " on a tablet"));
    const auto key = sheetKey(row.title, row.width);
    const std::vector<std::string> lines = key->titleLabel()->drawnLines();
    if (!row.lines.empty()) {
      EXPECT_EQ(lines, row.lines);
    }
    const std::optional<std::string> fault = sheetTitleFault(row.title, *key);
    EXPECT_FALSE(fault.has_value()) << fault.value_or("");
  }
}

TEST_F(KeyGroupLayoutTest, ATitleCutToAStartOtherTitlesShareKeepsWhereItParts) {
  // An amplifier's input keys with their sources: the longest ("Источник
  // Видеомагнитофон") cut at its end would read "Источник…", the start of
  // every other; it is cut around where it parts from them.
  const std::vector<KeySeed> seeds = {
      {800, ""}, {-101, "", "Src Vcr"}, {-102, "", "Src Tv"}, {-103, "", "Src Dvd"}, {-104, "", "Src Tunner"},
  };
  auto remote = storeRemote("sources", 1, kTvTemplate, seeds);
  for (const char* language : {"ru", "de", "en"}) {
    SCOPED_TRACE(language);
    auto popup = openSheetIn(language, remote);
    ASSERT_TRUE(isOpen(popup));
    const auto shownButtons = buttons(popup);
    for (KeyButton* b : shownButtons) {
      std::string visible = visibleTitle(*b);
      SCOPED_TRACE(visible);
      for (const std::string ellipsis = "\u2026"; visible.find(ellipsis) != std::string::npos;)
        visible.erase(visible.find(ellipsis), ellipsis.size());
      for (KeyButton* other : shownButtons) {
        if (other != b && visibleTitle(*b) != b->currentTitle()) {
          EXPECT_FALSE(other->currentTitle().starts_with(visible)) << other->currentTitle();
        }
      }
    }
    popup->dismiss();
    settle();
  }
  platform::setLanguage("en", "");
}

// The titles the keys of a remote of the data set take on its sheet; none
// when no key is named there.
std::vector<std::string> sheetTitles(const testing_support::DataSetRemote& remote) {
  remote::KeyLayoutPlanner::KeyList onSheet;
  for (const auto& key : remote.keys)
    if (key->_displayText) onSheet.push_back(key);
  if (onSheet.empty()) return {};
  return remote::KeyLayoutPlanner::extendedKeyTitles(remote.keys, onSheet);
}

// One offered language a run, so that the languages are laid out side by side.
class ExtendedSheetInLanguageTest : public KeyGroupLayoutTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ExtendedSheetInLanguageTest, NoTwoKeysOfASheetOfTheDataSetShowTheSameText) {
  // Every remote of the built data set with the keys the collection names
  // on its sheet, on a phone: each key's visible title (after the reading,
  // the numbering and the cut) is its own, shows whole wherever the key's
  // two lines hold it at the smallest size, and is cut in one place at
  // most, never at both of its ends.
  const ir::LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok());
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_GT(remotes.size(), 2000u);
  const double d = 0.9 * platform::deviceProfile().width;
  ASSERT_TRUE(platform::setLanguage(GetParam(), MORVEK_SOURCE_DIR "/resources/strings"));
  size_t alike = 0;
  size_t cutWithRoom = 0;
  size_t cutAtBothEnds = 0;
  std::string cutExamples;
  std::string bothEndsExamples;
  std::set<std::vector<std::string>> sheetsLaidOut;
  std::string examples;
  for (const testing_support::DataSetRemote& remote : remotes) {
    const std::vector<std::string> titles = sheetTitles(remote);
    if (titles.empty()) continue;
    if (!sheetsLaidOut.insert(titles).second) continue;  // the same sheet as a remote before
    std::vector<remote::PopupButtonSpec> specs(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
      specs[i].title = titles[i];
      specs[i].width = (d - 40) / 3;
      specs[i].height = 44;
    }
    std::map<std::string, std::string> seen;  // visible title -> the title it shows
    const auto buttons = KeyGroupLayout::extendedKeySheetButtons(specs);
    for (size_t i = 0; i < buttons.size(); ++i) {
      const std::string shown = visibleTitle(*buttons[i]);
      const std::string ellipsis = "\u2026";
      if (shown.starts_with(ellipsis) && shown.ends_with(ellipsis) && shown.size() > ellipsis.size() &&
          ++cutAtBothEnds <= 6)
        bothEndsExamples += "\n  " + remote.where + ": " + titles[i] + " -> " + shown;
      const ui::Rect room = buttons[i]->bounds().inset(buttons[i]->titleEdgeInsets());
      if (!testing_support::showsWholeWithHyphens(shown, titles[i]) && hasRoomOnTwoLines(titles[i], room.width()) &&
          ++cutWithRoom <= 6)
        cutExamples += "\n  " + remote.where + ": " + titles[i] + " -> " + shown;
      const auto [at, fresh] = seen.emplace(shown, titles[i]);
      if (fresh) continue;
      ++alike;
      if (alike <= 6) examples += "\n  " + remote.where + ": " + at->second + " / " + titles[i] + " -> " + shown;
    }
  }
  EXPECT_GT(sheetsLaidOut.size(), 2000u);
  EXPECT_EQ(alike, 0u) << "keys of one sheet shown alike, e.g." << examples;
  EXPECT_EQ(cutWithRoom, 0u) << "titles cut on keys with room for them, e.g." << cutExamples;
  EXPECT_EQ(cutAtBothEnds, 0u) << "titles cut at both ends, e.g." << bothEndsExamples;
  platform::setLanguage("en", "");
}

// The first word of a stored key name when it names a source, alone or with
// its number ("TV" of "TV_Mode", "VCR1" of "VCR1_Stop", "Sat2" of "Sat2
// left"), or is letters and then a number, in lower case; else empty.
std::string sourceFirstWord(const std::string& stored) {
  size_t end = 0;
  while (end < stored.size() && std::isalnum(static_cast<unsigned char>(stored[end]))) ++end;
  std::string word = stored.substr(0, end);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t digits = word.find_first_of("0123456789");
  if (digits != std::string::npos && word.find_first_not_of("0123456789", digits) != std::string::npos) return {};
  if (digits != 0 && digits != std::string::npos) return word;
  static const std::set<std::string> sources = {"tv", "vcr", "vtr", "tape", "cd", "md", "dvd", "sat", "tuner",
                                                "radio", "phono", "aux", "av", "dvr", "video", "audio"};
  return sources.contains(word) ? word : std::string();
}

TEST_P(ExtendedSheetInLanguageTest, OneWordIsSpelledOneWayOnEverySheetOfTheDataSet) {
  // A source ("TV", or with its number "VCR1") first on several keys of one
  // sheet shows on all of them as it is stored, or on none of them: never
  // "VCR 1 rewind" beside "VCR1 Stop", nor "ТВ: Режим" beside "TV Eight".
  const ir::LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok());
  ASSERT_TRUE(platform::setLanguage(GetParam(), MORVEK_SOURCE_DIR "/resources/strings"));
  size_t words = 0;
  size_t twoWays = 0;
  std::string examples;
  for (const testing_support::DataSetRemote& remote : testing_support::dataSetRemotes(loaded.tables)) {
    remote::KeyLayoutPlanner::KeyList onSheet;
    for (const auto& key : remote.keys)
      if (key->_displayText) onSheet.push_back(key);
    if (onSheet.empty()) continue;
    const std::vector<std::string> titles = remote::KeyLayoutPlanner::extendedKeyTitles(remote.keys, onSheet);
    ASSERT_EQ(titles.size(), onSheet.size());
    std::map<std::string, std::vector<size_t>> holders;  // the word -> the keys whose names start with it
    for (size_t i = 0; i < onSheet.size(); ++i)
      if (const std::string word = sourceFirstWord(*onSheet[i]->_displayText); !word.empty())
        holders[word].push_back(i);
    for (const auto& [word, keys] : holders) {
      if (keys.size() < 2) continue;
      ++words;
      std::vector<size_t> asStored, otherwise;
      for (const size_t i : keys) {
        std::string lower = titles[i];
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find(word) != std::string::npos) {
          asStored.push_back(i);
          continue;
        }
        // Spelled otherwise: the title writes the source as it reads alone
        // ("VCR 1", "ТВ"). A title that names another key whole ("Tv Guide":
        // "Guide") does not spell the source at all.
        const std::string& stored = *onSheet[i]->_displayText;
        size_t end = 0;
        while (end < stored.size() && std::isalnum(static_cast<unsigned char>(stored[end]))) ++end;
        const std::string readAlone = mvkeynames::shownName(stored.substr(0, end));
        if (!readAlone.empty() && titles[i].find(readAlone) != std::string::npos) otherwise.push_back(i);
      }
      if (asStored.empty() || otherwise.empty()) continue;
      if (++twoWays <= 6)
        examples += "\n  " + remote.where + ": " + titles[asStored.front()] + " / " + titles[otherwise.front()];
    }
  }
  EXPECT_GT(words, 100u) << "the data set's sheets hold such words";
  EXPECT_EQ(twoWays, 0u) << "of " << words << " words, spelled two ways on one sheet, e.g." << examples;
  platform::setLanguage("en", "");
}

TEST_P(ExtendedSheetInLanguageTest, EveryKeyNameOfTheDataSetShowsWholeAtTheMildestBreakAndTheLargestSize) {
  // Every title a key of the built data set takes on the sheet, on a key of
  // a phone's sheet (all alike wide), against every way of splitting it; a
  // title met on several remotes is laid out once.
  const ir::LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok());
  const std::vector<testing_support::DataSetRemote> remotes = testing_support::dataSetRemotes(loaded.tables);
  ASSERT_TRUE(platform::setLanguage(GetParam(), MORVEK_SOURCE_DIR "/resources/strings"));
  std::set<std::string> checked;
  size_t titles = 0;
  size_t faults = 0;
  std::string examples;
  for (const testing_support::DataSetRemote& remote : remotes) {
    for (const std::string& title : sheetTitles(remote)) {
      ++titles;
      if (!checked.insert(title).second) continue;
      const auto fault = sheetTitleFault(title, *sheetKey(title));
      if (fault && ++faults <= 10) examples += "\n  " + title + " -> " + *fault;
    }
  }
  EXPECT_GT(titles, 5000u);
  EXPECT_EQ(faults, 0u) << "of " << checked.size() << " titles, e.g." << examples;
  platform::setLanguage("en", "");
}

INSTANTIATE_TEST_SUITE_P(Languages, ExtendedSheetInLanguageTest,
                         ::testing::ValuesIn(testing_support::offeredLanguages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// What a place of the sheet shows and sends: the key button a tap at its
// centre reaches, by its key and its title.
struct SheetPlace {
  std::string keyid;
  std::string title;
  bool operator==(const SheetPlace&) const = default;
};

// Every remote of the built data set whose "…" sheet is longer than two of
// its pages, scrolled by the finger down to the end, back to the top and
// down again: every place whole in view shows, on every pass, the key it
// showed on the first, and a tap on it at the end sends that key.
TEST_F(KeyGroupLayoutTest, ALongSheetOfTheDataSetKeepsItsKeysInPlaceHoweverScrolled) {
  const ir::LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok());
  std::set<std::vector<std::pair<int32_t, std::string>>> laidOut;
  size_t walked = 0;
  size_t moved = 0;
  size_t sentOther = 0;
  int stored = 0;
  for (const testing_support::DataSetRemote& remote : testing_support::dataSetRemotes(loaded.tables)) {
    std::vector<std::pair<int32_t, std::string>> keys;
    for (const auto& k : remote.keys) keys.emplace_back(k->_keyType, k->_displayText.value_or(""));
    // A sheet needs more keys than a pad and two pages hold.
    if (keys.size() < 40 || !laidOut.insert(keys).second) continue;
    const std::string id = "long" + std::to_string(stored++);
    std::vector<KeySeed> seeds;
    for (size_t i = 0; i < keys.size(); ++i) seeds.push_back({keys[i].first, id + "-" + std::to_string(i), keys[i].second});
    show(storeRemote(id, remote.machineType, std::nullopt, seeds));
    KeyButton* more = key(2003);
    if (!more || !more->isEnabled()) continue;
    tap(*more);
    auto popup = layout_->popupViewCustoms();
    ASSERT_TRUE(isOpen(popup)) << remote.where;
    auto grid = popup->collectionView();
    const double page = grid->bounds().height();
    if (grid->contentSize().height <= 2 * page) {
      layout_->dismissPopupView();
      continue;
    }
    ++walked;
    SCOPED_TRACE(remote.where);
    std::map<ui::IndexPath, SheetPlace> first;
    // The places whole in view and what a tap at each reaches.
    auto look = [&](const std::string& pass) {
      const ui::Rect shown = grid->bounds();
      for (int i = 0; i < grid->numberOfItemsInSection(0); ++i) {
        const ui::IndexPath ip{0, i};
        const ui::Rect f = grid->frameForItem(ip);
        if (f.minY() < shown.minY() || f.maxY() > shown.maxY()) continue;
        const ui::Point at = grid->convertPoint(f.center(), nullptr);
        SheetPlace place;
        for (ui::View* v = window().hitTest(at); v; v = v->superview())
          if (auto* b = dynamic_cast<KeyButton*>(v)) {
            place = {b->keyid(), b->currentTitle()};
            break;
          }
        const auto [was, fresh] = first.emplace(ip, place);
        if (!fresh && !(was->second == place) && ++moved <= 6)
          ADD_FAILURE() << pass << ": place " << i << " shows \"" << place.title << "\" (" << place.keyid
                        << "), first \"" << was->second.title << "\" (" << was->second.keyid << ")";
      }
    };
    auto scrollThrough = [&](double from, double to, const std::string& pass) {
      scrollInStrokes(*grid, from, to, 0.8, [&] { look(pass); });
    };
    const double end = grid->maximumOffset().y;
    look("first pass");
    scrollThrough(0, end, "first pass");
    scrollThrough(end, 0, "back to the top");
    scrollThrough(0, end, "down again");
    // A tap on each place in view at the end sends the key it first showed.
    const ui::Rect shown = grid->bounds();
    for (const auto& [ip, place] : first) {
      const ui::Rect f = grid->frameForItem(ip);
      if (f.minY() < shown.minY() || f.maxY() > shown.maxY() || place.keyid.empty()) continue;
      delegate_->sent.clear();
      tapAt(grid->convertPoint(f.center(), nullptr));
      if (delegate_->sent != std::vector<std::string>{place.keyid} && ++sentOther <= 6)
        ADD_FAILURE() << "place " << ip.item() << " of \"" << place.title << "\" sent "
                      << (delegate_->sent.empty() ? std::string("nothing") : delegate_->sent.front());
    }
    layout_->dismissPopupView();
  }
  EXPECT_GT(walked, 10u) << "long sheets walked";
  EXPECT_EQ(moved, 0u) << "places that showed another key on a later pass";
  EXPECT_EQ(sentOther, 0u) << "places that sent another key";
}

TEST_F(KeyGroupLayoutTest, EditModeMovesKeysOutOfTheExtendedKeys) {
  struct Case {
    const char* what;
    std::vector<KeySeed> seeds;
    std::string tapped;
    std::vector<std::string> movedOut;
    std::vector<std::string> left;
    int32_t placedType;
  };
  const std::vector<Case> cases = {
      {"a single key", {{800, ""}, {841, ""}, {809, ""}, {810, ""}}, "x-841", {"x-841"}, {"x-809", "x-810"}, 841},
      {"a Volume key brings its group", {{800, ""}, {841, ""}, {809, ""}, {810, ""}}, "x-810",
       {"x-809", "x-810"}, {"x-841"}, 809},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto remote = storeRemote("x", 1, kOtherTemplate, c.seeds);
    show(remote, /*edit=*/true);
    ASSERT_EQ(key(c.placedType), nullptr);
    delegate_->movedOut.clear();
    tap(*key(2003));
    auto popup = layout_->popupViewCustoms();
    ASSERT_TRUE(isOpen(popup));
    auto list = buttons(popup);
    auto it = std::find_if(list.begin(), list.end(), [&](KeyButton* b) { return b->keyid() == c.tapped; });
    ASSERT_NE(it, list.end());
    tap(**it);
    settle();
    EXPECT_EQ(delegate_->movedOut, c.movedOut);
    EXPECT_EQ(*layout_->customKeyContainer(), c.left);
    EXPECT_NE(key(c.placedType), nullptr) << "placed on the grid";
    EXPECT_FALSE(isOpen(popup));
    EXPECT_TRUE(delegate_->sent.empty());
  }
}

TEST_F(KeyGroupLayoutTest, SavingThenBuildingAgainKeepsEveryFrame) {
  auto remote = storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds());
  show(remote, true);
  ASSERT_TRUE(layout_->useModelLayout());
  // Move the power key somewhere else first, as a drag would.
  auto* power = key(800)->superview();
  power->setFrame(ui::Rect(10 * layout_->pace(), 6 * layout_->pace(), power->frame().size.width,
                           power->frame().size.height));
  const auto before = containerFrames();
  ASSERT_TRUE(layout_->saveLayout());

  show(MVDataManager::sharedManager()->getRemote("tv"));
  EXPECT_FALSE(layout_->useModelLayout());
  auto after = containerFrames();
  auto sorted = [](std::vector<ui::Rect> v) {
    std::sort(v.begin(), v.end(), [](const ui::Rect& a, const ui::Rect& b) {
      return std::tie(a.origin.x, a.origin.y, a.size.width) < std::tie(b.origin.x, b.origin.y, b.size.width);
    });
    return v;
  };
  EXPECT_EQ(sorted(after), sorted(before));
  EXPECT_EQ(*layout_->customKeyContainer(), (std::vector<std::string>{"tv-841", "tv--100"}));
}

TEST_F(KeyGroupLayoutTest, ConfigButtonWithKey) {
  struct Case {
    int32_t type;
    std::string displayText;
    std::string title;
  };
  const std::vector<Case> cases = {{-100, "Lamp", "Lamp"}, {800, "", ""}, {841, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto key = std::make_shared<MVIrKey>();
    key->_keyType = c.type;
    if (!c.displayText.empty()) key->_displayText = c.displayText;
    auto button = ui::make<KeyButton>(ui::Rect(0, 0, 62.5, 62.5));
    button->setTitle("old");
    button->configButtonWithKey(key);
    EXPECT_EQ(button->currentTitle(), c.title);
    if (!c.title.empty()) { EXPECT_EQ(button->currentTitleColor(), ui::Color::blackColor()); }
    const std::string name = MVDataManager::sharedManager()->getKeyImage(c.type);
    EXPECT_EQ(button->currentBackgroundImage().isNull(), name.empty() || ui::Image::named(name).isNull());
  }
}

TEST_F(KeyGroupLayoutTest, TransparentPixelsOfAKeyPassTouchesBeneath) {
  auto remote = storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds());
  show(remote);
  KeyButton* power = key(800);
  ASSERT_NE(power, nullptr);
  const ui::Image image = power->currentImage();
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.qimage()->pixelColor(0, 0).alpha(), 0) << "the key picture has a transparent corner";
  const ui::Point origin = power->originInWindow();
  const ui::Point corner{origin.x + 1, origin.y + 1};
  EXPECT_EQ(window().hitTest(corner), power->superview()) << "the corner reaches the container beneath";
  tapAt(corner);
  EXPECT_TRUE(delegate_->sent.empty());
  tap(*power);
  EXPECT_EQ(delegate_->sent, std::vector<std::string>{"tv-800"});

  // A key without any picture takes touches on its whole frame.
  auto plain = storeRemote("plain", 3, kOtherTemplate, {{99999, ""}});
  auto position = std::make_shared<MVKeyPosition>();
  position->_key_id = "plain-99999";
  position->_icol = 14;
  position->_irow = 4;
  ASSERT_TRUE(MVDataManager::sharedManager()->saveKeyPosition(position));
  show(MVDataManager::sharedManager()->getRemote("plain"));
  KeyButton* bare = key(99999);
  ASSERT_NE(bare, nullptr);
  ASSERT_TRUE(bare->currentBackgroundImage().isNull());
  delegate_->sent.clear();
  tapAt({bare->originInWindow().x + 1, bare->originInWindow().y + 1});
  EXPECT_EQ(delegate_->sent, std::vector<std::string>{"plain-99999"});
}

TEST_F(KeyGroupLayoutTest, PressedImageIsTheColourControlledPicture) {
  struct Case {
    const char* what;
    QColor in;
    double r, g, b, a;
  };
  const std::vector<Case> cases = {
      {"black", QColor::fromRgbF(0, 0, 0, 1), 1, 1, 1, 1},
      {"white", QColor::fromRgbF(1, 1, 1, 1), 1, 1, 1, 1},
      {"red", QColor::fromRgbF(1, 0, 0, 1), 1, 1, 1, 1},
      {"yellow", QColor::fromRgbF(1, 1, 0, 1), 1, 1, 0.617, 1},
      {"half transparent black", QColor::fromRgbF(0, 0, 0, 0.5), 1, 1, 1, 0.5},
      {"transparent", QColor::fromRgbF(0, 0, 0, 0), -1, -1, -1, 0},
  };
  QImage source(static_cast<int>(cases.size()), 1, QImage::Format_ARGB32);
  for (size_t i = 0; i < cases.size(); ++i) source.setPixelColor(static_cast<int>(i), 0, cases[i].in);
  const ui::Image pressed = KeyGroupLayout::highlightedImage(ui::Image::fromQImage(source, 1));
  ASSERT_FALSE(pressed.isNull());
  const QImage out = pressed.qimage()->convertToFormat(QImage::Format_ARGB32);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const QColor c = out.pixelColor(static_cast<int>(i), 0);
    EXPECT_NEAR(c.alphaF(), cases[i].a, 0.01);
    if (cases[i].r < 0) continue;  // no colour to speak of
    EXPECT_NEAR(c.redF(), cases[i].r, 0.01);
    EXPECT_NEAR(c.greenF(), cases[i].g, 0.01);
    EXPECT_NEAR(c.blueF(), cases[i].b, 0.01);
  }
  EXPECT_TRUE(KeyGroupLayout::highlightedImage(ui::Image()).isNull());
}

TEST_F(KeyGroupLayoutTest, MissingDelegateIsReportedAndNothingBuilt) {
  allowMisuse(true);
  layout_ = KeyGroupLayout::initWithParentView(host_);
  layout_->showLayout(storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds()));
  EXPECT_EQ(misuses().size(), 1u);
  EXPECT_TRUE(host_->subviews().empty());
}

TEST_F(KeyGroupLayoutTest, SnapshotOfTheTvTemplateLayout) {
  show(storeRemote("tv", 1, kTvTemplate, planner_test::tvSeeds()));
  // Written into $MORVEK_SNAPSHOT_DIR too when set, to be looked at.
  EXPECT_TRUE(std::filesystem::exists(saveSnapshot("keylayout.png")));
}

}  // namespace
