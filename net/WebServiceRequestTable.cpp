// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/WebServiceRequestTable.h"

#include <array>
#include <type_traits>

#include "account/MVUser.h"
#include "model/MVBrand.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVSceneRemoteSettings.h"
#include "net/MVNetUtil.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "tv/MVChannelNum.h"
#include "tv/MVCityProviderRemote.h"
#include "tv/MVRoomConfigSetting.h"
#include "tv/MVStar.h"
#include "tv/MVTvChannel.h"
#include "tv/MVTvForeNotice.h"
#include "tv/MVTvShow.h"

namespace webservice {

namespace {

using A = WebServiceAnswers;

// What hands `values` on: the receiver's `slot`, when it is set, with the
// client first when the slot takes it.
template <auto slot, class... V>
std::function<void(MVWebService&, const WebServiceAnswers&)> answerWith(V... values) {
  // The values are captured by copy, so the function can run after the reply is gone. The
  // receiver's slot is looked up only when it runs, and an unset slot is passed over silently.
  return [values...](MVWebService& service, const WebServiceAnswers& receiver) {
    const auto& fn = receiver.*slot;
    if (!fn) return;
    // Decided at compile time from the slot's own signature, so one helper serves callbacks with
    // and without the leading client.
    if constexpr (std::is_invocable_v<decltype(fn), MVWebService&, const V&...>) {
      fn(service, values...);
    } else {
      fn(values...);
    }
  };
}

// A callback without a result, sent when the result type is `expected`.
template <int32_t expected, auto slot>
Evaluation whenResult(MVWebService&, const Reply& reply) {
  Evaluation ev;
  // Unlike the list and record forms, this one needs no data, only a usable reply. `deliver` is
  // set even when `success` is false, so callers have to go by `success`.
  ev.success = reply.usable() && reply.resultType() == expected;
  ev.deliver = answerWith<slot>();
  return ev;
}

// A list of records made from the data, sent when the result type is `expected`.
template <class T, int32_t expected, auto slot>
Evaluation listResult(MVWebService&, const Reply& reply) {
  Evaluation ev;
  // The data check comes first, so a reply with the right result type but no data fails too, and
  // `deliver` stays unset.
  ev.success = reply.dataPresent() && reply.resultType() == expected;
  if (!ev.success) return ev;
  auto list = T::objectsWithDictionaryArray(reply.data());
  // Only lists of remotes are also put in `remotes`; the callback gets the same list. Other record
  // types leave that field as it was made.
  if constexpr (std::is_same_v<T, MVRemote>) ev.remotes = list;
  ev.deliver = answerWith<slot>(list);
  return ev;
}

// One record made from the data (an object), sent when the result type is `expected`.
template <class T, int32_t expected, auto slot>
Evaluation recordResult(MVWebService&, const Reply& reply) {
  Evaluation ev;
  // Stricter than the list form: the data has to be a JSON object, so an array fails here.
  ev.success = reply.dataObject() && reply.resultType() == expected;
  if (!ev.success) return ev;
  auto record = T::objectWithDictionary(reply.data());
  ev.deliver = answerWith<slot>(record);
  return ev;
}

// The completeness flag of a login: "user_info_perfect" of the further values.
bool userInfoComplete(const MVWebResponseParam& response) {
  const Json& extra = response.extraData();
  auto it = extra.find("user_info_perfect");
  // A missing flag means incomplete. The service's value may be a boolean, a number or a text, so
  // true, 1 and "1" all count as complete; texts are compared exactly, so "True" does not, and
  // neither does null.
  if (it == extra.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    return text == "true" || text == "YES" || text == "yes" || text == "1";
  }
  return false;
}

Evaluation userLoggedIn(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataObject() && reply.resultType() == 0;
  if (!ev.success) return ev;
  auto user = MVUser::objectWithDictionary(reply.data());
  // The flag comes from the response's further values, not from the user record, which is made
  // from the data alone.
  const bool complete = userInfoComplete(*reply.response);
  ev.deliver = answerWith<&A::userLoginFinished>(user, complete);
  return ev;
}

Evaluation idListFetched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent() && reply.resultType() == 0;
  if (!ev.success) return ev;
  // The callback gets the JSON as it came, without records being made from it. It is copied here
  // so that it outlives the reply.
  Json data = reply.data();
  ev.deliver = answerWith<&A::fetchSelfRemoteIdListFinished>(data);
  return ev;
}

Evaluation remoteDownloaded(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataObject() && reply.resultType() == 0;
  if (!ev.success) return ev;
  auto remote = MVRemote::objectWithDictionary(reply.data());
  // The single remote is wrapped in a list, so that downloads and searches fill the same field.
  ev.remotes = WebRecords<MVRemote>{remote};
  // Delivery goes through the client's notifyRemoteDownloaded instead of straight to a slot, so
  // answerWith does not fit here.
  ev.deliver = [remote](MVWebService& service, const WebServiceAnswers& receiver) {
    service.notifyRemoteDownloaded(receiver, remote);
  };
  return ev;
}

// An upload answered with result type -2 and a brand: the server knows the
// machine's brand better; the stored machine takes it before the callback.
Evaluation remoteUploaded(MVWebService& service, const Reply& reply) {
  Evaluation ev;
  const int32_t result = reply.resultType();
  // -2 is a success as well: the upload was taken and only the brand differs. Any other result
  // fails before a machine is touched.
  ev.success = reply.usable() && (result == 0 || result == -2);
  if (!ev.success) return ev;
  // The reply holds only the brand; the machine it belongs to is read from the remote that was
  // sent. Both must therefore be objects, and the current request must still be this upload.
  if (result == -2 && service.currentRequestType() == MVWebService::kUploadRemote && reply.data().is_object() &&
      service.requestData() && service.requestData()->is_object()) {
    auto brand = MVBrand::objectWithDictionary(reply.data());
    auto remote = MVRemote::objectWithDictionary(*service.requestData());
    auto machine = remote->machine();
    if (machine) {
      machine->setBrand(brand);
      // The number is set beside the brand, so that the two agree in what is saved.
      machine->_brand_number = brand->_brand_number;
      // Storing does not bear on the outcome: without a store, or when saving fails, the upload
      // still counts as finished.
      if (auto store = MVDataManager::sharedManager()) {
        if (!store->saveMachine(machine)) {
          // Silence is right: the brand the service named, given again at the next
          // upload; the window's notice says the data folder.
        }
      }
    }
  }
  ev.deliver = answerWith<&A::uploadRemoteFinished>();
  return ev;
}

// The exact match answers whenever the server did not fail the request; a
// reply that did not open counts as a plain answer without remotes.
Evaluation exactMatched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  // Without a response the type counts as 0, so a reply that could not be opened succeeds below
  // with an empty list.
  const int32_t responseType = reply.response ? reply.response->responseType() : 0;
  ev.success = reply.code == 1 || responseType == 0;
  // Filled before the success check, so `remotes` can be set even when the evaluation fails. A
  // result type other than 1000, or null data, leaves it empty without failing the request.
  if (reply.usable() && reply.resultType() == 1000 && !reply.data().is_null())
    ev.remotes = MVRemote::objectsWithDictionaryArray(reply.data());
  if (!ev.success) return ev;
  auto remotes = ev.remotes;
  ev.deliver = answerWith<&A::exactMatchRemoteFinished>(remotes);
  return ev;
}

// The forecasts of a date are kept as a property list in Documents, with the
// time of the fetch, for the programme guide to read back.
Evaluation forecastsByDate(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent() && reply.resultType() == 0;
  if (!ev.success) return ev;
  // The time of the fetch is kept only with the file it dates.
  if (platform::PropertyList::writeFile(MVNetUtil::documentDirectory() + "/" + MVWebService::kForecastsFile,
                                        reply.data())) {
    // Reached only after the file was written. Were the time set after a failed write, it would
    // date an older file or none.
    auto& defaults = platform::UserDefaults::standard();
    if (!defaults.setDate(MVWebService::kForecastsTimeKey, platform::currentClock()->now())) {
      // Silence is right: the time of a fetch from the service; without it the
      // forecasts are fetched again.
    }
  }
  // The callback gets the records made from the reply itself, whether or not the file was written.
  auto list = MVTvForeNotice::objectsWithDictionaryArray(reply.data());
  ev.deliver = answerWith<&A::fetchTVForecastByDateAndChannelFinished>(list);
  return ev;
}

Evaluation providerConfigFetched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent() && reply.resultType() == 0;
  if (!ev.success) return ev;
  const Json& data = reply.data();
  // Data without "nums", or data that is no object, becomes an empty array; the request then still
  // succeeds, with the list made from that array.
  Json nums = data.is_object() && data.contains("nums") ? data["nums"] : Json::array();
  auto list = MVChannelNum::objectsWithDictionaryArray(nums);
  ev.deliver = answerWith<&A::fetchProviderConfigFinished>(list);
  return ev;
}

Evaluation webImageFetched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  // The result type is not looked at here; a reply with data is enough.
  ev.success = reply.dataPresent();
  if (!ev.success) return ev;
  Json data = reply.data();
  ev.deliver = answerWith<&A::fetchWebImageFinished>(data);
  return ev;
}

// The functions from here to downloadCode turn the result type of a reply into the code the
// table's row stands for. Apart from updateCode they give 0 for a result they do not know.
int64_t registerCode(int32_t result) { return result == -1 ? 3 : 0; }
int64_t loginCode(int32_t result) { return result == -1 ? 4 : 0; }
int64_t retrieveCode(int32_t result) {
  switch (result) {
    case -1: return 5;
    case -2: return 6;
    case -3: return 7;
    default: return 0;
  }
}
// There is no 0 here: -2 gives 9 and every other result gives 8.
int64_t updateCode(int32_t result) { return result == -2 ? 9 : 8; }
int64_t commentCode(int32_t result) { return result == 2 ? 10 : result == 3 ? 11 : 0; }
// The order is the reverse of commentCode's: there 2 gives the lower number, here 3 does (12), and
// 2 gives 13.
int64_t downloadCode(int32_t result) { return result == 3 ? 12 : result == 2 ? 13 : 0; }

// Rows must stay in the order of their type without gaps, since entryOf uses the type minus one as
// the index. A new type needs its row, a larger array size and a higher limit in entryOf. Rows
// with a null evaluator carry only an address. Two types may share a path and differ in the
// callback, as 18 and 21 do. The expected result is mostly 0, but 2001, 600, 700 and 800 occur in
// the guide's rows.
const std::array<TypeEntry, 39>& typeTable() {
  // Built once, on the first call, and constant afterwards, so the pointers entryOf hands out stay
  // valid while the program runs.
  static const std::array<TypeEntry, 39> table = {{
      {1, Server::Forum, "app/", nullptr, nullptr, false},
      {2, Server::User, "users/register", &recordResult<MVUser, 0, &A::userRegisterFinished>, &registerCode, false},
      {3, Server::Forum, "member.php", nullptr, nullptr, false},
      {4, Server::User, "users/login", &userLoggedIn, &loginCode, false},
      {5, Server::User, "users/forgot_password", nullptr, nullptr, false},
      {6, Server::User, "users/retrieve_password", &whenResult<0, &A::userRetrievePasswordFinished>, &retrieveCode,
       false},
      {7, Server::User, "users/update", &whenResult<0, &A::updateUserInfoFinished>, &updateCode, false},
      {8, Server::User, "general/comment", &whenResult<0, &A::postCommentFinished>, &commentCode, false},
      {9, Server::User, "general/suggest", &whenResult<0, &A::postSuggestionFinished>, nullptr, false},
      {10, Server::User, "remote/get_my_remotes", &idListFetched, nullptr, false},
      {11, Server::User, "remote/download_remote", &remoteDownloaded, &downloadCode, false},
      {12, Server::Official, "remote/download_remote", &remoteDownloaded, &downloadCode, false, Sender::BuiltInFirst},
      {13, Server::User, "remote/upload_remote", &remoteUploaded, nullptr, false},
      {14, Server::User, "remote/upload_user_real_serialnumber", nullptr, nullptr, false},
      {15, Server::User, "remote/delete_remote", &whenResult<0, &A::deleteRemoteFinished>, nullptr, false},
      {16, Server::User, "remote/search_remote", &listResult<MVRemote, 0, &A::searchRemoteFinished>, nullptr, false},
      {17, Server::Official, "remote/search_remote", &listResult<MVRemote, 0, &A::searchRemoteFinished>, nullptr,
       false, Sender::BuiltInFirst},
      {18, Server::User, "remote/match_remote", &listResult<MVRemote, 0, &A::matchRemoteFinished>, nullptr, false},
      {19, Server::Official, "remote/match_remote", &listResult<MVRemote, 0, &A::matchRemoteFinished>, nullptr,
       false, Sender::BuiltInFirst},
      {20, Server::Official, "remote/exact_match_remote", &exactMatched, nullptr, false, Sender::BuiltInFirst},
      {21, Server::User, "remote/match_remote", &listResult<MVRemote, 0, &A::searchRemoteModelFinished>, nullptr,
       false},
      {22, Server::Official, "remote/match_remote", &listResult<MVRemote, 0, &A::searchRemoteModelFinished>, nullptr,
       false, Sender::BuiltInFirst},
      {23, Server::User, "remote/load_test_keys", &listResult<MVIrKey, 0, &A::fetchRemoteTestKeysFinished>, nullptr,
       false},
      {24, Server::Official, "remote/load_test_keys", &listResult<MVIrKey, 0, &A::fetchRemoteTestKeysFinished>,
       nullptr, false},
      {25, Server::User, "remote/upload_scene_remote_settings",
       &whenResult<0, &A::uploadSceneRemoteSettingsFinished>, nullptr, false},
      {26, Server::User, "remote/download_scene_remote_settings",
       &recordResult<MVSceneRemoteSettings, 0, &A::downloadSceneRemoteSettingsFinished>, nullptr, false},
      {27, Server::Guide, "load_forenotices_playing",
       &listResult<MVTvForeNotice, 0, &A::fetchTVForecastByTypeFinished>, nullptr, true},
      {28, Server::Guide, "load_tv_forenotices", &forecastsByDate, nullptr, true},
      {29, Server::Guide, "load_channels", &listResult<MVTvChannel, 0, &A::fetchChannelInfoFinished>, nullptr, true},
      {30, Server::Guide, "load_tvshow", &recordResult<MVTvShow, 2001, &A::fetchProgramInfoFinished>, nullptr, true},
      {31, Server::Guide, "upload_tv_watch_records", &whenResult<0, &A::uploadWatchRecsFinished>, nullptr, true},
      {32, Server::Guide, "load_provider_channel_num_settings", &providerConfigFetched, nullptr, true},
      {33, Server::Guide, "upload_provider_setting", &whenResult<600, &A::uploadProviderConfigFinished>, nullptr,
       true},
      {34, Server::Guide, "sync_channel_settings_upload", &whenResult<0, &A::uploadChannelConfigFinished>, nullptr,
       true},
      {35, Server::Guide, "sync_channel_settings_download",
       &recordResult<MVRoomConfigSetting, 0, &A::fetchChannelConfigFinished>, nullptr, true},
      {36, Server::Guide, "load_provider_remotes",
       &listResult<MVCityProviderRemote, 700, &A::fetchRecommendRemotesFinished>, nullptr, true},
      {37, Server::Guide, "load_star", &recordResult<MVStar, 800, &A::fetchStarInfoFinished>, nullptr, true},
      {38, Server::Video, "", nullptr, nullptr, false},
      {39, Server::User, "general/load_messages2", &webImageFetched, nullptr, true},
  }};
  return table;
}


}  // namespace

const TypeEntry* entryOf(int64_t type) {
  // Checked before the subtraction and the cast, which would turn 0 or a negative type into a huge
  // index.
  if (type < 1 || type > 39) return nullptr;
  const TypeEntry& entry = typeTable()[static_cast<size_t>(type - 1)];
  // Type 12 is looked up at index 11. If a row were out of place, the caller would get null
  // instead of another request's address and evaluator.
  return entry.type == type ? &entry : nullptr;
}

bool joinsBuiltIn(int64_t type) {
  // This set is listed by hand and does not read the table's Sender column, so a change to one has
  // to be weighed against the other. A type outside the list, including one the table does not
  // know, gives false.
  return type == MVWebService::kDownloadRemote || type == MVWebService::kDownloadOfficialRemote ||
         type == MVWebService::kSearchOfficialRemote || type == MVWebService::kMatchOfficialRemote ||
         type == MVWebService::kExactMatchOfficialRemote;
}


}  // namespace webservice
