// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Types.h"

namespace platform {
namespace {

// Checks how a notification center delivers posts: which observers a post reaches and in what
// order, what payload they can read, and what happens when observers are added, removed or throw
// while a post is running. The fixture holds a center and a log; observers append labels to the
// log, which is then compared with the expected calls. Record and its derived type serve as a
// polymorphic payload for the typed lookups. The final test works on the shared default center and
// resets it.
struct Record {
  virtual ~Record() = default;
  virtual std::string title() const = 0;
};

struct Remote : Record {
  std::string title() const override { return "living-room TV"; }
};

class NotificationCenterTest : public ::testing::Test {
 protected:
  // Registers an observer that notes `label` in the log.
  ObserverId observe(const void* owner, const std::string& name, const std::string& label) {
    // The label is captured by value because the caller's string may be a temporary that is gone
    // by the time a post runs the observer.
    return center.addObserver(owner, name, [this, label](const Notification&) { log.push_back(label); });
  }

  NotificationCenter center;
  std::vector<std::string> log;
  const int ownerA = 0, ownerB = 0;  // their addresses identify two owners
};

TEST_F(NotificationCenterTest, PostReachesMatchingObserversInRegistrationOrder) {
  observe(&ownerA, "changed", "A changed");
  // An empty name matches posts of every name, which is why this observer alone answers
  // "unobserved" below.
  observe(&ownerB, "", "B any");
  observe(&ownerB, "other", "B other");
  observe(&ownerA, "changed", "A changed again");

  center.post("changed");
  EXPECT_EQ(log, (std::vector<std::string>{"A changed", "B any", "A changed again"}));
  log.clear();
  center.post("unobserved");
  EXPECT_EQ(log, std::vector<std::string>{"B any"});
}

TEST_F(NotificationCenterTest, NotificationCarriesObjectAndTypedUserInfo) {
  std::optional<Notification> received;
  center.addObserver(&ownerA, "saved", [&](const Notification& n) { received = n; });

  // Declared through the base type on purpose: lookups match the exact stored type, so asking for
  // a pointer to the derived type finds nothing, even though the object is one.
  std::shared_ptr<Record> record = std::make_shared<Remote>();
  const Json payload = {{"id", 7}, {"keys", {"power", "mute"}}};
  center.post("saved", record, {{"json", payload}, {"record", record}, {"count", 3}});

  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->name, "saved");
  ASSERT_TRUE(received->objectAs<std::shared_ptr<Record>>().has_value());
  EXPECT_EQ(received->objectAs<std::shared_ptr<Record>>()->get(), record.get());
  EXPECT_EQ(received->get<Json>("json"), payload);
  EXPECT_EQ((*received->get<std::shared_ptr<Record>>("record"))->title(), "living-room TV");
  EXPECT_EQ(received->get<int>("count"), 3);

  // A different type, or a missing key, gives nothing.
  EXPECT_EQ(received->get<std::string>("json"), std::nullopt);
  // The value 3 was stored as an int, and no numeric conversion is tried, so a long is not found.
  EXPECT_EQ(received->get<long>("count"), std::nullopt);
  EXPECT_FALSE(received->get<std::shared_ptr<Remote>>("record").has_value());
  EXPECT_EQ(received->get<int>("missing"), std::nullopt);
  EXPECT_EQ(received->objectAs<int>(), std::nullopt);
}

TEST_F(NotificationCenterTest, RemovalByIdOwnerOrOwnerAndName) {
  struct Case {
    const char* what;
    std::function<void(NotificationCenter&, ObserverId firstId, const void* a)> remove;
    std::vector<std::string> stillCalled;
  };
  // Removing by owner and "n1" takes only the registration made under that name; "A any" stays
  // although it also answers "n1" posts. An empty name in a removal covers all of the owner's
  // registrations, the same as giving the owner alone.
  const std::vector<Case> cases = {
      {"by id", [](NotificationCenter& c, ObserverId id, const void*) { c.removeObserver(id); },
       {"A any", "A n2", "B n1"}},
      {"by owner", [](NotificationCenter& c, ObserverId, const void* a) { c.removeObserver(a); }, {"B n1"}},
      {"by owner and name", [](NotificationCenter& c, ObserverId, const void* a) { c.removeObserver(a, "n1"); },
       {"A any", "A n2", "B n1"}},
      {"by owner and the empty name", [](NotificationCenter& c, ObserverId, const void* a) { c.removeObserver(a, ""); },
       {"B n1"}},
      {"null owner removes nothing", [](NotificationCenter& c, ObserverId, const void*) { c.removeObserver(nullptr); },
       {"A n1", "A any", "A n2", "B n1"}},
      {"unknown id", [](NotificationCenter& c, ObserverId, const void*) { c.removeObserver(ObserverId{999999}); },
       {"A n1", "A any", "A n2", "B n1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotificationCenter local;
    std::vector<std::string> calls;
    auto add = [&](const void* owner, const std::string& name, const std::string& label) {
      return local.addObserver(owner, name, [&calls, label](const Notification&) { calls.push_back(label); });
    };
    const ObserverId first = add(&ownerA, "n1", "A n1");
    add(&ownerA, "", "A any");
    add(&ownerA, "n2", "A n2");
    add(&ownerB, "n1", "B n1");

    // For the "by id" case the two posts log "A any", "B n1", "A any", "A n2"; without repeats and
    // sorted, that is "A any", "A n2", "B n1".
    c.remove(local, first, &ownerA);
    local.post("n1");
    local.post("n2");
    // "A any" answers both posts; keep each label once for the comparison.
    std::vector<std::string> unique;
    for (const auto& label : calls)
      if (std::find(unique.begin(), unique.end(), label) == unique.end()) unique.push_back(label);
    std::sort(unique.begin(), unique.end());
    std::vector<std::string> expected = c.stillCalled;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unique, expected);
  }
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
  // Both ids are captured by reference, since they are known only after registration; the observer
  // reads them when the post runs, by which time they are set.
  ObserverId later = 0;
  ObserverId self = 0;
  self = center.addObserver(&ownerA, "n", [&](const Notification&) {
    log.push_back("remover");
    center.removeObserver(later);
    center.removeObserver(self);
  });
  later = observe(&ownerB, "n", "removed before its turn");
  observe(&ownerB, "n", "last");

  center.post("n");
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "last"}));
  log.clear();
  center.post("n");
  EXPECT_EQ(log, std::vector<std::string>{"last"});
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostSeesOnlyLaterPosts) {
  // Without this flag the second post would register another newcomer. As it is, the second post
  // adds one "adder" and one "newcomer" to the log.
  bool added = false;
  center.addObserver(&ownerA, "n", [&](const Notification&) {
    log.push_back("adder");
    if (!added) {
      added = true;
      observe(&ownerB, "n", "newcomer");
    }
  });
  center.post("n");
  EXPECT_EQ(log, std::vector<std::string>{"adder"});
  center.post("n");
  EXPECT_EQ(log, (std::vector<std::string>{"adder", "adder", "newcomer"}));
}

TEST_F(NotificationCenterTest, ObserversMayPostAndThrowWithoutHarm) {
  center.addObserver(&ownerA, "outer", [&](const Notification&) {
    log.push_back("outer");
    // The nested post finishes before the outer one moves on, so "inner" is logged ahead of the
    // remaining "outer" observers.
    center.post("inner");
  });
  observe(&ownerA, "inner", "inner");
  center.addObserver(&ownerA, "outer", [](const Notification&) { throw std::runtime_error("observer failed"); });
  observe(&ownerB, "outer", "after the throw");

  center.post("outer");
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "after the throw"}));
}

TEST_F(NotificationCenterTest, PostsAndRemovalsFromSeveralThreadsAreSafe) {
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // Each pass registers, posts and removes its own observer, so 4 threads of 500 passes give
        // at least 2000 calls. The total can be higher, because a post may also reach observers
        // that other threads have registered at that moment.
        const ObserverId id = center.addObserver(&ownerA, "n", [&](const Notification&) { ++calls; });
        center.post("n", t, {{"i", i}});
        center.removeObserver(id);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_GE(calls.load(), 2000) << "each thread's post reaches at least its own observer";
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST(DefaultNotificationCenter, ResetForTestingDropsEveryObserver) {
  int calls = 0;
  // The observer holds a reference to a local counter, so it must be dropped from the shared
  // center before this test returns.
  NotificationCenter::defaultCenter().addObserver(nullptr, "n", [&](const Notification&) { ++calls; });
  NotificationCenter::defaultCenter().post("n");
  EXPECT_EQ(calls, 1);
  NotificationCenter::resetForTesting();
  NotificationCenter::defaultCenter().post("n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), 0u);
}

}  // namespace
}  // namespace platform
