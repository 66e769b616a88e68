// SPDX-License-Identifier: GPL-3.0-or-later
// Where the accessory is bought: the built-in shop links and demonstration
// pages of each product, the notice a demonstration page shows, the page's
// address, and the choice of shop (the AliExpress page outside Chinese, else
// the JD application, the Taobao application, or the user's choice of the
// two shops' web pages) through the system's URL opener.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/MVNoticeMessage.h"

class BuyLinks {
 public:
  // The products: the audio-jack accessory (0) and the smart socket (any
  // other type).
  struct Product {
    std::string jd;
    std::string taobao;
    std::string aliexpress;
    std::string adPage;
  };
  static Product builtIn(int32_t type);
  // The number of the product's buy record among the cached notices: 3 for
  // the socket, 2 for the audio accessory.
  static int32_t buyRecordNumber(int32_t type);

  // The notice a demonstration page shows: `given` unchanged; else the
  // product's cached buy record (or a new notice with the built-in shop
  // links), with the built-in demonstration page as its `ad_link`.
  static std::shared_ptr<MVNoticeMessage> pageMessage(int32_t type, std::shared_ptr<MVNoticeMessage> given);
  // The page's address: `ad_link` with "task_enable=1" added as a query
  // ("&" when the link has one already); none without `ad_link`.
  static std::optional<std::string> pageAddress(const MVNoticeMessage& message);

  // A shop application's link for a web link: for "openapp.jdmobile" the JD
  // application's product link (the product id read after the JD item host,
  // up to ".html"); for any other scheme the link with every "https" (or,
  // without one, every "http") replaced by the scheme.
  static std::string getAppURLSchema(const std::string& link, const std::string& scheme);

  enum class Opened { AliExpress, JdApp, TaobaoApp, None };
  // Opens the shop for `curLang` (0 and 1 are Chinese): the AliExpress link
  // outside Chinese, else the JD application link when the JD link is an
  // item page and the application link can be opened,
  // else the Taobao one; None means neither application can be opened and
  // the user chooses a shop's web page. The AliExpress page goes through
  // `openWebPage` when given (a screen that tells what happened), else
  // straight to the URL opener.
  static Opened openShop(const MVNoticeMessage& message, int32_t curLang,
                         const std::function<bool(const std::string&)>& openWebPage = {});
};
