// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes and the scene settings bundle.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/MVScene.h"
#include "model/MVSceneRemoteSettings.h"
#include "model/RecordFakes.h"

namespace {

// Gives the remote one key with one code, so that an export which leaves keys out has something to
// leave out. The name is derived from the id, which lets the test recognise each remote after
// reading back.
std::shared_ptr<MVRemote> keyedRemote(const std::string& id) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_name = "remote " + id;
  auto key = makeKey(800, id + "-k");
  key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{makeCode(800)});
  remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{key});
  return remote;
}

// True when some object anywhere inside `value` has the member `name`.
bool containsKeyAnywhere(const Json& value, const std::string& name) {
  if (value.is_object()) {
    if (value.contains(name)) return true;
    // Looping over a JSON object this way yields its values, not its names. Text is not looked
    // into, so JSON held inside a string has to be decoded before it is passed here.
    for (const auto& item : value) {
      if (containsKeyAnywhere(item, name)) return true;
    }
  } else if (value.is_array()) {
    for (const auto& item : value) {
      if (containsKeyAnywhere(item, name)) return true;
    }
  }
  return false;
}

TEST_F(RecordTest, SettingsExportScenesAsTextWithoutKeysAndReadThemBack) {
  // The first scene's remotes exist in the store alone, the second scene gets its own set
  // directly. The export has to handle both.
  store.sceneRemotes["s1"] = {keyedRemote("r1"), keyedRemote("r2")};
  auto s1 = std::make_shared<MVScene>();
  s1->_id = "s1";
  s1->_name = "客厅";
  auto s2 = std::make_shared<MVScene>();
  s2->_id = "s2";
  s2->_name = "卧室";
  s2->setRemotes(std::vector<std::shared_ptr<MVRemote>>{keyedRemote("r3")});

  MVSceneRemoteSettings settings;
  EXPECT_EQ(settings._app_version, 316);
  settings._user_id = "u1";
  settings._settings = std::vector<std::shared_ptr<MVScene>>{s1, s2};

  const Json json = settings.toJsonObject();
  EXPECT_EQ(json.at("user_id"), Json("u1"));
  EXPECT_EQ(json.at("app_version"), Json(316));
  ASSERT_TRUE(json.at("settings").is_string());
  // The scenes are one string at this point, which the search does not open. That is why the same
  // check is repeated on the decoded array below.
  EXPECT_FALSE(containsKeyAnywhere(json, "keys"));
  const auto decoded = MVModel::jsonDecode(json.at("settings").get<std::string>());
  ASSERT_TRUE(decoded && decoded->is_array());
  ASSERT_EQ(decoded->size(), 2u);
  EXPECT_FALSE(containsKeyAnywhere(*decoded, "keys"));
  EXPECT_EQ((*decoded)[0].at("remotes").size(), 2u);
  // One request and not two: the second scene already had its remotes, so the store was not asked
  // for them.
  EXPECT_EQ(store.asked["sceneRemotes"], 1) << "the scene's remotes were loaded for the export";

  // Emptied so that the remotes found from here on can come from nothing but the exported text.
  store.sceneRemotes.clear();
  auto back = MVSceneRemoteSettings::objectWithDictionary(json);
  EXPECT_EQ(back->_user_id, "u1");
  ASSERT_TRUE(back->_settings);
  ASSERT_EQ(back->_settings->size(), 2u);
  const auto& first = (*back->_settings)[0];
  EXPECT_EQ(first->_id, "s1");
  ASSERT_TRUE(first->remotes());
  ASSERT_EQ(first->remotes()->size(), 2u);
  EXPECT_EQ((*first->remotes())[1]->_name, "remote r2");
  EXPECT_EQ((*(*back->_settings)[1]->remotes())[0]->_id, "r3");
}

TEST_F(RecordTest, SettingsThatAreNotJsonTextGiveNoScenes) {
  // The second value is valid JSON but an object and not a list; the last is a real list but not
  // text. Both are refused like plain nonsense.
  const std::vector<Json> values = {Json("not json"), Json("{\"a\":1}"), Json(""), Json(5),
                                    Json::array({Json::object()})};
  for (const auto& v : values) {
    auto settings = MVSceneRemoteSettings::objectWithDictionary(Json{{"settings", v}, {"user_id", "u"}});
    EXPECT_FALSE(settings->_settings) << v.dump();
    // The unreadable scenes do not spoil the rest of the bundle, and when written out again the
    // field is left out instead of being written as null.
    EXPECT_EQ(settings->_user_id, "u");
    EXPECT_FALSE(settings->toJsonObject().contains("settings"));
  }
}

TEST_F(RecordTest, SceneRemotesAreAskedForUntilTheStoreHasSome) {
  MVScene scene;
  scene._id = "s";
  EXPECT_FALSE(scene.remotes());
  EXPECT_FALSE(scene.remotes());
  // An empty answer is not remembered: both calls reached the store. Otherwise a scene asked too
  // early would stay without remotes.
  EXPECT_EQ(store.asked["sceneRemotes"], 2);
  store.sceneRemotes["s"] = {keyedRemote("r")};
  ASSERT_TRUE(scene.remotes());
  ASSERT_TRUE(scene.remotes());
  // Of the two calls just made, the first asked the store and kept the result, the second used
  // what was kept, so the count rises from 2 to 3.
  EXPECT_EQ(store.asked["sceneRemotes"], 3);

  // The store has nothing for "x"; these remotes come from the JSON.
  auto fromJson = MVScene::objectWithDictionary(Json::parse(R"({"id":"x","remotes":[{"id":"a"},{"id":"b"}]})"));
  ASSERT_TRUE(fromJson->remotes());
  EXPECT_EQ(fromJson->remotes()->size(), 2u);
}

TEST_F(RecordTest, SceneShownName) {
  platform::setLocalizedStrings({{"Kitchen", "Küche"}, {"Bedroom", "Schlafzimmer"}});
  struct Case {
    std::string what;
    std::optional<std::string> name;
    std::optional<std::string> displayText;
    std::string shown;
  };
  // The name is trimmed, turned into its English room key and then translated: " 廚房 " becomes
  // "Kitchen" and is shown as "Küche". A name that is blank after trimming gives way to the
  // display text, which takes the same path. With both blank the result is empty.
  const std::vector<Case> cases = {
      {"kitchen in simplified Chinese", "厨房", std::nullopt, "Küche"},
      {"kitchen in traditional Chinese", " 廚房 ", std::nullopt, "Küche"},
      {"outside the room table", " Garage ", std::nullopt, "Garage"},
      {"blank name, room display text", "  ", "臥室", "Schlafzimmer"},
      {"blank scene", " ", "\t", ""},
      {"nothing", std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MVScene scene;
    scene._name = c.name;
    scene._displayText = c.displayText;
    EXPECT_EQ(scene.localeName(), c.shown);
  }
}

}  // namespace
