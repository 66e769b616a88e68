// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindingFixture.h"

#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "platform/Strings.h"

namespace finding_test {

// Records each match question as the JSON it carried and answers it from a queue, so a test lines
// up replies first and reads the questions afterwards. With no reply queued, the completion is
// parked in `open` for the test to call. SetUp chooses the brand and builds the emitter, requests
// and listener that newSession joins into a session. start and pressAndAnswer then drive that
// session, running the loop between steps.
void ScriptedRequests::ask(int64_t type, Json json, RemotesCompletion done) {
  questions.push_back({type, std::move(json)});
  if (replies.empty()) {
    open.push_back(std::move(done));
    return;
  }
  // Taken off the queue before `done` runs, so a question asked from inside the completion gets
  // the next reply, not this one again.
  Reply reply = std::move(replies.front());
  replies.pop_front();
  done(reply.remotes, reply.failedType);
}

void ScriptedRequests::matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& page, RemotesCompletion done) {
  ask(19, page->toJsonObject(), std::move(done));
}

void ScriptedRequests::exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& page,
                                                RemotesCompletion done) {
  ask(20, page->toJsonObject(), std::move(done));
}

void ScriptedRequests::downloadRemote(const std::string& remoteId, const std::string&, RemoteCompletion done) {
  downloads.push_back(remoteId);
  auto found = downloadable.find(remoteId);
  if (found == downloadable.end()) {
    done(nullptr, 12);
  } else {
    done(found->second, 0);
  }
}

void FindingTest::SetUp() {
  StoreTest::SetUp();
  platform::clearLocalizedStrings();
  emitter_ = std::make_shared<fakes::ScriptedEmitter>();
  store()->irSender()->setDevice(emitter_);
  store()->setMachineType(1);
  store()->brandName = "Sony";
  store()->brandNumbers = {"B1"};
  store()->brandMatchType = 1;
  requests_ = std::make_shared<ScriptedRequests>();
  listener_ = std::make_shared<RecordingListener>();
}

void FindingTest::TearDown() {
  // Let go before the base fixture is taken down, the reverse of SetUp.
  session_.reset();
  StoreTest::TearDown();
}

std::shared_ptr<MatchSession> FindingTest::newSession() {
  session_ = MatchSession::create(requests_);
  session_->setListener(listener_);
  return session_;
}

void FindingTest::start() {
  // A session the test already made and prepared is kept.
  if (!session_) newSession();
  session_->start();
  settle();
}

void FindingTest::keepTestKeys(int32_t machineType, int count) {
  // A count of 2 deletes seq 3 and up.
  ASSERT_TRUE(store()->db()->execute("DELETE FROM tb_match_key WHERE appliance_type=? AND seq>?",
                                           {Json(machineType), Json(count)}));
}

// Needs a session. The queue runs after each completed send, so work it posts is done before the
// answer delay passes.
void FindingTest::pressAndAnswer(bool worked) {
  session_->keyPressed();
  settle();
  while (emitter_->completeNext()) settle();
  loop_->advance(MatchSession::kAnswerDelayMs);
  if (worked) {
    session_->keyWorked();
  } else {
    session_->keyFailed();
  }
  settle();
}

std::vector<Bytes> FindingTest::sentBlobs() const {
  std::vector<Bytes> out;
  for (const auto& sent : emitter_->sent()) out.push_back(sent.blob);
  return out;
}

bool FindingTest::inCurrentScene(const std::string& id) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  return store()->isRemoteInScene(remote, store()->curScene());
}

bool FindingTest::listedUntested(const std::string& id) { return store()->alertNotAudioRemote(id); }

}  // namespace finding_test
