// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in code database standing in for the official remote server.
//
// Finding and downloading official remotes keeps working without a network,
// and short or failed server answers are filled up:
//  - before sending (answered before the operation returns):
//      type 12: offline, a built-in remote is downloaded instead and gets a
//               generated display name;
//      type 17: offline, the built-in keyword search answers the pages it
//               can fill; later pages go to the server at the shifted page;
//      type 19: a one-brand air-conditioner match always, any other match
//               when offline, is answered from the built-in match (the
//               one-brand case with the brand's no-screen remotes after the
//               first five matches);
//      type 20: offline, or for remote source 2, the built-in exact match;
//      type 22: the built-in model search first when it holds the page,
//               else the server at the shifted page;
//  - after a reply or a transport failure of 11, 12, 17, 19 and 20, only
//    while the request is still the latest one (its type is the client's
//    current request type; 11 and 12 count for each other), with the page
//    info rebuilt from the client's request data.
//
// Shifted server page: when the built-in database holds `count` results and
// page p of size s cannot be filled from it, the server is asked for page
// max(0, (p * s - count) / s), the division truncated toward zero.
//
// Every answer goes to the receiver the client hands in (the request's own
// answers, else the delegate). Connectivity is read from
// MVNetUtil::isConnectedToNetwork() when the operation is called. Runs on
// the main thread; nothing throws.
#pragma once

#include <cstdint>
#include <memory>

#include "net/LocalIrDbQueries.h"
#include "net/MVWebService.h"

class MVWebServiceFallbacks : public WebServiceFallbacks {
 public:
  // Null: the shared built-in database (MVLocalIrDbQueries).
  explicit MVWebServiceFallbacks(std::shared_ptr<LocalIrDbQueries> db = nullptr);

  // Installs the built-in fallbacks on `service` (null `db`: the shared
  // built-in database). The application calls this once for the shared
  // client when it starts.
  static void install(MVWebService& service, std::shared_ptr<LocalIrDbQueries> db = nullptr);

  // The server page to ask for page `pageIndex` of `pageSize` when the
  // built-in database holds `count` results.
  static int32_t shiftedServerPage(int32_t pageIndex, int32_t pageSize, int32_t count);

  bool beforeSending(MVWebService& service, int64_t type, Json& data, const WebServiceAnswers& receiver) override;
  bool afterReply(MVWebService& service, const WebServiceServerAnswer& answer,
                  const WebServiceAnswers& receiver) override;
  bool afterTransportFailure(MVWebService& service, int64_t type, const WebServiceAnswers& receiver) override;

 private:
  bool downloadOffline(MVWebService& service, const Json& data, const WebServiceAnswers& receiver);
  bool downloadFailed(MVWebService& service, const WebServiceAnswers& receiver);
  bool searchOffline(Json& data, MVWebService& service, const WebServiceAnswers& receiver);
  bool searchReplied(MVWebService& service, const WebServiceServerAnswer& answer, const WebServiceAnswers& receiver);
  bool searchFailed(MVWebService& service, const WebServiceAnswers& receiver);
  bool matchBeforeSending(MVWebService& service, const Json& data, const WebServiceAnswers& receiver);
  bool matchReplied(MVWebService& service, const WebServiceServerAnswer& answer, const WebServiceAnswers& receiver);
  bool matchFailed(MVWebService& service, const WebServiceAnswers& receiver);
  bool exactMatchBeforeSending(MVWebService& service, const Json& data, const WebServiceAnswers& receiver);
  bool exactMatchReplied(MVWebService& service, const WebServiceServerAnswer& answer,
                         const WebServiceAnswers& receiver);
  bool exactMatchFailed(MVWebService& service, const WebServiceAnswers& receiver);
  bool modelSearchBeforeSending(Json& data, MVWebService& service, const WebServiceAnswers& receiver);

  std::shared_ptr<LocalIrDbQueries> db_;
};
