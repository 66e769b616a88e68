// SPDX-License-Identifier: GPL-3.0-or-later
// The client itself: its life, the addresses of the request types, the send
// primitives and the handling of outcomes. The operations, the request table
// and the video catalogue stand in files of their own beside this one.
#include "net/MVWebService.h"

#include <mutex>

#include "model/MVMachine.h"
#include "model/MVModel.h"
#include "model/MVRemote.h"
#include "net/MVHttpClientUtilV1.h"
#include "net/WebServiceRequestTable.h"
#include "platform/Analytics.h"
#include "store/MVDataManager.h"

using webservice::entryOf;
using webservice::joinsBuiltIn;
using webservice::Evaluation;
using webservice::Reply;
using webservice::Sender;
using webservice::Server;
using webservice::TypeEntry;

// ---------------------------------------------------------------- fallbacks

bool WebServiceFallbacks::beforeSending(MVWebService&, int64_t, Json&, const WebServiceAnswers&) { return false; }
// The three default steps return false, which lets the service carry on by itself. An override
// that returns true has taken over the request and must give the answer through the receiver,
// since the caller then stops without notifying anyone.
bool WebServiceFallbacks::afterReply(MVWebService&, const WebServiceServerAnswer&, const WebServiceAnswers&) {
  return false;
}
bool WebServiceFallbacks::afterTransportFailure(MVWebService&, int64_t, const WebServiceAnswers&) { return false; }

namespace {

// Any value other than 0 and 1 gets the English file, including the -1 that currentLanguage()
// gives when there is no store.
std::string helpFileName(int32_t language) {
  switch (language) {
    case 0: return "iQuendarHelp.pdf";
    case 1: return "iQuendarHelpTC.pdf";
    default: return "iQuendarHelpEng.pdf";
  }
}

int32_t currentLanguage() {
  auto store = MVDataManager::sharedManager();
  return store ? store->curLang() : -1;
}

// A function-local static is built on first use, so the mutex is ready even for a caller running
// during static initialisation.
std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<MVWebService>& sharedSlot() {
  static std::unique_ptr<MVWebService> service;
  return service;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

MVWebService& MVWebService::sharedWebService() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_unique<MVWebService>();
    // The shared service takes its addresses from the user defaults; one constructed directly
    // keeps ServiceEndpoints::defaults() until setEndpoints() is called.
    slot->setEndpoints(ServiceEndpoints::fromUserDefaults());
  }
  return *slot;
}

void MVWebService::resetForTesting() {
  // Declared outside the locked block so that the old service is destroyed after the mutex is
  // released. Its destructor cancels requests, and a callback reaching sharedWebService() under
  // the lock would deadlock.
  std::unique_ptr<MVWebService> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    old = std::move(sharedSlot());
  }
}

// self_ is a shared cell holding the raw this pointer. Request callbacks keep weak references to
// the cell, which lets them find out that the service is gone without keeping it alive.
MVWebService::MVWebService()
    : endpoints_(ServiceEndpoints::defaults()),
      fallbacks_(std::make_shared<WebServiceFallbacks>()),
      self_(std::make_shared<MVWebService*>(this)) {}

MVWebService::~MVWebService() {
  *self_ = nullptr;
  // The cell is cleared before this loop, so a completion that runs from inside cancel() finds a
  // null pointer and returns without touching the half-destroyed service.
  for (const auto& request : {postRequest_, getRequest_, downloadRequest_}) {
    if (request) request->handle.cancel();
  }
}

// Null is replaced by the do-nothing steps, because the send and reply paths use fallbacks_
// without a null check.
void MVWebService::setFallbacks(std::shared_ptr<WebServiceFallbacks> fallbacks) {
  fallbacks_ = fallbacks ? std::move(fallbacks) : std::make_shared<WebServiceFallbacks>();
}

// ---------------------------------------------------------------- addresses

std::optional<std::string> MVWebService::baseFor(int64_t type) const {
  const TypeEntry* entry = entryOf(type);
  if (!entry) return std::nullopt;
  switch (entry->server) {
    case Server::User: return endpoints_.user;
    case Server::Official: return endpoints_.official;
    case Server::Guide: return endpoints_.guide;
    case Server::Forum: return endpoints_.forum;
    case Server::Video: return endpoints_.video;
  }
  return std::nullopt;
}

// Absent for a type without a table row. Since baseFor() succeeded only if the row exists,
// entryOf() can be dereferenced below without another check.
std::optional<std::string> MVWebService::getRequestURL(int64_t type) const {
  auto base = baseFor(type);
  if (!base) return std::nullopt;
  std::string path = entryOf(type)->path;
  // The help file is chosen by the language at the moment of the call, so the address can differ
  // between two calls.
  if (type == kHelpDocument) path += helpFileName(currentLanguage());
  return *base + path;
}

// ---------------------------------------------------------------- answering

WebServiceAnswers MVWebService::receiverFor(const std::optional<WebServiceAnswers>& answers) const {
  // A request's own answers win over the delegate, even if all their handlers are empty. The
  // delegate is held weakly and looked up at the time of the call, so a reply goes to whoever is
  // the delegate when it arrives. With neither, the result is an empty set whose handlers are not
  // called.
  if (answers) return *answers;
  if (auto delegate = delegate_.lock()) return delegate->answers;
  return {};
}

void MVWebService::notifyFailure(const WebServiceAnswers& receiver, int64_t type, int64_t code) {
  if (receiver.requestFailed) receiver.requestFailed(*this, type, code);
}

void MVWebService::notifyRemoteDownloaded(const WebServiceAnswers& receiver, const std::shared_ptr<MVRemote>& remote) {
  // The download event is recorded only after a handler has received the remote. Without a handler
  // nothing is recorded, and a null remote is delivered but not counted. A remote without a
  // machine is counted under type -1, which gets the default label.
  if (!receiver.downloadRemoteFinished) return;
  receiver.downloadRemoteFinished(*this, remote);
  if (!remote) return;
  auto machine = remote->machine();
  addDownloadRemoteTalkingData(machine ? machine->_machineType : -1);
}

// Type 3 has no label of its own and falls to the default, like any other unlisted number.
std::string MVWebService::downloadLabel(int32_t machineType) {
  switch (machineType) {
    case 1: return "电视";
    case 2: return "空调";
    case 4: return "投影仪";
    case 5: return "机顶盒";
    case 6: return "DVD";
    case 7: return "单反";
    case 8: return "灯泡";
    case 9: return "功放";
    case 10: return "IPTV";
    case 11: return "盒子";
    default: return "其他类型";
  }
}

void MVWebService::addDownloadRemoteTalkingData(int32_t machineType) {
  if (auto recorder = platform::analytics()) recorder->event(kDownloadEvent, downloadLabel(machineType));
}

// ---------------------------------------------------------------- send primitives

void MVWebService::doPostRequest(int64_t type, const std::optional<Json>& data,
                                 std::optional<WebServiceAnswers> answers) {
  // Cleared before the checks, so the flag drops even when nothing is sent. It rises again in
  // requestStarted(), when the HTTP client reports the start.
  inProgress_ = false;
  // This and the following early returns end the call silently: no handler hears of a post that
  // was not sent.
  if (!data || data->is_null()) return;
  auto url = getRequestURL(type);
  if (!url) return;
  auto envelope = MVHttpClientUtilV1::buildRequestParam(data);
  if (!envelope) return;
  // Any post other than an official remote search resets the local search page to -1. This stands
  // after the checks, so a refused post leaves the page as it was.
  if (type != kSearchOfficialRemote) localSearchPageIndex_ = -1;
  currentRequestType_ = type;

  auto request = std::make_shared<WebServiceRequest>();
  request->type = type;
  request->url = *url;
  request->answers = std::move(answers);

  // The callbacks hold the service weakly and the request strongly: the service may go away while
  // a transfer runs, but the request's type and answers must last until the completion.
  std::weak_ptr<MVWebService*> weak = self_;
  platform::HttpOptions options;
  options.timeoutMs = postTimeoutMs_;
  options.tag = std::to_string(type);
  options.started = [weak, request] {
    if (auto self = weak.lock(); self && *self) (*self)->requestStarted(request);
  };
  auto client = platform::httpClient();
  if (!client) return;
  request->handle = client->postForm(*url, {{"client_request_params", *envelope}}, options,
                                     [weak, request](const platform::HttpResult& result) {
                                       auto self = weak.lock();
                                       // Three cases drop the result: the cell is freed, the cell
                                       // is cleared by the destructor, or the request was silenced
                                       // by cancelRequest().
                                       if (!self || !*self || request->silenced) return;
                                       if (result.ok()) {
                                         (*self)->requestFinished(request, *result.response);
                                       } else {
                                         (*self)->requestFailed(request);
                                       }
                                     });
  // Replaces the previous post without cancelling it, so cancelRequest() and the destructor reach
  // the latest post.
  postRequest_ = request;
  requestData_ = data;
}

void MVWebService::bbsPostRequest(int64_t type, const std::optional<Json>& data) {
  // Accepts the forum registration type alone; any other type, or absent or null data, returns
  // before any state changes.
  if (type != kUserRegisterOnBBS || !data || data->is_null()) return;
  currentRequestType_ = type;
  Json params = Json::object();
  params["app_version"] = 90;
  params["params"] = *data;
  // The wrapper object is turned into JSON text because it travels as a single form field named
  // "params", beside the plain fields "client" and "action".
  auto text = MVModel::jsonEncode(params);
  auto url = getRequestURL(type);
  auto client = platform::httpClient();
  if (!text || !url || !client) return;
  platform::HttpOptions options;
  options.timeoutMs = postTimeoutMs_;
  options.tag = std::to_string(type);
  // Nobody reads the forum's answer.
  client->postForm(*url, {{"client", "iphone"}, {"action", "register_bbs"}, {"params", *text}}, options,
                   [](const platform::HttpResult&) {});
}

void MVWebService::doDownloadRequest(int64_t type, const std::string& url, const std::string& destPath,
                                     const std::string& tempPath, std::optional<WebServiceAnswers> answers) {
  if (url.empty() || destPath.empty()) return;
  auto client = platform::httpClient();
  if (!client) return;
  currentRequestType_ = type;
  auto request = std::make_shared<WebServiceRequest>();
  request->type = type;
  request->url = url;
  // A non-empty destPath is also what marks the request as a download: requestFinished() chooses
  // its handler by it. The check at the top guarantees it is not empty.
  request->destPath = destPath;
  // Without a temporary path the file is gathered beside its destination: "help.pdf" uses
  // "help.pdf.download".
  request->tempPath = tempPath.empty() ? destPath + ".download" : tempPath;
  request->answers = std::move(answers);

  std::weak_ptr<MVWebService*> weak = self_;
  platform::HttpOptions options;
  options.timeoutMs = downloadTimeoutMs_;
  options.tag = std::to_string(type);
  options.started = [weak, request] {
    if (auto self = weak.lock(); self && *self) (*self)->requestStarted(request);
  };
  request->handle = client->download(url, destPath, request->tempPath, options,
                                     [weak, request](const platform::HttpResult& result) {
                                       auto self = weak.lock();
                                       // The same guard as for posts: a service that is gone or a
                                       // silenced request gets no outcome.
                                       if (!self || !*self || request->silenced) return;
                                       if (result.ok()) {
                                         (*self)->requestFinished(request, *result.response);
                                       } else {
                                         (*self)->requestFailed(request);
                                       }
                                     });
  downloadRequest_ = request;
}

void MVWebService::doGetRequest(int64_t) { inProgress_ = false; }

void MVWebService::cancelRequest() {
  for (const auto& request : {postRequest_, getRequest_, downloadRequest_}) {
    if (!request) continue;
    // Set before cancel(), so that a completion triggered by the cancelling itself is already
    // ignored. The receivers therefore get no failure call for a cancelled request.
    request->silenced = true;
    request->handle.cancel();
  }
}

// The sender of the type's row: straight to the server, or first through the
// built-in database's before-sending step, which may answer the request or
// change its data.
void MVWebService::send(int64_t type, const std::optional<Json>& data, Answers answers) {
  const TypeEntry* entry = entryOf(type);
  // A type without a row also goes this way and ends in doPostRequest(), which finds no address
  // and sends nothing.
  if (!entry || entry->sender == Sender::Plain) {
    doPostRequest(type, data, std::move(answers));
    return;
  }
  // Absent data becomes JSON null, so the step below has an object to change. If it is still null
  // afterwards, doPostRequest() sends nothing.
  Json sent = data.value_or(Json());
  // True means the built-in database has answered, so no post is made. Otherwise the possibly
  // changed copy is sent, and the caller's data stays untouched.
  if (fallbacks_->beforeSending(*this, type, sent, receiverFor(answers))) return;
  doPostRequest(type, sent, std::move(answers));
}

// ---------------------------------------------------------------- outcomes

void MVWebService::requestStarted(const std::shared_ptr<WebServiceRequest>& request) {
  // The start may be reported after cancelRequest(), and a silenced request must not raise the
  // flag because its completion, which would lower it, is dropped.
  if (!request->silenced) inProgress_ = true;
}

void MVWebService::requestFinished(const std::shared_ptr<WebServiceRequest>& request,
                                   const platform::HttpResponse& response) {
  // Lowered before any handler runs, so a handler sees the service idle and may start the next
  // request without having its flag cleared on return.
  inProgress_ = false;
  if (!request->destPath.empty()) {
    handleHelpDownload(request, response);
  } else {
    handleReply(request, response);
  }
}

// A download counts only with a 2xx status; the HTTP client has then moved
// the file onto its destination, and otherwise left the old file alone.
void MVWebService::handleHelpDownload(const std::shared_ptr<WebServiceRequest>& request,
                                      const platform::HttpResponse& response) {
  const WebServiceAnswers receiver = receiverFor(request->answers);
  if (response.status < 200 || response.status > 299) {
    notifyFailure(receiver, request->type, 1);
    return;
  }
  // Successful downloads of other types end here without a call.
  if (request->type == kHelpDocument && receiver.downloadHelpDocumentFinished)
    receiver.downloadHelpDocumentFinished(*this, request->destPath);
}

// Works in three stages: open the envelope into a reply code, let the type's row evaluate it, then
// deliver the result or one failure code. For types joined with the built-in database, the
// fallback step comes between evaluation and delivery and may take over.
void MVWebService::handleReply(const std::shared_ptr<WebServiceRequest>& request,
                               const platform::HttpResponse& response) {
  const int64_t type = request->type;
  const WebServiceAnswers receiver = receiverFor(request->answers);

  // The HTTP status of an enveloped post is not looked at: the envelope decides.
  Reply reply;
  reply.type = type;
  if (auto body = MVModel::jsonDecodeData(response.body)) reply.response = MVHttpClientUtilV1::extractResponseParam(*body);
  // 1 means the body could not be decoded or opened, 2 that the server reported response type -1,
  // and 0 that the envelope is good. Code 0 says nothing yet about the operation's own result.
  reply.code = !reply.response ? 1 : reply.response->responseType() == -1 ? 2 : 0;

  const TypeEntry* entry = entryOf(type);
  // With no evaluation there is nothing to deliver, so a good reply ends silently and a bad one is
  // still reported.
  if (!entry || !entry->evaluate) {
    if (reply.code != 0) notifyFailure(receiver, type, reply.code);
    return;
  }
  // Runs for failed replies too, so an evaluate function must cope with an absent response.
  Evaluation ev = entry->evaluate(*this, reply);
  if (joinsBuiltIn(type)) {
    WebServiceServerAnswer answer;
    answer.type = type;
    answer.replyCode = reply.code;
    answer.response = reply.response;
    answer.remotes = ev.remotes;
    // Called on success as well as failure, with the evaluated remotes, so the built-in database
    // can act on either. True means it has answered and the normal delivery must not follow.
    if (fallbacks_->afterReply(*this, answer, receiver)) return;
  }
  if (ev.success) {
    if (ev.deliver) ev.deliver(*this, receiver);
    return;
  }
  int64_t code = reply.code;
  // A row with everyFailureOne reports 1 for any failure. Otherwise an envelope failure keeps its
  // code, and ownCode is asked only when the envelope was good: reply code 2 stays 2, while code 0
  // with an own code of 5 gives 5.
  if (entry->everyFailureOne) {
    code = 1;
  } else if (code == 0 && entry->ownCode) {
    if (const int64_t own = entry->ownCode(reply.resultType())) code = own;
  }
  // A good envelope with a failed operation and no own code would still be 0 here, so it is
  // reported as 1.
  notifyFailure(receiver, type, code == 0 ? 1 : code);
}

void MVWebService::requestFailed(const std::shared_ptr<WebServiceRequest>& request) {
  inProgress_ = false;
  const WebServiceAnswers receiver = receiverFor(request->answers);
  // For joined types the built-in database may answer in place of the server; true suppresses the
  // failure call.
  if (joinsBuiltIn(request->type) && fallbacks_->afterTransportFailure(*this, request->type, receiver)) return;
  // Raised just around the handler call, so that the handler can tell a lost connection from other
  // failures that also carry code 1. It must be read during the call, as it is lowered right
  // after.
  transportFailure_ = true;
  notifyFailure(receiver, request->type, 1);
  transportFailure_ = false;
}
