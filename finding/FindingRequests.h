// SPDX-License-Identifier: GPL-3.0-or-later
// The remote-database questions of the finding screens: a page of candidate
// remotes, the candidates for one test key, and a whole remote to download.
//
// Each request has its own completion, called once on the main thread with
// the answer or with the failed request type (11 or 12 for a download, 19
// for a page, 20 for a test key). The completion may run before the request
// call returns: the built-in code database answers at once. Callers that
// must not react inside their own call hop to the main queue themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MVExactMatchPageInfo;
class MVMatchPageInfo;
class MVRemote;

class FindingRequests {
 public:
  using Remotes = std::vector<std::shared_ptr<MVRemote>>;
  // `failedType` is 0 for an answer, else the request type that failed. An
  // answer may carry no list (a test-key answer without remotes).
  using RemotesCompletion = std::function<void(const std::optional<Remotes>& remotes, int64_t failedType)>;
  // The whole remote, or null with the failed request type.
  using RemoteCompletion = std::function<void(const std::shared_ptr<MVRemote>& remote, int64_t failedType)>;

  virtual ~FindingRequests() = default;

  // One page of candidates of the official library (request type 19). The
  // page travels in the form of the record it is given.
  virtual void matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& page, RemotesCompletion done) = 0;
  // The candidates for the page's next test key (request type 20).
  virtual void exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& page,
                                        RemotesCompletion done) = 0;
  // The whole remote of an id, from the user library (11) or the official
  // one (12) by the id's form. An empty id is answered at once as a failure
  // of type 11.
  virtual void downloadRemote(const std::string& remoteId, const std::string& userId, RemoteCompletion done) = 0;

  // The requests of the shared web client.
  static std::shared_ptr<FindingRequests> webService();
};

// FindingRequests over MVWebService::sharedWebService(), each request with
// answers of its own (the client's delegate is left alone).
class WebServiceFindingRequests : public FindingRequests {
 public:
  void matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& page, RemotesCompletion done) override;
  void exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& page, RemotesCompletion done) override;
  void downloadRemote(const std::string& remoteId, const std::string& userId, RemoteCompletion done) override;
};
