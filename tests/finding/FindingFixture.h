// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the finding logic tests: the store on fresh copies of the
// shipped databases, a scripted emitter as the current emitter, a choice of
// "TV" / "Sony", scripted remote-database requests that answer inside the
// call (as the built-in database does) and a listener that records what the
// screen is told.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScriptedEmitter.h"
#include "finding/FindingRequests.h"
#include "finding/MatchSession.h"
#include "store/StoreFixture.h"

namespace finding_test {

using Remotes = FindingRequests::Remotes;

constexpr int32_t kPower = 800;
constexpr int32_t kMute = 804;
constexpr int32_t kVolumeUp = 809;

// A candidate whose keys have the given types, each key with one code whose
// mark is `markBase` plus the key's position.
inline std::shared_ptr<MVRemote> candidate(const std::string& id, const std::vector<int32_t>& keyTypes,
                                           int32_t markBase = 0) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (size_t i = 0; i < keyTypes.size(); ++i) {
    auto key = std::make_shared<MVIrKey>();
    key->_id = id + "-key-" + std::to_string(i);
    key->_keyType = keyTypes[i];
    auto code = std::make_shared<MVInfrared>();
    code->_id = id + "-code-" + std::to_string(i);
    code->_freq = 38000;
    code->_ir_mark = markBase + static_cast<int32_t>(i);
    code->_infraredValue = Bytes{static_cast<uint8_t>(keyTypes[i] & 0xff), static_cast<uint8_t>(i)};
    key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
    keys.push_back(key);
  }
  remote->setKeys(keys);
  return remote;
}

// `count` one-key candidates "<prefix>0", "<prefix>1", ... for the key type.
inline Remotes candidates(const std::string& prefix, size_t count, int32_t keyType = kPower, int32_t markBase = 0) {
  Remotes out;
  for (size_t i = 0; i < count; ++i)
    out.push_back(candidate(prefix + std::to_string(i), {keyType}, markBase + static_cast<int32_t>(i) * 10));
  return out;
}

class ScriptedRequests : public FindingRequests {
 public:
  struct Question {
    int64_t type;  // 19 or 20
    Json json;     // the page as it went out
  };
  struct Reply {
    std::optional<Remotes> remotes;
    int64_t failedType = 0;
  };

  // Questions asked, in order.
  std::vector<Question> questions;
  // Replies given inside the call to the next questions; a question without
  // one stays open (`open`).
  std::deque<Reply> replies;
  std::vector<RemotesCompletion> open;
  // Download answers by id; an id without one fails as type 12.
  std::map<std::string, std::shared_ptr<MVRemote>> downloadable;
  std::vector<std::string> downloads;

  void matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& page, RemotesCompletion done) override;
  void exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& page, RemotesCompletion done) override;
  void downloadRemote(const std::string& remoteId, const std::string& userId, RemoteCompletion done) override;

  void reply(std::optional<Remotes> remotes) { replies.push_back({std::move(remotes), 0}); }
  void fail(int64_t type) { replies.push_back({std::nullopt, type}); }
  const Json& last() const { return questions.back().json; }

 private:
  void ask(int64_t type, Json json, RemotesCompletion done);
};

class RecordingListener : public MatchSessionListener {
 public:
  std::string screenTitle;
  std::vector<std::optional<std::string>> titles;
  bool spinner = false;
  int spinnerShown = 0;
  bool answerButtons = false;
  struct ShownKey {
    std::shared_ptr<MVIrKey> key;
    bool animated;
  };
  std::vector<ShownKey> keys;
  int sending = 0;
  std::vector<std::string> handOvers;
  int allKeysAsked = 0;
  std::vector<std::string> namesAsked;
  std::vector<std::string> toasts;
  int roots = 0;

  void setScreenTitle(const std::string& text) override { screenTitle = text; }
  void updateTitle(const std::optional<std::string>& text) override { titles.push_back(text); }
  void setSpinnerVisible(bool visible) override {
    spinner = visible;
    if (visible) ++spinnerShown;
  }
  void setAnswerButtonsEnabled(bool enabled) override { answerButtons = enabled; }
  void showKey(const std::shared_ptr<MVIrKey>& key, bool animated) override { keys.push_back({key, animated}); }
  void showSending() override { ++sending; }
  void handOverToSearch(const std::string& text) override { handOvers.push_back(text); }
  void askAllKeysWork() override { ++allKeysAsked; }
  void askModelName(const std::string& offered) override { namesAsked.push_back(offered); }
  void showToast(const std::string& text, double) override { toasts.push_back(text); }
  void returnToRoot() override { ++roots; }

  int32_t shownKeyType() const { return keys.empty() ? -1 : keys.back().key->_keyType; }
};

class FindingTest : public store_test::StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A session over the scripted requests, heard by the listener.
  std::shared_ptr<MatchSession> newSession();
  // Starts the session and runs the main queue.
  void start();
  // The tb_match_key rows of a type: only the first `count` kept.
  void keepTestKeys(int32_t machineType, int count);
  // Presses the key (the emitter completes its sends) and answers.
  void pressAndAnswer(bool worked);
  // Runs the main queue.
  void settle() { loop_->runUntilIdle(); }
  // The blobs sent so far.
  std::vector<Bytes> sentBlobs() const;
  // The remote stored with a scene link in the current scene, as the store lists it.
  bool inCurrentScene(const std::string& id);
  bool listedUntested(const std::string& id);

  std::shared_ptr<fakes::ScriptedEmitter> emitter_;
  std::shared_ptr<ScriptedRequests> requests_;
  std::shared_ptr<RecordingListener> listener_;
  std::shared_ptr<MatchSession> session_;
};

}  // namespace finding_test
