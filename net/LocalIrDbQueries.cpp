// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/LocalIrDbQueries.h"

// Forwards each query to the built-in database facade and turns a missing facade or an exception
// into that query's own "no answer": nullptr, nullopt or 0. The facade is fetched through db()
// inside the guarded block, so a failure while obtaining it is covered too. Each path of the macro
// returns, which is why the methods below need no return of their own.
MVLocalIrDb* MVLocalIrDbQueries::db() const { return db_ ? db_ : MVLocalIrDb::getIrDb(); }

// The facade does not throw, but a query must never take the client down
// with it: anything escaping counts as "no answer".
#define MV_ASK(expr, none)  \
  try {                     \
    auto* facade = db();    \
    if (!facade) return none; \
    return facade->expr;    \
  } catch (...) {           \
    return none;            \
  }

std::shared_ptr<MVRemote> MVLocalIrDbQueries::downloadReomte(const std::optional<std::string>& remoteId,
                                                             const std::optional<std::string>& userId, int language) {
  MV_ASK(downloadReomte(remoteId, userId, language), nullptr)
}

std::optional<MVSearchCount> MVLocalIrDbQueries::getKeywordSearchCount(const MVSearchPageInfo& info, bool force) {
  // The facade takes the page info by address; the caller's object has to live only until this
  // call returns.
  MV_ASK(getKeywordSearchCount(&info, force), std::nullopt)
}

LocalIrDbQueries::Remotes MVLocalIrDbQueries::getKeywordSearchRemotes(const MVSearchPageInfo& info, bool force) {
  MV_ASK(getKeywordSearchRemotes(&info, force), std::nullopt)
}

LocalIrDbQueries::Remotes MVLocalIrDbQueries::getMatchRemotes(const MVMatchPageInfo& info, bool force) {
  MV_ASK(getMatchRemotes(&info, force), std::nullopt)
}

LocalIrDbQueries::Remotes MVLocalIrDbQueries::getExactMatchRemotes(const MVExactMatchPageInfo& info, bool force) {
  MV_ASK(getExactMatchRemotes(&info, force), std::nullopt)
}

// A failure also answers 0, so the caller cannot tell "no matches" from "no database" here, unlike
// the queries that answer nullopt.
int MVLocalIrDbQueries::getModelSearchCount(const MVMatchPageInfo& info, bool force) {
  MV_ASK(getModelSearchCount(&info, force), 0)
}

LocalIrDbQueries::Remotes MVLocalIrDbQueries::getModelSearchRemotes(const MVMatchPageInfo& info, bool force) {
  MV_ASK(getModelSearchRemotes(&info, force), std::nullopt)
}

LocalIrDbQueries::Remotes MVLocalIrDbQueries::getNoScreenAirRemotes(const std::optional<std::string>& brandNumber) {
  MV_ASK(getNoScreenAirRemotes(brandNumber), std::nullopt)
}

#undef MV_ASK
