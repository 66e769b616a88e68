// SPDX-License-Identifier: GPL-3.0-or-later
// The air-conditioner state store over the user defaults.
#include "StoreFixture.h"
#include "platform/Bundle.h"

namespace store_test {
namespace {

using AirStateTest = StoreTest;

// The empty map is checked before the first get, because asking for an unknown id adds an entry
// with the defaults (26 degrees, power off). The second get must return that same object, so
// changes made through one pointer are seen by every holder. No id at all gives null.
TEST_F(AirStateTest, AFirstLaunchGivesDefaultStates) {
  auto states = MVAirRemoteStateManager::sharedManager();
  EXPECT_TRUE(states->stateMap().empty());
  auto state = states->getAirRemoteState(std::string("unknown-remote"));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->_power, 0);
  EXPECT_EQ(state->_mode, 0);
  EXPECT_EQ(state->_temp, 26);
  EXPECT_EQ(state->_wind_mask, 0);
  EXPECT_EQ(state->_remote_id, std::optional<std::string>("unknown-remote"));
  EXPECT_EQ(states->getAirRemoteState(std::string("unknown-remote")), state);
  EXPECT_EQ(states->getAirRemoteState(std::nullopt), nullptr);
}

// A state handed out and changed in place is in the settings file once the
// main queue has run that turn, without a word from its caller; a state
// forgotten is gone from the file at once.
TEST_F(AirStateTest, StatesChangedInPlaceAreWrittenOnceTheTurnIsOver) {
  MVAirRemoteStateManager states;
  auto kept = states.getAirRemoteState(std::string("kept"));
  kept->_power = 1;
  kept->_temp = 19;
  kept->_mode = 4;
  states.getAirRemoteState(std::string("forgotten"))->_temp = 30;
  // A second settings object over the same folder reads what has reached the file, not what the
  // manager or defaults() still holds in memory. A missing key reads as an empty object, so
  // contains() is simply false.
  const auto stored = [this] {
    platform::UserDefaults next(documents_.path().string());
    auto text = next.stringForKey(MVAirRemoteStateManager::storageKey());
    return text ? Json::parse(*text) : Json::object();
  };
  EXPECT_FALSE(stored().contains("kept")) << "the turn is not over";
  loop_->runUntilIdle();
  ASSERT_TRUE(stored().contains("kept"));
  EXPECT_EQ(stored()["kept"], kept->toJsonObject());
  // The queue is not run between this removal and the check, so the removal itself has to do the
  // writing.
  states.removeAirRemoteState(std::string("forgotten"));
  EXPECT_FALSE(stored().contains("forgotten"));
  EXPECT_TRUE(defaults().unsavedKeys().empty());

  platform::UserDefaults::resetForTesting(documents_.path().string());  // the next start
  MVAirRemoteStateManager fresh;
  // The first manager is still alive here, so the entry comes from the writes above and not from
  // its destructor.
  ASSERT_EQ(fresh.stateMap().size(), 1u);
  EXPECT_EQ(fresh.stateMap().at("kept")->toJsonObject(), kept->toJsonObject());
}

// Neither half runs the main queue: "a" is written as its manager leaves scope, "b" by the reset.
// Both managers use one key, so the shared one must load "a" and keep it when it writes "b";
// otherwise the count would be 1.
TEST_F(AirStateTest, DestructionAndResetSynchronise) {
  {
    MVAirRemoteStateManager states;
    states.getAirRemoteState(std::string("a"))->_temp = 17;
  }
  MVAirRemoteStateManager::sharedManager()->getAirRemoteState(std::string("b"))->_temp = 18;
  MVAirRemoteStateManager::resetForTesting();
  platform::UserDefaults::resetForTesting(documents_.path().string());
  auto states = MVAirRemoteStateManager::sharedManager();
  EXPECT_EQ(states->stateMap().size(), 2u);
}

TEST_F(AirStateTest, AStoredValueThatIsNotAnObjectGivesAnEmptyMap) {
  // The map is stored as a string of JSON text. The cases are text holding an array, text that
  // does not parse, a number, and an object stored directly instead of as text.
  const std::vector<Json> stored = {Json("[1,2,3]"), Json("not json"), Json(5), Json::object({{"a", 1}})};
  for (const auto& value : stored) {
    EXPECT_TRUE(defaults().setObject(MVAirRemoteStateManager::storageKey(), value));
    MVAirRemoteStateManager states;
    EXPECT_TRUE(states.stateMap().empty()) << value.dump();
    states.getAirRemoteState(std::string("x"));
  }
}

TEST_F(AirStateTest, RemoveThenGetGivesAFreshState) {
  MVAirRemoteStateManager states;
  states.getAirRemoteState(std::string("x"))->_temp = 18;
  states.removeAirRemoteState(std::string("x"));
  // The default 26 instead of 18 shows that the old object is not handed out again.
  EXPECT_EQ(states.getAirRemoteState(std::string("x"))->_temp, 26);
  states.currentRemoteId = "x";
  EXPECT_EQ(states.currentState(), states.getAirRemoteState(std::string("x")));
}

TEST_F(AirStateTest, TheKeyIsTheBundleIdentifierWithASuffix) {
  EXPECT_EQ(MVAirRemoteStateManager::storageKey(), platform::Bundle::main().bundleIdentifier() + ".morveksdk.air_state");
  MVAirRemoteStateManager states;
  states.getAirRemoteState(std::string("x"))->_temp = 27;
  // An explicit synchronize writes in the same turn, without waiting for the queue.
  EXPECT_TRUE(states.synchronize());
  auto text = defaults().stringForKey(MVAirRemoteStateManager::storageKey());
  ASSERT_TRUE(text);
  auto json = Json::parse(*text);
  ASSERT_TRUE(json.contains("x"));
  EXPECT_EQ(json["x"]["temp"], 27);
}

}  // namespace
}  // namespace store_test
