// SPDX-License-Identifier: GPL-3.0-or-later
// The live-TV grid: where its forecasts come from (fresh cache, download,
// failure), its sections, the refresh that drops ended programmes, tapping a
// programme (keyed number, operator prompt, the number typed by hand and
// where it is stored), its menu, and the guide's texts shown whole in each
// state a user opens.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "finding/screens/LocationOperatorViewController.h"
#include "platform/Strings.h"
#include "remote/screens/LayoutViewController.h"
#include "support/qt/ShownTexts.h"
#include "tv/screens/GuideScreenFixture.h"
#include "tv/screens/StationCollectionViewController.h"
#include "tv/screens/StationDetailViewController.h"
#include "tv/screens/StationSearchViewController.h"
#include "ui/widgets/JSPopupView.h"

namespace {

using namespace std::chrono_literals;
using Grid = StationCollectionViewController;

class StationGridTest : public guide_screens::GuideScreenTest {
 protected:
  // The grid from its scene, pushed, and turned to.
  void openGrid() {
    grid_ = std::dynamic_pointer_cast<Grid>(ui::Storyboard::instantiate("TV", "stationCollection"));
    ASSERT_TRUE(grid_) << "\"stationCollection\" of \"TV\" is not the station grid";
    open(grid_);
    grid_->tabDidChanged();
    settle();
  }
  ui::CollectionView& grid() { return *grid_->collectionView(); }
  std::vector<std::string> sectionNames(int section) {
    std::vector<std::string> out;
    for (int i = 0; i < grid().numberOfItemsInSection(section); ++i) {
      auto f = grid_->forecastAt(ui::IndexPath::forItem(i, section));
      out.push_back(f ? f->_pn.value_or("") : "<none>");
    }
    return out;
  }
  void tapItem(int item, int section) {
    grid().tapItem(ui::IndexPath::forItem(item, section));
    settle();
  }
  // Presses a button of the pop-up in front.
  void press(const std::string& title) {
    auto popup = frontPopup();
    ASSERT_TRUE(popup);
    for (const auto& button : popup->buttons()) {
      if (button->currentTitle() != title) continue;
      ASSERT_TRUE(tap(*button)) << title;
      settle();
      return;
    }
    FAIL() << "no button " << title;
  }
  // "自设编号", the number typed into the box, then "完成".
  void typeNumberByHand(const std::string& digits) {
    press("自设编号");
    ASSERT_TRUE(grid_->configPopup());
    ASSERT_TRUE(grid_->numField());
    if (!digits.empty()) {
      ASSERT_TRUE(tap(*grid_->numField()));
      typeText(*grid_->numField(), digits);
    }
    press("完成");
  }
  // The remote's configuration: channel 5 has the number 15.
  void numberChannel5As15() {
    auto config = std::make_shared<MVRoomConfig>();
    config->_remote_id = remote_->_id;
    auto number = std::make_shared<MVChannelNum>();
    number->_channel_id = 5;
    number->_num = 15;
    EXPECT_TRUE(store()->saveUserProviderConfig(config, {number}));
    store()->resetProviderConfig();
  }
  int rowsOf(int64_t configId, int32_t channelId) {
    return static_cast<int>(store()->tvdb()->getInt(
        "SELECT count(*) FROM tb_channel_num WHERE cfg_id=? AND channel_id=?", {Json(configId), Json(channelId)}));
  }

  std::shared_ptr<Grid> grid_;
};

TEST_F(StationGridTest, FreshCacheFillsSixSectionsWithoutARequest) {
  Json list = Json::array();
  for (int i : {4, 1, 6, 0, 3, 5, 2})
    list.push_back(programme(i + 1, "娱乐" + std::to_string(i), "56", std::chrono::minutes(10 * i) - 1h, 5h));
  list.push_back(programme(8, "新闻", "76 92", -10min, 1h));
  list.push_back(programme(9, "旧闻", "76", -2h, 1h + 59min));  // ended a minute ago
  writeCache(list, 11h + 59min);
  openGrid();
  EXPECT_EQ(forecastRequests(), 0u);
  ASSERT_EQ(grid().numberOfSections(), 6);
  EXPECT_EQ(sectionNames(0), (std::vector<std::string>{"娱乐0", "娱乐1", "娱乐2"}));
  EXPECT_EQ(sectionNames(1), std::vector<std::string>{"新闻"});
  EXPECT_TRUE(sectionNames(2).empty());
  EXPECT_EQ(sectionNames(4), std::vector<std::string>{"新闻"});
  EXPECT_FALSE(spinning(*grid_->view()));
  // Headers name the categories; their button opens the whole list.
  auto header = grid_->collectionView()->viewWithTag(Grid::kHeaderTitleTag);
  ASSERT_TRUE(header);
  EXPECT_EQ(dynamic_cast<ui::Label*>(header)->text(), "娱乐");
  grid_->detailAction(0);
  settle();
  auto detail = std::dynamic_pointer_cast<StationDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "娱乐");
  EXPECT_EQ(detail->collectionView()->numberOfItemsInSection(0), 7);
  auto first = detail->forecasts().front();
  EXPECT_EQ(first->_pn, "娱乐0");
  saveSnapshot("station-grid-detail.png");
}

TEST_F(StationGridTest, StaleOrEmptyCacheDownloads) {
  struct Row {
    const char* name;
    bool withFile;
    std::chrono::seconds age;
  };
  const std::vector<Row> rows = {{"twelve hours", true, 12h}, {"empty file", false, 1h}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = forecastRequests();
    writeCache(row.withFile ? Json::array({programme(1, "缓存", "56", -1h, 2h)}) : Json::array(), row.age);
    answerForecasts(Json::array({programme(2, "下载", "60", -1h, 2h)}));
    openGrid();
    ASSERT_TRUE(waitFor([&] { return grid().numberOfSections() == 6; }));
    EXPECT_EQ(forecastRequests(), before + 1);
    EXPECT_EQ(sectionNames(3), std::vector<std::string>{"下载"});
    EXPECT_FALSE(spinning(*grid_->view()));
  }
}

TEST_F(StationGridTest, FailedDownloadHidesTheSpinner) {
  server_.enqueue(forecastPath(), fakes::ScriptedReply::raw(500, "down"));
  openGrid();
  ASSERT_TRUE(waitFor([&] { return forecastRequests() == 1 && !spinning(*grid_->view()); }));
  EXPECT_EQ(grid().numberOfSections(), 0);
  EXPECT_TRUE(grid().viewWithIdentifier("emptyNote")) << "an empty grid says nothing";
}

TEST_F(StationGridTest, NothingCurrentShowsNoSectionAndSortsAgainWithoutARequest) {
  answerForecasts(Json::array({programme(1, "早间新闻", "76", -3h, 1h)}));
  openGrid();
  ASSERT_TRUE(waitFor([&] { return grid_->dayforecasts().has_value(); }));
  settle();
  EXPECT_EQ(grid().numberOfSections(), 0);
  EXPECT_TRUE(grid().viewWithIdentifier("emptyNote")) << "an empty grid says nothing";
  grid_->tabDidChanged();
  settle();
  EXPECT_EQ(forecastRequests(), 1u);
  EXPECT_EQ(grid().numberOfSections(), 0);
}

TEST_F(StationGridTest, RefreshDropsEndedProgrammesWithoutARequest) {
  writeCache(Json::array({programme(1, "快结束", "56", -1h, 1h + 2min), programme(2, "还早", "56", -1h, 3h)}), 1h);
  openGrid();
  EXPECT_EQ(sectionNames(0), (std::vector<std::string>{"快结束", "还早"}));
  advance(180);
  settle();
  EXPECT_EQ(sectionNames(0), std::vector<std::string>{"还早"});
  EXPECT_EQ(forecastRequests(), 0u);
}

TEST_F(StationGridTest, TappingKeysTheConfiguredNumber) {
  numberChannel5As15();
  writeCache(Json::array({programme(5, "NBA: 常规赛", "57", -1h, 2h)}), 1h);
  openGrid();
  tapItem(0, 2);
  EXPECT_EQ(keyedDigits(), (std::vector<int>{1, 5}));
  EXPECT_EQ(toasts(*grid_->view()), std::vector<std::string>{"NBA\n常规赛\n\n15"});
  EXPECT_FALSE(frontPopup());
}

// Tiles touched as a user does, on the grid and on a category's page: an
// upcoming programme switches like a running one, or asks for the operator.
TEST_F(StationGridTest, TouchingAnUpcomingTileSwitchesOrAsks) {
  numberChannel5As15();
  // Entertainment: one running programme, then two upcoming ones (channel 5
  // has a number, channel 3 has none).
  writeCache(Json::array({programme(1, "早间新闻", "56", -1h, 2h), programme(5, "晚会", "56", 1h, 2h),
                          programme(3, "综艺大观", "56", 2h, 1h)}),
             1h);
  openGrid();
  ASSERT_EQ(sectionNames(0), (std::vector<std::string>{"早间新闻", "晚会", "综艺大观"}));
  auto touchTile = [&](ui::CollectionView& view, int item, int section) {
    view.layoutIfNeeded();
    auto cell = view.cellForItemAtIndexPath(ui::IndexPath::forItem(item, section));
    ASSERT_TRUE(cell);
    // On the time band an upcoming tile shows.
    tapAt(cell->convertPoint(ui::Point{cell->bounds().midX(), cell->bounds().height() - 30}, nullptr));
    settle();
  };
  touchTile(grid(), 1, 0);
  EXPECT_EQ(keyedDigits(), (std::vector<int>{1, 5}));
  EXPECT_EQ(toasts(*grid_->view()), std::vector<std::string>{"晚会\n\n15"});
  advance(3);
  touchTile(grid(), 2, 0);
  auto prompt = frontPopup();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->customTitle(), "选择");
  EXPECT_TRUE(keyedDigits().empty());
  prompt->dismiss();
  settle();

  // The category's page: the tile whose channel has a number switches.
  // The header of Entertainment carries its section's index.
  ui::Button* more = nullptr;
  ui::test::detail::walk(*grid_->view(), [&](ui::View& v) {
    auto* button = dynamic_cast<ui::Button*>(&v);
    if (button && !more && button->currentTitle() == "更多 ›" && v.superview() && v.superview()->tag() == 0)
      more = button;
  });
  ASSERT_TRUE(more);
  ASSERT_TRUE(tap(*more));
  settle();
  advance(1);
  auto detail = std::dynamic_pointer_cast<StationDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  detail->view()->layoutIfNeeded();
  ASSERT_EQ(detail->collectionView()->numberOfItemsInSection(0), 3);
  touchTile(*detail->collectionView(), 1, 0);
  EXPECT_EQ(keyedDigits(), (std::vector<int>{1, 5}));
  EXPECT_EQ(toasts(*detail->view()), std::vector<std::string>{"晚会\n\n15"});
}

TEST_F(StationGridTest, WithoutANumberTheOperatorPromptOpens) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h), programme(6, "体育", "57", -1h, 2h)}), 1h);
  // Channel 6 has a number; channel 3 has none in that configuration.
  auto config = std::make_shared<MVRoomConfig>();
  config->_remote_id = remote_->_id;
  auto number = std::make_shared<MVChannelNum>();
  number->_channel_id = 6;
  number->_num = 6;
  openGrid();
  // No configuration at all (-1), then a configuration without the channel (-2).
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured);
    if (configured) {
      EXPECT_TRUE(store()->saveUserProviderConfig(config, {number}));
      store()->resetProviderConfig();
    }
    tapItem(0, 0);
    auto popup = frontPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->customTitle(), "选择");
    EXPECT_TRUE(keyedDigits().empty());
    if (!configured) {
      popup->dismiss();
      settle();
    }
  }
  auto prompt = frontPopup();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->customTitle(), "选择");
  EXPECT_TRUE(keyedDigits().empty());
  saveSnapshot("station-grid-operator-prompt.png");
  press("设定运营商");
  EXPECT_FALSE(frontPopup());
  EXPECT_TRUE(std::dynamic_pointer_cast<LocationOperatorViewController>(nav_->topViewController()));
}

// The number box takes the keyboard's typing as the dialog comes up, before
// any click.
TEST_F(StationGridTest, TheNumberBoxTakesTypingAsTheDialogOpens) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h)}), 1h);
  openGrid();
  tapItem(0, 0);
  press("自设编号");
  ASSERT_TRUE(grid_->numField());
  EXPECT_TRUE(grid_->numField()->isFirstResponder());
  typeKeys("42");
  EXPECT_EQ(grid_->numField()->text(), "42");
  press("完成");
}

TEST_F(StationGridTest, NumberTypedByHandMakesTheRemotesConfiguration) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h)}), 1h);
  openGrid();
  tapItem(0, 0);
  press("自设编号");
  // The pop-up shows the channel; the stepper writes into the box and wraps.
  ASSERT_TRUE(grid_->configPopup());
  EXPECT_EQ(grid_->channelLabel()->text(), "CCTV-3 综艺");
  grid_->stepper()->decrement();
  EXPECT_EQ(grid_->numField()->text(), "999");
  grid_->stepper()->increment();
  EXPECT_EQ(grid_->numField()->text(), "1");
  saveSnapshot("station-grid-number-popup.png");
  grid_->numField()->setText("");
  ASSERT_TRUE(tap(*grid_->numField()));
  typeText(*grid_->numField(), "1234");
  pressReturn(*grid_->numField());
  settle();
  EXPECT_EQ(grid_->numField()->text(), "999");
  EXPECT_EQ(grid_->stepper()->value(), 999);
  // The box stands for the number pad: letters and symbols do not enter.
  grid_->numField()->setText("");
  ASSERT_TRUE(tap(*grid_->numField()));
  typeText(*grid_->numField(), "a3-b.6 x");
  EXPECT_EQ(grid_->numField()->text(), "36");
  press("完成");

  auto config = store()->getUserProviderConfigByRemoteId(remote_->_id);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->_city_id, 0);
  const auto numbers = store()->getChannelNums(config->_id);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->_channel_id, 3);
  EXPECT_EQ(numbers[0]->_num, 36);

  tapItem(0, 0);
  EXPECT_EQ(keyedDigits(), (std::vector<int>{3, 6}));
  EXPECT_EQ(toasts(*grid_->view()), std::vector<std::string>{"综艺大观\n\n36"});
}

// A card names the channel it keyed in only when an emitter sent it; with
// none connected it says what a remote's key says then (nothing was sent).
TEST_F(StationGridTest, TheCardAnnouncesAChannelOnlyWhenAnEmitterSentIt) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h)}), 1h);
  openGrid();
  struct Row {
    const char* name;
    bool emitter;
    std::string said;
  };
  const std::vector<Row> rows = {
      {"no emitter, right after the number was typed", false,
       platform::localized(remote::LayoutViewController::kNoEmitterToast)},
      {"an emitter", true, "综艺大观\n\n1"},
      {"the emitter gone again", false, platform::localized(remote::LayoutViewController::kNoEmitterToast)},
  };
  bool typed = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emitter_->setConnected(row.emitter);
    tapItem(0, 0);
    if (!typed) {
      typeNumberByHand("1");
      typed = true;
      EXPECT_TRUE(toasts(*grid_->view()).empty());
      tapItem(0, 0);
    }
    EXPECT_EQ(toasts(*grid_->view()), std::vector<std::string>{row.said});
    if (row.emitter) {
      EXPECT_EQ(keyedDigits(), std::vector<int>{1});
    }
    advance(3);
  }
}

// A press of "+" or "−" while a number is being typed steps from the typed
// number (kept within 1 to 999 first), and "完成" stores what the box shows
// (999 stands for a channel without a number: nothing is stored for it).
TEST_F(StationGridTest, TheStepperStepsFromTheNumberTypedAndTheBoxIsWhatIsStored) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h)}), 1h);
  openGrid();
  struct Row {
    const char* typed;
    std::string presses;  // '+' and '-' in order
    const char* shown;
    std::optional<int32_t> stored;
  };
  const std::vector<Row> rows = {
      {"12", "+", "13", 13}, {"45", "-", "44", 44},       {"45", "++", "47", 47}, {"999", "+", "1", 1},
      {"1234", "+", "1", 1}, {"0", "+", "2", 2},          {"7", "+-", "7", 7},    {"1", "-", "999", std::nullopt},
      {"998", "+", "999", std::nullopt},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.typed) + " " + row.presses);
    // Each row on a remote of its own, which has no number yet.
    ++n;
    auto remote = boxRemote("stb-step-" + std::to_string(n), "机顶盒 " + std::to_string(n));
    store()->setCurRemote(remote);
    store()->resetProviderConfig();
    tapItem(0, 0);
    press("自设编号");
    ASSERT_TRUE(grid_->numField());
    ASSERT_TRUE(tap(*grid_->numField()));
    typeText(*grid_->numField(), row.typed);
    for (char sign : row.presses) {
      ASSERT_TRUE(tap(sign == '+' ? *grid_->stepper()->plusButton() : *grid_->stepper()->minusButton()));
    }
    EXPECT_EQ(grid_->numField()->text(), row.shown);
    press("完成");
    auto config = store()->getUserProviderConfigByRemoteId(remote->_id);
    ASSERT_TRUE(config);
    const auto numbers = store()->getChannelNums(config->_id);
    ASSERT_EQ(numbers.size(), row.stored ? 1u : 0u);
    if (row.stored) { EXPECT_EQ(numbers[0]->_num, *row.stored); }
  }
}

TEST_F(StationGridTest, UntouchedBoxSavesZeroWhichCountsAsNoNumberAndIsOverwrittenInOneRow) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h)}), 1h);
  openGrid();
  tapItem(0, 0);
  typeNumberByHand("");  // "完成" on an untouched box
  auto config = store()->getUserProviderConfigByRemoteId(remote_->_id);
  ASSERT_TRUE(config);
  auto numbers = store()->getChannelNums(config->_id);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->_num, 0);

  // The number 0 is no number: the next tap asks for it again, keys
  // nothing and names no number.
  tapItem(0, 0);
  auto prompt = frontPopup();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->customTitle(), "选择");
  EXPECT_TRUE(keyedDigits().empty());
  EXPECT_TRUE(toasts(*grid_->view()).empty());
  // A number typed over it replaces the row.
  typeNumberByHand("8");
  EXPECT_EQ(rowsOf(config->_id, 3), 1);
  numbers = store()->getChannelNums(config->_id);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->_num, 8);
}

TEST_F(StationGridTest, TwoRemotesKeepTheirOwnNumbers) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h)}), 1h);
  openGrid();
  tapItem(0, 0);
  typeNumberByHand("12");

  auto second = boxRemote("stb-2", "卧室机顶盒");
  store()->setCurRemote(second);
  store()->resetProviderConfig();
  tapItem(0, 0);
  ASSERT_TRUE(frontPopup());
  typeNumberByHand("45");

  struct Row {
    std::shared_ptr<MVRemote> remote;
    std::vector<int> digits;
  };
  for (const auto& row : std::vector<Row>{{remote_, {1, 2}}, {second, {4, 5}}}) {
    SCOPED_TRACE(*row.remote->_id);
    auto config = store()->getUserProviderConfigByRemoteId(row.remote->_id);
    ASSERT_TRUE(config);
    store()->setCurRemote(row.remote);
    store()->resetProviderConfig();
    keyedDigits();
    tapItem(0, 0);
    EXPECT_EQ(keyedDigits(), row.digits);
  }
}

TEST_F(StationGridTest, MenuOpensTheChannelConfigurationAndTheGuideSearch) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h)}), 1h);
  openGrid();
  struct Row {
    const char* item;
    std::string top;
  };
  for (const auto& row : std::vector<Row>{{"频道配置", "channelConfig"}, {"搜索视频", "StationSearchViewController"}}) {
    SCOPED_TRACE(row.item);
    grid_->showMenuHandler();
    settle();
    ASSERT_TRUE(choosePopupMenuItem(row.item));
    settle();
    const auto names = stack();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_NE(names.back().find(row.top), std::string::npos) << names.back();
    nav_->pop(false);
    settle();
  }
}

// Every state of the guide a user opens shows its texts whole: the grid, a
// category's page, the operator prompt and the number typed by hand, the
// menu, the channel configuration and the guide search with its results.
TEST_F(StationGridTest, EveryStateOfTheGuideShowsItsTextsWhole) {
  writeCache(Json::array({programme(3, "综艺大观", "56", -1h, 2h), programme(4, "NBA: 常规赛", "57", -1h, 2h),
                          programme(5, "新闻联播", "76", -10min, 1h), programme(6, "晚间天气预报", "56", 1h, 1h)}),
             1h);
  openGrid();
  const auto expectWhole = [&](const std::string& state) {
    SCOPED_TRACE(state);
    window().layoutIfNeeded();
    settle();
    EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{});
  };
  expectWhole("the grid");
  tapItem(0, 0);
  ASSERT_TRUE(frontPopup());
  expectWhole("the operator prompt");
  press("自设编号");
  ASSERT_TRUE(grid_->configPopup());
  expectWhole("the number typed by hand");
  grid_->configPopup()->dismiss();
  settle();
  grid_->detailAction(0);
  settle();
  expectWhole("a category's page");
  nav_->pop(false);
  settle();
  grid_->showMenuHandler();
  settle();
  expectWhole("the menu");
  ASSERT_TRUE(choosePopupMenuItem("频道配置"));
  settle();
  expectWhole("the channel configuration");
  nav_->pop(false);
  settle();
  grid_->showMenuHandler();
  settle();
  ASSERT_TRUE(choosePopupMenuItem("搜索视频"));
  settle();
  expectWhole("the guide search");
  auto search = std::dynamic_pointer_cast<StationSearchViewController>(nav_->topViewController());
  ASSERT_TRUE(search);
  auto field = search->searchBar()->searchField();
  typeText(*field, "联播");
  pressReturn(*field);
  settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<StationDetailViewController>(nav_->topViewController()));
  expectWhole("the search's results");
}

}  // namespace
