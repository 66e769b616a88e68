// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the built-in code database the web client's fallbacks use,
// behind a narrow interface so that tests can script its answers.
//
// The fallbacks always ask with `force` set: they act as if there were no
// network, whatever the reachability says. A missing or empty answer is
// never an error: the caller falls through to the server or to the failure
// it would have reported anyway.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVSearchPageInfo.h"
#include "irengine/MVLocalIrDb.h"
#include "model/MVRemote.h"

class LocalIrDbQueries {
 public:
  using Remotes = std::optional<std::vector<std::shared_ptr<MVRemote>>>;

  virtual ~LocalIrDbQueries() = default;

  // A complete remote of the built-in tables; nullptr when it has none.
  virtual std::shared_ptr<MVRemote> downloadReomte(const std::optional<std::string>& remoteId,
                                                   const std::optional<std::string>& userId, int language) = 0;
  virtual std::optional<MVSearchCount> getKeywordSearchCount(const MVSearchPageInfo& info, bool force) = 0;
  virtual Remotes getKeywordSearchRemotes(const MVSearchPageInfo& info, bool force) = 0;
  virtual Remotes getMatchRemotes(const MVMatchPageInfo& info, bool force) = 0;
  virtual Remotes getExactMatchRemotes(const MVExactMatchPageInfo& info, bool force) = 0;
  virtual int getModelSearchCount(const MVMatchPageInfo& info, bool force) = 0;
  virtual Remotes getModelSearchRemotes(const MVMatchPageInfo& info, bool force) = 0;
  virtual Remotes getNoScreenAirRemotes(const std::optional<std::string>& brandNumber) = 0;
};

// The queries answered by the built-in database facade. Without a facade of
// its own it uses the shared one (MVLocalIrDb::getIrDb()), looked up at each
// call.
class MVLocalIrDbQueries final : public LocalIrDbQueries {
 public:
  explicit MVLocalIrDbQueries(MVLocalIrDb* db = nullptr) : db_(db) {}

  std::shared_ptr<MVRemote> downloadReomte(const std::optional<std::string>& remoteId,
                                           const std::optional<std::string>& userId, int language) override;
  std::optional<MVSearchCount> getKeywordSearchCount(const MVSearchPageInfo& info, bool force) override;
  Remotes getKeywordSearchRemotes(const MVSearchPageInfo& info, bool force) override;
  Remotes getMatchRemotes(const MVMatchPageInfo& info, bool force) override;
  Remotes getExactMatchRemotes(const MVExactMatchPageInfo& info, bool force) override;
  int getModelSearchCount(const MVMatchPageInfo& info, bool force) override;
  Remotes getModelSearchRemotes(const MVMatchPageInfo& info, bool force) override;
  Remotes getNoScreenAirRemotes(const std::optional<std::string>& brandNumber) override;

 private:
  MVLocalIrDb* db() const;

  MVLocalIrDb* db_;
};
