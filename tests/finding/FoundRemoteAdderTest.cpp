// SPDX-License-Identifier: GPL-3.0-or-later
// Adding the remote a match found, on the real store: stored untested, found
// in the scene already, the re-test of an untested remote (found again,
// replaced, or the download failing), the stored-already road and the model
// name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FindingFixture.h"
#include "finding/FoundRemoteAdder.h"
#include "platform/UserDefaults.h"
#include "store/WriteFailure.h"
#include "store/RemoteFactory.h"
#include "support/FolderFaults.h"
#include "support/TempDir.h"

namespace finding_test {
namespace {

class FoundRemoteAdderTest : public FindingTest {
 protected:
  void SetUp() override {
    FindingTest::SetUp();
    keepTestKeys(1, 0);  // paged: one-key candidates are confirmed at once
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        this, "updateRemoteList", [this](const platform::Notification& n) { posted_.push_back(n); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(observer_);
    FindingTest::TearDown();
  }

  // A remote with a machine; its model name given or generated (none).
  static std::shared_ptr<MVRemote> downloaded(const std::string& id, std::optional<std::string> modelName) {
    auto remote = store_test::makeRemote(id, 1, 1);
    remote->machine()->_serialnumber = std::move(modelName);
    return remote;
  }
  // Stored, linked to the current scene and listed as untested.
  std::shared_ptr<MVRemote> untested(const std::string& id) {
    EXPECT_TRUE(store()->saveCompletedRemote(downloaded(id, "OLD-1")));
    auto remote = store()->getRemote(id);
    EXPECT_TRUE(store()->addRemoteToScene(remote, store()->curScene()));
    EXPECT_TRUE(store()->addNotAudioRemoteIds(id));
    posted_.clear();
    return remote;
  }
  // A match whose single candidate `id` is confirmed.
  void confirm(const std::string& id, const std::shared_ptr<MVRemote>& toReplace = nullptr) {
    requests_->reply(Remotes{candidate(id, {kPower})});
    newSession()->setNotAudioRemote(toReplace);
    start();
    pressAndAnswer(true);
  }

  // The store opened again, as a start does, with the emitter and the
  // brand chosen.
  void reopen() {
    MVDataManager::resetForTesting();
    store()->irSender()->setDevice(emitter_);
    store()->setMachineType(1);
    store()->brandName = "Sony";
    store()->brandNumbers = {"B1"};
    store()->brandMatchType = 1;
  }
  std::filesystem::path folder() { return std::filesystem::path(store()->db()->path()).parent_path(); }
  // Runs `work` on the data folder made read-only (the store opened again on
  // it, as a start on that folder) or with no room for a byte (`fault_`);
  // `beforeFault_` first.
  void withFault(const std::function<void()>& work) {
    if (beforeFault_) beforeFault_();
    const auto dir = folder();
    {
      std::optional<testing_support::ScopedFileSizeLimit> full;
      std::optional<testing_support::ScopedPermissionsHold> hold;
      if (fault_ == StoreWriteFault::full) {
        full.emplace(1);
      } else {
        hold.emplace();
        testing_support::setFolderReadOnly(dir, true);
        reopen();
      }
      work();
      settle();
      if (hold) reopen();
    }
    testing_support::setFolderReadOnly(dir, false);
  }

  platform::ObserverId observer_ = 0;
  std::vector<platform::Notification> posted_;
  StoreWriteFault fault_ = StoreWriteFault::none;
  std::function<void()> beforeFault_;
};

TEST_F(FoundRemoteAdderTest, WithoutAnEmitterTheFirstCandidateIsStoredListedAndLinked) {
  emitter_->setConnected(false);
  requests_->downloadable["p0"] = downloaded("p0", "KDL-40");
  requests_->reply(candidates("p", 3));
  start();
  auto stored = store()->getRemote("p0");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->_ctr_source_type, 1);
  EXPECT_TRUE(listedUntested("p0"));
  EXPECT_TRUE(inCurrentScene("p0"));
  ASSERT_EQ(posted_.size(), 1u);
  auto shown = posted_[0].get<std::shared_ptr<MVBaseRemote>>("showRemote");
  ASSERT_TRUE(shown);
  EXPECT_EQ((*shown)->getId(), std::optional<std::string>("p0"));
  EXPECT_EQ(posted_[0].get<bool>("remoteChanged"), std::optional<bool>(true));
  EXPECT_TRUE(emitter_->sent().empty());
  EXPECT_TRUE(listener_->namesAsked.empty());
  EXPECT_EQ(listener_->roots, 1);
}

TEST_F(FoundRemoteAdderTest, ARemoteInTheSceneAlreadyIsOnlyShown) {
  untested("p0");
  EXPECT_TRUE(store()->removeNotAudioRemote("p0"));
  confirm("P0");  // the id ignoring case
  EXPECT_TRUE(requests_->downloads.empty());
  EXPECT_TRUE(posted_.empty());
  EXPECT_TRUE(listener_->toasts.empty());
  EXPECT_EQ(listener_->roots, 1);
}

TEST_F(FoundRemoteAdderTest, ARetestFindingTheSameRemoteTakesItOffTheUntestedList) {
  auto old = untested("p0");
  confirm("p0", old);
  EXPECT_FALSE(listedUntested("p0"));
  EXPECT_TRUE(inCurrentScene("p0"));
  EXPECT_TRUE(requests_->downloads.empty());
  EXPECT_TRUE(posted_.empty());
  EXPECT_EQ(listener_->roots, 1);
}

TEST_F(FoundRemoteAdderTest, ARetestFindingAnotherRemoteReplacesTheOldOneOnlyOnceTheNewOneIsIn) {
  auto old = untested("old");
  requests_->downloadable["new"] = downloaded("new", std::nullopt);
  confirm("new", old);
  // The name is asked: the old one still stands, and the new remote is not
  // stored yet (it is stored with its scene link, in one go, once named).
  ASSERT_EQ(listener_->namesAsked, std::vector<std::string>{"001"});
  EXPECT_FALSE(store()->getRemote("new"));
  EXPECT_TRUE(inCurrentScene("old"));
  EXPECT_TRUE(listedUntested("old"));
  EXPECT_EQ(listener_->roots, 0);

  session_->modelNameEntered("  X1 ");
  EXPECT_TRUE(inCurrentScene("new"));
  EXPECT_FALSE(inCurrentScene("old"));
  EXPECT_FALSE(store()->getRemote("old"));  // no scene links it any more
  EXPECT_FALSE(listedUntested("old"));
  EXPECT_EQ(store()->getMachineByMachineID("machine-new")->_serialnumber, "X1");
  EXPECT_EQ(listener_->roots, 1);
}

TEST_F(FoundRemoteAdderTest, AFailedDownloadLeavesTheUntestedRemoteInPlace) {
  auto old = untested("old");
  confirm("new", old);
  EXPECT_EQ(requests_->downloads, std::vector<std::string>{"new"});
  EXPECT_EQ(listener_->toasts, std::vector<std::string>{"Download remote failed"});
  EXPECT_TRUE(inCurrentScene("old"));
  EXPECT_TRUE(listedUntested("old"));
  EXPECT_FALSE(store()->getRemote("new"));
  EXPECT_EQ(listener_->roots, 0);
  EXPECT_EQ(session_->curRemote()->_id, "new");
}

TEST_F(FoundRemoteAdderTest, AStoredRemoteIsLinkedWithoutAskingAgain) {
  auto old = untested("old");
  auto stored = downloaded("new", std::nullopt);  // a generated name
  stored->_ctr_source_type = 2;
  EXPECT_TRUE(store()->saveCompletedRemote(stored));
  confirm("new", old);
  EXPECT_TRUE(requests_->downloads.empty());
  EXPECT_TRUE(listener_->namesAsked.empty());
  EXPECT_TRUE(inCurrentScene("new"));
  EXPECT_EQ(store()->getRemote("new")->_ctr_source_type, 2);  // not stored again
  EXPECT_FALSE(inCurrentScene("old"));
  EXPECT_FALSE(listedUntested("old"));
  EXPECT_EQ(listener_->roots, 1);
}

TEST_F(FoundRemoteAdderTest, AFoundRemoteInTheSceneWhileAnotherIsToBeReplacedChangesNothing) {
  auto old = untested("old");
  untested("other");
  confirm("other", old);
  EXPECT_EQ(listener_->toasts, std::vector<std::string>{"The remote had added to current scene"});
  EXPECT_TRUE(inCurrentScene("old"));
  EXPECT_TRUE(listedUntested("old"));
  EXPECT_EQ(listener_->roots, 0);
}

TEST_F(FoundRemoteAdderTest, AFullDiskOrAReadOnlyFolderStoresNothingAndTheMatchSaysWhy) {
  struct Case {
    const char* name;
    bool full;
    std::string toast;
  };
  const std::string path = store()->db()->path();
  // The remotes' file made read-only in a folder that takes changes: said as
  // that file.
  for (const auto& c : std::vector<Case>{{"full disk", true, "Not enough space to save"},
                                         {"read-only file", false,
                                          storeWriteFaultText(StoreWriteFault::fileReadOnly, path)}}) {
    SCOPED_TRACE(c.name);
    auto old = untested("old");
    requests_->downloadable["new"] = downloaded("new", "KDL-40");
    listener_->toasts.clear();
    listener_->roots = 0;
    {
      std::optional<testing_support::ScopedFileSizeLimit> full;
      std::optional<testing_support::ScopedPermissionsHold> hold;
      if (c.full) {
        full.emplace(1);
      } else {
        hold.emplace();
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        MVDataManager::resetForTesting();  // opened as a start on that folder would
      }
      confirm("new", old);
      settle();
      if (hold) MVDataManager::resetForTesting();
    }
    ::chmod(path.c_str(), 0644);
    // Nothing of the remote is stored, nothing shown; the untested one stays.
    EXPECT_EQ(listener_->toasts, std::vector<std::string>{c.toast});
    EXPECT_EQ(listener_->roots, 0);
    EXPECT_TRUE(posted_.empty());
    EXPECT_FALSE(store()->getRemote("new"));
    EXPECT_EQ(store()->db()->getInt("SELECT count(*) FROM tb_key WHERE controller_id='new'"), 0);
    EXPECT_EQ(store()->db()->getInt("SELECT count(*) FROM tb_scene_controller WHERE controller_id='new'"), 0);
    EXPECT_FALSE(listedUntested("new"));
    EXPECT_TRUE(inCurrentScene("old"));
    EXPECT_TRUE(listedUntested("old"));

    // Writable again: the same answer adds it.
    session_->downloadPressed();
    session_->allKeysWorkAnswered(true);
    settle();
    EXPECT_TRUE(store()->getRemote("new"));
    EXPECT_TRUE(inCurrentScene("new"));
    EXPECT_FALSE(inCurrentScene("old"));
    EXPECT_EQ(posted_.size(), 1u);
    EXPECT_EQ(listener_->roots, 1);
    TearDown();
    SetUp();
  }
}

// The list of untested remotes is written with the remote it marks or the
// remote that gives way: on a data folder that takes no write (read-only,
// or a full disk) each add that writes it is refused and said, and nothing
// of it is kept, the list or the store, also after a restart. The remote
// found again being the untested one writes the list alone.
TEST_F(FoundRemoteAdderTest, AnAddWhoseUntestedListTheFolderRefusesIsRefusedAndSaid) {
  struct Road {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Road> roads = {
      {"the untested remote found again",
       [&] {
         auto old = untested("p0");
         requests_->reply(Remotes{candidate("p0", {kPower})});
         newSession()->setNotAudioRemote(old);
         withFault([&] {
           start();
           pressAndAnswer(true);
         });
       }},
      {"another remote for the untested one",
       [&] {
         auto old = untested("p0");
         requests_->downloadable["p1"] = downloaded("p1", "KDL-40");
         requests_->reply(Remotes{candidate("p1", {kPower})});
         newSession()->setNotAudioRemote(old);
         withFault([&] {
           start();
           pressAndAnswer(true);
         });
       }},
      {"a remote listed as untested, without an emitter",
       [&] {
         emitter_->setConnected(false);
         requests_->downloadable["p1"] = downloaded("p1", "KDL-40");
         requests_->reply(Remotes{candidate("p1", {kPower})});
         newSession();
         withFault([&] { start(); });
       }},
  };
  const auto kept = [&] {
    std::string out;
    for (const char* id : {"p0", "p1"})
      out += std::string(id) + (store()->getRemote(id) ? " stored" : "") + (inCurrentScene(id) ? " linked" : "") +
             (listedUntested(id) ? " untested" : "") + ";";
    return out;
  };
  for (const bool full : {false, true}) {
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(full ? "full disk: " : "read-only folder: ") + road.name);
      fault_ = full ? StoreWriteFault::full : StoreWriteFault::readOnly;
      listener_->toasts.clear();
      listener_->roots = 0;
      std::string before;
      beforeFault_ = [&] { before = kept(); };
      road.make();
      EXPECT_EQ(listener_->toasts, std::vector<std::string>{storeWriteFaultText(fault_)});
      EXPECT_EQ(listener_->roots, 0);
      EXPECT_EQ(kept(), before);
      const auto dir = folder();
      MVDataManager::resetForTesting();
      platform::UserDefaults::resetForTesting(dir.string());
      EXPECT_EQ(kept(), before) << "after a restart";
      TearDown();
      SetUp();
    }
  }
}

TEST_F(FoundRemoteAdderTest, ModelNames) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  for (const Case& c : {Case{"001", "001"}, Case{"", "001"}, Case{"   ", "001"}, Case{"  X1 ", "X1"}}) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    auto remote = downloaded("r", "mv-generated");
    ASSERT_TRUE(FoundRemoteAdder::store(remote));
    ASSERT_TRUE(FoundRemoteAdder::needsModelName(remote));
    EXPECT_TRUE(FoundRemoteAdder::setModelName(remote, c.typed));
    EXPECT_EQ(store()->getMachineByMachineID("machine-r")->_serialnumber, std::optional<std::string>(c.stored));
  }
  EXPECT_TRUE(FoundRemoteAdder::needsModelName(downloaded("g", std::nullopt)));
  EXPECT_TRUE(FoundRemoteAdder::needsModelName(downloaded("g", "")));
  EXPECT_FALSE(FoundRemoteAdder::needsModelName(downloaded("n", "KDL-40")));

  // A remote that came without a machine is stored as it is, never named.
  auto bare = std::make_shared<MVRemote>();
  bare->_id = "bare";
  bare->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
  EXPECT_TRUE(FoundRemoteAdder::store(bare));
  EXPECT_EQ(store()->getRemote("bare")->_ctr_source_type, 1);
  EXPECT_FALSE(FoundRemoteAdder::needsModelName(bare));
}

}  // namespace
}  // namespace finding_test
