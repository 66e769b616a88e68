// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NotificationCenter.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

// Delivers named notifications to registered callbacks in two phases. A post collects the matching
// callbacks and their active flags under the mutex, then runs them after releasing it, so a
// callback can re-enter the centre without deadlock. Removals go through one filter that clears
// the flag as it drops the entry, which is how a post already under way learns to skip it. The
// default centre is a function-local static, built on first use.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::resetForTesting() {
  defaultCenter().removeWhere([](const Observer&) { return true; });
}

ObserverId NotificationCenter::addObserver(const void* owner, const std::string& name,
                                           std::function<void(const Notification&)> callback) {
  // The id 0 is a placeholder; the real one is assigned under the lock, so ids rise in list order.
  Observer observer{0, owner, name,
                    std::make_shared<std::function<void(const Notification&)>>(std::move(callback)),
                    std::make_shared<std::atomic<bool>>(true)};
  std::lock_guard<std::mutex> lock(mutex_);
  observer.id = nextId_++;
  observers_.push_back(std::move(observer));
  return observers_.back().id;
}

// The predicate runs with the mutex held, so it must not call back into the centre.
void NotificationCenter::removeWhere(const std::function<bool(const Observer&)>& match) {
  std::vector<Observer> removed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Observer> kept;
    kept.reserve(observers_.size());
    for (Observer& observer : observers_) {
      if (match(observer)) {
        // The flag is cleared before the move, which leaves observer.active null; targets
        // collected by a running post share this flag.
        observer.active->store(false);
        removed.push_back(std::move(observer));
      } else {
        kept.push_back(std::move(observer));
      }
    }
    observers_.swap(kept);
  }
  // Callbacks (and what they captured) are released outside the lock.
}

void NotificationCenter::removeObserver(ObserverId id) {
  removeWhere([id](const Observer& o) { return o.id == id; });
}

void NotificationCenter::removeObserver(const void* owner) {
  // Observers registered without an owner hold null too, so matching on it would remove them all.
  if (owner == nullptr) return;
  removeWhere([owner](const Observer& o) { return o.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  if (owner == nullptr) return;
  removeWhere([owner, &name](const Observer& o) { return o.owner == owner && (name.empty() || o.name == name); });
}

void NotificationCenter::post(const std::string& name, std::any object, std::map<std::string, std::any> userInfo) {
  Notification notification{name, std::move(object), std::move(userInfo)};
  post(notification);
}

void NotificationCenter::post(const Notification& notification) {
  struct Target {
    std::shared_ptr<std::function<void(const Notification&)>> callback;
    std::shared_ptr<std::atomic<bool>> active;
  };
  // Shared ownership keeps a callback alive while it runs, even if it removes its own observer.
  std::vector<Target> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Observer& observer : observers_)
      if (observer.name.empty() || observer.name == notification.name)
        targets.push_back({observer.callback, observer.active});
  }
  for (const Target& target : targets) {
    if (!target.active->load()) continue;  // removed by an earlier callback
    // Invoking an empty std::function would throw std::bad_function_call, so such an observer is
    // passed over silently.
    if (!target.callback || !*target.callback) continue;
    try {
      (*target.callback)(notification);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "notification %s: observer threw: %s\n", notification.name.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "notification %s: observer threw an unknown exception\n", notification.name.c_str());
    }
  }
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return observers_.size();
}

}  // namespace platform
