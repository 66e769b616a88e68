// SPDX-License-Identifier: GPL-3.0-or-later
// The facade of the built-in code database: offline download, test keys,
// keyword and model search, match and exact match, all answered from the
// read-only tables (MVLocalIrDbLookups.h). The list operations share one
// query state that lives until `close`.
//
// Every operation runs on the main thread except `getIrDb` and `close`.
// Nothing throws; failures give nil (an absent value), 0 or an empty list.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVMatchedIrMark.h"
#include "finding/MVSearchPageInfo.h"
#include "irengine/LocDbRecords.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "model/air_state.h"

// The answer of a keyword count: matching remotes, and the length in
// characters of the keyword that produced them (0 when none).
struct MVSearchCount {
  int32_t count = 0;
  int32_t degree = 0;
};

// Pairs of ints (key type, mark) handed to the exact match.
struct DynArrayI32 {
  int32_t capacity = 0;
  int32_t count = 0;  // ints, two per pair
  std::vector<int32_t> ints;
};

class MVLocalIrDb {
 public:
  using Remotes = std::optional<std::vector<std::shared_ptr<MVRemote>>>;
  using Keys = std::optional<std::vector<std::shared_ptr<MVIrKey>>>;
  using LocRemotes = std::vector<std::shared_ptr<LocDbRemote>>;

  MVLocalIrDb();  // clears the keyword memory
  ~MVLocalIrDb();  // closes the query state
  MVLocalIrDb(const MVLocalIrDb&) = delete;
  MVLocalIrDb& operator=(const MVLocalIrDb&) = delete;

  // The one shared instance, made once (safe against concurrent first calls).
  static MVLocalIrDb* getIrDb();

  // ---- download and test keys
  std::shared_ptr<MVRemote> downloadReomte(const std::optional<std::string>& remoteId,
                                           const std::optional<std::string>& userId, int language);
  Keys getTestKeys(const std::optional<std::string>& remoteId);
  Remotes getNoScreenAirRemotes(const std::optional<std::string>& brandNumber);
  Remotes convertMatchRemotes(const LocRemotes* remotes, bool withKey);

  // ---- keyword and model search (force: act as if there were no network)
  std::optional<MVSearchCount> getKeywordSearchCount(const MVSearchPageInfo* info, bool force = false);
  int getKeywordSearchCount0(const MVSearchPageInfo* info, bool force);
  // The names the screens give each kind in the interface language (the
  // match title and its hand-over to the search), case-folded, one a line,
  // by machine type: the keyword search finds a kind by them too.
  static std::vector<std::string> interfaceKindNames();
  Remotes getKeywordSearchRemotes(const MVSearchPageInfo* info, bool force = false);
  int prepareKeywordSerach(const std::string& keyword, int language, bool force);
  // The same with the keyword's words (its word-boundary pieces that are not
  // blank) already read.
  int prepareKeywordSerach(const std::vector<std::string_view>& words, int language, bool force);
  int getModelSearchCount(const MVMatchPageInfo* info, bool force = false);
  Remotes getModelSearchRemotes(const MVMatchPageInfo* info, bool force = false);

  const std::optional<std::string>& prevSearchString() const { return prevSearchString_; }
  void setPrevSearchString(std::optional<std::string> s) { prevSearchString_ = std::move(s); }
  const std::optional<std::string>& prevResultString() const { return prevResultString_; }
  void setPrevResultString(std::optional<std::string> s) { prevResultString_ = std::move(s); }
  int prevSearchCount() const { return prevSearchCount_; }
  void setPrevSearchCount(int c) { prevSearchCount_ = c; }

  // ---- air-conditioner codes and protocols
  // The code of an air-conditioner state: key type = the state's current key,
  // functionType -9999, remarks "", freq = the protocol's carrier (0 when it
  // names none), a fresh id; no bytes when the protocol gives no code. nil
  // without a state.
  std::shared_ptr<MVInfrared> getAirCode(const ir::air_state* state);
  // The protocol name of a code blob (air-conditioner templates for machine
  // type 2, general templates otherwise); "" when nothing is recognised.
  std::string getIRPName(const std::optional<Bytes>& blob, int machineType);
  // Whether the remote id's air-conditioner protocol has one power toggle.
  bool isAirRemoteSinglePower(const std::optional<std::string>& remoteId);
  // Bit n set: the remote's protocol knows mode n; 0 without a protocol.
  uint32_t getAirRemoteModeMask(const std::optional<std::string>& remoteId);
  // The protocol name of an air-conditioner code blob, followed by the ids of
  // the brand's remotes whose protocol sends it; nil when nothing is
  // recognised.
  std::optional<std::vector<std::string>> getAirIRPNameAndRemotes(const std::optional<Bytes>& blob,
                                                                  const std::optional<std::string>& brandNumber);
  // Gives the two codes of a toggling key their two forms and the remarks
  // "A" and "B", so that presses alternate between them. Air conditioners
  // and remotes whose toggling cannot be told are left as they are.
  void fixRemoteIrCode(const std::shared_ptr<MVRemote>& remote);

  // The air-conditioner protocol of a remote id of the tables in use, or 0.
  static int airProtocolOfRemoteId(const std::optional<std::string>& remoteId);
  // The mode mask of a protocol id (0 for 0 and below).
  static uint32_t airModeMask(int protocol);

  // ---- match and exact match
  int getMatchCount(const MVMatchPageInfo* info, bool force = false);
  Remotes getMatchRemotes(const MVMatchPageInfo* info, bool force = false);
  Remotes getExactMatchRemotes(const MVExactMatchPageInfo* info, bool force = false);
  // flag 1 match, 2 model search
  int prepareMatch(const MVMatchPageInfo* info, int flag, bool force);
  int prepareExactMatch(const MVExactMatchPageInfo* info, bool force);
  static void copyMarks(DynArrayI32& out, const std::optional<std::vector<std::shared_ptr<MVMatchedIrMark>>>& marks);
  // One page of the current query state.
  Remotes getMatchRemotes(int pageIndex, int pageSize, bool withKey);

  // Ends the query state (and resets the keyword memory).
  void close();
  // Keyword memory: nothing remembered, count 0.
  void reset();

  // The query state's mode (0 none, 1 match, 2 exact match, 3 keyword, 4
  // model search) and whether it holds a prepared query; for tests.
  int queryMode() const;
  bool queryOpen() const;

 private:
  struct State;
  std::shared_ptr<MVRemote> downloadSpecial(const std::string& remoteId, int language);
  std::shared_ptr<MVRemote> convertDownloaded(const LocDbRemote& remote, bool airDefaults);
  std::shared_ptr<LocDbRemote> pageItemRemote(size_t item, bool& skip);
  void dropMatchState();
  void dropExactState();
  void dropKeywordHits();
  int brandSelection(int matchType, int machineType, int language, const std::vector<std::string>& numbers);

  mutable std::recursive_mutex lock_;
  std::unique_ptr<State> state_;
  // The keyword memory: the keyword last searched (trimmed, a-z
  // upper-cased), the keyword it settled on (none where it found nothing)
  // and its count. It answers those two keywords only.
  std::optional<std::string> prevSearchString_;
  std::optional<std::string> prevResultString_;
  int prevSearchCount_ = 0;
};
