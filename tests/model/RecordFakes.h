// SPDX-License-Identifier: GPL-3.0-or-later
// A fake record-lookup store and a fixture that registers it and empties the
// string table around every test.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "account/MVUser.h"
#include "model/MVBrand.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVKeyInfo.h"
#include "model/MVKeyPosition.h"
#include "model/MVMachine.h"
#include "model/MVRecordLookup.h"
#include "model/MVRemote.h"
#include "platform/Strings.h"

// Answers from maps the test fills, and counts the questions it gets.
class FakeLookup : public MVRecordLookup {
 public:
  // Rows are keyed by the id the code asks for, and a test adds only those it needs. An id without
  // a row answers with a null pointer, or with an empty list where the map holds lists.
  std::map<std::string, std::shared_ptr<MVMachine>> machines;
  std::map<std::string, std::shared_ptr<MVUser>> users;
  std::map<std::string, std::vector<std::shared_ptr<MVIrKey>>> keys;
  std::map<std::string, std::vector<std::shared_ptr<MVInfrared>>> infrareds;
  std::map<std::string, std::shared_ptr<MVKeyPosition>> positions;
  std::map<std::string, std::shared_ptr<MVBrand>> brands;
  std::map<int32_t, std::shared_ptr<MVKeyInfo>> keyInfos;
  std::map<std::string, std::vector<std::shared_ptr<MVRemote>>> sceneRemotes;
  // Null stands for nobody logged in, the state each test starts with.
  std::shared_ptr<MVUser> user;
  int32_t lang = 2;

  // Updates are only noted here in call order and change no record, so a test can check which
  // column was written and with what value.
  std::vector<std::tuple<std::string, std::string, std::string>> updates;  // remote id, column, value
  // Only lookups that go through find are counted. Reading a question nobody asked gives 0,
  // because the map creates the missing entry.
  std::map<std::string, int> asked;                                         // question -> count

  // The caller gets the very object in the map, not a copy, so a change on either side is visible
  // on the other.
  std::shared_ptr<MVMachine> getMachineByMachineID(const std::string& id) override {
    return find(machines, id, "machine");
  }
  std::shared_ptr<MVUser> getUserByID(const std::string& id) override { return find(users, id, "user"); }
  std::vector<std::shared_ptr<MVIrKey>> getKeysByCtrlID(const std::string& id) override {
    return find(keys, id, "keys");
  }
  std::vector<std::shared_ptr<MVInfrared>> getKeyInfraredsByKeyID(const std::string& id) override {
    return find(infrareds, id, "infrareds");
  }
  std::shared_ptr<MVKeyPosition> getKeyPositionByKeyID(const std::string& id) override {
    return find(positions, id, "position");
  }
  std::shared_ptr<MVBrand> getBrandByNumber(const std::string& number) override {
    return find(brands, number, "brand");
  }
  std::shared_ptr<MVKeyInfo> getKeyInfo(int32_t keyType) override { return find(keyInfos, keyType, "keyInfo"); }
  std::vector<std::shared_ptr<MVRemote>> getRemotesBySceneID(const std::string& id) override {
    return find(sceneRemotes, id, "sceneRemotes");
  }
  // Reports success for any id, even one that no map knows.
  bool updateRemote(const std::string& id, const std::string& column, const std::string& value) override {
    updates.emplace_back(id, column, value);
    return true;
  }
  std::shared_ptr<MVUser> curUser() override { return user; }
  int32_t curLang() override { return lang; }

  // A key-info row naming a key type.
  void nameKeyType(int32_t keyType, const std::string& keyname) {
    auto info = std::make_shared<MVKeyInfo>();
    info->_keyid = keyType;
    info->_keyname = keyname;
    // Replaces an earlier row of the same key type.
    keyInfos[keyType] = info;
  }

 private:
  template <class Map, class K>
  typename Map::mapped_type find(const Map& map, const K& key, const std::string& question) {
    // Counted before the search, so a miss counts as well; tests use this to tell a kept answer
    // from a repeated question.
    ++asked[question];
    auto it = map.find(key);
    // The value-initialised result is a null pointer or an empty list, depending on the map. A
    // list that is found is returned as a copy.
    return it == map.end() ? typename Map::mapped_type{} : it->second;
  }
};

// Registers a fresh FakeLookup for the test and an empty string table.
class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::clearLocalizedStrings();
    // The callable holds the fixture's address, so it must be unregistered before the fixture is
    // destroyed; TearDown does that.
    MVRecordLookup::setProvider([this] { return &store; });
  }
  void TearDown() override {
    MVRecordLookup::setProvider(nullptr);
    platform::clearLocalizedStrings();
  }

  // GoogleTest builds a new fixture for each test, so rows and counts do not carry over.
  FakeLookup store;
};

// Small builders.
inline std::shared_ptr<MVIrKey> makeKey(int32_t keyType, std::string id = "", std::string name = "") {
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = keyType;
  // An empty argument leaves the member absent instead of storing an empty text, so makeKey(800)
  // gives a key without an id.
  if (!id.empty()) key->_id = id;
  if (!name.empty()) key->_name = name;
  return key;
}

inline std::shared_ptr<MVInfrared> makeCode(int32_t keyType, int32_t functionType = 0, int32_t quality = 0) {
  auto code = std::make_shared<MVInfrared>();
  code->_keyType = keyType;
  code->_functionType = functionType;
  code->_quality = quality;
  // Gives the code a value that is present and three bytes long; a test that changes a copy relies
  // on that length.
  code->_infraredValue = Bytes{1, 2, 3};
  return code;
}
