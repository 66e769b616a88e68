// SPDX-License-Identifier: GPL-3.0-or-later
// The video catalogue of the web client: its form post, the catalogue
// requests and the one-day cache file of category lists.
#include "net/MVWebService.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "finding/MVSearchPageInfo.h"
#include "model/MVModel.h"
#include "net/MVNetUtil.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tv/MVPPProgram.h"

namespace {

// A value of the video catalogue form: texts as they are, anything else as JSON text.
std::string formValue(const Json& value) {
  // Texts bypass the encoder because JSON text would put quotes around them: "1" is sent as 1, and
  // the number 30 as 30.
  if (value.is_string()) return value.get<std::string>();
  // A value that cannot be encoded is sent as an empty field, not left out.
  return MVModel::jsonEncode(value).value_or("");
}

// The paged requests ask for "actor", the cached list for "starring"; the other fields are the
// same in both, so a change to one list usually concerns the other too.
constexpr const char* kVideoExtendPaged = "name,cover,category,isend,unum,director,actor,desc,source,mins";
constexpr const char* kVideoExtendCached = "name,cover,category,isend,unum,director,desc,starring,source,mins";

// "data" of a provider reply whose "status" is 200, when it is an object.
std::optional<Json> videoData(const std::optional<Json>& reply) {
  if (!reply || !reply->is_object()) return std::nullopt;
  auto status = reply->find("status");
  if (status == reply->end()) return std::nullopt;
  // The status is accepted as a number or as the exact text "200". Each type is tested before its
  // value is read, because reading a JSON value as the wrong type throws.
  const bool ok = (status->is_number() && status->get<double>() == 200) ||
                  (status->is_string() && status->get_ref<const std::string&>() == "200");
  if (!ok) return std::nullopt;
  auto data = reply->find("data");
  if (data == reply->end() || !data->is_object()) return std::nullopt;
  return *data;
}

// "data"."list" of a provider reply whose "status" is 200, when it is a list.
std::optional<Json> videoList(const std::optional<Json>& reply) {
  // Builds on videoData, so a bad status, missing data and a missing list all come out as the same
  // nullopt.
  auto data = videoData(reply);
  if (!data) return std::nullopt;
  auto list = data->find("list");
  if (list == data->end() || !list->is_array()) return std::nullopt;
  return *list;
}

// The catalogue calls share one request type and therefore one address; the "method" field is what
// tells them apart.
Json videoFields(const char* method) {
  Json fields = Json::object();
  fields["method"] = method;
  return fields;
}

// The cache file's creation time, when it holds a readable one.
std::optional<Date> cacheTime(const Json& cache) {
  if (!cache.is_object()) return std::nullopt;
  auto time = cache.find("time");
  if (time == cache.end()) return std::nullopt;
  return platform::UserDefaults::dateFromValue(*time);
}

}  // namespace

void MVWebService::pppPostRequest(int64_t type, const std::optional<Json>& data,
                                  std::function<void(const std::optional<Json>&, int)> completion) {
  // In the early returns here and below, `completion` is not called, so a caller cannot count on
  // an answer when the data, the address or the HTTP client is missing.
  if (!data || data->is_null()) return;
  auto url = getRequestURL(type);
  auto client = platform::httpClient();
  if (!url || !client) return;
  // Set only once the request is certain to go out. From then on, a match or search still under
  // way is no longer the latest request for the built-in fallbacks.
  currentRequestType_ = type;
  platform::HttpFields fields{{"apptoken", kVideoAppToken}};
  if (data->is_object()) {
    for (const auto& [name, value] : data->items()) fields.emplace_back(name, formValue(value));
  }
  platform::HttpOptions options;
  options.timeoutMs = postTimeoutMs_;
  options.tag = std::to_string(type);
  // Captures only `completion`, not the client, so the reply can be delivered after the client is
  // gone.
  client->postForm(*url, fields, options, [completion](const platform::HttpResult& result) {
    if (!completion) return;
    // Flag 1 means the request itself did not succeed. Flag 0 only says that a reply came; whether
    // its content is usable is judged by the callers.
    if (!result.ok()) {
      completion(std::nullopt, 1);
      return;
    }
    completion(MVModel::jsonDecodeData(result.response->body), 0);
  });
}

// Reader and writer both take the path from here, so they work on the same file.
std::string MVWebService::programCachePath() { return MVNetUtil::documentDirectory() + "/" + kProgramCacheFile; }

void MVWebService::fetchProgramByCategory(int64_t category, int64_t tag, const std::shared_ptr<MVSearchPageInfo>& info,
                                          VideoCompletion completion) {
  if (!info) return;
  Json fields = videoFields("core.video.list");
  fields["extend"] = kVideoExtendPaged;
  fields["category"] = category;
  fields["tag"] = tag;
  fields["page"] = info->_page_index;
  fields["pageSize"] = info->_page_size;
  // A reply with another status than 200 arrives as nullopt with flag 0, so the receiver has to
  // look at the data as well as the flag.
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (completion) completion(videoData(reply), flag);
  });
}

void MVWebService::fetchProgramByPage(const std::shared_ptr<MVSearchPageInfo>& info, VideoCompletion completion) {
  if (!info) return;
  Json fields = videoFields("core.video.search");
  fields["extend"] = kVideoExtendPaged;
  fields["ktype"] = "1";
  fields["key"] = info->_keyword.value_or("");
  fields["page"] = info->_page_index;
  fields["pageSize"] = info->_page_size;
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (completion) completion(videoData(reply), flag);
  });
}

void MVWebService::fetchsearchSuggestListByKey(
    const std::optional<std::string>& key,
    std::function<void(const std::optional<std::vector<std::string>>&, int)> completion) {
  Json fields = videoFields("core.video.searchsuggest");
  fields["extend"] = "name";
  fields["page"] = 1;
  fields["pageSize"] = 5;
  fields["ktype"] = "1";
  fields["key"] = key.value_or("");
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (!completion) return;
    // No usable list gives nullopt, while a list without any usable name gives an empty vector.
    auto list = videoList(reply);
    if (!list) {
      completion(std::nullopt, flag);
      return;
    }
    std::vector<std::string> names;
    for (const auto& item : *list) {
      // Items without a text "name" are skipped; the rest keep the server's order, repeats
      // included.
      if (!item.is_object()) continue;
      auto name = item.find("name");
      if (name != item.end() && name->is_string()) names.push_back(name->get<std::string>());
    }
    completion(names, flag);
  });
}

void MVWebService::fetchTVListByVid(const std::optional<std::string>& vid,
                                    const std::shared_ptr<MVSearchPageInfo>& info, VideoCompletion completion) {
  if (!info) return;
  Json fields = videoFields("core.video.tvlist");
  fields["page"] = info->_page_index;
  fields["pageSize"] = info->_page_size;
  fields["vid"] = vid.value_or("");
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (completion) completion(videoData(reply), flag);
  });
}

void MVWebService::fetchProgramListByCategory(
    int64_t category, int64_t tag, const std::shared_ptr<MVSearchPageInfo>& info,
    std::function<void(const WebRecords<MVPPProgram>&, int)> completion) {
  // The texts serve as the cache keys, so category 2 with tag 5 is kept under data, "2", "5". The
  // form below is built from the numbers themselves.
  const std::string categoryText = std::to_string(category);
  const std::string tagText = std::to_string(tag);
  std::optional<Json> cached;
  int cacheFlag = 1;
  // Capturing by reference works because the lookup calls this lambda before it returns and does
  // not keep it. A lookup that answered later would write to dead variables.
  pppLocalPlistByCategory(categoryText, tagText, [&](const std::optional<Json>& list, int flag) {
    cached = list;
    cacheFlag = flag;
  });
  // A hit is answered before this method returns, and no request is made. An empty array is a hit
  // too.
  if (cached && cached->is_array()) {
    if (completion) completion(MVPPProgram::objectsWithDictionaryArray(*cached), cacheFlag);
    return;
  }
  Json fields = videoFields("core.video.list");
  fields["extend"] = kVideoExtendCached;
  fields["category"] = category;
  fields["tag"] = tag;
  fields["page"] = 1;
  // Unlike in the paged fetches, `info` may be null here; the request then asks for 30 entries.
  fields["pageSize"] = info ? info->_page_size : 30;
  // The reply may come after the client is gone. The list is then still handed to `completion`,
  // only not cached.
  std::weak_ptr<MVWebService*> weak = self_;
  pppPostRequest(kVideoCatalogue, fields,
                 [weak, completion, categoryText, tagText](const std::optional<Json>& reply, int flag) {
                   auto list = videoList(reply);
                   if (!list) {
                     if (completion) completion({}, flag);
                     // A failed reply gives an empty list and leaves the cache untouched, so the
                     // next call asks the server again.
                     return;
                   }
                   // Stored before `completion` runs, so a receiver that asks for the same
                   // category again at once can already be answered from the file.
                   if (auto self = weak.lock(); self && *self) (*self)->writePlistWithType(categoryText, tagText, list);
                   if (completion) completion(MVPPProgram::objectsWithDictionaryArray(*list), flag);
                 });
}

void MVWebService::pppLocalPlistByCategory(const std::string& category, const std::string& tag,
                                           const std::function<void(const std::optional<Json>&, int)>& completion) {
  const std::string path = programCachePath();
  std::error_code ec;
  // Flag 1 stands for no cache file or an expired one. Flag 0 means the file was looked at, yet
  // the entry can still be absent.
  if (!std::filesystem::exists(path, ec)) {
    if (completion) completion(std::nullopt, 1);
    return;
  }
  const std::optional<Json> cache = platform::PropertyList::readStoredFile(path).value;
  auto created = cache ? cacheTime(*cache) : std::nullopt;
  // Compared this way round: the difference of two far-apart dates would not fit.
  if (created && *created < platform::currentClock()->now() - std::chrono::seconds(kProgramCacheLifetimeS)) {
    // The whole file goes, because a single time covers all its categories and tags. With a
    // lifetime of one day, a list added 23 hours after the file was begun is dropped about an hour
    // later.
    std::filesystem::remove(path, ec);
    if (completion) completion(std::nullopt, 1);
    return;
  }
  std::optional<Json> entry;
  if (cache && cache->is_object()) {
    auto data = cache->find("data");
    if (data != cache->end() && data->is_object()) {
      auto byCategory = data->find(category);
      if (byCategory != data->end() && byCategory->is_object()) {
        auto byTag = byCategory->find(tag);
        if (byTag != byCategory->end()) entry = *byTag;
      }
    }
  }
  if (completion) completion(entry, 0);
}

void MVWebService::writePlistWithType(const std::string& category, const std::string& tag,
                                      const std::optional<Json>& list) {
  // A JSON null is refused like an absent list, so it never replaces a stored one.
  if (!list || list->is_null()) return;
  const std::string path = programCachePath();
  // A cache: one that cannot be read now is kept as it is and not written;
  // a damaged one has been moved aside, and one of the wrong shape is
  // replaced by a new one.
  const platform::StoredFile stored = platform::PropertyList::readStoredFile(path);
  if (!stored.writable()) {
    platform::sayWriteSkipped(path);
    return;
  }
  std::optional<Json> cache = stored.value;
  // The order of the tests matters: the optional is checked before it is dereferenced, and "data"
  // is known to exist before [] reads it, since [] would otherwise insert it.
  if (!cache || !cacheTime(*cache) || !cache->contains("data") || !(*cache)["data"].is_object()) {
    // Starting over drops the lists of every category. Only here is the time set, so adding a list
    // to an existing cache does not extend its life.
    cache = Json::object();
    (*cache)["time"] = platform::UserDefaults::dateValue(platform::currentClock()->now());
    (*cache)["data"] = Json::object();
  }
  // A reference into `cache`, so the changes below land in the value that is written; `cache` must
  // not be reassigned after this.
  Json& data = (*cache)["data"];
  if (!data.contains(category) || !data[category].is_object()) data[category] = Json::object();
  // Replaces the list of this tag only; the category's other tags stay.
  data[category][tag] = *list;
  // errno is read directly after the failed write; a call in between could change it.
  if (!platform::PropertyList::writeFile(path, *cache)) platform::sayWriteFailed(path, std::strerror(errno));
}
