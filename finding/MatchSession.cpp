// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MatchSession.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "finding/FoundRemoteAdder.h"
#include "model/MVRemoteUtil.h"
#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteHelper.h"

namespace {

using Remotes = FindingRequests::Remotes;
using Marks = std::vector<std::shared_ptr<MVMatchedIrMark>>;

void addMark(Marks& marks, const std::shared_ptr<MVMatchedIrMark>& mark) {
  // A key without a code leaves no mark to record, so null is passed over rather than stored.
  if (!mark) return;
  for (const auto& have : marks) {
    if (have->isEqual(mark)) return;
  }
  marks.push_back(mark);
}

void addKeyType(std::vector<int32_t>& keys, int32_t keyType) {
  if (std::find(keys.begin(), keys.end(), keyType) == keys.end()) keys.push_back(keyType);
}

// The candidates of an answer that can be tested: those with keys.
Remotes testable(const std::optional<Remotes>& remotes) {
  Remotes out;
  if (!remotes) return out;
  out.reserve(remotes->size());
  for (const auto& remote : *remotes) {
    if (!remote) continue;
    // Testing starts at a candidate's first key, so one without keys would put nothing on show.
    const auto keys = remote->keys();
    if (keys && !keys->empty()) out.push_back(remote);
  }
  return out;
}

// The power key, when a later key, trades places with the first key.
void putPowerKeyFirst(const std::shared_ptr<MVRemote>& remote) {
  auto keys = remote->keys();
  if (!keys) return;
  // A swap, not a shift: keys A, B, power become power, B, A. A list that already starts with the
  // power key stays as it is, even when a later key has the same type.
  for (size_t i = 1; i < keys->size(); ++i) {
    if ((*keys)[i] && (*keys)[i]->_keyType == MatchSession::kPowerKey) {
      if (!(*keys)[0] || (*keys)[0]->_keyType != MatchSession::kPowerKey) {
        std::swap((*keys)[0], (*keys)[i]);
        remote->setKeys(std::move(keys));
      }
      return;
    }
  }
}

}  // namespace

// The session has to be owned by a shared_ptr, because its callbacks reach it through
// weak_from_this().
std::shared_ptr<MatchSession> MatchSession::create(std::shared_ptr<FindingRequests> requests) {
  return std::make_shared<MatchSession>(std::move(requests));
}

MatchSession::MatchSession(std::shared_ptr<FindingRequests> requests) : requests_(std::move(requests)) {}

// A type outside this list, such as 2, is matched by pages. A listed type also falls back to pages
// when the store has no match keys for it, which start() checks.
bool MatchSession::useExactMatch(int32_t machineType) {
  switch (machineType) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
      return true;
    default:
      return false;
  }
}

std::string MatchSession::getCurrentUserId() {
  auto user = MVDataManager::sharedManager()->getCurrentUser();
  return user && user->_id ? *user->_id : std::string();
}

bool MatchSession::usableEmitter() { return FoundRemoteAdder::usableEmitter(); }

// ---------------------------------------------------------------- starting

void MatchSession::start() {
  auto store = MVDataManager::sharedManager();
  // Raised before any new question, so answers to the questions of an earlier start are dropped
  // when they arrive.
  ++generation_;
  auto device = store->device();
  // Only the screen title changes here; the match goes on without an emitter, and showNextRemote()
  // then takes the first candidate untested.
  if (!device || !device->isConnected()) {
    if (auto l = listener()) l->setScreenTitle(platform::localized("Device Not Connected"));
  }

  lastPageRemoteCount_ = 0;
  lastPage2Loaded_ = false;
  judged_ = false;
  matchRemoteList_.clear();
  nextRemoteIndex_ = 0;
  lastOKRemote_ = nullptr;
  curRemote_ = nullptr;
  currentIrKey_ = nullptr;
  curIrMark_ = nullptr;
  airState_ = nullptr;
  awaitingName_ = nullptr;
  remoteKeyIndex_ = 0;
  matchKeyIndex_ = 0;
  okMarks_.clear();
  wrongMarks_.clear();
  failedKeys_.clear();

  machineType_ = store->machineType;
  // The exact record serves both methods, since it contains the plain page that askPage() copies
  // out of it.
  matchPage_ = std::make_shared<MVExactMatchPageInfo>();
  Json brands = Json::array();
  for (const auto& number : store->brandNumbers) brands.push_back(number);
  matchPage_->_brand_numbers = brands;
  matchPage_->_machineType = machineType_;
  // Fewer than two brands fix the type at 1, the listed brands, whatever the store's choice is;
  // from two brands on that choice holds.
  matchPage_->_match_type = store->brandNumbers.size() < 2 ? 1 : store->brandMatchType;
  matchPage_->_page_size = static_cast<int32_t>(kPageSize);
  matchPage_->_page_index = 0;
  matchPage_->_langue = store->curLang();
  matchPage_->_match_diy = false;
  matchPage_->_user_id = getCurrentUserId();

  updateTitle();
  matchMethod_ = kPagedMatch;
  if (auto l = listener()) l->setSpinnerVisible(true);
  matchKeys_.clear();
  if (useExactMatch(machineType_)) matchKeys_ = store->getMatchKey(machineType_);
  if (!matchKeys_.empty()) {
    matchMethod_ = kExactMatch;
    // Position 0 of the key list, in step with matchKeyIndex_; loadExactMatchRemoteForNextKey()
    // moves both on together.
    matchPage_->_next_key = matchKeys_.front()->_key_type;
    askExactMatch();
  } else {
    askPage();
  }
}

void MatchSession::stop() {
  // Page and test-key answers still under way carry the former generation, so they no longer touch
  // the session or the screen.
  ++generation_;
  matchRemoteList_.clear();
}

// ---------------------------------------------------------------- questions

FindingRequests::RemotesCompletion MatchSession::answerOnMainQueue(int32_t method, RemotesHandler handle) {
  // The completion may run inside the request call itself, so the answer is put on the main queue
  // and handled after the caller has finished changing state. The weak pointer keeps a pending
  // request from holding the session alive.
  std::weak_ptr<MatchSession> weak = weak_from_this();
  const uint64_t generation = generation_;
  return [weak, generation, method, handle](const std::optional<Remotes>& remotes, int64_t failedType) {
    platform::mainQueue().async([weak, generation, method, handle, remotes, failedType] {
      auto self = weak.lock();
      // An outdated answer leaves the spinner alone too, because the spinner may by now belong to
      // a newer question.
      if (!self || self->generation_ != generation) return;
      // A failure hides the spinner whatever the method; an answer only
      // while its method runs.
      if (failedType == 0 && self->matchMethod_ != method) return;
      if (auto l = self->listener()) l->setSpinnerVisible(false);
      if (self->matchMethod_ != method) return;
      (self.get()->*handle)(failedType == 0 ? remotes : std::nullopt, failedType);
    });
  };
}

void MatchSession::askExactMatch() {
  requests_->exactMatchOfficialRemote(matchPage_, answerOnMainQueue(kExactMatch, &MatchSession::exactMatchAnswered));
}

void MatchSession::askPage() {
  // The paged question goes out in the plain page form: the exact record's
  // own JSON would drop the page index.
  auto page = std::make_shared<MVMatchPageInfo>(static_cast<const MVMatchPageInfo&>(*matchPage_));
  requests_->matchOfficialRemote(page, answerOnMainQueue(kPagedMatch, &MatchSession::pageAnswered));
}

// ---------------------------------------------------------------- answers

void MatchSession::exactMatchAnswered(const std::optional<Remotes>& remotes, int64_t /*failedType*/) {
  // A failed question counts as an empty answer.
  lastPageRemoteCount_ = remotes ? static_cast<uint32_t>(remotes->size()) : 0;
  // The count above is taken before candidates without keys are dropped, because keyFailed() uses
  // it to tell a full page from a short one.
  Remotes candidates = testable(remotes);
  if (!candidates.empty()) {
    // An exact answer replaces the list, so the index starts again at 0; pages are appended
    // instead.
    matchRemoteList_ = std::move(candidates);
    nextRemoteIndex_ = 0;
    curRemote_ = matchRemoteList_.front();
    // Past the first key, a single remaining candidate ends the match without another test. What
    // is downloaded is lastOKRemote_, the remote that last worked, not the candidate just
    // received.
    if (matchKeyIndex_ > 0 && matchRemoteList_.size() == 1 && lastOKRemote_) {
      downloadRemote();
    } else {
      showNextRemote();
    }
    return;
  }
  // No candidate for this key. With three keys, positions 0 and 1 go on to the next key as failed;
  // at position 2 the last remote that worked is downloaded, or the search takes over when none
  // did.
  if (matchKeyIndex_ + 1 < matchKeys_.size()) {
    loadExactMatchRemoteForNextKey(false);
  } else if (matchKeyIndex_ > 0 && lastOKRemote_) {
    downloadRemote();
  } else {
    feedback();
  }
}

size_t MatchSession::takeInPage(Remotes& list, const Remotes& page) {
  const size_t before = list.size();
  // Equal candidates (ids equal ignoring case) hash alike.
  std::unordered_set<std::shared_ptr<MVRemote>, MVModelHash, MVModelEqual> listed(list.begin(), list.end());
  for (const auto& remote : testable(page)) {
    // A paged candidate is tested key by key from the front, so its keys have to be in order
    // before it is shown.
    putPowerKeyFirst(remote);
    // The insert tells whether the remote is new, which skips repeats within a page and across
    // pages. A list with ids A, B given a page b, C gains only C, and the result is 1.
    if (listed.insert(remote).second) list.push_back(remote);
  }
  return list.size() - before;
}

void MatchSession::pageAnswered(const std::optional<Remotes>& remotes, int64_t failedType) {
  // A failed page ends the match at once, unlike a failed test-key question, which may still go on
  // to the next key.
  if (failedType != 0) {
    feedback();
    return;
  }
  lastPageRemoteCount_ = remotes ? static_cast<uint32_t>(remotes->size()) : 0;
  // New candidates go to the end of the list, where nextRemoteIndex_ already points: after five
  // shown remotes it is 5, the first new one. A page that adds nothing ends the match, even if it
  // was full.
  if (takeInPage(matchRemoteList_, remotes.value_or(Remotes{})) > 0) {
    showNextRemote();
  } else {
    feedback();
  }
}

void MatchSession::loadExactMatchRemoteForNextKey(bool confirmed) {
  if (confirmed) {
    addMark(okMarks_, curIrMark_);
  } else {
    // Has to run before _next_key moves on below, or the key not yet tested would be listed as
    // failed.
    addKeyType(failedKeys_, matchPage_->_next_key);
  }
  // Rejected codes belong to one key and are dropped with it, while the confirmed marks and failed
  // keys grow over the whole match and go out with each further question.
  wrongMarks_.clear();
  lastPageRemoteCount_ = 0;
  lastPage2Loaded_ = false;
  matchPage_->_okMarks = okMarks_;
  matchPage_->_wrongMarks = std::nullopt;
  matchPage_->_failedKeys = Json(failedKeys_);
  ++matchKeyIndex_;
  // Callers have checked that a next key exists; at() would throw otherwise.
  matchPage_->_next_key = matchKeys_.at(matchKeyIndex_)->_key_type;
  if (auto l = listener()) l->setSpinnerVisible(true);
  askExactMatch();
}

void MatchSession::feedback() {
  // From here on verdicts are ignored and answers still under way reach no handler.
  matchMethod_ = kNoMatch;
  if (auto l = listener()) l->handOverToSearch(handOverText());
}

// ---------------------------------------------------------------- showing and testing

void MatchSession::updateTitle() {
  auto l = listener();
  if (!l) return;
  if (usableEmitter()) {
    l->updateTitle(titleText());
  } else {
    l->updateTitle(std::nullopt);
  }
}

std::string MatchSession::titleText() const {
  // Kind, brand, the candidate on show and how many there are, in the order
  // each language's table writes them.
  return platform::format(platform::localized("Match %1$@ %2$@ (%3$@/%4$@)"),
                          {MVRemoteUtil::localeMachineTypeName(machineType_, std::nullopt, std::nullopt),
                           MVDataManager::sharedManager()->brandName.value_or(std::string()),
                           std::to_string(nextRemoteIndex_), std::to_string(matchRemoteList_.size())});
}

std::string MatchSession::handOverText() const {
  // The search field's first words: kind and brand, blank-separated words in
  // the order the language names an appliance, so the words stay the
  // keyword the search matches word by word.
  return platform::format(platform::localized("%1$@ %2$@ (kind and brand searched)"),
                          {MVRemoteUtil::localeMachineTypeName(machineType_, std::nullopt, std::nullopt),
                           MVDataManager::sharedManager()->brandName.value_or(std::string())});
}

void MatchSession::showNextRemote() {
  if (nextRemoteIndex_ >= matchRemoteList_.size()) return;
  curRemote_ = matchRemoteList_[nextRemoteIndex_];
  // Raised before updateTitle() runs, so the title shows it as a number counted from 1: the first
  // of five candidates reads 1 and 5.
  ++nextRemoteIndex_;
  if (!usableEmitter()) {
    // Nothing can be tested: the first candidate is taken untested.
    lastOKRemote_ = curRemote_;
    downloadRemote();
    return;
  }
  updateTitle();
  // Only air conditioners have a state; testKey() needs it together with the key to work out the
  // codes to send.
  airState_ = machineType_ == kAirConditioner ? MVAirRemoteState::stateWithRemote(curRemote_) : nullptr;
  remoteKeyIndex_ = 0;
  const auto keys = curRemote_->keys();
  currentIrKey_ = keys && !keys->empty() ? keys->front() : nullptr;
  showKey(currentIrKey_);
}

void MatchSession::showKey(const std::shared_ptr<MVIrKey>& key) {
  // A new turn cancels the delayed enabling of the answer buttons for the key shown before, so
  // they stay off until this key has been pressed.
  ++turn_;
  judged_ = false;
  curIrMark_ = nullptr;
  if (auto l = listener()) {
    l->setAnswerButtonsEnabled(false);
    // The flag goes out with its value from before this call and is set afterwards, so each later
    // key is announced as following another.
    l->showKey(key, keyOnShow_);
  }
  keyOnShow_ = true;
}

void MatchSession::keyPressed() {
  testKey();
  // A key that has had its verdict is still on show while the next question
  // is out: it may be sent again, but takes no second verdict.
  if (judged_) return;
  std::weak_ptr<MatchSession> weak = weak_from_this();
  const uint64_t turn = turn_;
  platform::mainQueue().after(kAnswerDelayMs, [weak, turn] {
    auto self = weak.lock();
    // Not once the key has had its verdict or another key is on show.
    if (!self || self->turn_ != turn) return;
    if (auto l = self->listener()) l->setAnswerButtonsEnabled(true);
  });
}

void MatchSession::verdictTaken() {
  // Both verdicts pass through here before they act. The new turn stops a pending timer from
  // enabling the buttons again, and judged_ stays set until showKey() puts up the next key.
  ++turn_;
  judged_ = true;
  if (auto l = listener()) l->setAnswerButtonsEnabled(false);
}

void MatchSession::testKey() {
  if (!curRemote_ || !currentIrKey_) return;
  // The emitter may have gone since the key was shown; the candidate is then taken untested, as in
  // showNextRemote().
  if (!usableEmitter()) {
    lastOKRemote_ = curRemote_;
    downloadRemote();
    return;
  }
  if (auto l = listener()) l->showSending();
  const auto codes = currentIrKey_->infrareds();
  curIrMark_ = nullptr;
  // The mark comes from the key's first code alone and is kept for the verdict: keyWorked() adds
  // it to the confirmed marks, keyFailed() to the rejected ones, both in an exact match only.
  if (codes && !codes->empty() && codes->front()) {
    curIrMark_ = std::make_shared<MVMatchedIrMark>();
    curIrMark_->_key_type = currentIrKey_->_keyType;
    curIrMark_->_ir_mark = codes->front()->_ir_mark;
  }
  MVRemoteHelper* helper = MVRemoteUtil::getRemoteHelper();
  const MVRemoteHelper::Codes send = machineType_ == kAirConditioner
                                         ? helper->fetchAirRemoteInfrared(curRemote_, currentIrKey_, airState_)
                                         : helper->fetchRemoteInfrared(curRemote_, currentIrKey_);
  MVDataManager::sharedManager()->sendSignals(send);
}

// ---------------------------------------------------------------- verdicts

void MatchSession::keyWorked() {
  // The method is kNoMatch once a download or the hand-over to the search has begun, so a late tap
  // cannot start a second one.
  if (!curRemote_ || (matchMethod_ != kExactMatch && matchMethod_ != kPagedMatch)) return;
  verdictTaken();
  if (matchMethod_ == kExactMatch) {
    lastOKRemote_ = curRemote_;
    if (matchKeyIndex_ + 1 < matchKeys_.size()) {
      loadExactMatchRemoteForNextKey(true);
    } else {
      downloadRemote();
    }
  } else if (matchMethod_ == kPagedMatch) {
    lastOKRemote_ = curRemote_;
    const auto keys = curRemote_->keys();
    // A paged candidate has to pass all its keys in turn. With four keys, the first three
    // successes show positions 1, 2 and 3, and the fourth starts the download.
    if (keys && remoteKeyIndex_ + 1 < keys->size()) {
      ++remoteKeyIndex_;
      currentIrKey_ = (*keys)[remoteKeyIndex_];
      showKey(currentIrKey_);
    } else {
      downloadRemote();
    }
  }
}

void MatchSession::keyFailed() {
  if (!curRemote_ || (matchMethod_ != kExactMatch && matchMethod_ != kPagedMatch)) return;
  verdictTaken();
  if (matchMethod_ == kExactMatch) addMark(wrongMarks_, curIrMark_);
  // Candidates already received are used up before another question goes out.
  if (nextRemoteIndex_ < matchRemoteList_.size()) {
    showNextRemote();
    return;
  }
  // One short answer does not end the match. When its candidates are used up the flag is set below
  // and one more question is asked; if that answer is short too and its candidates fail, the
  // search takes over. A full answer clears the flag again.
  if (lastPageRemoteCount_ < kPageSize && lastPage2Loaded_) {
    feedback();
    return;
  }
  lastPage2Loaded_ = lastPageRemoteCount_ < kPageSize;
  if (matchMethod_ == kExactMatch) {
    // The same key again, past the rejected codes; no spinner.
    matchPage_->_okMarks = okMarks_;
    matchPage_->_failedKeys = Json(failedKeys_);
    matchPage_->_wrongMarks = wrongMarks_;
    askExactMatch();
  } else {
    ++matchPage_->_page_index;
    if (auto l = listener()) l->setSpinnerVisible(true);
    askPage();
  }
}

// ---------------------------------------------------------------- adding the remote found

void MatchSession::downloadPressed() {
  // There is nothing to offer until some candidate has been accepted.
  if (!lastOKRemote_) return;
  if (auto l = listener()) l->askAllKeysWork();
}

void MatchSession::allKeysWorkAnswered(bool yes) {
  if (yes) downloadRemote();
}

void MatchSession::downloadRemote() {
  // The match is over even if the download fails, but lastOKRemote_ is kept, so downloadPressed()
  // can still lead to another try.
  matchMethod_ = kNoMatch;
  if (!lastOKRemote_) return;
  auto l = listener();
  const std::string id = lastOKRemote_->_id.value_or(std::string());
  if (id.empty()) {
    say(platform::localized("Download remote failed"), kToastSeconds);
    return;
  }
  // The remote is looked for in three places in order: in the current scene, where nothing needs
  // linking; in the store, where it is only linked; and at last by a request, after which it is
  // stored and linked.
  if (FoundRemoteAdder::findInCurrentScene(id)) {
    // Another untested remote cannot give way to one that is in the scene already, so this is
    // refused. Without an untested remote the replacement below succeeds at once and the user
    // returns to the root.
    if (notAudioRemote_ && !MVRemoteUtil::equalsIgnoringCase(notAudioRemote_->_id.value_or(std::string()), id)) {
      say(platform::localized("The remote had added to current scene"), kToastSeconds);
      return;
    }
    // The remote to replace is the one found: it only leaves the untested
    // list, or the user stays here, told why.
    if (!FoundRemoteAdder::replaceUntested(notAudioRemote_, id)) {
      showRefusal();
      return;
    }
    notAudioRemote_ = nullptr;
    if (l) l->returnToRoot();
    return;
  }
  if (auto stored = MVDataManager::sharedManager()->getRemote(id)) {
    addFoundRemote(stored, false);
    return;
  }
  // Shown before the request goes out, because the answer may come within the call and hide it
  // again.
  if (l) l->setSpinnerVisible(true);
  std::weak_ptr<MatchSession> weak = weak_from_this();
  requests_->downloadRemote(id, getCurrentUserId(),
                            [weak](const std::shared_ptr<MVRemote>& remote, int64_t failedType) {
                              // A success is handled directly in the completion, possibly before
                              // the request call returns, so no step of this method may follow the
                              // call.
                              if (failedType == 0 && remote) {
                                if (auto self = weak.lock()) self->remoteDownloaded(remote);
                                return;
                              }
                              platform::mainQueue().async([weak] {
                                if (auto self = weak.lock())
                                  self->say(platform::localized("Download remote failed"), kToastSeconds);
                              });
                            });
}

void MatchSession::remoteDownloaded(const std::shared_ptr<MVRemote>& remote) {
  auto l = listener();
  if (l) l->setSpinnerVisible(false);
  // Nothing is stored before the name is given: the remote is stored whole,
  // with its scene link, in one go.
  if (FoundRemoteAdder::needsModelName(remote)) {
    // The remote is held only in memory until modelNameEntered() takes it.
    awaitingName_ = remote;
    if (l) l->askModelName(FoundRemoteAdder::kDefaultModelName);
    return;
  }
  addFoundRemote(remote, true);
}

void MatchSession::modelNameEntered(const std::string& text) {
  if (!awaitingName_) return;
  // Moved out first, so a second entry finds nothing waiting and cannot add the remote twice.
  auto remote = std::move(awaitingName_);
  awaitingName_ = nullptr;
  FoundRemoteAdder::nameModel(remote, text);
  addFoundRemote(remote, true);
}

void MatchSession::addFoundRemote(const std::shared_ptr<MVRemote>& remote, bool storeToo) {
  // The untested remote gives way to the remote found in the same
  // transaction: both or neither.
  const bool added = MVDataManager::sharedManager()->runInTransaction([&] {
    // The order matters: the untested remote is given up only after the found one is linked, and a
    // failure of the first step skips the second.
    return (storeToo ? FoundRemoteAdder::storeAndLink(remote) : FoundRemoteAdder::link(remote)) &&
           FoundRemoteAdder::replaceUntested(notAudioRemote_, remote->_id.value_or(std::string()));
  });
  if (!added) {
    // Nothing was stored: the user stays here, told why, and may try again.
    showRefusal();
    return;
  }
  // Cleared only after success; after a refusal it stays, so another try still replaces the
  // untested remote.
  notAudioRemote_ = nullptr;
  if (auto l = listener()) l->returnToRoot();
}

void MatchSession::showRefusal() {
  say(MVDataManager::sharedManager()->lastWriteFaultText(), MVDataManager::kToastSeconds);
}

void MatchSession::say(const std::string& text, double seconds) {
  if (auto l = listener()) {
    // Each message also ends the wait on screen, so a failed download needs no separate step to
    // hide the spinner.
    l->setSpinnerVisible(false);
    l->showToast(text, seconds);
  }
}
