// SPDX-License-Identifier: GPL-3.0-or-later
// The match session over scripted remote-database answers: which method a
// type gets, the key-by-key walk with its marks, the paged lists, the title,
// the air-conditioner state per candidate and the road without an emitter.
#include <gtest/gtest.h>

#include <map>

#include "FindingFixture.h"
#include "app/StartUp.h"
#include "finding/MVMatchedIrMark.h"
#include "finding/MVSearchPageInfo.h"
#include "irengine/IrCodeBlob.h"
#include "irengine/IrDbTables.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "model/MVBrand.h"
#include "model/MVMachine.h"
#include "platform/Strings.h"
#include "support/BuiltDataSet.h"

namespace finding_test {
namespace {

// A missing key and an empty array both come back as an empty vector, so a test that cares about
// the difference must also check contains().
std::vector<Json> marksOf(const Json& question, const char* key) {
  std::vector<Json> out;
  if (question.contains(key)) {
    for (const auto& mark : question[key]) out.push_back(mark);
  }
  return out;
}

// Builds the expected mark through MVMatchedIrMark's own toJsonObject, so comparisons follow the
// class's field names and shape instead of repeating them here.
Json mark(int32_t keyType, int32_t irMark) {
  MVMatchedIrMark m;
  m._key_type = keyType;
  m._ir_mark = irMark;
  return m.toJsonObject();
}

// The timings a code blob stands for (the cipher makes each blob differ).
std::vector<int32_t> timings(const Bytes& blob) {
  ir::IrTimingArray a;
  const int n = ir::ir_blob_to_timings(blob, a);
  // Only the first n entries were filled by the decoding. A count of zero or less gives an empty
  // vector, which callers must rule out before comparing two results, since two failures would
  // look equal.
  return n > 0 ? std::vector<int32_t>(a.entries.begin(), a.entries.begin() + n) : std::vector<int32_t>{};
}

// The session's texts read the English table, as the application's do.
class MatchSessionTest : public FindingTest {
 protected:
  void SetUp() override {
    FindingTest::SetUp();
    ASSERT_TRUE(platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings"));
  }
  void TearDown() override {
    // The language is set through a free function and so outlives the fixture object. It is put
    // back here for whichever test runs next in the same process.
    platform::setLanguage("en", "");
    FindingTest::TearDown();
  }
};

TEST_F(MatchSessionTest, ExactMatchBelongsToTheTypesWithTestKeys) {
  // Type 2 is refused here although the test gives it a test-key row further down: the type must
  // belong to this set and also have rows before the exact question is used.
  for (int32_t type : {1, 3, 4, 5, 6, 9, 10, 11}) EXPECT_TRUE(MatchSession::useExactMatch(type)) << type;
  for (int32_t type : {2, 7, 8, 12, 0, -1}) EXPECT_FALSE(MatchSession::useExactMatch(type)) << type;

  // What goes out first: the exact question only where the type has rows.
  ASSERT_TRUE(store()->db()->execute("INSERT INTO tb_match_key (appliance_type, seq, key_type) VALUES (2, 1, 800)"));
  // dropRows removes the type's test keys before the session is made, and asked is the question
  // type expected first: 20 for the exact question, 19 for the paged one.
  struct Case {
    int32_t type;
    bool dropRows;
    int64_t asked;
  };
  // Type 1 gives 20 with its rows and 19 without them, while type 2 stays at 19 despite the row
  // inserted above. The loop never puts rows back, so the type 1 case that needs them has to come
  // before the one that drops them.
  for (const Case& c : {Case{1, false, 20}, Case{1, true, 19}, Case{2, false, 19}, Case{8, false, 19}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.dropRows ? " without rows" : ""));
    if (c.dropRows) keepTestKeys(c.type, 0);
    store()->setMachineType(c.type);
    // Earlier rounds' questions are cleared so that the count of one below speaks for this case
    // alone. The session is made only after the type and rows are in place.
    requests_->questions.clear();
    newSession();
    start();
    ASSERT_EQ(requests_->questions.size(), 1u);
    EXPECT_EQ(requests_->questions[0].type, c.asked);
    EXPECT_EQ(session_->matchMethod(), c.asked == 20 ? MatchSession::kExactMatch : MatchSession::kPagedMatch);
    EXPECT_TRUE(listener_->spinner);
  }
}

TEST_F(MatchSessionTest, AnAnswerGivenInsideTheCallWaitsForTheMainQueue) {
  // The reply is scripted before the start, so it is given while the question is still being
  // asked. Until settle() runs the queue, the candidate list must stay empty and the spinner up; a
  // session that took the answer at once would call its listener from within start().
  requests_->reply(candidates("a", 3, 809));
  newSession()->start();
  EXPECT_TRUE(session_->matchRemoteList().empty());
  EXPECT_TRUE(listener_->keys.empty());
  EXPECT_TRUE(listener_->spinner);

  settle();
  EXPECT_EQ(session_->matchRemoteList().size(), 3u);
  ASSERT_EQ(listener_->keys.size(), 1u);
  EXPECT_FALSE(listener_->keys[0].animated);
  EXPECT_FALSE(listener_->spinner);
}

// ---- key by key (three test keys: 809, 807, 800)

class ExactWalkTest : public MatchSessionTest {
 protected:
  void SetUp() override {
    MatchSessionTest::SetUp();
    keepTestKeys(1, 3);
  }
};

// Traced through: 809 brings two candidates, and confirming the first records mark 100. The
// question for 807 carries that mark and gets an empty answer, so 800 follows at once with 807
// listed as failed. No third reply is scripted, which is why the spinner is still up at the end.
TEST_F(ExactWalkTest, ConfirmedMarksAndFailedKeysTravelWithTheNextKeys) {
  requests_->reply(candidates("a", 2, 809, 100));
  requests_->reply(Remotes{});
  start();
  ASSERT_EQ(requests_->questions.size(), 1u);
  EXPECT_EQ(requests_->last()["next_key"], 809);
  EXPECT_FALSE(requests_->last().contains("okMarks"));

  pressAndAnswer(true);
  ASSERT_EQ(requests_->questions.size(), 3u);
  const Json second = requests_->questions[1].json;
  EXPECT_EQ(second["next_key"], 807);
  EXPECT_EQ(marksOf(second, "okMarks"), std::vector<Json>{mark(809, 100)});
  EXPECT_FALSE(second.contains("wrongMarks"));
  // The lists differ when they have nothing to say: failedKeys is sent as an empty array, while
  // okMarks and wrongMarks are left out of the question altogether.
  EXPECT_EQ(second["failedKeys"], Json::array());

  // Nothing for 807: the third key goes out with 807 failed.
  const Json third = requests_->last();
  EXPECT_EQ(third["next_key"], 800);
  EXPECT_EQ(third["failedKeys"], Json::array({807}));
  EXPECT_EQ(marksOf(third, "okMarks"), std::vector<Json>{mark(809, 100)});
  EXPECT_FALSE(third.contains("page_index"));
  EXPECT_TRUE(listener_->spinner);
}

// The answer for 807 holds a single remote, so there is nothing left to choose between. The
// session fetches a0, the candidate the user confirmed, and not b0 from the newer answer; the
// count of one shown key proves that b0 never reached the screen.
TEST_F(ExactWalkTest, OneRemoteAfterAConfirmedKeyDownloadsTheConfirmedOneUnshown) {
  requests_->reply(candidates("a", 2, 809));
  requests_->reply(candidates("b", 1, 807));
  start();
  pressAndAnswer(true);
  EXPECT_EQ(requests_->downloads, std::vector<std::string>{"a0"});
  EXPECT_EQ(listener_->keys.size(), 1u);
  EXPECT_EQ(session_->matchMethod(), MatchSession::kNoMatch);
}

TEST_F(ExactWalkTest, AnEmptyAnswerForTheLastKeyDownloadsOrHandsOver) {
  // With a confirmation the three replies serve 809, 807 and 800 in turn, and a0 is downloaded
  // when the last comes back empty. Without one, all three answers are empty, there is no
  // candidate to fall back on, and the search text is handed over.
  for (bool confirmFirst : {true, false}) {
    SCOPED_TRACE(confirmFirst ? "a key confirmed" : "nothing confirmed");
    requests_->downloads.clear();
    listener_->handOvers.clear();
    requests_->reply(confirmFirst ? candidates("a", 1, 809) : Remotes{});
    requests_->reply(Remotes{});
    requests_->reply(std::nullopt);  // no list at all counts as empty
    newSession();
    start();
    if (confirmFirst) pressAndAnswer(true);
    // The questions are not cleared between the two rounds, so only the newest one is looked at
    // here.
    EXPECT_EQ(requests_->questions.back().json["next_key"], 800);
    if (confirmFirst) {
      EXPECT_EQ(requests_->downloads, std::vector<std::string>{"a0"});
      EXPECT_TRUE(listener_->handOvers.empty());
    } else {
      EXPECT_TRUE(requests_->downloads.empty());
      EXPECT_EQ(listener_->handOvers, std::vector<std::string>{"TV Sony"});
      EXPECT_EQ(session_->matchMethod(), MatchSession::kNoMatch);
    }
  }
}

// Thirty candidates make a full answer, so more may exist for the same key and 809 is asked again
// instead of 807. The rejected marks go along to keep those codes out of the next answer. The
// fixture numbers marks in steps of ten, so the last is 1000 + 29 * 10 = 1290.
TEST_F(ExactWalkTest, RejectingAFullAnswerAsksTheSameKeyAgainPastTheRejectedCodes) {
  requests_->reply(candidates("a", 30, 809, 1000));
  start();
  // Taken after the start, whose own question already showed the spinner once; the check below
  // then shows that asking again did not raise it a second time.
  const int spinners = listener_->spinnerShown;
  for (int i = 0; i < 30; ++i) pressAndAnswer(false);
  ASSERT_EQ(requests_->questions.size(), 2u);
  const Json again = requests_->last();
  EXPECT_EQ(again["next_key"], 809);
  const auto wrong = marksOf(again, "wrongMarks");
  ASSERT_EQ(wrong.size(), 30u);
  EXPECT_EQ(wrong.front(), mark(809, 1000));
  EXPECT_EQ(wrong.back(), mark(809, 1290));
  EXPECT_EQ(listener_->spinnerShown, spinners);
  EXPECT_TRUE(listener_->handOvers.empty());
}

// The same key asked again goes out without a spinner: the answer buttons
// must not take a second verdict meanwhile, nor come back from an earlier
// press of the key.
TEST_F(ExactWalkTest, AVerdictUsesUpTheTest) {
  requests_->reply(candidates("a", 1, 809));
  start();
  session_->keyPressed();
  settle();
  loop_->advance(MatchSession::kAnswerDelayMs);
  ASSERT_TRUE(listener_->answerButtons);
  session_->keyPressed();  // tried once more
  settle();
  // Stopping at half the delay leaves the second press's timer pending when the verdict arrives.
  // The full delay that passes at the end runs beyond that timer's due time, so the buttons would
  // come back there if the verdict had not cancelled it.
  loop_->advance(MatchSession::kAnswerDelayMs / 2);
  session_->keyFailed();
  ASSERT_EQ(requests_->questions.size(), 2u);
  EXPECT_EQ(requests_->open.size(), 1u);
  EXPECT_EQ(listener_->spinnerShown, 1);
  EXPECT_FALSE(listener_->answerButtons);
  loop_->advance(MatchSession::kAnswerDelayMs);
  EXPECT_FALSE(listener_->answerButtons);
}

// A first short answer still earns one more question, but the second one used up ends the walk:
// after 5 + 3 rejections there is no third question, and the later test keys are not tried. This
// differs from an empty answer, which moves on to the next key.
TEST_F(ExactWalkTest, TwoShortAnswersExhaustedHandOver) {
  requests_->reply(candidates("a", 5, 809));
  requests_->reply(candidates("b", 3, 809, 500));
  start();
  for (int i = 0; i < 5; ++i) pressAndAnswer(false);
  EXPECT_EQ(requests_->questions.size(), 2u);
  EXPECT_TRUE(listener_->handOvers.empty());
  for (int i = 0; i < 3; ++i) pressAndAnswer(false);
  EXPECT_EQ(requests_->questions.size(), 2u);
  EXPECT_EQ(listener_->handOvers, std::vector<std::string>{"TV Sony"});
}

TEST_F(ExactWalkTest, AFailedQuestionCountsAsAnEmptyAnswer) {
  requests_->fail(20);
  start();
  ASSERT_EQ(requests_->questions.size(), 2u);
  EXPECT_EQ(requests_->last()["next_key"], 807);
  EXPECT_EQ(requests_->last()["failedKeys"], Json::array({809}));
  EXPECT_TRUE(listener_->handOvers.empty());
}

// The keyless remote leaves the candidate list, yet lastPageRemoteCount() stays at 2. It counts
// what the answer held before the dropping.
TEST_F(ExactWalkTest, CandidatesWithoutKeysAreDroppedBeforeShowing) {
  auto keyless = std::make_shared<MVRemote>();
  keyless->_id = "keyless";
  keyless->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
  requests_->reply(Remotes{keyless, candidate("a1", {809})});
  start();
  EXPECT_EQ(session_->matchRemoteList().size(), 1u);
  ASSERT_TRUE(session_->curRemote());
  EXPECT_EQ(session_->curRemote()->_id, "a1");
  EXPECT_EQ(session_->lastPageRemoteCount(), 2u);
}

TEST_F(ExactWalkTest, AStoppedMatchIgnoresItsAnswersAndAStartBeginsAtTheFirstKey) {
  requests_->reply(candidates("a", 2, 809));
  start();
  session_->keyPressed();
  settle();
  // The verdict is accepted without waiting for the answer delay, which governs only when the
  // buttons appear.
  session_->keyWorked();  // asks for 807; the answer stays open
  ASSERT_EQ(requests_->open.size(), 1u);
  // The callback is taken out of the open list so it can be fired after the restart, as a slow
  // answer to the stopped match would be. It carries three usable candidates; had the session
  // accepted them, the list and the shown keys would both have grown.
  auto late = std::move(requests_->open.front());
  requests_->open.clear();

  session_->stop();
  EXPECT_TRUE(session_->matchRemoteList().empty());
  session_->start();
  settle();
  EXPECT_EQ(requests_->last()["next_key"], 809);
  EXPECT_FALSE(requests_->last().contains("okMarks"));

  late(candidates("b", 3, 807), 0);
  settle();
  EXPECT_TRUE(session_->matchRemoteList().empty());
  EXPECT_EQ(listener_->keys.size(), 1u);
}

// ---- pages

class PagedMatchTest : public MatchSessionTest {
 protected:
  // Type 1 is one of the exact-match types, so its test keys have to go before the session falls
  // back to asking for pages.
  void SetUp() override {
    MatchSessionTest::SetUp();
    keepTestKeys(1, 0);
  }
};

TEST_F(PagedMatchTest, PagesOfCandidates) {
  using Reply = ScriptedRequests::Reply;
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    std::string verdicts;  // y worked, n did not
    size_t questions;
    bool handOver;
    std::vector<std::string> downloads;
    std::string title;  // of the last candidate shown
  };
  // A full page of which only ten candidates have keys: the page still
  // counts as full, so a second one is asked for.
  Remotes mostlyKeyless = candidates("p", 10);
  for (int i = 0; i < 20; ++i) {
    auto keyless = std::make_shared<MVRemote>();
    keyless->_id = "keyless" + std::to_string(i);
    keyless->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
    mostlyKeyless.push_back(keyless);
  }
  // A short first page does not end the match, but a short second one does: 12 + 5 rejected gives
  // (17/17) and a hand-over. Repeats add nothing, so 12 and the same 12 stay at 12. In the keyless
  // case ten of thirty are listed, and thirty more make (11/40) once the ten are rejected. A
  // confirmed one-key candidate is complete and downloads without a second page.
  const std::vector<Case> cases = {
      {"a full first page rejected", {{candidates("p", 30)}, {candidates("q", 30)}}, std::string(30, 'n'), 2, false,
       {}, "Match TV Sony (31/60)"},
      {"12 then 5 rejected", {{candidates("p", 12)}, {candidates("q", 5)}}, std::string(17, 'n'), 2, true, {},
       "Match TV Sony (17/17)"},
      {"a second page of repeats", {{candidates("p", 12)}, {candidates("p", 12)}}, std::string(12, 'n'), 2, true, {},
       "Match TV Sony (12/12)"},
      {"a full page with 20 candidates without keys", {{mostlyKeyless}, {candidates("q", 30)}}, std::string(10, 'n'),
       2, false, {}, "Match TV Sony (11/40)"},
      {"a one-key candidate confirmed", {{candidates("p", 3)}}, "y", 1, false, {"p0"}, "Match TV Sony (1/3)"},
      {"the page question fails with candidates listed", {{candidates("p", 30)}, {std::nullopt, 19}},
       std::string(30, 'n'), 2, true, {}, "Match TV Sony (30/30)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests_->questions.clear();
    requests_->downloads.clear();
    // Assigning replaces the whole script, so replies a former case left unused cannot answer this
    // one's questions.
    requests_->replies.assign(c.replies.begin(), c.replies.end());
    listener_->handOvers.clear();
    newSession();
    start();
    for (char verdict : c.verdicts) pressAndAnswer(verdict == 'y');
    ASSERT_EQ(requests_->questions.size(), c.questions);
    for (size_t i = 0; i < requests_->questions.size(); ++i) {
      const Json& q = requests_->questions[i].json;
      EXPECT_EQ(requests_->questions[i].type, 19);
      // Pages are numbered from 0 and go up by one with each question, while the page size stays
      // at 30, the same number that makes a page count as full.
      EXPECT_EQ(q["page_index"], static_cast<int>(i));
      EXPECT_EQ(q["match_diy"], false);
      EXPECT_EQ(q["page_size"], 30);
      EXPECT_EQ(q["brand_numbers"], Json::array({"B1"}));
      for (const char* exactOnly : {"next_key", "remote_source", "okMarks", "wrongMarks", "failedKeys"})
        EXPECT_FALSE(q.contains(exactOnly)) << exactOnly;
    }
    EXPECT_EQ(listener_->handOvers.size(), c.handOver ? 1u : 0u);
    EXPECT_EQ(requests_->downloads, c.downloads);
    ASSERT_FALSE(listener_->titles.empty());
    EXPECT_EQ(listener_->titles.back(), c.title);
  }
}

// Of the five on the page, "ABC" repeats the listed "abc", "NEW" repeats "new" from the same page,
// and the keyless one is dropped. The candidate without an id has nothing to be compared by and is
// kept. That makes two additions and a list of three.
TEST(MatchPageTakeIn, EachCandidateIsListedOnceByItsIdIgnoringCase) {
  Remotes list{candidate("abc", {kPower})};
  auto keyless = std::make_shared<MVRemote>();
  keyless->_id = "keyless";
  keyless->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
  auto anonymous = candidate("x", {kPower});
  anonymous->_id = std::nullopt;
  const Remotes page{candidate("ABC", {kPower}), candidate("new", {kMute, kPower}), candidate("NEW", {kPower}),
                     keyless, anonymous};
  EXPECT_EQ(MatchSession::takeInPage(list, page), 2u);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]->_id, "new");
  // This candidate was given mute before power, so the power key is brought to the front while the
  // page is taken in, not when the key is shown.
  EXPECT_EQ(list[1]->keys()->front()->_keyType, kPower);
  EXPECT_EQ(list[2], anonymous);
}

TEST_F(PagedMatchTest, ThePowerKeyIsTestedFirst) {
  requests_->reply(Remotes{candidate("p0", {kVolumeUp, kMute, kPower})});
  start();
  std::vector<int32_t> tested;
  for (int i = 0; i < 3; ++i) {
    // The key type has to be read before answering, because the verdict moves the session on to
    // the next key.
    tested.push_back(listener_->shownKeyType());
    pressAndAnswer(true);
  }
  // Power changes places with the first key: volume up, mute, power becomes power, mute, volume
  // up. Merely moving power to the front would have left volume up second. The download comes only
  // after all three keys are confirmed.
  EXPECT_EQ(tested, (std::vector<int32_t>{kPower, kMute, kVolumeUp}));
  EXPECT_EQ(requests_->downloads, std::vector<std::string>{"p0"});
  // The second key onwards slides in over the first.
  ASSERT_EQ(listener_->keys.size(), 3u);
  EXPECT_FALSE(listener_->keys[0].animated);
  EXPECT_TRUE(listener_->keys[2].animated);
}

TEST_F(PagedMatchTest, TheTitleCountsTheCandidateOnShow) {
  requests_->reply(candidates("p", 30));
  start();
  pressAndAnswer(false);
  pressAndAnswer(false);
  EXPECT_EQ(listener_->titles.back(), "Match TV Sony (3/30)");
  EXPECT_EQ(session_->titleText(), "Match TV Sony (3/30)");

  // Each language orders kind, brand and both counts as its table says.
  struct Case {
    const char* language;
    const char* title;
  };
  const Case cases[] = {
      {"en", "Match TV Sony (3/30)"},
      {"zh-Hans", "匹配 电视 Sony (3/30)"},
      {"zh-Hant", "匹配 電視 Sony (3/30)"},
      {"de", "Sony-TV testen (3/30)"},
      {"ru", "Проверка: ТВ Sony (3/30)"},
      {"ja", "Sony テレビをテスト (3/30)"},
      {"hi", "Sony TV जाँचें (3/30)"},
      {"th", "ทดสอบทีวี Sony (3/30)"},
      {"tr", "Sony TV deneniyor (3/30)"},
  };
  // titleText() is built afresh from the current table on each call, so the running session
  // follows a language change without a restart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    EXPECT_EQ(session_->titleText(), c.title);
  }
  platform::setLanguage("en", "");
}

TEST_F(PagedMatchTest, TheSearchHandedOverTakesKindAndBrandAsWordsInTheLanguagesOrder) {
  // The search field shows them and the user library searches them word by
  // word: blank-separated, never glued into one word nor bracketed.
  requests_->reply(candidates("p", 3));
  start();
  struct Case {
    const char* language;
    const char* text;
  };
  // These are not cut out of the titles: German titles join the words as "Sony-TV" and Thai runs
  // the verb into the kind, while here both give two words with a blank between them.
  const Case cases[] = {
      {"en", "TV Sony"},       {"zh-Hans", "电视 Sony"}, {"zh-Hant", "電視 Sony"},  {"de", "Sony TV"},
      {"ru", "ТВ Sony"},       {"ja", "Sony テレビ"},    {"hi", "Sony TV"},        {"th", "ทีวี Sony"},
      {"fr", "TV Sony"},           {"ko", "Sony TV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    EXPECT_EQ(session_->handOverText(), c.text);
  }
  platform::setLanguage("en", "");
}

// Confirming one key of p0 is enough for the download button, even though its second key was
// rejected and the next page is already being asked for. Once the user agrees, p0 is fetched and
// the method becomes kNoMatch, so the page arriving afterwards must neither show a key nor extend
// the list.
TEST_F(PagedMatchTest, AnswersAfterTheDownloadStartedChangeNothing) {
  requests_->reply(Remotes{candidate("p0", {kPower, kMute})});
  start();
  pressAndAnswer(true);
  pressAndAnswer(false);  // the list is used up: the next page is asked for
  ASSERT_EQ(requests_->open.size(), 1u);

  session_->downloadPressed();
  EXPECT_EQ(listener_->allKeysAsked, 1);
  session_->allKeysWorkAnswered(true);
  EXPECT_EQ(requests_->downloads, std::vector<std::string>{"p0"});
  EXPECT_EQ(session_->matchMethod(), MatchSession::kNoMatch);

  const size_t shown = listener_->keys.size();
  requests_->open.front()(candidates("q", 30), 0);
  settle();
  EXPECT_EQ(listener_->keys.size(), shown);
  EXPECT_EQ(session_->matchRemoteList().size(), 1u);
  EXPECT_TRUE(listener_->handOvers.empty());
}

// Pressing download does nothing while no key is confirmed, and a rejected key does not count as
// one, so the user is never asked whether all keys work.
TEST_F(PagedMatchTest, TheDownloadButtonWaitsForAConfirmedKey) {
  requests_->reply(candidates("p", 2, kPower));
  start();
  session_->downloadPressed();
  EXPECT_EQ(listener_->allKeysAsked, 0);
  pressAndAnswer(false);
  session_->downloadPressed();
  EXPECT_EQ(listener_->allKeysAsked, 0);
  EXPECT_TRUE(requests_->downloads.empty());
}

TEST_F(PagedMatchTest, AnswerButtonsWaitForThePressAndTwoTenths) {
  requests_->reply(Remotes{candidate("p0", {kPower}), candidate("p1", {kPower})});
  start();
  EXPECT_FALSE(listener_->answerButtons);
  // Time alone does not bring the buttons up; the delay counts from the press. The two steps after
  // it test the exact boundary, one millisecond short and then on it.
  loop_->advance(1000);
  EXPECT_FALSE(listener_->answerButtons);
  session_->keyPressed();
  loop_->advance(MatchSession::kAnswerDelayMs - 1);
  EXPECT_FALSE(listener_->answerButtons);
  loop_->advance(1);
  EXPECT_TRUE(listener_->answerButtons);
  session_->keyFailed();
  EXPECT_FALSE(listener_->answerButtons);
}

// The candidate still has a key, only one without codes, so it is not dropped as keyless. The
// press sends nothing and leaves no mark, but the buttons must still appear or the user could not
// get past this candidate.
TEST_F(PagedMatchTest, AKeyWithoutCodesSendsNothingAndRecordsNoMark) {
  auto bare = candidate("p0", {kPower});
  bare->keys()->front()->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{});
  requests_->reply(Remotes{bare});
  start();
  session_->keyPressed();
  settle();
  loop_->advance(MatchSession::kAnswerDelayMs);
  EXPECT_TRUE(emitter_->sent().empty());
  EXPECT_FALSE(session_->curIrMark());
  EXPECT_TRUE(listener_->answerButtons);
}

// A candidate without an id can be listed and tested, but there is nothing to request its download
// by. The session reports the failure and takes the spinner away instead of waiting for an answer.
TEST_F(PagedMatchTest, AConfirmedCandidateWithoutAnIdIsNotAskedFor) {
  auto anonymous = candidate("x", {kPower});
  anonymous->_id = std::nullopt;
  requests_->reply(Remotes{anonymous});
  start();
  pressAndAnswer(true);
  EXPECT_TRUE(requests_->downloads.empty());
  EXPECT_EQ(listener_->toasts, std::vector<std::string>{"Download remote failed"});
  EXPECT_FALSE(listener_->spinner);
}

TEST_F(MatchSessionTest, EachAirConditionerCandidateStartsFromAFreshState) {
  store()->setMachineType(2);
  auto protocolRemote = [](const std::string& id) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    auto power = std::make_shared<MVIrKey>();
    power->_keyType = kPower;
    power->_protocol = 1;
    remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{power});
    return remote;
  };
  requests_->reply(Remotes{protocolRemote("c0"), protocolRemote("c1")});
  start();
  // Returns the timings of the first blob a press sends. The emitter is run until nothing is
  // pending, so a later press does not find sends still queued, and the count taken beforehand
  // marks where this press's blobs begin.
  auto firstSentByPress = [this] {
    const size_t before = emitter_->sent().size();
    session_->keyPressed();
    settle();
    while (emitter_->completeNext()) settle();
    const auto sent = sentBlobs();
    return sent.size() > before ? timings(sent[before]) : std::vector<int32_t>{};
  };
  const auto on = firstSentByPress();
  session_->keyFailed();
  settle();
  ASSERT_EQ(session_->curRemote()->_id, "c1");
  // If the state carried over from c0, this press would send what a second press sends, as off
  // shows below. Matching the first candidate's opening code proves that c1 began anew.
  const auto nextOn = firstSentByPress();
  const auto off = firstSentByPress();  // this candidate's own state goes on
  // Without this check, two presses that sent nothing would give equal empty vectors and pass the
  // comparison that follows.
  ASSERT_FALSE(on.empty());
  EXPECT_EQ(nextOn, on);
  EXPECT_NE(off, on);
}

TEST_F(MatchSessionTest, WithoutAUsableEmitterTheFirstCandidateIsTakenUntested) {
  // Both ways of lacking a usable emitter: not connected at all, and connected but in earphone
  // mode. In each the first candidate, p0, is downloaded with no key shown or sent, and only the
  // unconnected case names the problem in the screen title.
  for (bool earphone : {false, true}) {
    SCOPED_TRACE(earphone ? "earphone mode" : "not connected");
    emitter_->setConnected(earphone);
    store()->isEarphone = earphone;
    requests_->downloads.clear();
    listener_->titles.clear();
    listener_->screenTitle.clear();
    requests_->reply(candidates("p", 3, 809));
    newSession();
    start();
    EXPECT_EQ(requests_->downloads, std::vector<std::string>{"p0"});
    EXPECT_TRUE(listener_->keys.empty());
    EXPECT_TRUE(emitter_->sent().empty());
    ASSERT_FALSE(listener_->titles.empty());
    EXPECT_EQ(listener_->titles.back(), std::nullopt);
    EXPECT_EQ(listener_->screenTitle, earphone ? "" : "Device Not Connected");
  }
}

// ---- the hand-over to the search

// In every offered language, the text the match screen hands over to the
// search (its kind and brand, as the screen names them) finds, in the built-in
// data set, under the whole text, remotes of that kind and brand, for every
// kind the data set holds.
TEST_F(MatchSessionTest, TheHandOverFindsTheKindAndBrandInEveryOfferedLanguage) {
  const ir::LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok());
  const ir::IrDbTables& t = loaded.tables;
  if (t.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
  // The installed tables belong to loaded, which t refers to, so loaded has to stay alive for as
  // long as this scope object does.
  ir::ScopedIrDbTables installed(t);
  // One maker of each kind the data set holds (its English name, which the
  // search knows in every language).
  std::map<int32_t, std::string> makers;
  for (int32_t type = 1; type < ir::kIrDbMachineTypes; ++type) {
    const ir::IrDbCollection* c = t.collection(type == MatchSession::kAirConditioner ? 0 : 7, type);
    if (c == nullptr || !c->present()) continue;
    for (const auto& group : c->groups) {
      // A group without variants has no remote to find, and the brand index is checked against the
      // table before it is used to read a name.
      if (group.variants.empty() || group.brandIndex >= t.brands.size()) continue;
      const std::string& name = t.brands[group.brandIndex].en;
      // Names with a blank are passed over so that the maker stays one word in the search text,
      // and "Other" names no particular maker. The first name that passes is taken for the kind.
      if (name.empty() || name == "Other" || name.find(' ') != std::string::npos) continue;
      makers[type] = name;
      break;
    }
  }
  // Guards against a hollow pass: with few or no makers the loops below would have little to check
  // and still succeed.
  ASSERT_GE(makers.size(), 8u) << "kinds with a maker in the data set";
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes, those of the form
  // 10xxxxxx. "ТВ Sony" has 9 bytes but 7 characters, since each Cyrillic letter takes two.
  const auto utf8Length = [](const std::string& text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
  };
  // The languages come from the application's own list, so one added there is tested here without
  // a change to this file.
  for (const auto& language : startup::interfaceLanguages()) {
    ASSERT_TRUE(platform::setLanguage(std::string(language.code), MORVEK_SOURCE_DIR "/resources/strings"));
    for (const auto& [type, maker] : makers) {
      store()->setMachineType(type);
      store()->brandName = maker;
      newSession();
      start();
      const std::string text = session_->handOverText();
      SCOPED_TRACE(std::string(language.code) + " kind " + std::to_string(type) + ": \"" + text + "\"");
      MVLocalIrDb db;
      MVSearchPageInfo info;
      info._keyword = text;
      // The page is made large so that one request is likely to hold a match; a remote of the
      // wanted kind and maker may stand well behind others that fit the same words.
      info._page_size = 1000;
      info._page_index = 0;
      const auto count = db.getKeywordSearchCount(&info, true);
      ASSERT_TRUE(count);
      EXPECT_GT(count->count, 0);
      // A count above zero is not enough, because the search may have shortened the keyword to
      // find something. The degree must equal the full length, 7 for "TV Sony", to show that the
      // whole text matched.
      EXPECT_EQ(count->degree, utf8Length(text)) << "found only under a shorter keyword";
      const auto remotes = db.getKeywordSearchRemotes(&info, true);
      // One remote of the right kind and maker is enough; the others may differ. Each link from
      // remote to machine to brand can be null and is checked before it is followed.
      const bool kindAndMaker = remotes && std::any_of(remotes->begin(), remotes->end(), [&](const auto& remote) {
        auto machine = remote ? remote->machine() : nullptr;
        auto brand = machine ? machine->brand() : nullptr;
        return machine && machine->_machineType == type && brand && brand->_brand_en == maker;
      });
      EXPECT_TRUE(kindAndMaker) << (remotes ? remotes->size() : 0) << " remotes found";
    }
  }
}

}  // namespace
}  // namespace finding_test
