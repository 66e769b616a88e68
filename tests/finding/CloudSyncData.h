// SPDX-License-Identifier: GPL-3.0-or-later
// What the cloud-sync tests put on the phone and on the loopback server: a
// logged-in user, a brand for the remotes' names, stored scenes and remotes
// with their links, a room TV configuration, the cloud's scene settings and
// remotes in the form the servers send them, and the paths they answer on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "fakes/FakeWebServer.h"
#include "model/MVBrand.h"
#include "model/MVModel.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "model/MVScene.h"
#include "net/MVWebService.h"
#include "net/ServiceEndpoints.h"
#include "store/MVDataManager.h"
#include "tv/MVChannelNum.h"
#include "tv/MVRoomConfig.h"

namespace cloud_test {

inline const std::string kUserServer = "/iquendar/services/";
inline const std::string kUploadRemotePath = kUserServer + "remote/upload_remote";
inline const std::string kUploadScenesPath = kUserServer + "remote/upload_scene_remote_settings";
inline const std::string kDownloadScenesPath = kUserServer + "remote/download_scene_remote_settings";
inline const std::string kUploadChannelsPath = "/epg/shmv/tv/sync_channel_settings_upload";
inline const std::string kFetchChannelsPath = "/epg/shmv/tv/sync_channel_settings_download";
// Short ids are official remotes: they download from the official server.
inline const std::string kDownloadRemotePath = "/iquendarofficial/services/remote/download_remote";

inline constexpr const char* kUserId = "u1";
inline constexpr const char* kBrandNumber = "990001";
inline constexpr const char* kBrandName = "Acme";
inline constexpr int64_t kLocalConfigId = 7;

// The shown name of the remotes made here: brand, type, serial number.
inline std::string nameOf(const std::string& serial) { return std::string(kBrandName) + " TV " + serial; }

// The inner reply object of the older services.
inline Json v1(int resultType, Json data = Json()) {
  Json d = Json::object();
  d["resultType"] = resultType;
  if (!data.is_null()) d["concernObj"] = std::move(data);
  return Json{{"responseType", 0}, {"data", d}};
}
inline fakes::ScriptedReply answered(Json data = Json()) { return fakes::ScriptedReply::v1(v1(0, std::move(data))); }
inline fakes::ScriptedReply refused() { return fakes::ScriptedReply::raw(500, "busy"); }
inline fakes::ScriptedReply late(fakes::ScriptedReply reply, int ms) {
  reply.stallMs = ms;
  return reply;
}

// A TV remote (machine of the brand, its serial number) as the cloud lists it.
inline Json remoteJson(const std::string& id, const std::string& serial) {
  return Json{{"id", id},
              {"model_id", "3ec3b70802724cfe9e07a6ded347f9b7"},
              {"machine_id", "m-" + id},
              {"author_id", "someone"},
              {"machine",
               {{"id", "m-" + id}, {"machineType", 1}, {"brand_number", kBrandNumber}, {"serialnumber", serial}}}};
}

inline Json sceneJson(const std::string& id, const std::string& name, const std::string& lastUse, Json remotes) {
  return Json{{"id", id}, {"name", name}, {"lastUseTime", lastUse}, {"remotes", std::move(remotes)}};
}

// Scene settings of the user as the cloud keeps them ("settings" is text).
inline Json cloudSettings(const Json& scenes) {
  return Json{{"user_id", kUserId}, {"app_version", 316}, {"settings", scenes.dump()}};
}

// A room configuration with its channel numbers.
inline Json channelConfig(int64_t id, const std::vector<int>& numbers) {
  Json nums = Json::array();
  for (int n : numbers) nums.push_back(Json{{"cfg_id", id}, {"channel_id", n}, {"num", n}});
  Json config = {{"id", id}, {"config_name", "Room"}, {"city_id", 1}, {"provider_id", 1}, {"remote_id", "tv-remote"},
                 {"channelNums", nums}};
  return Json{{"user_id", kUserId}, {"app_version", 316}, {"settings", Json::array({config})}};
}

// Every base address at the server, short time-outs.
inline void pointWebServiceAt(const fakes::FakeWebServer& server) {
  MVWebService::resetForTesting();
  auto& service = MVWebService::sharedWebService();
  service.setEndpoints(ServiceEndpoints::allAt(server.baseUrl()));
  service.setPostTimeoutMs(3000);
  service.setDownloadTimeoutMs(3000);
}

// The logged-in user and the brand of the remotes.
inline void seedUserAndBrand(MVDataManager& store) {
  auto user = std::make_shared<MVUser>();
  user->_id = kUserId;
  user->_email = "u1@example.org";
  store.setCurUser(user);
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_number = kBrandNumber;
  brand->_brand_cn = kBrandName;
  brand->_brand_tw = kBrandName;
  brand->_brand_en = kBrandName;
  brand->_pinyin = kBrandName;
  EXPECT_TRUE(store.saveBrand(brand, 1));
}

inline std::shared_ptr<MVScene> storeScene(MVDataManager& store, const std::string& id, const std::string& name,
                                           const std::string& lastUse) {
  auto scene = MVScene::objectWithDictionary(sceneJson(id, name, lastUse, Json::array()));
  EXPECT_TRUE(store.saveScene(scene));
  return scene;
}

// A stored remote, linked to the scenes; `author` owns it.
inline std::shared_ptr<MVRemote> storeRemote(MVDataManager& store, const std::string& id, const std::string& serial,
                                             const std::string& author, const std::vector<std::string>& sceneIds) {
  auto remote = MVRemote::objectWithDictionary(remoteJson(id, serial));
  remote->_author_id = author;
  EXPECT_TRUE(store.saveCompletedRemote(remote));
  for (const auto& sceneId : sceneIds) EXPECT_TRUE(store.addRemoteToScene(remote, store.getSceneByID(sceneId)));
  return store.getRemote(id);
}

// A room configuration on the phone with its channel numbers.
inline void storeChannelConfig(MVDataManager& store, const std::vector<int>& numbers) {
  const Json bundle = channelConfig(kLocalConfigId, numbers);
  auto config = MVRoomConfig::objectWithDictionary(bundle["settings"][0]);
  EXPECT_TRUE(store.saveUserProviderConfig(config, config->_channelNums.value_or(std::vector<std::shared_ptr<MVChannelNum>>{})));
}

inline int linksOf(MVDataManager& store, const std::string& remoteId) {
  return store.db()->getInt("SELECT count(*) FROM tb_scene_controller WHERE controller_id=?", {Json(remoteId)});
}

// The scene ids of the store and the remote ids linked to each, in id order.
inline std::vector<std::string> sceneLinks(MVDataManager& store) {
  std::vector<std::string> out;
  for (const auto& row : store.db()->fetchAll(
           "SELECT s.id AS sid, c.controller_id AS rid FROM tb_scene s LEFT JOIN tb_scene_controller c "
           "ON c.scene_id = s.id ORDER BY s.id, c.controller_id")) {
    const Json sid = row["sid"], rid = row["rid"];
    out.push_back((sid.is_string() ? sid.get<std::string>() : std::string()) + ":" +
                  (rid.is_string() ? rid.get<std::string>() : std::string()));
  }
  return out;
}

// The channel numbers of every room configuration on the phone.
inline std::vector<int> storedChannelNumbers(MVDataManager& store) {
  std::vector<int> out;
  for (const auto& config : store.getAllUserProviderConfig())
    for (const auto& num : store.getChannelNums(config->_id)) out.push_back(num->_num);
  return out;
}

}  // namespace cloud_test
