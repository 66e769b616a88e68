// SPDX-License-Identifier: GPL-3.0-or-later
// The box scan and the video catalogue in the chosen application language:
// in English the scan (before, during and after, with a box found), the
// catalogue's sections, toasts and alerts show no Chinese word; in
// simplified Chinese they show the Chinese texts the screens are written in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Strings.h"
#include "support/qt/ShownTexts.h"
#include "tv/screens/CatalogueScreenFixture.h"
#include "tv/screens/PPPCollectionViewController.h"
#include "tv/screens/ScanBoxViewController.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Storyboard.h"

namespace {

using testing_support::hanTexts;
using testing_support::shownTexts;

struct Row {
  const char* code;
  const char* scan;      // the scan button's caption
  const char* help;      // the help link after a scan
  const char* toast;     // the catalogue's answer to a box too old
  const char* alert;     // selecting a programme then
};

const std::vector<Row> kRows = {
    {"en", "Scan", "Can't find your device?", "Please update the box's server", "Box not connected"},
    {"zh-Hans", "扫描", "未找到您的设备？", "请升级盒子服务器端", "盒子未连接"},
};

bool english(const Row& row) { return std::string(row.code) == "en"; }

class TvLanguageTest : public catalogue_screens::CatalogueScreenTest {
 protected:
  void TearDown() override {
    platform::setLanguage("en");
    catalogue_screens::CatalogueScreenTest::TearDown();
  }
};

TEST_F(TvLanguageTest, TheBoxScanSpeaksTheChosenLanguage) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.code);
    ASSERT_TRUE(platform::setLanguage(row.code));
    auto scan = std::dynamic_pointer_cast<ScanBoxViewController>(ui::Storyboard::instantiate("box", "scan"));
    ASSERT_TRUE(scan);
    open(scan);
    EXPECT_EQ(scan->scanLabel()->text(), row.scan);
    if (english(row)) { EXPECT_EQ(hanTexts(window()), std::vector<std::string>{}); }

    ASSERT_TRUE(tap(*scan->scanButton()));
    if (english(row)) { EXPECT_EQ(hanTexts(window()), std::vector<std::string>{}); }
    const auto conn = static_cast<MVBoxTransport::ConnId>(900 + transport_->conns.size());
    transport_->accept(conn, "127.0.0.3");
    transport_->reply(conn, testing_support::text("Living box#1.0.7"));
    advance(ScanBoxViewController::kScanSeconds);
    settle();
    ASSERT_EQ(scan->tableView()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(scan->helpButton());
    EXPECT_EQ(scan->helpButton()->currentTitle(), row.help);
    if (english(row)) { EXPECT_EQ(hanTexts(window()), std::vector<std::string>{}); }
  }
}

TEST_F(TvLanguageTest, TheCatalogueSpeaksTheChosenLanguage) {
  ott_->_name = "Living box";
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.code);
    ASSERT_TRUE(platform::setLanguage(row.code));
    auto ppp = std::dynamic_pointer_cast<PPPCollectionViewController>(ui::Storyboard::instantiate("TV", "ppp"));
    ASSERT_TRUE(ppp);
    open(ppp);
    answerVersion("1.0.10");
    EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{row.toast});
    ppp->tabDidChanged();
    ASSERT_TRUE(waitFor([&] { return !ppp->showPPPForecasts().empty(); }));
    settle();
    if (english(row)) { EXPECT_EQ(hanTexts(window()), std::vector<std::string>{}); }

    ppp->collectionView()->tapItem(ui::IndexPath::forItem(0, 0));
    settle();
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), row.alert);
    if (english(row)) {
      EXPECT_FALSE(testing_support::hasHan(alert->title()));
      EXPECT_EQ(hanTexts(window()), std::vector<std::string>{});
    }
    answerAlert(0);
    advance(3);
  }
}

}  // namespace
