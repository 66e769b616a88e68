// SPDX-License-Identifier: GPL-3.0-or-later
// One match: finds a working remote for the appliance type and brand choice
// held by the central store, by sending the keys of candidate remotes through
// the current emitter and hearing the user's verdict on each.
//
// Two methods:
//  - key by key (types 1, 3, 4, 5, 6, 9, 10, 11 with a test-key order in
//    tb_match_key): the official library is asked for candidates for one test
//    key at a time, given the codes confirmed so far, the codes rejected for
//    this key and the keys that found nothing;
//  - pages of 30 candidates (every other type), each tested key after key,
//    the power key first.
// The remote found (or, without a usable emitter, the first candidate,
// untested) is downloaded, stored and added to the current scene. When
// nothing is left to test, the search screen takes over with the type and
// brand as its text.
//
// The session decides everything; its listener only draws and moves
// between screens. Answers of candidate questions, and failures, are handled
// in a block on the main queue, never inside the request call; a download
// answer is handled as it comes. Answers reach the session only while it
// lives, and those of a match that was stopped or started anew are ignored.
//
// Main thread only; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finding/FindingRequests.h"
#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchKey.h"
#include "finding/MVMatchedIrMark.h"
#include "model/MVAirRemoteState.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"

// What the match screen is told to do. Every call has an empty default.
class MatchSessionListener {
 public:
  virtual ~MatchSessionListener() = default;

  // The screen's own title (the text of "Device Not Connected" when a match
  // starts while the current emitter is not connected).
  virtual void setScreenTitle(const std::string& /*text*/) {}
  // The title view: the match title ("Match TV Sony (3/30)"), or, with
  // nothing, the red "Please connect the device" title with its help button.
  virtual void updateTitle(const std::optional<std::string>& /*text*/) {}
  virtual void setSpinnerVisible(bool /*visible*/) {}
  // Both answer buttons, enabled or disabled (drawn at half strength).
  virtual void setAnswerButtonsEnabled(bool /*enabled*/) {}
  // Shows a candidate's key on the key button. `animated`: a key is already
  // on show and slides out before this one comes in.
  virtual void showKey(const std::shared_ptr<MVIrKey>& /*key*/, bool /*animated*/) {}
  // The codes of the shown key went out: the sending picture flashes.
  virtual void showSending() {}
  // The search screen replaces the match screen, with this text.
  virtual void handOverToSearch(const std::string& /*text*/) {}
  // The "All keys work?" question; "Yes" answers allKeysWorkAnswered(true).
  virtual void askAllKeysWork() {}
  // The model-name question with the text offered; OK answers
  // modelNameEntered(the text in the field).
  virtual void askModelName(const std::string& /*offered*/) {}
  virtual void showToast(const std::string& /*text*/, double /*seconds*/) {}
  // The navigation stack returns to its root screen, animated.
  virtual void returnToRoot() {}
};

class MatchSession : public std::enable_shared_from_this<MatchSession> {
 public:
  // matchMethod
  static constexpr int32_t kNoMatch = 0;  // answers of candidate questions are ignored
  static constexpr int32_t kExactMatch = 1;
  static constexpr int32_t kPagedMatch = 2;

  static constexpr uint32_t kPageSize = 30;
  static constexpr int32_t kPowerKey = 800;
  static constexpr int32_t kAirConditioner = 2;
  static constexpr int64_t kAnswerDelayMs = 200;
  static constexpr double kToastSeconds = 2;

  // A session asking through `requests` (the shared web client by default).
  static std::shared_ptr<MatchSession> create(
      std::shared_ptr<FindingRequests> requests = FindingRequests::webService());

  // YES for 1, 3, 4, 5, 6, 9, 10 and 11.
  static bool useExactMatch(int32_t machineType);
  // The current user's id, or the empty text without a user.
  static std::string getCurrentUserId();
  // Takes a page of candidates into the list: candidates without keys are
  // left out, a later power key trades places with the first key, and a
  // candidate already listed (same id ignoring case) is not added again.
  // Answers how many were added.
  static size_t takeInPage(std::vector<std::shared_ptr<MVRemote>>& list,
                           const std::vector<std::shared_ptr<MVRemote>>& page);

  void setListener(std::weak_ptr<MatchSessionListener> listener) { listener_ = std::move(listener); }
  // A remote added earlier without a test, to be replaced by the one found.
  void setNotAudioRemote(std::shared_ptr<MVRemote> remote) { notAudioRemote_ = std::move(remote); }
  const std::shared_ptr<MVRemote>& notAudioRemote() const { return notAudioRemote_; }

  // ---- what the screen forwards
  // Starts a match anew from the store's choice (each time the screen has
  // appeared).
  void start();
  // The screen has disappeared: the candidates are dropped and answers of
  // the questions asked so far are ignored.
  void stop();
  // The key button: sends the shown key; the answer buttons are enabled
  // 0.2 s later, unless that key has already had its verdict.
  void keyPressed();
  // The answer buttons: the shown key worked / did not work. A verdict uses
  // up the test: the buttons are disabled until a press of the next key
  // shown.
  void keyWorked();
  void keyFailed();
  // The download button: asks "All keys work?" once a key has been confirmed.
  void downloadPressed();
  void allKeysWorkAnswered(bool yes);
  // The model-name question's OK with the field's text.
  void modelNameEntered(const std::string& text);

  // ---- state
  int32_t matchMethod() const { return matchMethod_; }
  int32_t machineType() const { return machineType_; }
  const std::shared_ptr<MVExactMatchPageInfo>& matchPage() const { return matchPage_; }
  const std::vector<std::shared_ptr<MVRemote>>& matchRemoteList() const { return matchRemoteList_; }
  uint32_t nextRemoteIndex() const { return nextRemoteIndex_; }
  const std::shared_ptr<MVRemote>& lastOKRemote() const { return lastOKRemote_; }
  const std::shared_ptr<MVRemote>& curRemote() const { return curRemote_; }
  uint32_t remoteKeyIndex() const { return remoteKeyIndex_; }
  const std::shared_ptr<MVIrKey>& currentIrKey() const { return currentIrKey_; }
  // The key on show has had its verdict; the next one is not shown yet.
  bool keyJudged() const { return judged_; }
  const std::shared_ptr<MVAirRemoteState>& airState() const { return airState_; }
  uint32_t lastPageRemoteCount() const { return lastPageRemoteCount_; }
  bool lastPage2Loaded() const { return lastPage2Loaded_; }
  const std::vector<std::shared_ptr<MVMatchKey>>& matchKeys() const { return matchKeys_; }
  uint32_t matchKeyIndex() const { return matchKeyIndex_; }
  const std::vector<std::shared_ptr<MVMatchedIrMark>>& okMarks() const { return okMarks_; }
  const std::vector<std::shared_ptr<MVMatchedIrMark>>& wrongMarks() const { return wrongMarks_; }
  const std::vector<int32_t>& failedKeys() const { return failedKeys_; }
  const std::shared_ptr<MVMatchedIrMark>& curIrMark() const { return curIrMark_; }
  // The match title for the candidate on show.
  std::string titleText() const;
  // The search screen's text: type name and brand name as words, in the
  // order of the language's table.
  std::string handOverText() const;

  explicit MatchSession(std::shared_ptr<FindingRequests> requests);

 private:
  std::shared_ptr<MatchSessionListener> listener() const { return listener_.lock(); }
  static bool usableEmitter();

  void updateTitle();
  void showNextRemote();
  void showKey(const std::shared_ptr<MVIrKey>& key);
  void testKey();
  // The shown key has had its verdict: the answer buttons wait for a test.
  void verdictTaken();
  void askExactMatch();
  void askPage();
  // Handles an answer (or a failure, with its request type) of a question
  // of `method` in a block on the main queue, while the match that asked
  // goes on with that method.
  using RemotesHandler = void (MatchSession::*)(const std::optional<FindingRequests::Remotes>&, int64_t failedType);
  FindingRequests::RemotesCompletion answerOnMainQueue(int32_t method, RemotesHandler handle);
  void exactMatchAnswered(const std::optional<FindingRequests::Remotes>& remotes, int64_t failedType);
  void pageAnswered(const std::optional<FindingRequests::Remotes>& remotes, int64_t failedType);
  void loadExactMatchRemoteForNextKey(bool confirmed);
  void feedback();
  void downloadRemote();
  void remoteDownloaded(const std::shared_ptr<MVRemote>& remote);
  // Stores (when `storeToo`) and links the remote, the untested one giving
  // way, then returns home; on a failed write says why and stays.
  void addFoundRemote(const std::shared_ptr<MVRemote>& remote, bool storeToo);
  // The store's refusal of the last write, said as every refused change is.
  void showRefusal();
  // The spinner goes and `text` is said for `seconds`.
  void say(const std::string& text, double seconds);

  std::shared_ptr<FindingRequests> requests_;
  std::weak_ptr<MatchSessionListener> listener_;
  std::shared_ptr<MVRemote> notAudioRemote_;

  std::shared_ptr<MVExactMatchPageInfo> matchPage_;
  int32_t machineType_ = 0;
  int32_t matchMethod_ = kNoMatch;
  std::vector<std::shared_ptr<MVRemote>> matchRemoteList_;
  uint32_t nextRemoteIndex_ = 0;
  std::shared_ptr<MVRemote> lastOKRemote_;
  std::shared_ptr<MVRemote> curRemote_;
  uint32_t remoteKeyIndex_ = 0;
  std::shared_ptr<MVIrKey> currentIrKey_;
  std::shared_ptr<MVAirRemoteState> airState_;
  uint32_t lastPageRemoteCount_ = 0;
  bool lastPage2Loaded_ = false;
  std::vector<std::shared_ptr<MVMatchKey>> matchKeys_;
  uint32_t matchKeyIndex_ = 0;
  std::vector<std::shared_ptr<MVMatchedIrMark>> okMarks_;
  std::vector<std::shared_ptr<MVMatchedIrMark>> wrongMarks_;
  std::vector<int32_t> failedKeys_;
  std::shared_ptr<MVMatchedIrMark> curIrMark_;

  // Counts starts and stops: an answer of an earlier match is ignored.
  uint64_t generation_ = 0;
  // Counts the keys shown and the verdicts given: a test's answer buttons
  // are enabled only while its key still waits for a verdict.
  uint64_t turn_ = 0;
  // The key on show has had its verdict: until the next key shows, a press
  // sends it again but leaves the answer buttons off.
  bool judged_ = false;
  // A key has been shown since the session was made.
  bool keyOnShow_ = false;
  // The downloaded remote waiting for its model name.
  std::shared_ptr<MVRemote> awaitingName_;
};
