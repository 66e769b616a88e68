// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/FindingRequests.h"

std::shared_ptr<FindingRequests> FindingRequests::webService() {
  return std::make_shared<WebServiceFindingRequests>();
}

void WebServiceFindingRequests::matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>&, RemotesCompletion) {}
void WebServiceFindingRequests::exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>&,
                                                         RemotesCompletion) {}
void WebServiceFindingRequests::downloadRemote(const std::string&, const std::string&, RemoteCompletion) {}
