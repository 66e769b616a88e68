// SPDX-License-Identifier: GPL-3.0-or-later
// Where the accessory is bought: shop-application links made from web
// links, the demonstration page's address, the notice a page shows and the
// cached buy records it may take its shop links from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/BuyLinks.h"
#include "account/MVDoVavUtil.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace buy_links_test {
namespace {

// Checks how BuyLinks turns web links into shop-application links, adds the task flag to a page
// address and chooses the notice a page shows. That choice goes from the caller's notice to the
// cached buy records and then to the built-in links. Every test starts with an empty store, so the
// built-in links show until a test saves records through MVDoVavUtil.
class BuyLinksTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::UserDefaults::resetForTesting(dir_.str()); }
  testing_support::TempDir dir_;
  // The id is put into the taobao and page links, so a test can tell which record a link came
  // from; the page link also differs from the built-in pages.
  static std::shared_ptr<MVNoticeMessage> buyRecord(const std::string& id, int type, const std::string& jd) {
    auto notice = std::make_shared<MVNoticeMessage>();
    notice->_id = id;
    notice->_type = type;
    notice->_link_jd = jd;
    notice->_link_taobao = "https://shop.taobao.invalid/" + id;
    notice->_ad_link = "https://cached.invalid/" + id;
    return notice;
  }
};

// The scheme decides the method. For "openapp.jdmobile" the link is rebuilt around the product id,
// 3700001 from "/3700001.html", and a query is dropped. For "taobao" the web scheme is replaced
// throughout: in a link with https only "https" is replaced, so the closing "/http" stays, and
// otherwise each "http" is.
TEST_F(BuyLinksTest, ShopApplicationLinks) {
  struct Case {
    const char* name;
    std::string link;
    std::string scheme;
    std::string expected;
  };
  // The parameters are expected as plain JSON, without percent encoding, and with the keys in this
  // order, since whole texts are compared.
  const std::string jdParams = R"({"category":"jump","des":"productDetail","skuId":"3700001",)"
                               R"("sourceType":"JSHOP_SOURCE_TYPE","sourceValue":"JSHOP_SOURCE_VALUE"})";
  const std::vector<Case> cases = {
      {"JD item page", "https://item.jd.invalid/3700001.html", "openapp.jdmobile",
       "openapp.jdmobile://virtual?params=" + jdParams},
      {"JD item page with a query", "https://item.jd.invalid/3700001.html?from=ad", "openapp.jdmobile",
       "openapp.jdmobile://virtual?params=" + jdParams},
      {"not a JD item page: empty product id", "https://shop.invalid/x.html", "openapp.jdmobile",
       R"(openapp.jdmobile://virtual?params={"category":"jump","des":"productDetail","skuId":"",)"
       R"("sourceType":"JSHOP_SOURCE_TYPE","sourceValue":"JSHOP_SOURCE_VALUE"})"},
      {"plain web link", "http://item.taobao.invalid/item.htm?id=5", "taobao", "taobao://item.taobao.invalid/item.htm?id=5"},
      {"secure link: every https, the rest kept", "https://item.taobao.invalid/?back=https://x.invalid/http",
       "taobao", "taobao://item.taobao.invalid/?back=taobao://x.invalid/http"},
      {"plain link: every http", "http://a.invalid/?next=http://b.invalid", "taobao",
       "taobao://a.invalid/?next=taobao://b.invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuyLinks::getAppURLSchema(c.link, c.scheme), c.expected);
  }
}

// The flag is joined with "?" or, where the address already has a query, with "&". A notice
// without a page gives no address, not one made of the flag alone.
TEST_F(BuyLinksTest, ThePageAddressCarriesTheTaskFlagOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> adLink;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"no query", "https://ad.invalid/socket.html", "https://ad.invalid/socket.html?task_enable=1"},
      {"a query already", "https://ad.invalid/socket.html?lang=en", "https://ad.invalid/socket.html?lang=en&task_enable=1"},
      {"no page", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MVNoticeMessage message;
    message._ad_link = c.adLink;
    EXPECT_EQ(BuyLinks::pageAddress(message), c.expected);
  }
}

TEST_F(BuyLinksTest, ThePagesNoticeComesFromTheCallerTheCacheOrTheBuiltInLinks) {
  // Built in, per product.
  for (int type : {0, 2, 5}) {
    SCOPED_TRACE(type);
    // With no notice given and nothing cached yet, only the built-in links are left. The saving of
    // records further down has to stay after this loop.
    auto message = BuyLinks::pageMessage(type, nullptr);
    ASSERT_TRUE(message);
    const auto product = BuyLinks::builtIn(type);
    EXPECT_EQ(message->_link_jd, product.jd);
    EXPECT_EQ(message->_link_taobao, product.taobao);
    EXPECT_EQ(message->_link_aliexpress, product.aliexpress);
    EXPECT_EQ(message->_ad_link, product.adPage);
  }
  // Product 2 has the same link for both shops.
  EXPECT_EQ(BuyLinks::builtIn(2).aliexpress, BuyLinks::builtIn(2).jd);
  EXPECT_EQ(BuyLinks::builtIn(0).adPage, project::kAudioAdPage);
  // Cached buy records: the last of the product's number wins; other
  // numbers and other types are not used.
  MVDoVavUtil::saveNoticeMessage({buyRecord("3", 0, "https://item.jd.invalid/1.html"),
                                  buyRecord("2", 0, "https://item.jd.invalid/2.html"),
                                  buyRecord("3", 0, "https://item.jd.invalid/3.html")});
  // Records are found by product number, which is not the page's type: type 2 looks for id "3" and
  // type 0 for id "2". Two records have id "3", and the later one, 3.html, is used.
  auto socket = BuyLinks::pageMessage(2, nullptr);
  EXPECT_EQ(socket->_link_jd, "https://item.jd.invalid/3.html");
  EXPECT_EQ(socket->_ad_link, project::kSocketAdPage) << "the built-in page, not the record's";
  EXPECT_EQ(BuyLinks::pageMessage(0, nullptr)->_link_jd, "https://item.jd.invalid/2.html");
  // This lookup takes the product number itself, so 3 here finds the record that page type 2 used.
  EXPECT_EQ(MVDoVavUtil::getNoticeMessageH5Buy(3)->_link_jd, "https://item.jd.invalid/3.html");
  EXPECT_FALSE(MVDoVavUtil::getNoticeMessageH5Buy(4));
  // A given notice is used unchanged.
  auto given = buyRecord("9", 0, "https://item.jd.invalid/9.html");
  // The very same object comes back, although the cache holds a record for type 2.
  EXPECT_EQ(BuyLinks::pageMessage(2, given), given);
  // Unlike a cached record, a given notice keeps its own page link.
  EXPECT_EQ(given->_ad_link, "https://cached.invalid/9");
}

}  // namespace
}  // namespace buy_links_test
