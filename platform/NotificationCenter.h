// SPDX-License-Identifier: GPL-3.0-or-later
// In-process notifications: named broadcasts delivered to registered observers.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A broadcast: its name, the object it is about and extra values by key.
// Records travel as std::shared_ptr of their interface type and JSON values as
// Json; the typed getters give nothing when the stored type differs exactly.
struct Notification {
  std::string name;
  std::any object;
  std::map<std::string, std::any> userInfo;

  template <class T>
  std::optional<T> get(const std::string& key) const {
    auto it = userInfo.find(key);
    if (it == userInfo.end()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&it->second)) return *value;
    return std::nullopt;
  }

  template <class T>
  std::optional<T> objectAs() const {
    if (const T* value = std::any_cast<T>(&object)) return *value;
    return std::nullopt;
  }
};

using ObserverId = uint64_t;

// Delivery is synchronous on the posting thread, in registration order, with
// the registry unlocked, so callbacks may add and remove observers and post.
// An observer removed during a post is not called after its removal; one added
// during a post does not receive that post. Work on other threads goes through
// the main queue before posting. An exception thrown by a callback is caught
// and reported on stderr; the remaining observers still run.
class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();
  // Removes every observer of the default centre.
  static void resetForTesting();

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Observes notifications called `name`; the empty name observes every
  // notification. `owner` only groups observers for removal and may be null.
  // Ids are never reused.
  ObserverId addObserver(const void* owner, const std::string& name,
                         std::function<void(const Notification&)> callback);
  void removeObserver(ObserverId id);
  // Every observer of `owner` (a null owner removes nothing).
  void removeObserver(const void* owner);
  // The observers of `owner` registered for `name`; the empty name removes all
  // of the owner's observers.
  void removeObserver(const void* owner, const std::string& name);

  void post(const std::string& name, std::any object = {}, std::map<std::string, std::any> userInfo = {});
  void post(const Notification& notification);

  size_t observerCount() const;

 private:
  struct Observer {
    ObserverId id;
    const void* owner;
    std::string name;
    std::shared_ptr<std::function<void(const Notification&)>> callback;
    std::shared_ptr<std::atomic<bool>> active;
  };

  void removeWhere(const std::function<bool(const Observer&)>& match);

  mutable std::mutex mutex_;
  std::vector<Observer> observers_;
  ObserverId nextId_ = 1;
};

}  // namespace platform
