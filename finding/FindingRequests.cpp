// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/FindingRequests.h"

#include <utility>

#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "net/MVWebService.h"

// Turns each finding question into a call on the shared web client and folds the client's separate
// success and failure callbacks into one completion. Each request builds its own answers object:
// failingTo() fills in the failure side, the method adds the success callback of its request, and
// the object is moved into the client call. An answer reaches the completion with type 0, a
// failure with an empty result and the request type.
std::shared_ptr<FindingRequests> FindingRequests::webService() {
  return std::make_shared<WebServiceFindingRequests>();
}

namespace {

// Answers that report the failures of the request to `done` (only one
// request goes out per answers, so any failure is that request's).
template <class Completion, class Failed>
WebServiceAnswers failingTo(Completion done, Failed failed) {
  WebServiceAnswers answers;
  // `failed` supplies the empty result that fits the completion, nullopt for a list and null for a
  // remote. An empty completion is skipped, since calling an empty std::function throws.
  answers.requestFailed = [done = std::move(done), failed](MVWebService&, int64_t requestType, int64_t) {
    if (done) failed(done, requestType);
  };
  return answers;
}

void failRemotes(const FindingRequests::RemotesCompletion& done, int64_t type) { done(std::nullopt, type); }
void failRemote(const FindingRequests::RemoteCompletion& done, int64_t type) { done(nullptr, type); }

}  // namespace

void WebServiceFindingRequests::matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& page,
                                                    RemotesCompletion done) {
  WebServiceAnswers answers = failingTo(done, failRemotes);
  answers.matchRemoteFinished = [done](MVWebService&, const WebRecords<MVRemote>& remotes) {
    if (done) done(remotes, 0);
  };
  MVWebService::sharedWebService().matchOfficialRemote(page, std::move(answers));
}

void WebServiceFindingRequests::exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& page,
                                                         RemotesCompletion done) {
  WebServiceAnswers answers = failingTo(done, failRemotes);
  // The optional is passed on as it came, so an answer without a list looks like a failure except
  // for its type 0.
  answers.exactMatchRemoteFinished = [done](MVWebService&, const std::optional<WebRecords<MVRemote>>& remotes) {
    if (done) done(remotes, 0);
  };
  MVWebService::sharedWebService().exactMatchOfficialRemote(page, std::move(answers));
}

void WebServiceFindingRequests::downloadRemote(const std::string& remoteId, const std::string& userId,
                                               RemoteCompletion done) {
  if (remoteId.empty()) {
    // The client drops a request without an id silently.
    if (done) done(nullptr, MVWebService::kDownloadRemote);
    return;
  }
  WebServiceAnswers answers = failingTo(done, failRemote);
  answers.downloadRemoteFinished = [done](MVWebService&, std::shared_ptr<MVRemote> remote) {
    if (done) done(remote, 0);
  };
  MVWebService::sharedWebService().downloadRemote(remoteId, userId, std::move(answers));
}
