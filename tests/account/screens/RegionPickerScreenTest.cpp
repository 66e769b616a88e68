// SPDX-License-Identifier: GPL-3.0-or-later
// The province, city and district pickers against a loopback task service:
// the chain from province to district with the ids each request carries and
// the three records handed back, and what each picker shows when its list
// cannot be had.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/screens/AreaViewController.h"
#include "account/screens/CityViewController.h"
#include "account/screens/ProvinceViewController.h"
#include "app/screens/ShellScreens.h"
#include "fakes/FakeWebServer.h"
#include "net/MVDoVavClient.h"
#include "net/ServiceEndpoints.h"
#include "platform/HttpClient.h"
#include "platform/Strings.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/LoadFailureView.h"

namespace region_picker_test {
namespace {

// Walks the pickers on a real HTTP client against a local server: each pushed picker requests its
// list, a tapped row pushes the next picker with the chosen record, and the last tap hands all
// three records to the delegate given to the first. Replies are queued by path before the screen
// that asks for them is pushed. The helpers share server_, base_ and nav_, and wait for the
// network by watching the server's request count and the screen's spinner. The second test runs
// each picker against each kind of unusable reply.
constexpr int64_t kWaitMs = 10000;

// What the caller of the province picker was handed.
struct Choice : ProvinceViewControllerDelegate {
  void didSelectedProvince(const std::shared_ptr<MVTaskProvince>& p, const std::shared_ptr<MVTaskCity>& c,
                           const std::shared_ptr<MVTaskArea>& a) override {
    ++calls;
    province = p;
    city = c;
    area = a;
  }
  // Counting the calls tells a delegate that was not called yet from one called with null records.
  int calls = 0;
  std::shared_ptr<MVTaskProvince> province;
  std::shared_ptr<MVTaskCity> city;
  std::shared_ptr<MVTaskArea> area;
};

// Finds the table by concrete picker type; any other controller gives null, which the caller
// asserts against.
std::shared_ptr<ui::TableView> tableOf(const ui::ViewControllerPtr& screen) {
  if (auto p = std::dynamic_pointer_cast<ProvinceViewController>(screen)) return p->tableView();
  if (auto c = std::dynamic_pointer_cast<CityViewController>(screen)) return c->tableView();
  if (auto a = std::dynamic_pointer_cast<AreaViewController>(screen)) return a->tableView();
  return nullptr;
}

// Wraps the data in a successful reply. The data may be any JSON, so the same helper also makes
// the success whose data is not a list.
fakes::ScriptedReply listed(Json data) {
  return fakes::ScriptedReply::v2({{"errcode", MVDoVavClient::kSuccess}, {"data", std::move(data)}});
}

class RegionPickerTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    // The page's texts are written in Chinese: they read as written in simplified Chinese.
    platform::setLanguage("zh-Hans");
    registerShellScreens();
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    // Comes before base_ is derived from the server's address; a failure here skips the test body.
    ASSERT_TRUE(server_.start());
    base_ = ServiceEndpoints::allAt(server_.baseUrl()).task;
    // The reset comes first, so the shared client starts fresh and then receives this server's
    // address.
    MVDoVavClient::resetForTesting();
    MVDoVavClient::sharedClient().setBaseUrl(base_);
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    MVDoVavClient::resetForTesting();
    platform::setHttpClient(nullptr);  // closes the kept-alive connections, so the server stops at once
    server_.stop();
  }

  // The path of a task-service operation on the fake server.
  std::string path(const std::string& operation) const {
    // Relies on base_ starting with the server's address. If the base were that address plus
    // "/t/", then "common/city" would give "/t/common/city".
    return base_.substr(server_.baseUrl().size()) + operation;
  }
  // Pushes `screen` and waits for its list request to be answered.
  void pushAndLoad(const ui::ViewControllerPtr& screen) {
    // Taken before the push, because the push itself starts the request.
    const size_t before = server_.requestCount();
    nav_->push(screen, false);
    settle();
    // Both conditions are needed: a spinner that has not appeared yet looks like one that has
    // gone, and a counted request may still be waiting for its reply.
    ASSERT_TRUE(loop().runUntil([&] { return server_.requestCount() > before && !spinnerShown(*screen); }, kWaitMs));
    settle();
  }
  void tapRow(ui::ViewController& screen, ui::TableView& table, int row) {
    const size_t before = server_.requestCount();
    table.tapRow(ui::IndexPath::forRow(row, 0));
    settle();
    // A pushed picker loads its list at once.
    if (nav_->topViewController().get() != &screen) {
      ASSERT_TRUE(loop().runUntil([&] { return server_.requestCount() > before && !spinnerShown(*top()); }, kWaitMs));
    }
    settle();
  }
  ui::ViewControllerPtr top() const { return nav_->topViewController(); }
  static bool spinnerShown(ui::ViewController& screen) {
    // A toast is a HUD as well, so the mode is checked; a spinner already on its way out counts as
    // gone.
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(screen.view().get()))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding()) return true;
    return false;
  }
  static std::vector<std::string> toastTexts(ui::ViewController& screen) {
    std::vector<std::string> out;
    // Unlike the spinner check, this still counts a toast that is fading, until it has left the
    // view.
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(screen.view().get()))
      if (hud->mode() == ui::ProgressHUD::Mode::Text) out.push_back(hud->detailsLabelText());
    return out;
  }
  // Each row's text and reuse identifier, as the table shows them.
  static std::vector<std::string> rows(ui::TableView& table) {
    std::vector<std::string> out;
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
      // Asks the data source directly, so rows outside the visible part are read too.
      auto cell = table.dataSource()->cellForRow(table, ui::IndexPath::forRow(r, 0));
      out.push_back(cell ? cell->textLabel()->text() + " @" + cell->reuseIdentifier() : "<no cell>");
    }
    return out;
  }
  // The decoded parameters of the requests sent to `operation`.
  std::vector<Json> sent(const std::string& operation) const {
    std::vector<Json> out;
    for (const auto& r : server_.requests())
      if (r.path == path(operation)) out.push_back(r.v2Params.value_or(Json()));
    return out;
  }

  fakes::FakeWebServer server_;
  std::string base_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(RegionPickerTest, ChainFromProvinceToDistrictHandsTheRecordsBack) {
  server_.enqueue(path("common/province"),
                  listed(Json::array({{{"id", 1}, {"pname", "广东省"}, {"provinceID", "440000"}},
                                      {{"id", 2}, {"pname", "北京市"}, {"provinceID", "110000"}}})));
  server_.enqueue(path("common/city"), listed(Json::array({{{"id", 7}, {"city", "广州市"}, {"cityID", "440100"}},
                                                           {{"id", 8}, {"city", "深圳市"}, {"cityID", "440300"}}})));
  server_.enqueue(path("common/area"), listed(Json::array({{{"id", 20}, {"area", "天河区"}, {"areaID", "440106"}},
                                                           {{"id", 21}, {"area", "越秀区"}, {"areaID", "440104"}}})));
  auto choice = std::make_shared<Choice>();
  auto province = std::dynamic_pointer_cast<ProvinceViewController>(ui::Storyboard::make("ProvinceViewController"));
  ASSERT_TRUE(province);
  // Only the first picker is given the delegate; the choice made two screens later still has to
  // reach it.
  province->setDeleate(choice);
  pushAndLoad(province);
  EXPECT_EQ(province->title(), "选择省份");
  EXPECT_EQ(province->tableView()->frame(), province->view()->bounds());
  EXPECT_EQ(rows(*province->tableView()),
            (std::vector<std::string>{"广东省 @proviceCell", "北京市 @proviceCell"}));
  EXPECT_EQ(sent("common/province"), std::vector<Json>{Json()});

  tapRow(*province, *province->tableView(), 0);
  auto city = std::dynamic_pointer_cast<CityViewController>(top());
  ASSERT_TRUE(city);
  EXPECT_EQ(city->title(), "选择城市");
  // Compares pointers: the city picker holds the very record from the province list, not a copy.
  EXPECT_EQ(city->province(), province->provinceList()[0]);
  // Row 0 sends its provinceID "440000", not its id 1.
  EXPECT_EQ(sent("common/city"), std::vector<Json>{Json({{"province_id", "440000"}})});
  EXPECT_EQ(rows(*city->tableView()), (std::vector<std::string>{"广州市 @cityCell", "深圳市 @cityCell"}));

  tapRow(*city, *city->tableView(), 1);
  auto area = std::dynamic_pointer_cast<AreaViewController>(top());
  ASSERT_TRUE(area);
  EXPECT_EQ(area->title(), "选择城市城区");
  // Row 1 of the cities sends its cityID "440300", not its id 8.
  EXPECT_EQ(sent("common/area"), std::vector<Json>{Json({{"city_id", "440300"}})});
  EXPECT_EQ(rows(*area->tableView()), (std::vector<std::string>{"天河区 @areaCell", "越秀区 @areaCell"}));
  saveSnapshot("region_area.png");

  // Choosing a province and a city reports nothing yet; the single call comes with the district.
  EXPECT_EQ(choice->calls, 0);
  tapRow(*area, *area->tableView(), 1);
  EXPECT_EQ(choice->calls, 1);
  // The very records of the three lists; the pickers leave it to the caller to go back.
  EXPECT_EQ(choice->province, province->provinceList()[0]);
  EXPECT_EQ(choice->city, city->cityList()[1]);
  EXPECT_EQ(choice->area, area->areaList()[1]);
  EXPECT_EQ(choice->area->_area, "越秀区");
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "ProvinceViewController", "CityViewController",
                                               "AreaViewController"}));
}

TEST_F(RegionPickerTest, EachPickerSaysWhenItsListCannotBeHad) {
  struct Screen {
    const char* name;
    const char* operation;
    // A function rather than a finished screen, since each of the three replies needs a fresh
    // picker.
    std::function<ui::ViewControllerPtr()> make;
    const char* toast;
  };
  const std::vector<Screen> screens = {
      {"province", "common/province", [] { return ui::Storyboard::make("ProvinceViewController"); },
       "获取省份信息失败"},
      {"city", "common/city",
       [] {
         auto screen = std::dynamic_pointer_cast<CityViewController>(ui::Storyboard::make("CityViewController"));
         screen->setProvince(std::make_shared<MVTaskProvince>());  // no id: asked for with ""
         return screen;
       },
       "加载城市信息失败"},
      {"area", "common/area",
       [] {
         auto screen = std::dynamic_pointer_cast<AreaViewController>(ui::Storyboard::make("AreaViewController"));
         // A city without an id, so this request too carries an empty string.
         screen->setCity(std::make_shared<MVTaskCity>());
         return screen;
       },
       "获取城市城区信息失败"},
  };
  struct Reply {
    const char* name;
    fakes::ScriptedReply reply;
    // Whether a toast, and with it the lasting note, is expected. A successful reply with unusable
    // data gives just an empty table.
    bool toast;
  };
  const std::vector<Reply> replies = {
      {"no reply (16005)", fakes::ScriptedReply::raw(500, "down"), true},
      {"refused", fakes::ScriptedReply::v2({{"errcode", 10301}}), true},
      {"data not a list", listed(Json{{"id", 1}}), false},
  };
  for (const auto& screen : screens) {
    for (const auto& reply : replies) {
      SCOPED_TRACE(std::string(screen.name) + ", " + reply.name);
      // Queued before the push, since the picker asks for its list as soon as it is shown.
      server_.enqueue(path(screen.operation), reply.reply);
      auto picker = screen.make();
      ASSERT_TRUE(picker);
      pushAndLoad(picker);
      auto table = tableOf(picker);
      ASSERT_TRUE(table);
      EXPECT_EQ(table->numberOfRowsInSection(0), 0);
      EXPECT_EQ(toastTexts(*picker), reply.toast ? std::vector<std::string>{screen.toast} : std::vector<std::string>{});
      // Moves past the toast's display time, so the check after it sees what remains on the page.
      advance(2.5);
      EXPECT_TRUE(toastTexts(*picker).empty());
      // What failed stays on the page once the toast has gone.
      auto note = LoadFailureView::shownOver(*picker->view());
      // Checked in both directions: a failure must leave the note, and a success whose data is not
      // a list must not.
      EXPECT_EQ(note != nullptr, reply.toast) << "the page is left blank";
      if (note && reply.toast) {
        EXPECT_EQ(note->failureLabel()->text(), screen.toast);
        EXPECT_EQ(note->retryLabel()->text(), "重新打开此页面可再试一次");
      }
      // Back to the root, so the next picker is pushed onto the same stack.
      nav_->pop(false);
      settle();
    }
    const auto params = sent(screen.operation);
    ASSERT_FALSE(params.empty());
    // The province request has no parameters, so there is no first value to read. The other two
    // send a single id, which must be "" for a record without one.
    if (std::string(screen.name) != "province") { EXPECT_EQ(params.back().begin().value(), ""); }
  }
}

}  // namespace
}  // namespace region_picker_test
