// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange screen: the saved address, the button's gate, the region from
// the map and from the region pickers, the address and exchange requests and
// every answer of the service.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "account/screens/AccountImageNames.h"
#include "account/screens/AccountScreenFixture.h"
#include "account/screens/ConvertViewController.h"
#include "account/screens/LocationViewController.h"
#include "account/screens/ProvinceViewController.h"
#include "platform/Analytics.h"
#include "platform/MapService.h"
#include "platform/SimMapService.h"
#include "platform/Strings.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Storyboard.h"

namespace {

using namespace account_screens;

// Exercises the screen that trades coins for a product, from loading the saved address to the
// final alert. Each test queues the service's replies, opens the screen for a product, edits the
// form by keys, taps or picker delegates, and compares the fields, the button and the recorded
// requests. Submitting takes two steps: the address is posted first, and the id in its answer goes
// into the exchange request. The signed-in user starts with 800 coins and the product costs 500,
// so the balance shows whether an exchange was booked.
const std::string kTaskBase = "/mqir/mvtt/";
const std::string kGetAddress = kTaskBase + "task/get_address";
const std::string kSubmitAddress = kTaskBase + "task/submit_address";
const std::string kExchange = kTaskBase + "task/exchange";

class ExchangeScreenTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    // The page's texts are written in Chinese: they read as written in simplified Chinese.
    platform::setLanguage("zh-Hans");
    // The base class opens the store, which the login below writes to.
    AccountScreenTest::SetUp();
    platform::setMapService(std::make_shared<platform::SimMapService>());
    platform::setAnalytics(analytics_);
    auto user = std::make_shared<MVUser>();
    user->_id = "u-17";
    user->_user_id = 55;
    user->_email = "ann@example.org";
    user->_token = "tok-17";
    EXPECT_TRUE(store().login(user));
    // The reward service's number of the account, as the login mapped it.
    EXPECT_TRUE(platform::UserDefaults::standard().setInteger("user_id", 55));
    // Set after the login, since the amount belongs to the current user.
    store().setCurUserGold(800);
  }
  // Released in the reverse order of SetUp, with the base class last.
  void TearDown() override {
    platform::setAnalytics(nullptr);
    platform::setMapService(nullptr);
    AccountScreenTest::TearDown();
  }

  // Opens the screen for the product (id 2 the socket) after the saved
  // address answered with `saved` (or while it is on its way).
  void open(int32_t productId, fakes::ScriptedReply saved, bool waitForTheAddress = true) {
    // The reply is queued before the screen appears, because showing the screen is what triggers
    // the address request.
    server_.enqueue(kGetAddress, std::move(saved));
    auto product = std::make_shared<MVTaskProduct>();
    product->_id = productId;
    // Only id 2 is named as the socket; any other id is set up as the audio product.
    product->_brief = productId == 2 ? "智能插座" : "音频配件";
    product->_gold = 500;
    screen_ = std::dynamic_pointer_cast<ConvertViewController>(
        ui::Storyboard::instantiate("more", "ConvertViewController"));
    ASSERT_TRUE(screen_) << "\"ConvertViewController\" of \"more\" is not the exchange screen";
    // The product has to be in place before the screen is shown, as the picture, name and price
    // are drawn from it.
    screen_->setProduct(product);
    showOnStack(screen_);
    if (waitForTheAddress) {
      // The spinner covers the address request, so its disappearance means the answer has been
      // handled and the fields can be read.
      ASSERT_TRUE(waitFor([&] { return !spinnerShown(*screen_->view()); }));
    }
  }
  void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    typeText(*field, text);
    // Return ends the entry here. The test that follows the button at every edit types without it.
    pressReturn(*field);
    settle();
  }
  bool enabled() {
    const bool on = screen_->convertButton()->isEnabled();
    // The colour is checked along with the state on every call: light gray exactly when the button
    // is disabled.
    EXPECT_EQ(screen_->convertButton()->backgroundColor() == ui::Color::lightGrayColor(), !on);
    return on;
  }
  std::vector<std::string> shownToasts() { return toasts(*screen_->view()); }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<ConvertViewController> screen_;
};

// A complete record. The screen joins province, city and area with spaces into its single region
// field, and the other values map to one field each.
const Json kSaved = {{"id", 9},        {"user_id", 55},       {"name", "Ann"},        {"phone", "13800000000"},
                     {"province", "浙江省"}, {"city", "杭州市"}, {"area", "西湖区"}, {"address", "文三路 1 号"},
                     {"postcode", "310000"}};

TEST_F(ExchangeScreenTest, ASavedAddressFillsEveryFieldAndEnablesTheButtonAtOnce) {
  open(2, v2(10000, kSaved));
  EXPECT_EQ(screen_->title(), "兑换信息");
  EXPECT_TRUE(screen_->productImage()->image().sameAs(ui::Image::named(account::images::kConvertSocket)));
  EXPECT_EQ(screen_->productLabel()->text(), "智能插座");
  EXPECT_EQ(screen_->goldLabel()->text(), "500金币");
  // Comparing the whole object also shows that nothing but the user id is sent.
  EXPECT_EQ(requestsTo(kGetAddress).back().v2Params, (Json{{"user_id", 55}}));
  EXPECT_EQ(screen_->nameField()->text(), "Ann");
  EXPECT_EQ(screen_->phoneField()->text(), "13800000000");
  EXPECT_EQ(screen_->areaField()->text(), "浙江省 杭州市 西湖区");
  EXPECT_EQ(screen_->addressField()->text(), "文三路 1 号");
  EXPECT_EQ(screen_->codeField()->text(), "310000");
  EXPECT_TRUE(enabled());
  saveSnapshot("exchange-saved.png");
}

// Keys typed while the saved address is on its way (its spinner showing) go
// into the field that has the focus and stay there; the address fills the
// fields left untouched.
TEST_F(ExchangeScreenTest, WhatIsTypedWhileTheSavedAddressIsOnItsWayStays) {
  // Held before the screen opens, so the answer cannot overtake the typing below.
  server_.hold(kGetAddress);
  // Waiting for the spinner to go would run into the timeout here, since the reply is held until
  // the release.
  open(2, v2(10000, kSaved), false);
  // Once the server has seen the request, the address is truly on its way and the spinner check is
  // meaningful.
  ASSERT_TRUE(waitFor([&] { return !requestsTo(kGetAddress).empty(); }));
  ASSERT_TRUE(spinnerShown(*screen_->view()));
  ASSERT_TRUE(screen_->nameField()->isFirstResponder());
  // The keys go to whichever field has the focus, not to a named one, so this also proves that the
  // spinner does not swallow them.
  typeKeys("Bea");
  EXPECT_EQ(screen_->nameField()->text(), "Bea") << "keys typed under the spinner were lost";
  server_.release(kGetAddress);
  ASSERT_TRUE(waitFor([&] { return !spinnerShown(*screen_->view()); }));
  EXPECT_EQ(screen_->nameField()->text(), "Bea") << "the saved address wrote over what was typed";
  EXPECT_EQ(screen_->phoneField()->text(), "13800000000");
  EXPECT_EQ(screen_->addressField()->text(), "文三路 1 号");
  EXPECT_EQ(screen_->codeField()->text(), "310000");
  // The typed name together with the saved phone, region and street satisfies the gate.
  EXPECT_TRUE(enabled());
}

TEST_F(ExchangeScreenTest, TheButtonWaitsForNamePhoneRegionAndStreetOnly) {
  struct Case {
    const char* name;
    fakes::ScriptedReply saved;
    bool enabled;
    const char* area;
  };
  // The refused case carries a full record, yet the form must stay empty: the errcode decides, not
  // the presence of data. A missing postcode still enables the button, while a missing region
  // blocks it and leaves the region field blank.
  const std::vector<Case> cases = {
      {"no saved address", v2(10000), false, ""},
      {"service refused", v2(10001, kSaved), false, ""},
      {"missing postcode", v2(10000, Json{{"name", "A"}, {"phone", "1"}, {"province", "P"}, {"city", "C"},
                                          {"area", "D"}, {"address", "S"}}), true, "P C D"},
      {"missing region", v2(10000, Json{{"name", "A"}, {"phone", "1"}, {"address", "S"}, {"postcode", "9"}}), false,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(1, c.saved);
    EXPECT_TRUE(screen_->productImage()->image().sameAs(ui::Image::named(account::images::kConvertAudio)));
    EXPECT_EQ(screen_->areaField()->text(), c.area);
    EXPECT_EQ(enabled(), c.enabled);
  }
  // Typing: the gate is checked at each change; the postcode may stay empty.
  open(1, v2(10000));
  type(screen_->nameField(), "Bo");
  type(screen_->phoneField(), "139");
  // Name and phone are in, but region and street are still missing.
  EXPECT_FALSE(enabled());
  // Called directly, without opening the map. One place supplies both the region and the street,
  // the two parts the gate still lacks.
  screen_->didSelectedLocation(platform::MapPlace{"Mall", "广东省", "广州市", "天河区", "天河路 1 号"});
  settle();
  EXPECT_TRUE(enabled());
  EXPECT_EQ(screen_->codeField()->text(), "");
}

TEST_F(ExchangeScreenTest, TheButtonFollowsEveryEditWithoutReturnAndFocusingLeavesTheFormStill) {
  // The saved record holds the region alone, so the button depends on name, phone and street, the
  // fields edited below.
  open(1, v2(10000, Json{{"province", "P"}, {"city", "C"}, {"area", "D"}}));
  // Taken once the form has settled, as the reference for every later focus change.
  const ui::Point start = screen_->scrollView()->contentOffset();
  struct Step {
    const char* name;
    std::shared_ptr<ui::TextField> field;
    const char* typed;  // nullptr: one Backspace
    bool enabled;
  };
  // The states add up from step to step. The first street is a single letter, so one Backspace
  // empties it and disables the button; "S 1" enables it again, and the postcode changes nothing.
  const std::vector<Step> steps = {
      {"name", screen_->nameField(), "Bo", false},
      {"phone", screen_->phoneField(), "139", false},
      {"street", screen_->addressField(), "S", true},
      {"street erased", screen_->addressField(), nullptr, false},
      {"street again", screen_->addressField(), "S 1", true},
      {"postcode", screen_->codeField(), "310000", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Typing and Backspace need the field focused, and the tap also checks that focusing works by
    // mouse.
    ASSERT_TRUE(tap(*step.field));
    settle();
    EXPECT_TRUE(step.field->isFirstResponder());
    // No on-screen keyboard on the desktop: the form does not move.
    EXPECT_EQ(screen_->scrollView()->contentOffset(), start);
    if (step.typed) {
      typeText(*step.field, step.typed);
    } else {
      pressKey("Backspace");
    }
    settle();
    EXPECT_EQ(enabled(), step.enabled);
  }
  // Had the Backspace not emptied the field, the text would now read "SS 1".
  EXPECT_EQ(screen_->addressField()->text(), "S 1");
}

TEST_F(ExchangeScreenTest, TheMapFillsRegionAndStreetAndThePickersReplaceThePlace) {
  open(2, v2(10000));
  // The map picker, with this screen as its delegate.
  ASSERT_TRUE(tap(*screen_->locationButton()));
  settle();
  auto map = std::dynamic_pointer_cast<LocationViewController>(topViewController());
  ASSERT_TRUE(map);
  ASSERT_TRUE(map->delegate());
  // Stands in for the user choosing a place on the map. The exchange screen itself must take the
  // map off the stack, as the next check requires.
  map->delegate()->didSelectedLocation(platform::MapPlace{"Mall", "广东省", "广州市", "天河区", "天河路 1 号"});
  settle();
  EXPECT_EQ(topViewController(), screen_);
  EXPECT_EQ(screen_->areaField()->text(), "广东省 广州市 天河区");
  EXPECT_EQ(screen_->addressField()->text(), "天河路 1 号");

  // The area field opens no keyboard: it pushes the province picker.
  ASSERT_TRUE(tap(*screen_->areaField()));
  settle();
  // The tap must not leave the field in editing, since its text comes only from the map or the
  // pickers.
  EXPECT_FALSE(screen_->areaField()->isEditing());
  auto provinces = std::dynamic_pointer_cast<ProvinceViewController>(topViewController());
  ASSERT_TRUE(provinces);
  ASSERT_TRUE(provinces->deleate());
  auto province = std::make_shared<MVTaskProvince>();
  province->_pname = "浙江省";
  auto city = std::make_shared<MVTaskCity>();
  city->_city = "杭州市";
  auto area = std::make_shared<MVTaskArea>();
  area->_area = "西湖区";
  // The picker reports the three levels as separate objects, and the screen joins them into one
  // text.
  provinces->deleate()->didSelectedProvince(province, city, area);
  settle();
  EXPECT_EQ(topViewController(), screen_);
  EXPECT_EQ(screen_->areaField()->text(), "浙江省 杭州市 西湖区");
  ASSERT_TRUE(screen_->location());
  // The new region replaces the whole place chosen on the map, so the street that came with it is
  // gone from the location.
  EXPECT_FALSE(screen_->location()->address);
  // The street comes from the address field only, edited or not.
  screen_->addressField()->setText("文二路 5 号");
  type(screen_->nameField(), "Ann");
  type(screen_->phoneField(), "138");
  // The postcode stays empty, and the request must send it as an empty string.
  type(screen_->codeField(), "");

  server_.enqueue(kSubmitAddress, v2(10000, Json{{"id", 77}}));
  // The exchange is refused on purpose: its toast marks the moment when both requests have been
  // answered.
  server_.enqueue(kExchange, v2(10901));
  ASSERT_TRUE(tap(*screen_->convertButton()));
  ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
  const auto submitted = requestsTo(kSubmitAddress);
  ASSERT_EQ(submitted.size(), 1u);
  const Json sent = (*submitted[0].v2Params)["address"];
  EXPECT_EQ(sent["user_id"], 55);
  EXPECT_EQ(sent["name"], "Ann");
  EXPECT_EQ(sent["phone"], "138");
  EXPECT_EQ(sent["province"], "浙江省");
  EXPECT_EQ(sent["city"], "杭州市");
  EXPECT_EQ(sent["area"], "西湖区");
  EXPECT_EQ(sent["address"], "文二路 5 号");
  EXPECT_EQ(sent["postcode"], "");
  // 77 is the id the address request returned, and 2 is the product the screen was opened with.
  EXPECT_EQ(requestsTo(kExchange).back().v2Params,
            (Json{{"user_id", 55}, {"product_id", 2}, {"address_id", 77}}));
}

TEST_F(ExchangeScreenTest, EveryAnswerOfTheServiceHasItsOutcome) {
  struct Case {
    const char* name;
    fakes::ScriptedReply address;
    // Empty where the address is refused, because no exchange reply is queued for that case.
    std::optional<fakes::ScriptedReply> exchange;
    const char* toast;  // nullptr: the success alert
  };
  // 10901 has a message of its own, while 10500 gets the general failure text. The successful case
  // stands last, as it is the one that spends coins, so the cases before it all start from 800.
  const std::vector<Case> cases = {
      {"address refused", v2(10001), std::nullopt, "提交地址信息失败"},
      {"not enough coins", v2(10000, Json{{"id", 3}}), v2(10901), "金币不够兑换"},
      {"exchange refused", v2(10000, Json{{"id", 3}}), v2(10500), "兑换失败"},
      {"exchanged", v2(10000, Json{{"id", 3}}), v2(10000), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(1, v2(10000, kSaved));
    server_.enqueue(kSubmitAddress, c.address);
    if (c.exchange) server_.enqueue(kExchange, *c.exchange);
    const size_t events = analytics_->events().size();
    ASSERT_TRUE(tap(*screen_->convertButton()));
    // Checked right after the tap, before waiting for any answer: the event records the attempt,
    // whatever the service replies.
    ASSERT_EQ(analytics_->events().size(), events + 1);
    EXPECT_EQ(analytics_->events().back().name, "兑换");
    EXPECT_EQ(analytics_->events().back().label, "提交领取音频配件");
    EXPECT_EQ(analytics_->events().back().eventId, "exchange_audio_submit");
    if (c.toast) {
      ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
      EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
      EXPECT_FALSE(spinnerShown(*screen_->view()));
      // A failure costs nothing and keeps the user on the filled form, ready to try again.
      EXPECT_EQ(store().curUserGold(), 800);
      EXPECT_EQ(topViewController(), screen_);
      EXPECT_EQ(screen_->nameField()->text(), "Ann");
      // Read before the next case's screen (the words would follow there).
      advance(3);
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return frontAlert() != nullptr; }));
    // The phone number in the message is the one from the saved address.
    EXPECT_EQ(frontAlert()->message(), "提交兑换成功，发货信息会发送短信到13800000000的手机上，请注意查收");
    EXPECT_EQ(frontAlert()->buttonTitleAtIndex(0), "确定");
    // Still the full balance while the alert is open. The price is taken off once the user
    // confirms: 800 - 500 = 300.
    EXPECT_EQ(store().curUserGold(), 800);
    saveSnapshot("exchange-alert.png");
    ASSERT_TRUE(answerAlert("确定"));
    settle();
    EXPECT_EQ(store().curUserGold(), 300);
    // Confirming also leaves the exchange screen.
    EXPECT_NE(topViewController(), screen_);
  }
}

}  // namespace
