// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVWebServiceFallbacks.h"

#include <algorithm>
#include <utility>

#include "finding/MVMatchedIrMark.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemoteUtil.h"
#include "net/MVNetUtil.h"
#include "platform/Json.h"
#include "store/MVDataManager.h"

namespace {

using Remotes = LocalIrDbQueries::Remotes;

// An official remote id has at most this many characters; longer ids are
// user remotes, which the built-in database cannot hold.
constexpr size_t kOfficialIdMaxLength = 19;

// A query that gave no list and a query that gave an empty one count alike: neither lets a
// fallback answer with remotes.
bool nonEmpty(const Remotes& remotes) { return remotes && !remotes->empty(); }

// Language handed to the remote download queries; 0 when there is no data manager to ask.
int currentLanguage() {
  auto store = MVDataManager::sharedManager();
  return store ? store->curLang() : 0;
}

// The request data of the latest request, when it is a JSON object.
std::optional<Json> latestObject(const MVWebService& service) {
  // The object is returned as a copy, so the query built from it stays the same even if the
  // service's request data is replaced meanwhile.
  const auto& data = service.requestData();
  if (!data || !data->is_object()) return std::nullopt;
  return *data;
}

// `first` followed by `second`, either of which may be missing.
WebRecords<MVRemote> joined(const Remotes& first, const Remotes& second) {
  WebRecords<MVRemote> out;
  if (first) out.insert(out.end(), first->begin(), first->end());
  if (second) out.insert(out.end(), second->begin(), second->end());
  return out;
}

// A missing list counts as 0, so a reply that failed and a reply that found nothing are both
// topped up in the same way.
size_t countOf(const std::optional<WebRecords<MVRemote>>& remotes) { return remotes ? remotes->size() : 0; }

// An unset slot drops the list silently, yet the callers still return true, so the request counts
// as answered. Each caller passes a non-empty list; the same holds for sendMatch and
// sendExactMatch.
void sendSearch(MVWebService& service, const WebServiceAnswers& receiver, const WebRecords<MVRemote>& list) {
  if (receiver.searchRemoteFinished) receiver.searchRemoteFinished(service, list);
}

void sendMatch(MVWebService& service, const WebServiceAnswers& receiver, const WebRecords<MVRemote>& list) {
  if (receiver.matchRemoteFinished) receiver.matchRemoteFinished(service, list);
}

void sendExactMatch(MVWebService& service, const WebServiceAnswers& receiver, const WebRecords<MVRemote>& list) {
  if (receiver.exactMatchRemoteFinished) receiver.exactMatchRemoteFinished(service, list);
}

// The marks of every code with a non-zero mark in every key of the remotes,
// keyed by the key's type.
std::vector<std::shared_ptr<MVMatchedIrMark>> serverMarks(const WebRecords<MVRemote>& remotes) {
  std::vector<std::shared_ptr<MVMatchedIrMark>> marks;
  for (const auto& remote : remotes) {
    if (!remote) continue;
    auto keys = remote->keys();
    if (!keys) continue;
    for (const auto& key : *keys) {
      if (!key) continue;
      auto codes = key->infrareds();
      if (!codes) continue;
      for (const auto& code : *codes) {
        // A code without a mark has nothing to compare by, so it is left out. Equal marks from
        // different remotes may still repeat here; addMarks folds them.
        if (!code || code->_ir_mark == 0) continue;
        auto mark = std::make_shared<MVMatchedIrMark>();
        mark->_key_type = key->_keyType;
        mark->_ir_mark = code->_ir_mark;
        marks.push_back(std::move(mark));
      }
    }
  }
  return marks;
}

// Adds `marks` to the set `into` (equal marks kept once, first seen first).
void addMarks(std::vector<std::shared_ptr<MVMatchedIrMark>>& into,
              const std::vector<std::shared_ptr<MVMatchedIrMark>>& marks) {
  for (const auto& mark : marks) {
    // Two marks are equal only when both key type and mark agree, so the same mark under another
    // key type is kept. Null entries already in the set are skipped; the entries of `marks` must
    // not be null.
    const bool known = std::any_of(into.begin(), into.end(), [&](const auto& have) {
      return have && have->_key_type == mark->_key_type && have->_ir_mark == mark->_ir_mark;
    });
    if (!known) into.push_back(mark);
  }
}

}  // namespace

// A null database is replaced by the built-in queries, so db_ is set from here on and the methods
// use it without a check.
MVWebServiceFallbacks::MVWebServiceFallbacks(std::shared_ptr<LocalIrDbQueries> db)
    : db_(db ? std::move(db) : std::make_shared<MVLocalIrDbQueries>()) {}

// Replaces whatever fallbacks the service had; the service shares ownership of the new object.
void MVWebServiceFallbacks::install(MVWebService& service, std::shared_ptr<LocalIrDbQueries> db) {
  service.setFallbacks(std::make_shared<MVWebServiceFallbacks>(std::move(db)));
}

// Server page to ask for once the built-in database has covered the first `count` results. Page 3
// of size 20 with 25 built-in results: 60 - 25 = 35, and 35 / 20 gives page 1. Page 1 gives 20 -
// 25 = -5, which ends at page 0. A page size of 0 gives 0 instead of dividing by it.
int32_t MVWebServiceFallbacks::shiftedServerPage(int32_t pageIndex, int32_t pageSize, int32_t count) {
  if (pageSize == 0) return 0;
  // Widened before multiplying, since the product of two 32-bit values may not fit in 32 bits.
  const int64_t wanted = static_cast<int64_t>(pageIndex) * pageSize - count;
  return static_cast<int32_t>(std::max<int64_t>(0, wanted / pageSize));  // C++ division truncates toward zero
}

// ---------------------------------------------------------------- dispatch

bool MVWebServiceFallbacks::beforeSending(MVWebService& service, int64_t type, Json& data,
                                          const WebServiceAnswers& receiver) {
  // Any exception from reading the request data or from the database turns into false, so trouble
  // with the built-in data leaves the request to the server instead of reaching the caller.
  try {
    switch (type) {
      case MVWebService::kDownloadOfficialRemote: return downloadOffline(service, data, receiver);
      case MVWebService::kSearchOfficialRemote: return searchOffline(data, service, receiver);
      case MVWebService::kMatchOfficialRemote: return matchBeforeSending(service, data, receiver);
      case MVWebService::kExactMatchOfficialRemote: return exactMatchBeforeSending(service, data, receiver);
      case MVWebService::kSearchOfficialRemoteModel: return modelSearchBeforeSending(data, service, receiver);
      default: return false;
    }
  } catch (...) {
    return false;
  }
}

// Runs once a reply has been read. False hands the outcome back to the service, which then reports
// the server's own result or failure.
bool MVWebServiceFallbacks::afterReply(MVWebService& service, const WebServiceServerAnswer& answer,
                                       const WebServiceAnswers& receiver) {
  try {
    switch (answer.type) {
      case MVWebService::kDownloadRemote:
      case MVWebService::kDownloadOfficialRemote: {
        // Success needs a usable reply, result type 0 and a first remote that is not null. A
        // successful download returns false here, because the service delivers it itself; only the
        // other cases go on to the built-in tables.
        const bool downloaded = answer.replyCode == 0 && answer.response && answer.response->resultType() == 0 &&
                                answer.remotes && !answer.remotes->empty() && answer.remotes->front();
        return !downloaded && downloadFailed(service, receiver);
      }
      case MVWebService::kSearchOfficialRemote: return searchReplied(service, answer, receiver);
      case MVWebService::kMatchOfficialRemote: return matchReplied(service, answer, receiver);
      case MVWebService::kExactMatchOfficialRemote: return exactMatchReplied(service, answer, receiver);
      default: return false;
    }
  } catch (...) {
    return false;
  }
}

// No server data exists on this road, so each handler answers from the built-in database alone or
// returns false, which leaves the failure to the service.
bool MVWebServiceFallbacks::afterTransportFailure(MVWebService& service, int64_t type,
                                                  const WebServiceAnswers& receiver) {
  try {
    switch (type) {
      case MVWebService::kDownloadRemote:
      case MVWebService::kDownloadOfficialRemote: return downloadFailed(service, receiver);
      case MVWebService::kSearchOfficialRemote: return searchFailed(service, receiver);
      case MVWebService::kMatchOfficialRemote: return matchFailed(service, receiver);
      case MVWebService::kExactMatchOfficialRemote: return exactMatchFailed(service, receiver);
      default: return false;
    }
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------- downloads

// Offline, an official remote comes from the built-in tables, with a display
// name of its own since nobody has named it yet.
bool MVWebServiceFallbacks::downloadOffline(MVWebService& service, const Json& data,
                                            const WebServiceAnswers& receiver) {
  // With a network the server is asked first; downloadFailed then covers the case that it does not
  // deliver.
  if (MVNetUtil::isConnectedToNetwork()) return false;
  // The request data is an array with the remote id first and the user id, if any, second. Other
  // shapes are left to the server road.
  if (!data.is_array() || data.empty() || !data[0].is_string()) return false;
  std::optional<std::string> userId;
  if (data.size() > 1 && data[1].is_string() && !data[1].get_ref<const std::string&>().empty())
    userId = data[1].get<std::string>();
  auto remote = db_->downloadReomte(data[0].get<std::string>(), userId, currentLanguage());
  // An id the tables do not hold still goes out as a request, whose failure is then reported in
  // the usual way.
  if (!remote) return false;
  MVRemoteUtil::generateRemoteName(remote);
  service.notifyRemoteDownloaded(receiver, remote);
  return true;
}

// A server download that did not succeed: an official id may still be in the
// built-in tables. That remote keeps the name it has there.
bool MVWebServiceFallbacks::downloadFailed(MVWebService& service, const WebServiceAnswers& receiver) {
  const int64_t latest = service.currentRequestType();
  // The remote id is read from the service's latest request data, so the latest request must still
  // be a download; the data of another operation would be misread as an id.
  if (latest != MVWebService::kDownloadRemote && latest != MVWebService::kDownloadOfficialRemote) return false;
  const auto& data = service.requestData();
  if (!data || !data->is_array() || data->empty() || !(*data)[0].is_string()) return false;
  const std::string remoteId = (*data)[0].get<std::string>();
  // An id of 19 characters is still looked up; one of 20 is not.
  if (remoteId.size() > kOfficialIdMaxLength) return false;
  std::optional<std::string> userId;
  // An absent second entry gives no user id, while an entry that is not text gives an empty one.
  if (data->size() > 1) userId = (*data)[1].is_string() ? (*data)[1].get<std::string>() : std::string();
  auto remote = db_->downloadReomte(remoteId, userId, currentLanguage());
  if (!remote) return false;
  service.notifyRemoteDownloaded(receiver, remote);
  return true;
}

// ---------------------------------------------------------------- keyword search

bool MVWebServiceFallbacks::searchOffline(Json& data, MVWebService& service, const WebServiceAnswers& receiver) {
  if (MVNetUtil::isConnectedToNetwork() || !data.is_object()) return false;
  auto info = MVSearchPageInfo::objectWithDictionary(data);
  auto count = db_->getKeywordSearchCount(*info, true);
  // Without built-in hits the page index must stay as it is, since there is nothing to shift by.
  if (!count || count->count <= 0) return false;
  const int64_t wanted = static_cast<int64_t>(info->_page_index) * info->_page_size;
  // Only a page the built-in results can reach is queried. With 25 hits and size 20, page 1 (20)
  // is tried and page 2 (40) is not. When the query gives nothing after all, control falls through
  // to the shift below.
  if (count->count >= wanted) {
    auto remotes = db_->getKeywordSearchRemotes(*info, true);
    if (nonEmpty(remotes)) {
      sendSearch(service, receiver, *remotes);
      return true;
    }
  }
  // Changes the caller's request data in place, so the request that now goes out asks for the
  // server page left after the built-in hits: for page 2 of size 20 and 25 hits, (40 - 25) / 20 =
  // 0.
  data["page_index"] = shiftedServerPage(info->_page_index, info->_page_size, count->count);
  return false;
}

// The server's page and a built-in page go out together; the side with the
// higher relevance comes first. Every built-in page used moves the client's
// built-in page index on by one.
bool MVWebServiceFallbacks::searchReplied(MVWebService& service, const WebServiceServerAnswer& answer,
                                          const WebServiceAnswers& receiver) {
  // The query is rebuilt from the latest request's data, so it fits this reply only while the
  // latest request is still an official search.
  if (service.currentRequestType() != MVWebService::kSearchOfficialRemote) return false;
  auto data = latestObject(service);
  if (!data) return false;
  int64_t serverDegree = 0;
  if (answer.response) {
    const Json& extra = answer.response->extraData();
    // A degree that is no number a 64-bit integer holds counts as none.
    if (auto it = extra.find("degree"); it != extra.end()) serverDegree = platform::jsonNumber<int64_t>(*it).value_or(0);
  }
  // -1 means no built-in page has been used yet, and paging starts at 0. The old value is kept so
  // that each way out without an answer can restore it.
  const int32_t kept = service.localSearchPageIndex();
  if (kept == -1) service.setLocalSearchPageIndex(0);
  auto info = MVSearchPageInfo::objectWithDictionary(*data);
  // Built-in paging runs on its own counter, because the page index in the request belongs to the
  // server's results.
  info->_page_index = service.localSearchPageIndex();
  auto count = db_->getKeywordSearchCount(*info, true);
  const size_t serverCount = countOf(answer.remotes);
  // The server's answer stands alone when there are no built-in hits, or when it fills the page
  // and is at least as relevant. With size 20 and built-in degree 3, 20 remotes at degree 5 stand
  // alone; 12 at degree 5 are topped up, and 20 at degree 2 get the built-in page in front.
  if (!count || count->count < 1 ||
      (static_cast<int64_t>(serverCount) >= info->_page_size && serverDegree >= count->degree)) {
    service.setLocalSearchPageIndex(kept);
    return false;
  }
  auto local = db_->getKeywordSearchRemotes(*info, true);
  if (!nonEmpty(local)) {
    service.setLocalSearchPageIndex(kept);
    return false;
  }
  // Moved on before the callback, so a receiver that asks for more from inside it already sees the
  // next index.
  service.setLocalSearchPageIndex(service.localSearchPageIndex() + 1);
  WebRecords<MVRemote> result;
  if (serverCount == 0) {
    result = *local;
  } else if (serverDegree < count->degree) {
    result = joined(local, answer.remotes);
  } else {
    // Equal degrees end here too, so the server's remotes lead on a tie. The joined list may be
    // longer than one page.
    result = joined(answer.remotes, local);
  }
  sendSearch(service, receiver, result);
  return true;
}

// Same counter handling as searchReplied: start at 0, advance only when a page is delivered,
// restore otherwise. With no server page to weigh against, the count and degree are not queried.
bool MVWebServiceFallbacks::searchFailed(MVWebService& service, const WebServiceAnswers& receiver) {
  if (service.currentRequestType() != MVWebService::kSearchOfficialRemote) return false;
  auto data = latestObject(service);
  if (!data) return false;
  const int32_t kept = service.localSearchPageIndex();
  if (kept == -1) service.setLocalSearchPageIndex(0);
  auto info = MVSearchPageInfo::objectWithDictionary(*data);
  info->_page_index = service.localSearchPageIndex();
  auto local = db_->getKeywordSearchRemotes(*info, true);
  if (!nonEmpty(local)) {
    service.setLocalSearchPageIndex(kept);
    return false;
  }
  service.setLocalSearchPageIndex(service.localSearchPageIndex() + 1);
  sendSearch(service, receiver, *local);
  return true;
}

// ---------------------------------------------------------------- match

bool MVWebServiceFallbacks::matchBeforeSending(MVWebService& service, const Json& data,
                                               const WebServiceAnswers& receiver) {
  if (!data.is_object()) return false;
  auto info = MVMatchPageInfo::objectWithDictionary(data);
  // This one case, a match of type 1 for machine type 2 with exactly one brand number, is answered
  // from the built-in database even with a network. Other matches come here only offline.
  const bool oneBrandAir = info->_machineType == 2 && info->_match_type == 1 && info->_brand_numbers &&
                           info->_brand_numbers->is_array() && info->_brand_numbers->size() == 1;
  if (!oneBrandAir && MVNetUtil::isConnectedToNetwork()) return false;

  Remotes matches = db_->getMatchRemotes(*info, true);
  // Turns a missing list into an empty one, so the steps below handle a single case.
  WebRecords<MVRemote> result = joined(matches, std::nullopt);
  if (oneBrandAir) {
    // Air conditioners without a display are hard to test by their screen:
    // they come right after the first few matches.
    Remotes noScreen = db_->getNoScreenAirRemotes(platform::jsonIntegerText((*info->_brand_numbers)[0]));
    if (nonEmpty(noScreen)) {
      if (result.empty()) {
        result = *noScreen;
      } else {
        // With 8 matches and 3 remotes without a display, the order is 5 matches, the 3, then the
        // other 3 matches. With only 2 matches, both come first and the tail is empty.
        const size_t head = std::min<size_t>(5, result.size());
        WebRecords<MVRemote> mixed(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(head));
        mixed.insert(mixed.end(), noScreen->begin(), noScreen->end());
        mixed.insert(mixed.end(), result.begin() + static_cast<std::ptrdiff_t>(head), result.end());
        result = std::move(mixed);
      }
    }
  }
  // From here the request is always answered, with a list or with failure code 1, and is never
  // sent to the server.
  if (result.empty()) {
    service.notifyFailure(receiver, MVWebService::kMatchOfficialRemote, 1);
  } else {
    sendMatch(service, receiver, result);
  }
  return true;
}

bool MVWebServiceFallbacks::matchReplied(MVWebService& service, const WebServiceServerAnswer& answer,
                                         const WebServiceAnswers& receiver) {
  if (service.currentRequestType() != MVWebService::kMatchOfficialRemote) return false;
  auto data = latestObject(service);
  if (!data) return false;
  auto info = MVMatchPageInfo::objectWithDictionary(*data);
  const size_t serverCount = countOf(answer.remotes);
  // A full server page needs no topping up. This also ends the case of page size 0.
  if (static_cast<int64_t>(serverCount) >= info->_page_size) return false;
  // A short page that holds something moves the built-in query back one page, but not below 0:
  // index 2, size 20 and 5 remotes give (40 - 5) / 20 = 1. With no server remotes the index stays
  // 2.
  info->_page_index =
      shiftedServerPage(info->_page_index, info->_page_size, static_cast<int32_t>(serverCount));
  auto local = db_->getMatchRemotes(*info, true);
  if (!nonEmpty(local)) return false;
  sendMatch(service, receiver, joined(answer.remotes, local));
  return true;
}

// Uses the page index exactly as requested, since no server results have to be allowed for.
bool MVWebServiceFallbacks::matchFailed(MVWebService& service, const WebServiceAnswers& receiver) {
  if (service.currentRequestType() != MVWebService::kMatchOfficialRemote) return false;
  auto data = latestObject(service);
  if (!data) return false;
  auto info = MVMatchPageInfo::objectWithDictionary(*data);
  auto local = db_->getMatchRemotes(*info, true);
  if (!nonEmpty(local)) return false;
  sendMatch(service, receiver, *local);
  return true;
}

// ---------------------------------------------------------------- exact match

bool MVWebServiceFallbacks::exactMatchBeforeSending(MVWebService& service, const Json& data,
                                                    const WebServiceAnswers& receiver) {
  if (!data.is_object()) return false;
  auto info = MVExactMatchPageInfo::objectWithDictionary(data);
  // Remote source 2 is answered from the built-in database even with a network; other sources only
  // offline. Past this line the server is not asked, and an empty result becomes failure code 1.
  if (info->_remote_source != 2 && MVNetUtil::isConnectedToNetwork()) return false;
  auto local = db_->getExactMatchRemotes(*info, true);
  if (nonEmpty(local)) {
    sendExactMatch(service, receiver, *local);
  } else {
    service.notifyFailure(receiver, MVWebService::kExactMatchOfficialRemote, 1);
  }
  return true;
}

// A short server answer is topped up from the built-in exact match, which
// treats the codes the server just offered like codes already tested without
// success, so that it does not offer them again.
bool MVWebServiceFallbacks::exactMatchReplied(MVWebService& service, const WebServiceServerAnswer& answer,
                                              const WebServiceAnswers& receiver) {
  if (service.currentRequestType() != MVWebService::kExactMatchOfficialRemote) return false;
  // The limit is fixed and does not depend on the page size in the request: 29 server remotes are
  // topped up, 30 are passed on as they came.
  constexpr size_t kFullAnswer = 30;
  const size_t serverCount = countOf(answer.remotes);
  if (serverCount >= kFullAnswer) return false;
  auto data = latestObject(service);
  if (!data) return false;
  auto info = MVExactMatchPageInfo::objectWithDictionary(*data);
  if (serverCount > 0) {
    auto marks = serverMarks(*answer.remotes);
    // The request may carry no list of wrong marks, so one is made before adding. Only this query
    // sees the additions; the service's request data stays unchanged.
    if (!info->_wrongMarks) info->_wrongMarks.emplace();
    addMarks(*info->_wrongMarks, marks);
  }
  auto local = db_->getExactMatchRemotes(*info, true);
  if (!nonEmpty(local)) return false;
  sendExactMatch(service, receiver, joined(answer.remotes, local));
  return true;
}

// Nothing was offered by the server, so the wrong marks go to the query just as the request gave
// them.
bool MVWebServiceFallbacks::exactMatchFailed(MVWebService& service, const WebServiceAnswers& receiver) {
  if (service.currentRequestType() != MVWebService::kExactMatchOfficialRemote) return false;
  auto data = latestObject(service);
  if (!data) return false;
  auto info = MVExactMatchPageInfo::objectWithDictionary(*data);
  auto local = db_->getExactMatchRemotes(*info, true);
  if (!nonEmpty(local)) return false;
  sendExactMatch(service, receiver, *local);
  return true;
}

// ---------------------------------------------------------------- model search

bool MVWebServiceFallbacks::modelSearchBeforeSending(Json& data, MVWebService& service,
                                                     const WebServiceAnswers& receiver) {
  if (!data.is_object()) return false;
  auto info = MVMatchPageInfo::objectWithDictionary(data);
  // There is no network check here: built-in model hits are used first, online as well, and the
  // server supplies the pages beyond them.
  const int count = db_->getModelSearchCount(*info, true);
  if (count <= 0) return false;
  const int64_t wanted = static_cast<int64_t>(info->_page_index) * info->_page_size;
  // Same paging as searchOffline. With 45 hits and size 20, page 2 (40) is still tried here; page
  // 3 (60) goes to the server as page (60 - 45) / 20 = 0.
  if (count >= wanted) {
    auto local = db_->getModelSearchRemotes(*info, true);
    if (nonEmpty(local)) {
      // True is returned even when the slot is unset, so no request goes out in that case either.
      if (receiver.searchRemoteModelFinished) receiver.searchRemoteModelFinished(service, *local);
      return true;
    }
  }
  data["page_index"] = shiftedServerPage(info->_page_index, info->_page_size, count);
  return false;
}
