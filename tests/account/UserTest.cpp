// SPDX-License-Identifier: GPL-3.0-or-later
// The account record: how the user server's dictionaries are read, what its
// JSON carries, and which users are equal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "store/StoreFixture.h"

namespace {

// Runs the test body in a time zone, restoring UTC afterwards.
class ZoneGuard {
 public:
  // Changing TZ alone is not enough: tzset() makes the C library take the new zone into its local
  // time conversion.
  explicit ZoneGuard(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST(UserTest, SexIsReadFromNumbersAndTexts) {
  struct Case {
    const char* name;
    std::optional<Json> value;  // absent: the key is left out
    int32_t expected;
  };
  // Text is compared with "female" without regard to case, and other text, even "F", counts as 0.
  // Null and a missing key give 0 as well.
  const std::vector<Case> cases = {
      {"number 1", Json(1), 1},          {"number 0", Json(0), 0},      {"Female", Json("Female"), 1},
      {"FEMALE", Json("FEMALE"), 1},     {"female", Json("female"), 1}, {"Male", Json("Male"), 0},
      {"other text", Json("F"), 0},      {"empty text", Json(""), 0},   {"null", Json(), 0},
      {"absent", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json dict = {{"id", "u"}};
    if (c.value) dict["sex"] = *c.value;
    EXPECT_EQ(MVUser::objectWithDictionary(dict)->_sex, c.expected);
  }
  // A value of another kind leaves the sex as it was.
  MVUser user;
  // Starts at 1 because 0 is also what unknown text gives; a value that was wrongly reset would
  // otherwise go unseen.
  user._sex = 1;
  user.setObject(Json::array({1}), "sex");
  EXPECT_EQ(user._sex, 1);
}

TEST(UserTest, BirthdayIsTheLocalDayOfAMillisecondCount) {
  struct Case {
    const char* name;
    const char* zone;
    Json value;
    std::optional<std::string> expected;  // from a user whose birthday was "2000-02-02"
  };
  // 631195200 seconds are 7305 days and 43200 seconds, which is noon. That leaves room for eleven
  // hours either way without leaving the day.
  const int64_t noon1990 = 631195200000;  // 1990-01-01 12:00 UTC
  // The "Etc" zones have their sign turned round: GMT-11 lies east, where it is 23:00, and GMT+11
  // west, where it is 01:00. Milliseconds are cut toward zero, so -999 gives second 0 and
  // 1970-01-01, while -1000 gives second -1 and the day before. Values that are no number or are
  // out of range keep the old birthday.
  const std::vector<Case> cases = {
      {"noon UTC at UTC", "UTC", noon1990, "1990-01-01"},
      {"eleven hours east", "Etc/GMT-11", noon1990, "1990-01-01"},
      {"eleven hours west", "Etc/GMT+11", noon1990, "1990-01-01"},
      {"as a floating number", "UTC", 631195200000.0, "1990-01-01"},
      {"truncated toward zero", "UTC", -999, "1970-01-01"},
      {"a whole second before 1970", "UTC", -1000, "1969-12-31"},
      {"text of a day", "UTC", "1990-01-01", "2000-02-02"},
      {"null", "UTC", Json(), "2000-02-02"},
      {"beyond the clock's range", "UTC", Json(std::numeric_limits<int64_t>::max()), "2000-02-02"},
      {"huge floating number", "UTC", 1e300, "2000-02-02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one turn of the loop, so each case begins from UTC again.
    ZoneGuard zone(c.zone);
    MVUser user;
    user._birthday = "2000-02-02";
    user.setObject(c.value, "birthday");
    EXPECT_EQ(user._birthday, c.expected);
  }
}

TEST(UserTest, LocationIsAPlaceOnlyForObjectsAndNull) {
  // Starts from a user who already has a place, so the three outcomes can be told apart: removed
  // (null), replaced (country gone) or kept (country still "before").
  auto read = [](const Json& value) {
    auto user = std::make_shared<MVUser>();
    user->_location = std::make_shared<MVLocationInfo>();
    user->_location->_country = "before";
    user->setObject(value, "location");
    return user->_location;
  };
  EXPECT_EQ(read(""), nullptr);
  EXPECT_EQ(read("Hangzhou"), nullptr);
  auto place = read(Json{{"province", "Zhejiang"}, {"city", "Hangzhou"}});
  ASSERT_TRUE(place);
  EXPECT_EQ(place->_province, std::optional<std::string>("Zhejiang"));
  EXPECT_EQ(place->_city, std::optional<std::string>("Hangzhou"));
  // The dictionary named no country, so the earlier "before" has to vanish: a new place replaces
  // the old one and is not merged into it.
  EXPECT_FALSE(place->_country || place->_district || place->_county);
  // Null differs from text here: it leaves a place object with empty fields, where text leaves no
  // object at all.
  auto empty = read(Json());
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->_country || empty->_province || empty->_city);
  auto kept = read(42);  // another kind leaves the place
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->_country, std::optional<std::string>("before"));
}

TEST(UserTest, JsonNamesTheNewPasswordAndWritesSexAsText) {
  MVUser user;
  user._id = "u1";
  user._emailVerified = true;
  const Json plain = user.toJsonObject();
  // An unset new password appears under neither name; once set, it is written as "new_password"
  // and never under the member's name.
  EXPECT_FALSE(plain.contains("passwordNew"));
  EXPECT_FALSE(plain.contains("new_password"));
  EXPECT_EQ(plain["emailVerified"], true);
  EXPECT_EQ(plain["sex"], "Male");

  user._passwordNew = "secret";
  user._sex = 1;
  const Json changed = user.toJsonObject();
  EXPECT_FALSE(changed.contains("passwordNew"));
  EXPECT_EQ(changed["new_password"], "secret");
  EXPECT_EQ(changed["sex"], "Female");
  EXPECT_EQ(user.objectForKey("new_password"), Json("secret"));

  // Only 1 is written as "Female". Values outside 0 and 1 fall to "Male" and are not rejected.
  for (int32_t sex : {0, 2, -1}) {
    SCOPED_TRACE(sex);
    user._sex = sex;
    EXPECT_EQ(user.toJsonObject()["sex"], "Male");
  }

  // The new password is read back from its JSON key.
  auto back = MVUser::objectWithDictionary(changed);
  EXPECT_EQ(back->_passwordNew, std::optional<std::string>("secret"));
  // The JSON was taken while the sex was 1, before the loop above changed the user, so "Female"
  // has to come back as 1.
  EXPECT_EQ(back->_sex, 1);
}

TEST(UserTest, ValidIdsAndEquality) {
  struct Case {
    const char* name;
    std::optional<std::string> id;
    bool valid;
  };
  // An id is valid when something other than blanks, tabs and line ends remains. Surrounding
  // blanks do no harm, as " 123 " shows.
  const std::vector<Case> cases = {
      {"no id", std::nullopt, false}, {"empty", "", false},          {"blanks", "   ", false},
      {"line ends", "\n\r\n", false}, {"blanks and tabs", " \t ", false}, {"digits in blanks", " 123 ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MVUser user;
    user._id = c.id;
    EXPECT_EQ(user.hasValidUserId(), c.valid);
  }

  auto user = [](std::optional<std::string> id) {
    auto u = std::make_shared<MVUser>();
    u->_id = std::move(id);
    return u;
  };
  // Ids are compared without regard to letter case. A user without an id equals nobody, not even
  // another user without one.
  EXPECT_TRUE(user("AbC")->isEqual(user("aBc")));
  EXPECT_FALSE(user("abc")->isEqual(user("abd")));
  EXPECT_FALSE(user(std::nullopt)->isEqual(user(std::nullopt)));
  EXPECT_FALSE(user(std::nullopt)->isEqual(user("abc")));
  EXPECT_FALSE(user("abc")->isEqual(user(std::nullopt)));
}

using StoredUserTest = store_test::StoreTest;

TEST_F(StoredUserTest, AUserReadBackFromTheFileHasNoBirthdayPasswordOrPlace) {
  auto user = MVUser::objectWithDictionary(Json{{"id", "u1"},
                                                {"email", "a@b.cn"},
                                                {"token", "T"},
                                                {"password", "pw"},
                                                {"new_password", "pw2"},
                                                {"birthday", 631195200000},
                                                {"sex", "Female"},
                                                {"location", {{"city", "Hangzhou"}}}});
  // Makes sure the birthday was read in the first place; otherwise its absence after the reload
  // would prove nothing about the store.
  ASSERT_EQ(user->_birthday, std::optional<std::string>("1990-01-01"));
  EXPECT_TRUE(store()->login(user));
  // The stored user is looked up by the email address, not by the id.
  auto stored = store()->getUser(std::string("a@b.cn"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->_id, std::optional<std::string>("u1"));
  EXPECT_EQ(stored->_sex, 1);
  EXPECT_FALSE(stored->_birthday);
  EXPECT_FALSE(stored->_password);
  EXPECT_FALSE(stored->_passwordNew);
  EXPECT_FALSE(stored->_location);
}

}  // namespace
