// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/BuyLinks.h"

#include <utility>

#include "account/MVDoVavUtil.h"
#include "platform/Json.h"
#include "platform/ProjectConstants.h"
#include "platform/UrlOpener.h"

namespace {

// Turns a notice into something a shop can open. pageMessage settles which notice a page works
// with, falling back from the caller's own to the cached buy record to the built-in links, and
// pageAddress then reads the address from it. openShop takes such a notice and tries the shops in
// a fixed order, rewriting web links into application links through getAppURLSchema and asking the
// system opener before it opens one. Nothing is kept between calls.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains the searched word,
  // such as "http" by "https", is not matched again and the loop ends.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Whether an application link can be made from the JD link: it must be an
// item page, "<item host>/<id>.html".
bool isJdItemPage(const std::string& link) {
  const std::string host = std::string(project::kJdItemHost) + "/";
  const size_t at = link.find(host);
  const size_t html = link.find(".html");
  // The strict comparison demands at least one character of id: if the host and its slash end at
  // offset 20, ".html" must start at 21 or later.
  return at != std::string::npos && html != std::string::npos && html > at + host.size();
}

}  // namespace

BuyLinks::Product BuyLinks::builtIn(int32_t type) {
  if (type == 0) {
    return {std::string(project::kAudioJdLink), std::string(project::kAudioTaobaoLink),
            std::string(project::kAudioAliExpressLink), std::string(project::kAudioAdPage)};
  }
  return {std::string(project::kSocketJdLink), std::string(project::kSocketTaobaoLink),
          std::string(project::kSocketAliExpressLink), std::string(project::kSocketAdPage)};
}

int32_t BuyLinks::buyRecordNumber(int32_t type) { return type == 0 ? 2 : 3; }

std::shared_ptr<MVNoticeMessage> BuyLinks::pageMessage(int32_t type, std::shared_ptr<MVNoticeMessage> given) {
  // A given notice is returned even when it has no `_ad_link`; pageAddress then answers none.
  if (given) return given;
  const Product product = builtIn(type);
  auto message = MVDoVavUtil::getNoticeMessageH5Buy(buyRecordNumber(type));
  if (!message) {
    message = std::make_shared<MVNoticeMessage>();
    message->_link_jd = product.jd;
    message->_link_taobao = product.taobao;
    message->_link_aliexpress = product.aliexpress;
  }
  // Set for a cached record too, so its own `_ad_link` never reaches the page. Only this object
  // changes; the stored record is not written.
  message->_ad_link = product.adPage;
  return message;
}

std::optional<std::string> BuyLinks::pageAddress(const MVNoticeMessage& message) {
  if (!message._ad_link) return std::nullopt;
  const std::string& link = *message._ad_link;
  return link + (link.find('?') != std::string::npos ? "&" : "?") + "task_enable=1";
}

std::string BuyLinks::getAppURLSchema(const std::string& link, const std::string& scheme) {
  if (scheme == "openapp.jdmobile") {
    // Cutting at ".html" also drops a query behind it: "<host>/123.html?x=1" gives the id "123".
    // Without ".html" the whole link is kept, and without the host the id is empty; openShop rules
    // out both through isJdItemPage.
    const std::string page = link.substr(0, link.find(".html"));
    const std::string host = std::string(project::kJdItemHost) + "/";
    const size_t at = page.find(host);
    const std::string productId = at == std::string::npos ? std::string() : page.substr(at + host.size());
    Json params = Json::object();
    params["category"] = "jump";
    params["des"] = "productDetail";
    params["skuId"] = productId;
    params["sourceType"] = "JSHOP_SOURCE_TYPE";
    params["sourceValue"] = "JSHOP_SOURCE_VALUE";
    return "openapp.jdmobile://virtual?params=" + params.dump();
  }
  if (link.find("https") != std::string::npos) return replaceAll(link, "https", scheme);
  return replaceAll(link, "http", scheme);
}

BuyLinks::Opened BuyLinks::openShop(const MVNoticeMessage& message, int32_t curLang,
                                    const std::function<bool(const std::string&)>& openWebPage) {
  auto opener = platform::urlOpener();
  if (curLang != 0 && curLang != 1) {
    if (message._link_aliexpress && !message._link_aliexpress->empty()) {
      if (openWebPage)
        openWebPage(*message._link_aliexpress);
      else
        opener->open(*message._link_aliexpress);
    }
    // Answered even when the link is missing or the page did not open, so the value names the shop
    // chosen, not a success.
    return Opened::AliExpress;
  }
  const std::string jdLink = message._link_jd.value_or("");
  // A link that is no item page gives no application link.
  const std::string jd = isJdItemPage(jdLink) ? getAppURLSchema(jdLink, "openapp.jdmobile") : std::string();
  // The empty text stands for "no item page" and must not reach the opener; the Taobao link is
  // tried next.
  if (!jd.empty() && opener->canOpen(jd)) {
    opener->open(jd);
    return Opened::JdApp;
  }
  const std::string taobao = getAppURLSchema(message._link_taobao.value_or(""), "taobao");
  if (opener->canOpen(taobao)) {
    opener->open(taobao);
    return Opened::TaobaoApp;
  }
  return Opened::None;
}
