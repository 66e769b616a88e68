// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVDoVavUtil.h"

#include <mutex>
#include <random>

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

// Keeps the service's notices as JSON arrays in the user defaults and answers questions about
// them. Saving splits a fetched list over two keys, and the banner key is read through
// getAllNoticeMessageOfType, on which both the random pick and the deletion build. That read can
// also write, because it drops what is no longer active by the current clock. Buy records live
// under their own key and are not checked for activity. The random pick takes its numbers from
// draw(), which a caller can replace.
void MVDoVavUtil::saveNoticeMessage(const std::vector<std::shared_ptr<MVNoticeMessage>>& notices) {
  const Date now = platform::currentClock()->now();
  Json banners = Json::array();
  Json buys = Json::array();
  for (const auto& notice : notices) {
    if (!notice) continue;
    if (notice->_type == 0) {
      buys.push_back(notice->toJsonObject());
    } else if (notice->isActive(now)) {
      banners.push_back(notice->toJsonObject());
    }
  }
  if (banners.empty() && buys.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  // Both lists go into one write, and an empty list leaves its key out, so the stored list under
  // that key stays as it was.
  Json values = Json::object();
  if (!banners.empty()) values[kNoticeKey] = banners;
  if (!buys.empty()) values[kBuyKey] = buys;
  if (!defaults.setValues(values)) {
    // Silence is right: the service's notices, fetched again at the next start.
  }
}

namespace {

std::mutex drawMutex;
MVDoVavUtil::DrawSource drawSource;

int draw() {
  {
    std::lock_guard lock(drawMutex);
    // The source runs with drawMutex held, so it must not call setDrawSource, which takes the same
    // mutex.
    if (drawSource) return drawSource();
  }
  static std::mt19937 generator{std::random_device{}()};
  // Initialising the static generator is thread-safe by the language, but drawing from it changes
  // its state, hence a lock of its own.
  static std::mutex generatorMutex;
  std::lock_guard lock(generatorMutex);
  return std::uniform_int_distribution<int>(0, 99)(generator);
}

}  // namespace

void MVDoVavUtil::setDrawSource(DrawSource source) {
  std::lock_guard lock(drawMutex);
  drawSource = std::move(source);
}

std::vector<std::shared_ptr<MVNoticeMessage>> MVDoVavUtil::getAllNoticeMessageOfType(int32_t type) {
  std::vector<std::shared_ptr<MVNoticeMessage>> result;
  auto& defaults = platform::UserDefaults::standard();
  const auto stored = defaults.arrayForKey(kNoticeKey);
  if (!stored || stored->empty()) return result;
  const Date now = platform::currentClock()->now();
  Json kept = Json::array();
  for (const auto& item : *stored) {
    if (!item.is_object()) continue;
    auto notice = MVNoticeMessage::objectWithDictionary(item);
    if (!notice->isActive(now)) continue;
    // The stored JSON is kept as it was read, before the type filter, so pruning on behalf of one
    // type does not lose active notices of the others. Entries marked deleted stay as well, until
    // they are no longer active.
    kept.push_back(item);
    if (notice->_type == type && !notice->_deleted) result.push_back(std::move(notice));
  }
  // Writes only when at least one entry was dropped, so an ordinary read leaves the defaults
  // alone.
  if (kept.size() < stored->size()) {
    if (!defaults.setArray(kNoticeKey, kept)) {
      // Silence is right: expired notices, dropped again at the next reading.
    }
  }
  return result;
}

std::shared_ptr<MVNoticeMessage> MVDoVavUtil::getRandomNoticeMessageOfType(int32_t type) {
  const auto candidates = getAllNoticeMessageOfType(type);
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return candidates.front();
  double total = 0;
  for (const auto& c : candidates) total += c->_level;
  // Without a positive total no draw could ever accept; only positive
  // weights can be picked.
  if (!(total > 0)) return nullptr;
  bool anyPositive = false;
  for (const auto& c : candidates) anyPositive = anyPositive || c->_level > 0;
  if (!anyPositive) return nullptr;
  // Scales the levels to shares of 100: levels 1 and 3 give a scale of 25 and limits of 25 and 75,
  // so the first is accepted on draws 0-24 and the second on 0-74.
  const double scale = 100.0 / total;
  // The loop ends only by an acceptance. A replaced draw source must therefore answer low enough
  // at some point: with levels 1 and 3, one that keeps answering 99 would never let it finish. A
  // level of 0 or less is never accepted, as no draw is below its limit.
  for (size_t i = 0;; i = (i + 1) % candidates.size()) {
    if (draw() < scale * candidates[i]->_level) return candidates[i];
  }
}

void MVDoVavUtil::deleteNoticeMessage(const std::shared_ptr<MVNoticeMessage>& notice) {
  if (!notice) return;
  const auto candidates = getAllNoticeMessageOfType(notice->_type);
  Json collected = Json::array();
  for (const auto& c : candidates) {
    // Both ids must be present; a notice without an id matches nothing.
    if (c->_id && notice->_id && *c->_id == *notice->_id) c->_deleted = true;
    collected.push_back(c->toJsonObject());
  }
  if (collected.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.setArray(kNoticeKey, collected)) {
    // Silence is right: the service's notices, fetched again at the next start.
  }
}

std::shared_ptr<MVNoticeMessage> MVDoVavUtil::getNoticeMessageH5Buy(int32_t product) {
  const auto stored = platform::UserDefaults::standard().arrayForKey(kBuyKey);
  if (!stored) return nullptr;
  const std::string id = std::to_string(product);
  std::shared_ptr<MVNoticeMessage> found;
  for (const auto& item : *stored) {
    if (!item.is_object()) continue;
    auto notice = MVNoticeMessage::objectWithDictionary(item);
    // The loop runs on after a match, so the last of several records with the same id wins. Ids
    // compare as text: product 2 matches "2" but not "02".
    if (notice && notice->_type == 0 && notice->_id == id) found = notice;
  }
  return found;
}
