// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture of the self-made-remote, favourites and macro-key screen tests: the
// store over fresh copies of the shipped databases, the application's
// screens registered, remotes stored with keys whose codes are real
// enciphered frames (one length per key type and code), a login, a store
// that refuses to write one table, and the audio dongle over the simulated
// audio output as the sender's emitter.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "app/screens/ShellScreens.h"
#include "emitters/AudioIrWaveform.h"
#include "emitters/MVIrData.h"
#include "emitters/MVAudioIrDevice.h"
#include "fakes/AudioSignals.h"
#include "irengine/CodeCipher.h"
#include "model/MVRemoteUtil.h"
#include "platform/SimAudio.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSPopupView.h"

namespace self_made_test {

// One key of a stored remote: its type, its number of codes, its name.
struct KeyRecipe {
  int32_t type;
  int codes = 1;
  std::string displayText = {};
};

// Digit keys 0 to 9 with one code each; `twoCodes` digits get a second code,
// `without` digits are left out.
inline std::vector<KeyRecipe> digitKeys(const std::vector<int32_t>& twoCodes = {},
                                        const std::vector<int32_t>& without = {}) {
  std::vector<KeyRecipe> keys;
  for (int32_t d = 0; d <= 9; ++d) {
    if (std::find(without.begin(), without.end(), d) != without.end()) continue;
    const bool two = std::find(twoCodes.begin(), twoCodes.end(), d) != twoCodes.end();
    keys.push_back({d, two ? 2 : 1});
  }
  return keys;
}

// The mark and space lengths (µs) of code `n` of a key of `type`: a short
// frame whose second mark's space tells the code apart.
inline std::vector<int32_t> codeTimings(int32_t type, int n) {
  const int32_t slot = 1 + ((type % 40 + 40) % 40) + 41 * n;
  return {9000, 4500, 560, 320 * slot, 560};
}

inline Bytes codeBlob(int32_t type, int n) {
  return ir::engineCipher().blobEncrypt(fakes::runLengthBytes(codeTimings(type, n))).value_or(Bytes());
}

// What the dongle plays for code `n` of a key of `type`, in frames.
inline std::vector<int32_t> playedFrames(int32_t type, int n) {
  const Bytes runs = fakes::runLengthBytes(codeTimings(type, n));
  std::vector<int32_t> units(1024);
  units.resize(static_cast<size_t>(audioir::readRuns(runs, units)));
  return fakes::expectedFrames(units);
}

// Each played buffer holds the frame of its (key type, code index), in order.
inline void expectPlayedCodes(const std::vector<platform::SimAudio::PlayedBuffer>& played,
                              const std::vector<std::pair<int32_t, int>>& codes) {
  ASSERT_EQ(played.size(), codes.size());
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE("played " + std::to_string(i));
    const auto d = fakes::demodulateCarrier(played[i].samples);
    const auto frames = playedFrames(codes[i].first, codes[i].second);
    ASSERT_EQ(d.runs.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_NEAR(d.runs[k], frames[k], 1) << "run " << k;
  }
}

// Stores remote `id` of `machineType` owned by `authorId` (none when
// empty), keys "<id>-k<type>" with codes "<key id>-c<n>" and a position
// each (none where `placed` is false: the layout's rules place them), a
// machine with brand "Brand <id>" and serial number "RC-<id>", the note
// "kitchen", linked to the current scene; answers it as read back.
inline std::shared_ptr<MVRemote> storeRemote(MVDataManager& s, const std::string& id, int32_t machineType,
                                             const std::string& authorId, const std::vector<KeyRecipe>& recipes,
                                             const std::optional<std::string>& modelId = std::nullopt,
                                             bool placed = true) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_name = "Remote " + id;
  remote->_machine_id = "machine-" + id;
  remote->_model_id = modelId;
  remote->_createTime = "2020-02-02 10:00:00";
  remote->_lastUpdateTime = "2020-02-02 10:00:00";
  remote->_lastUseTime = "2020-02-02 10:00:00";
  remote->_note = "kitchen";
  remote->_visibility = 1;
  if (!authorId.empty()) remote->_author_id = authorId;
  auto machine = std::make_shared<MVMachine>();
  machine->_id = remote->_machine_id;
  machine->_machineType = machineType;
  machine->_brand_number = "BR-" + id;
  machine->_serialnumber = "RC-" + id;
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_number = machine->_brand_number;
  brand->_brand_en = brand->_brand_cn = brand->_brand_tw = "Brand " + id;
  machine->setBrand(brand);
  remote->setMachine(machine);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (const auto& recipe : recipes) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-k" + std::to_string(recipe.type);
    key->_controller_id = id;
    key->_keyType = recipe.type;
    key->_protocol = 0;
    if (!recipe.displayText.empty()) key->_displayText = recipe.displayText;
    if (placed) {
      auto position = std::make_shared<MVKeyPosition>();
      position->_id = *key->_id + "-p";
      position->_key_id = key->_id;
      key->setPositions(std::vector<std::shared_ptr<MVKeyPosition>>{position});
    }
    std::vector<std::shared_ptr<MVInfrared>> codes;
    for (int n = 0; n < recipe.codes; ++n) {
      auto code = std::make_shared<MVInfrared>();
      code->_id = *key->_id + "-c" + std::to_string(n);
      code->_key_id = key->_id;
      code->_keyType = recipe.type;
      code->_priority = n;
      code->_freq = 38000;
      code->_infraredValue = codeBlob(recipe.type, n);
      codes.push_back(code);
    }
    key->setInfrareds(codes);
    keys.push_back(key);
  }
  remote->setKeys(keys);
  EXPECT_TRUE(s.saveCompletedRemote(remote));
  EXPECT_TRUE(s.addRemoteToScene(remote, s.curScene()));
  return s.getRemote(id);
}

class SelfMadeScreenTest : public ui::test::AppHarness {
 protected:
  static constexpr const char* kUserId = "2f1c0a3b4d5e6f708192a3b4c5d6e7f8";
  static constexpr const char* kOtherAuthorId = "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b";
  // The owner of remotes made without a login: the user's own until one logs in.
  static constexpr const char* kAnonymous = MVRemoteUtil::kAnonymousUserId;

  void SetUp() override {
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    MVDataManager::resetForTesting();
    registerShellScreens();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
  }

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // A navigation stack with a plain root screen, `screen` pushed on it.
  void showPushed(const ui::ViewControllerPtr& screen) {
    root_ = ui::make<ui::ViewController>();
    nav_ = ui::make<ui::NavigationController>(root_);
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
  }

  std::shared_ptr<MVRemote> storeRemote(const std::string& id, int32_t machineType, const std::string& authorId,
                                        const std::vector<KeyRecipe>& recipes,
                                        const std::optional<std::string>& modelId = std::nullopt) {
    return self_made_test::storeRemote(*store(), id, machineType, authorId, recipes, modelId);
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
    auto db = store()->db();
    return db ? db->getLong(sql, args) : -1;
  }

  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<ui::NavigationController> nav_;
};

// The same with the audio dongle plugged in as the sender's emitter.
class SelfMadeDongleTest : public SelfMadeScreenTest {
 protected:
  void SetUp() override {
    platform::setAudioPlatform(audio_);
    MVAudioIrDevice::resetForTesting();
    audio_->simSession()->setOutputPorts({"Headphones"});
    SelfMadeScreenTest::SetUp();
    store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
  }
  void TearDown() override {
    SelfMadeScreenTest::TearDown();
    MVAudioIrDevice::resetForTesting();
    loop().runUntilIdle();
    platform::setAudioPlatform(nullptr);
  }

  std::shared_ptr<platform::SimAudio> audio_ = std::make_shared<platform::SimAudio>();
};

// The front-most pop-up on the window, if any.
inline std::shared_ptr<ui::JSPopupView> frontJsPopup(ui::test::AppHarness& app) {
  const auto views = app.window().subviews();
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (auto p = std::dynamic_pointer_cast<ui::JSPopupView>(*it)) return p;
  return nullptr;
}

// A signal received on the learning screen and given, through its key
// picker, to the first key of the catalogue the list does not hold; that
// key's type (-1, and a failure, when none could be chosen).
inline int32_t learnNewKey(ui::test::AppHarness& app, DIYRemoteViewController& editor) {
  auto signal = std::make_shared<MVIrData>();
  signal->_data = Bytes{0x21, 0x43, 0x65, 0x87};
  signal->_freq = 38000;
  editor.showReceivedSignal(signal);
  app.settle();
  EXPECT_TRUE(editor.popupView());
  if (!editor.popupView()) return -1;
  app.tap(*editor.popupView()->buttons().at(0));  // "Config signal"
  app.settle();
  auto* picker = editor.keySelectHelper();
  EXPECT_TRUE(picker);
  if (!picker) return -1;
  const auto keys = picker->tableView()->keyList();
  const auto& listed = editor.learning().diyKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const int32_t type = keys[i]->_keyType;
    if (keys[i]->isCustomKey() ||
        std::any_of(listed.begin(), listed.end(), [type](const auto& k) { return k->_keyType == type; }))
      continue;
    picker->tableView()->tableView()->tapRow(ui::IndexPath::forRow(static_cast<int>(i), 0));
    app.settle();
    app.tap(*picker->popupView()->buttons().at(0));  // "OK"
    app.settle();
    return type;
  }
  ADD_FAILURE() << "the catalogue offers no key the remote lacks";
  return -1;
}

}  // namespace self_made_test
