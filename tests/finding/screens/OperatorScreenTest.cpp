// SPDX-License-Identifier: GPL-3.0-or-later
// The TV-operator list against a loopback server: its rows from the
// location screen and from the grid, the brand road when nothing is
// recommended, the recommended remote stored, linked and named, the channel
// numbers saved even after the screen has gone, the failures, and the city's
// own brand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "finding/screens/OperatorRoadFixture.h"
#include "finding/screens/OperatorViewController.h"
#include "model/MVRemote.h"
#include "platform/UserDefaults.h"

namespace {

using OperatorList = OperatorViewController;

// The two ids differ only in their last digit, so finding one of them in a dumped request or list
// cannot be a match on the other.
const std::string kRemoteId = "c0ffee00c0ffee00c0ffee00c0ffee01";
const std::string kOtherRemoteId = "c0ffee00c0ffee00c0ffee00c0ffee02";

// Every entry has the same "times", so only "valid" and the place in the list can decide which
// recommendation is taken.
Json recommendation(const std::string& id, bool valid) { return Json{{"id", id}, {"valid", valid}, {"times", 3}}; }

// The serial number steers the end of the road: with "" the screen asks for a model name, with a
// real one such as "DVB-C 8000" it returns without asking.
Json stbRemoteJson(const std::string& id, const std::string& serialnumber) {
  return Json{{"id", id},
              {"name", "STB"},
              {"machine_id", id + "-m"},
              {"machine", {{"id", id + "-m"}, {"machineType", 5}, {"serialnumber", serialnumber}}}};
}

// Two channels, 1 on number 11 and 2 on number 12, which is why the tests expect savedNumbers() to
// be 2.
Json providerChannelNumbers() {
  return Json{{"nums", Json::array({Json{{"channel_id", 1}, {"num", 11}}, Json{{"channel_id", 2}, {"num", 12}}})}};
}

class OperatorScreenTest : public operator_road::OperatorRoadTest {
 protected:
  // The base set-up comes first because it resets the store and copies the databases that
  // addProviders() writes to. The three operators get the ids 501, 502 and 503 in this order, so
  // row 0 is provider 501, the one the queries below count for.
  void SetUp() override {
    OperatorRoadTest::SetUp();
    addProviders({"歌华有线", "北京联通", "北京电信"});
  }

  // Location and showDefault are set before open() pushes the screen, so they are in place when it
  // first builds its rows. A wrong screen type gives a recorded failure and nullptr, since ASSERT
  // macros cannot be used in a function that returns a value; callers check the result themselves.
  std::shared_ptr<OperatorList> openList(bool showDefault, const std::string& city = operator_road::kCityText) {
    auto list = std::dynamic_pointer_cast<OperatorList>(ui::Storyboard::instantiate("remote", "operator_list"));
    EXPECT_TRUE(list) << "\"operator_list\" of \"remote\" is not the operator list";
    if (!list) return nullptr;
    list->setLocation(placeIn(city));
    list->setShowDefault(showDefault);
    open(list);
    return list;
  }
  // A missing cell ends only this helper, not the calling test, which runs on with the failure
  // recorded.
  void tapRow(OperatorList& list, int row) {
    auto cell = list.tableView()->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell);
    tap(*cell);
  }
  std::vector<std::string> rowTexts(OperatorList& list) {
    std::vector<std::string> out;
    for (int r = 0; r < list.tableView()->numberOfRowsInSection(0); ++r) {
      auto cell = list.tableView()->cellForRowAtIndexPath({0, r});
      out.push_back(cell ? cell->reuseIdentifier() + ":" + cell->textLabel()->text() : "<none>");
    }
    return out;
  }
  // Counts for provider 501 only, so it is meaningful only after a tap on row 0.
  int64_t savedConfigs(const std::string& remoteId) {
    return store()->tvdb()->getLong("SELECT count(*) FROM tb_room_config WHERE remote_id=? AND provider_id=501",
                                    {Json(remoteId)});
  }
  // Counts the numbers under any configuration of provider 501, whichever remote it belongs to.
  int64_t savedNumbers() {
    return store()->tvdb()->getLong(
        "SELECT count(*) FROM tb_channel_num WHERE cfg_id IN (SELECT id FROM tb_room_config WHERE provider_id=501)");
  }
  // The scene's list can hold items that are not an MVRemote; the cast gives null for those and
  // they are skipped.
  bool inCurrentScene(const std::string& id) {
    for (const auto& item : store()->remoteList())
      if (auto remote = std::dynamic_pointer_cast<MVRemote>(item); remote && remote->_id == id) return true;
    return false;
  }
};

TEST_F(OperatorScreenTest, RowsByOpener) {
  struct Case {
    bool showDefault;
    std::string city;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {false, operator_road::kCityText, {"Cell:歌华有线", "Cell:北京联通", "Cell:北京电信"}},
      {true,
       operator_road::kCityText,
       {"Cell:歌华有线", "Cell:北京联通", "Cell:北京电信", "Cell_STB:Find by brand",
        "Cell_other:Other brands of this city"}},
      // No city for the text: no providers, the brand road remains.
      {true, "Nowhere", {"Cell_STB:Find by brand", "Cell_other:Other brands of this city"}},
  };
  // Each pass replaces the whole navigation stack, so the "Cancel" after the loop acts on the
  // screen of the last case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.city + (c.showDefault ? " with" : " without"));
    auto list = openList(c.showDefault, c.city);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Operator");
    EXPECT_EQ(rowTexts(*list), c.rows);
    if (c.showDefault && c.city == operator_road::kCityText) saveSnapshot("operators.png");
    auto cell = list->tableView()->cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCell::Accessory::DisclosureIndicator);
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCell::SelectionStyle::None);
  }
  // "Cancel" returns.
  tapLeftBarItem();
  EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:home"});
}

TEST_F(OperatorScreenTest, NothingUsableRecommendedOpensTheBrandList) {
  // All three replies are successful ones that leave nothing to download. The last covers both an
  // entry marked invalid and an entry with no "valid" key at all, which must not count as valid.
  const std::vector<std::pair<const char*, Json>> cases = {
      {"empty", Json::array()},
      {"no list", Json::object()},
      {"none valid", Json::array({recommendation(kRemoteId, false), Json{{"id", kOtherRemoteId}}})},
  };
  for (const auto& [name, list] : cases) {
    SCOPED_TRACE(name);
    auto screen = openList(false);
    ASSERT_TRUE(screen);
    // 700 is the result type this question needs to succeed: the same empty list sent with 0 is a
    // refusal that toasts, as AnyFailureToastsAndStays checks. The reply is queued before the tap
    // so that it is ready when the request arrives.
    answer(MVWebService::kRecommendRemotes, v1(700, list));
    tapRow(*screen, 0);
    EXPECT_TRUE(spinning(*screen->view()));
    ASSERT_TRUE(waitFor([&] { return stack().back() == "BrandTableList"; }));
    settle();
    EXPECT_FALSE(spinning(*screen->view()));
    EXPECT_TRUE(requestsOf(MVWebService::kDownloadRemote).empty());
  }
}

TEST_F(OperatorScreenTest, RecommendedRemoteStoredLinkedNamedAndConfigured) {
  auto list = openList(true);
  ASSERT_TRUE(list);
  // The wanted entry sits between an invalid one and another valid one, so taking simply the first
  // entry, or the last valid one, would download kOtherRemoteId and fail below.
  answer(MVWebService::kRecommendRemotes,
         v1(700, Json::array({recommendation(kOtherRemoteId, false), recommendation(kRemoteId, true),
                              recommendation(kOtherRemoteId, true)})));
  answer(MVWebService::kDownloadRemote, v1(0, stbRemoteJson(kRemoteId, "")));
  answer(MVWebService::kProviderConfig, v1(0, providerChannelNumbers()));
  tapRow(*list, 0);
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(frontOverlay<ui::AlertController>()); }));
  // The first valid recommendation was asked for, for the city and the operator.
  const auto asked = requestsOf(MVWebService::kRecommendRemotes);
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_TRUE(asked[0].envelopeRequest);
  // The pair is the city id 1101 followed by the provider id 501 of row 0.
  EXPECT_NE(asked[0].envelopeRequest->dump().find("[1101,501]"), std::string::npos) << asked[0].envelopeRequest->dump();
  const auto downloads = requestsOf(MVWebService::kDownloadRemote);
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_NE(downloads[0].envelopeRequest->dump().find(kRemoteId), std::string::npos);

  // Stored as downloaded and linked to the current scene before the name is
  // asked; not listed as untested.
  auto stored = store()->getRemote(kRemoteId);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->_ctr_source_type, 1);
  EXPECT_TRUE(inCurrentScene(kRemoteId));
  const auto untested = platform::UserDefaults::standard().arrayForKey("NotAudioRemoteIdList");
  // Either no such list exists yet or it does not contain the id; both mean the remote is not
  // listed.
  EXPECT_TRUE(!untested || untested->dump().find(kRemoteId) == std::string::npos);
  EXPECT_FALSE(spinning(*list->view()));
  auto alert = frontOverlay<ui::AlertController>();
  EXPECT_EQ(alert->title(), "Input the model name");
  ASSERT_EQ(alert->textFields().size(), 1u);
  EXPECT_EQ(alert->textFields()[0]->text(), "001");
  // A blank entry must not become the model name: two spaces are typed over the suggested "001",
  // and "001" is still what gets stored.
  alert->textFields()[0]->setText("  ");
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  EXPECT_EQ(store()->getRemote(kRemoteId)->machine()->_serialnumber, "001");
  EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:home"});

  // The configuration has its own request and may arrive after the screen returned, hence the
  // wait. The channel numbers are then read without another wait, so they must be stored by the
  // time the configuration row is seen.
  ASSERT_TRUE(waitFor([&] { return savedConfigs(kRemoteId) == 1; }));
  EXPECT_EQ(savedNumbers(), 2);
}

TEST_F(OperatorScreenTest, RealModelNameReturnsAtOnceAndConfigurationArrivesLater) {
  auto list = openList(false);
  ASSERT_TRUE(list);
  answer(MVWebService::kRecommendRemotes, v1(700, Json::array({recommendation(kRemoteId, true)})));
  answer(MVWebService::kDownloadRemote, v1(0, stbRemoteJson(kRemoteId, "DVB-C 8000")));
  // The channel numbers wait until the screen has gone.
  answer(MVWebService::kProviderConfig, v1(0, providerChannelNumbers()));
  // Held before the tap, so the queued reply cannot slip out while the screen is still open.
  server_.hold(pathOf(MVWebService::kProviderConfig));
  std::weak_ptr<OperatorList> weak = list;
  // Drops the test's own reference, leaving the navigation stack to keep the screen alive;
  // otherwise the weak pointer could not expire after the pop. The tap below therefore fetches the
  // screen from the stack for that one statement.
  list.reset();
  tapRow(*std::dynamic_pointer_cast<OperatorList>(nav_->topViewController()), 0);
  ASSERT_TRUE(waitFor([&] { return stack().size() == 1; }));
  settle();
  EXPECT_FALSE(frontOverlay<ui::AlertController>());
  EXPECT_EQ(store()->getRemote(kRemoteId)->machine()->_serialnumber, "DVB-C 8000");
  // The screen has gone before the channel numbers come; they are saved.
  EXPECT_TRUE(weak.expired());
  // Nothing is saved yet, which proves that the rows counted after the release come from the held
  // reply.
  EXPECT_EQ(savedConfigs(kRemoteId), 0);
  server_.release(pathOf(MVWebService::kProviderConfig));
  ASSERT_TRUE(waitFor([&] { return savedConfigs(kRemoteId) == 1; }));
  EXPECT_EQ(savedNumbers(), 2);
}

TEST_F(OperatorScreenTest, RemoteAlreadyInTheSceneIsToldAndLinkedAgain) {
  auto list = openList(false);
  ASSERT_TRUE(list);
  // This stored copy has only an id and no source type set here, so the value 1 checked at the end
  // shows that the download was stored over it.
  auto remote = std::make_shared<MVRemote>();
  remote->_id = kRemoteId;
  EXPECT_TRUE(store()->saveCompletedRemote(remote));
  ASSERT_TRUE(store()->addRemoteToScene(store()->getRemote(kRemoteId), store()->curScene()));
  answer(MVWebService::kRecommendRemotes, v1(700, Json::array({recommendation(kRemoteId, true)})));
  answer(MVWebService::kDownloadRemote, v1(0, stbRemoteJson(kRemoteId, "DVB-C 8000")));
  answer(MVWebService::kProviderConfig, v1(0, providerChannelNumbers()));
  tapRow(*list, 0);
  // The toast is looked for on the navigation controller's view, which stays when the list is
  // popped; failures toast on the list's own view instead.
  ASSERT_TRUE(waitFor([&] { return !toasts(*nav_->view()).empty(); }));
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"This remote is already in the current scene"});
  ASSERT_TRUE(waitFor([&] { return stack().size() == 1; }));
  EXPECT_EQ(store()->getRemote(kRemoteId)->_ctr_source_type, 1);
  EXPECT_TRUE(inCurrentScene(kRemoteId));
}

TEST_F(OperatorScreenTest, AnyFailureToastsAndStays) {
  struct Case {
    const char* name;
    fakes::ScriptedReply recommendation;
    // Empty where the road must already stop at the recommendation, so no download is scripted.
    std::optional<fakes::ScriptedReply> download;
  };
  // Two cases fail at each step. Type 0 refuses a recommendation but is success for a download, so
  // the last case is a successful reply that merely lacks the remote's data.
  const std::vector<Case> cases = {
      {"recommendation refused", v1(0, Json::array()), std::nullopt},
      {"recommendation server error", fakes::ScriptedReply::raw(500, "down"), std::nullopt},
      {"download refused", v1(700, Json::array({recommendation(kRemoteId, true)})), v1(3)},
      {"download without a remote", v1(700, Json::array({recommendation(kRemoteId, true)})), v1(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = openList(false);
    ASSERT_TRUE(list);
    answer(MVWebService::kRecommendRemotes, c.recommendation);
    if (c.download) answer(MVWebService::kDownloadRemote, *c.download);
    tapRow(*list, 1);
    ASSERT_TRUE(waitFor([&] { return !toasts(*list->view()).empty(); }));
    settle();
    EXPECT_EQ(toasts(*list->view()), std::vector<std::string>{"Request failed"});
    EXPECT_FALSE(spinning(*list->view()));
    EXPECT_EQ(stack().back(), "operator_list");
    EXPECT_FALSE(store()->getRemote(kRemoteId));
    advance(2.5);
    EXPECT_TRUE(toasts(*list->view()).empty());
  }
}

TEST_F(OperatorScreenTest, CityBrandRow) {
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_number = "00000000000000000000000000000beb";
  // The Chinese name is the city text "北京市" without its last character. No brand is added for
  // "天津市", so that city's row has to open the brand list instead.
  brand->_brand_cn = "北京";
  brand->_brand_en = "Peking";
  brand->_pinyin = "beijing";
  brand->_remarks = "stb";
  ASSERT_TRUE(store()->saveBrand(brand, 5));
  // The matching screen's first question waits, so it stays the top screen
  // however fast the loopback server would have refused it.
  fakes::ScriptedReply waiting = v1(1000, Json::array());
  // The stall is shorter than the 120000 ms time-out of the fixture's client, but far longer than
  // the test needs to look at the stack.
  waiting.stallMs = 60000;
  answer(MVWebService::kExactMatchOfficialRemote, waiting);
  struct Case {
    const char* city;
    const char* opened;
  };
  for (const Case& c : {Case{operator_road::kCityText, "Match"}, Case{"天津市", "BrandTableList"}}) {
    SCOPED_TRACE(c.city);
    // The store is shared by both passes, so the match type is set back before each screen opens.
    store()->brandMatchType = 0;
    auto list = openList(true, c.city);
    ASSERT_TRUE(list);
    // The city brand row comes last whatever number of operators the city has; for Beijing it is
    // index 4, after three operators and "Find by brand".
    const int last = list->tableView()->numberOfRowsInSection(0) - 1;
    tapRow(*list, last);
    settle();
    EXPECT_EQ(stack().back(), c.opened);
  }
  // The Beijing row chose the city's brand.
  EXPECT_EQ(store()->brandName, "Peking");
  EXPECT_EQ(store()->brandNumbers, std::vector<std::string>{"00000000000000000000000000000beb"});
  // "Find by brand" opens the brand list.
  auto list = openList(true);
  // Rows 0 to 2 are the three operators, which puts "Find by brand" at 3.
  tapRow(*list, 3);
  settle();
  EXPECT_EQ(stack().back(), "BrandTableList");
}

}  // namespace
