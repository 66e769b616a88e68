// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture of the favourite-key and finishing-save tests: the store over fresh
// copies of the shipped databases, remotes stored with their keys, codes and
// positions and read back as the screens read them (keys and codes load
// lazily), a login, and a store that refuses to write one table.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVRemoteUtil.h"
#include "store/RemoteFactory.h"
#include "store/StoreFixture.h"

namespace remote_records_test {

// One key of a stored remote: its type and the tags of its codes' blobs.
struct KeyRecipe {
  int32_t type;
  std::vector<uint8_t> codes;
  std::string displayText = {};
};

// Digit keys 0 to 9 with one code each (blob tag = the digit); `twoCodes`
// digits get a second code (tag digit + 100).
inline std::vector<KeyRecipe> digitKeys(const std::vector<int32_t>& twoCodes = {},
                                      const std::vector<int32_t>& without = {}) {
  std::vector<KeyRecipe> keys;
  for (int32_t d = 0; d <= 9; ++d) {
    if (std::find(without.begin(), without.end(), d) != without.end()) continue;
    KeyRecipe key{d, {static_cast<uint8_t>(d)}};
    if (std::find(twoCodes.begin(), twoCodes.end(), d) != twoCodes.end()) {
      key.codes.push_back(static_cast<uint8_t>(d + 100));
    }
    keys.push_back(key);
  }
  return keys;
}

class RemoteRecordsTest : public store_test::StoreTest {
 protected:
  static constexpr const char* kUserId = "2f1c0a3b4d5e6f708192a3b4c5d6e7f8";
  static constexpr const char* kOtherAuthorId = "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b";

  // Stores a remote `id` of machine `machineType` owned by `authorId` (none
  // when empty), with the keys given (ids "<id>-k<type>"; code ids
  // "<key id>-c<n>", priorities in list order, carrier 38000 + tag, blob
  // {tag, 0x5a}) and a position per key, links it to the current scene and
  // answers it as read back from the store.
  std::shared_ptr<MVRemote> storeRemote(const std::string& id, const std::string& authorId,
                                        const std::vector<KeyRecipe>& recipes, int32_t machineType = 1,
                                        const std::optional<std::string>& modelId = std::nullopt) {
    auto remote = store_test::makeRemote(id, 0, 0, machineType, "");  // machine and brand "BR-<id>"
    remote->_model_id = modelId;
    remote->_createTime = "2020-02-02 10:00:00";
    remote->_lastUpdateTime = "2020-02-02 10:00:00";
    remote->_note = "kitchen";
    remote->_visibility = 1;
    if (!authorId.empty()) remote->_author_id = authorId;
    remote->machine()->_serialnumber = "RC-" + id;
    remote->machine()->_remarks = "typed-" + id;
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (const auto& recipe : recipes) {
      auto key = std::make_shared<MVIrKey>();
      key->_id = id + "-k" + std::to_string(recipe.type);
      key->_controller_id = id;
      key->_keyType = recipe.type;
      if (!recipe.displayText.empty()) key->_displayText = recipe.displayText;
      auto position = std::make_shared<MVKeyPosition>();
      position->_id = *key->_id + "-p";
      position->_key_id = key->_id;
      position->_irow = recipe.type;
      key->setPositions(std::vector<std::shared_ptr<MVKeyPosition>>{position});
      std::vector<std::shared_ptr<MVInfrared>> codes;
      for (uint8_t tag : recipe.codes) {
        auto code = std::make_shared<MVInfrared>();
        code->_id = *key->_id + "-c" + std::to_string(codes.size());
        code->_key_id = key->_id;
        code->_keyType = recipe.type;
        code->_priority = static_cast<int32_t>(codes.size());
        code->_freq = 38000 + tag;
        code->_infraredValue = Bytes{tag, 0x5a};
        code->_remarks = "r" + std::to_string(tag);
        code->_note = "n" + std::to_string(tag);
        code->_quality = 1;
        code->_functionType = 7;
        code->_ir_mark = 3;
        codes.push_back(code);
      }
      key->setInfrareds(codes);
      keys.push_back(key);
    }
    remote->setKeys(keys);
    auto s = store();
    EXPECT_TRUE(s->saveCompletedRemote(remote));
    EXPECT_TRUE(s->addRemoteToScene(remote, s->curScene()));
    return s->getRemote(id);
  }

  void logIn(const std::string& userId = kUserId) {
    auto user = std::make_shared<MVUser>();
    user->_id = userId;
    user->_email = "user@example.org";
    user->_nickName = "Tester";
    EXPECT_TRUE(store()->login(user));
  }

  // Every later write to `table` fails, as a store that cannot write would.
  void refuseWritesTo(const std::string& table) {
    ASSERT_TRUE(store()->db()->execute("CREATE TEMP TRIGGER refuse_" + table + " BEFORE INSERT ON main." + table +
                                       " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }

  int64_t rows(const std::string& sql, const std::vector<Json>& args = {}) {
    return store_test::countRows(*store(), sql, args);
  }
};

}  // namespace remote_records_test
