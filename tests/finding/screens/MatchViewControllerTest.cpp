// SPDX-License-Identifier: GPL-3.0-or-later
// The match screen driven as a user would: against a loopback server that
// answers the official library's questions, or offline from the built-in
// code database over the small fixture tables, with a scripted emitter as
// the current one. The title without an emitter and its help, the key
// coming in and going out, the answer buttons waiting for a test, the
// download button and its question, the model name, the way back to the
// root screen, a failed download (an add the data folder refuses is a row
// of the faulty-folder change table), the hand-over to the search screen, the return from a demonstration page and
// the idle timer; and how each match
// ends with the simulated dongle or the simulated accessory sending.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrSender.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "model/KeyNames.h"
#include "store/MVDataManager.h"
#include "finding/MatchSession.h"
#include "finding/screens/FindingScreenFixture.h"
#include "finding/screens/MatchViewController.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "platform/DeviceProfile.h"
#include "platform/SimAudio.h"
// Qt's "emit" keyword, defined by a Qt test of the same unity unit, would
// hide the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "remote/screens/KeyButton.h"
#include "support/TempDir.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Font.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSPopupView.h"
#include "support/KeyNameAlone.h"

namespace match_screen_test {
namespace {

// The help pop-up's demo button named as in the rows: "Audio demo" (tag 101)
// or "Socket demo" (tag 102, shown for the Chinese interface languages).
inline ui::Button* demoButtonOf(MVPopupDemoView& demo, const std::string& which) {
  return which == "Audio demo" ? demo.audioButton().get() : demo.socketButton().get();
}

using finding_screen_test::kOfficialRemote;
using finding_screen_test::reply;

const std::string kExactPath = kOfficialRemote + "exact_match_remote";
const std::string kDownloadPath = kOfficialRemote + "download_remote";

class MatchScreenTest : public finding_screen_test::FindingScreenTest {
 protected:
  void SetUp() override {
    FindingScreenTest::SetUp();
    choose(1, "Sony", {irdbtest::brandNumber(irdbtest::kSony)});
  }
  void closeScreens() override { match_.reset(); }

  // The brand list's choice, as it leaves it in the store.
  void choose(int32_t type, const std::string& brand, std::vector<std::string> numbers, int32_t matchType = 1) {
    store()->setMachineType(type);
    store()->brandName = brand;
    store()->brandNumbers = std::move(numbers);
    store()->brandMatchType = matchType;
  }
  // The add-remote screen as root with the match screen pushed over it.
  void open(std::shared_ptr<MVRemote> untested = nullptr) {
    auto root = ui::Storyboard::instantiate("remote", "add_remote");
    nav_ = ui::make<ui::NavigationController>(root);
    setRoot(nav_);
    match_ = std::dynamic_pointer_cast<MatchViewController>(ui::Storyboard::instantiate("remote", "Match"));
    ASSERT_TRUE(match_) << "\"Match\" of \"remote\" is not the match screen";
    if (untested) match_->setNotAudioRemote(std::move(untested));
    nav_->push(match_, true);
    settle();
  }
  MatchSession& session() { return *match_->session(); }
  bool onMatch() const { return !stack().empty() && stack().back() == "Match"; }

  // ---- candidates
  // A whole TV remote under `id` whose keys are reordered so that
  // `firstKey` comes first.
  Json candidate(const std::string& id, int32_t firstKey = 809, const std::string& modelName = "KDL-40") {
    Json json = remoteJson(id, modelName);
    auto& keys = json["keys"];
    std::stable_partition(keys.begin(), keys.end(),
                          [&](const Json& k) { return k.value("key_type_value", 0) == firstKey; });
    return json;
  }
  Json candidates(const std::string& prefix, int n, int32_t firstKey = 809) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i) list.push_back(candidate(prefix + std::to_string(i), firstKey));
    return list;
  }
  void answerExact(Json list) { server_.enqueue(kExactPath, fakes::ScriptedReply::v1(reply(1000, std::move(list)))); }
  // The whole remote, its model name one the system made up.
  void answerDownload(const std::string& id) {
    server_.enqueue(kDownloadPath, fakes::ScriptedReply::v1(reply(0, candidate(id, 809, "mv0042"))));
  }
  // The "data" of the last request sent to `path`.
  Json lastSent(const std::string& path) {
    const auto all = sent(path);
    return all.empty() ? Json() : all.back();
  }
  size_t sentTo(const std::string& path) { return sent(path).size(); }

  // ---- waiting and touching
  // Waits until the candidate `id` is on show and its key has come in.
  bool waitForCandidate(const std::string& id) {
    return waitFor([&] { return session().curRemote() && session().curRemote()->_id == id; });
  }
  // One candidate; the question after its rejection (the same key again)
  // takes its time.
  void oneCandidateThenAStalledQuestion() {
    answerExact(candidates("c", 1));
    fakes::ScriptedReply slow = fakes::ScriptedReply::v1(reply(1000, Json::array()));
    slow.stallMs = 60000;
    server_.enqueue(kExactPath, slow);
  }
  void pressKey() {
    ASSERT_TRUE(tap(*match_->btnTestButton()));
    advance(MatchViewController::kAnswerDelay);
  }
  // The first key of c0 works; the question for the second key brings c5 and c6.
  void confirmSecondCandidates() {
    answerExact(Json::array({candidate("c5", 807), candidate("c6", 807)}));
    pressKey();
    ASSERT_TRUE(tap(*match_->btnUsefull()));
    ASSERT_TRUE(waitForCandidate("c5"));
  }
  // Opens on c0, c1 and c2 for the first test key and confirms c0.
  void confirmFirstKey() {
    answerExact(candidates("c", 3));
    open();
    ASSERT_TRUE(waitForCandidate("c0"));
    confirmSecondCandidates();
  }
  bool answersEnabled() const { return match_->btnUsefull()->isEnabled() && match_->btnUseless()->isEnabled(); }
  // Taps the bar's download button.
  void tapDownload() {
    auto bar = nav_->navigationBar();
    ASSERT_FALSE(bar->rightViews().empty());
    ASSERT_TRUE(tap(*bar->rightViews().front()));
    settle();
  }
  std::vector<std::string> toastTexts() { return toasts(*match_->view()); }
  // Spinners turning over the match screen (not fading out).
  size_t spinnersShown() {
    size_t n = 0;
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(match_->view().get()))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding()) ++n;
    return n;
  }

  std::shared_ptr<MatchViewController> match_;
};

// ---------------------------------------------------------------- title

TEST_F(MatchScreenTest, WithoutAnEmitterTheTitleAsksForOneAndItsHelpOpensTheDemonstrations) {
  setConnected(false);
  // The question waits, so the screen stays as it opened.
  fakes::ScriptedReply slow = fakes::ScriptedReply::v1(reply(1000, Json::array()));
  slow.stallMs = 60000;
  server_.enqueue(kExactPath, slow);
  open();
  EXPECT_EQ(match_->title(), "Device Not Connected");
  ASSERT_TRUE(match_->titleLabel());
  EXPECT_EQ(match_->titleLabel()->text(), "Please connect the device");
  EXPECT_EQ(match_->titleLabel()->textColor(), ui::Color::redColor());
  auto help = match_->helpButton();
  ASSERT_TRUE(help);
  EXPECT_DOUBLE_EQ(help->frame().width(), 42);
  EXPECT_FALSE(help->currentImage().isNull());
  // The pair stands in the middle of the title view; on a phone the request
  // takes all the room beside the button, on one line.
  const double left = match_->titleLabel()->frame().minX();
  const double right = help->superview()->bounds().width() - help->frame().maxX();
  EXPECT_NEAR(left, right, 0.5);
  EXPECT_NEAR(left, 0, 0.5);
  EXPECT_EQ(match_->titleLabel()->drawnLines().size(), 1u);
  // The title keeps clear of the bar's back arrow and download button.
  auto bar = nav_->navigationBar();
  ASSERT_FALSE(bar->rightViews().empty());
  const ui::Rect titleFrame = match_->navigationItem().titleView()->frame();
  EXPECT_LT(titleFrame.maxX(), bar->rightViews().front()->frame().minX());
  EXPECT_GT(titleFrame.minX(), 44);

  struct Row {
    const char* button;
    int type;
  };
  for (const auto& row : std::vector<Row>{{"Audio demo", 0}, {"Socket demo", 2}}) {
    SCOPED_TRACE(row.button);
    // The socket's demonstration is offered in the Chinese interface languages.
    MVDataManager::sharedManager()->setCurLang(0);
    ASSERT_TRUE(tap(*match_->helpButton()));
    settle();
    ASSERT_TRUE(match_->demoView());
    ASSERT_TRUE(match_->demoView()->isShown());
    auto* button = demoButtonOf(*match_->demoView(), row.button);
    ASSERT_TRUE(button);
    ASSERT_TRUE(tap(*button));
    settle();
    auto page = std::dynamic_pointer_cast<ADViewController>(nav_->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), row.type);
    nav_->pop(false);
    settle();
    ASSERT_TRUE(onMatch());
  }
}

TEST_F(MatchScreenTest, TheTitleIsShownWholeBesideTheDownloadButtonInEveryLanguage) {
  // Kind, brand and both counts stay in sight: the title takes two lines,
  // then a smaller font, never a word broken, never the download button's
  // room. German "Herunterladen" leaves the title the least room.
  struct Case {
    const char* language;
    const char* brand;
  };
  const Case cases[] = {
      {"en", "Acer"},    {"de", "Acer"},     {"de", "Panasonic"}, {"de", "Harman Kardon"}, {"ru", "Acer"},
      {"ru", "Panasonic"}, {"ja", "Acer"},   {"ja", "Panasonic"}, {"hi", "Panasonic"},    {"th", "Acer"},
      {"th", "Panasonic"}, {"zh-Hans", "Harman Kardon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ", " + c.brand);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    choose(1, c.brand, {irdbtest::brandNumber(irdbtest::kSony)});
    answerExact(candidates("c", 12));
    open();
    ASSERT_TRUE(waitForCandidate("c0"));
    auto title = std::dynamic_pointer_cast<ui::Label>(match_->navigationItem().titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), session().titleText());
    EXPECT_NE(title->text().find("(1/12)"), std::string::npos);
    EXPECT_TRUE(testing_support::cutTexts(*nav_->navigationBar()).empty()) << title->text();
    EXPECT_LE(title->drawnLines().size(), 2u);
    EXPECT_GE(title->font().pointSize, 10);
    auto bar = nav_->navigationBar();
    ASSERT_FALSE(bar->rightViews().empty());
    EXPECT_LT(title->frame().maxX(), bar->rightViews().front()->frame().minX());
    EXPECT_GT(title->frame().minX(), 44);
    match_.reset();
  }
  platform::setLanguage("en", "");
}

TEST_F(MatchScreenTest, TheTitleShrinksOnlyAsFarAsItNeeds) {
  // A short title keeps its 17 points; one that two lines at 17 points cannot
  // hold whole gets a smaller size whose lines each end between words.
  const ui::Font whole = MatchViewController::fittedTitleFont("Match TV Sony (1/3)", 240);
  EXPECT_DOUBLE_EQ(whole.pointSize, 17);
  const std::string longTitle = "Harman-Kardon-Verstärker testen (10/12)";
  const ui::Font smaller = MatchViewController::fittedTitleFont(longTitle, 150);
  EXPECT_LT(smaller.pointSize, 17);
  EXPECT_GE(smaller.pointSize, 10);
  EXPECT_LE(ui::wrapLines(longTitle, smaller, 150).size(), 2u);
}

// ---------------------------------------------------------------- keys

TEST_F(MatchScreenTest, KeysComeInFromTheRightAndTheFormerOneLeavesToTheLeft) {
  // The second candidate leads with another key, so the change shows.
  answerExact(Json::array({candidate("c0", 809), candidate("c1", 800)}));
  open();
  ASSERT_TRUE(waitForCandidate("c0"));
  auto button = match_->btnTestButton();
  auto label = match_->btnTitleLabel();
  auto container = match_->containerView();
  const double middle = container->bounds().width() / 2;
  EXPECT_DOUBLE_EQ(button->center().x, middle);
  EXPECT_DOUBLE_EQ(button->center().y, container->bounds().height() / 2);
  EXPECT_EQ(label->text(), testing_support::nameAlone(session().currentIrKey()));
  EXPECT_FALSE(button->currentBackgroundImage().isNull());

  // "Doesn't work": the key slides out to the left for half a second, still
  // dressed as the former one; then the next candidate's key waits beyond
  // the right edge for a second and springs in.
  const std::string former = label->text();
  const ui::Image formerImage = button->currentBackgroundImage();
  pressKey();
  ASSERT_TRUE(tap(*match_->btnUseless()));
  EXPECT_EQ(session().curRemote()->_id, "c1");
  EXPECT_DOUBLE_EQ(button->center().x, -30);
  EXPECT_DOUBLE_EQ(label->center().x, -30);
  advance(0.4);
  EXPECT_EQ(label->text(), former);
  EXPECT_TRUE(button->currentBackgroundImage().sameAs(formerImage));
  advance(0.1);
  EXPECT_EQ(label->text(), testing_support::nameAlone(session().currentIrKey()));
  EXPECT_NE(label->text(), former);
  EXPECT_FALSE(button->currentBackgroundImage().sameAs(formerImage));
  EXPECT_DOUBLE_EQ(button->center().x, middle);
  EXPECT_GT(ui::Animator::secondsUntilAllFinished(), 1);
  settle();
  EXPECT_DOUBLE_EQ(button->center().x, middle);
  EXPECT_DOUBLE_EQ(label->center().x, middle);
}

// The key on show reads as its remote's other screens read it, with the
// candidate's other keys ("balance l" beside "balance r" is the balance's
// left key, as on the sheet), not alone.
TEST_F(MatchScreenTest, TheKeyOnShowReadsAsItsRemotesSheetReadsIt) {
  Json remote = candidate("c0");
  Json& keys = remote["keys"];
  ASSERT_GE(keys.size(), 2u);
  keys[0]["key_type_value"] = -101;
  keys[0]["displayText"] = "balance l";
  keys[1]["key_type_value"] = -102;
  keys[1]["displayText"] = "balance r";
  answerExact(Json::array({remote}));
  open();
  ASSERT_TRUE(waitForCandidate("c0"));
  const auto key = session().currentIrKey();
  ASSERT_TRUE(key);
  ASSERT_EQ(key->_displayText, std::optional<std::string>("balance l"));
  const auto all = session().curRemote()->keys();
  ASSERT_TRUE(all);
  const std::vector<std::string> sheet = mvkeynames::localeNamesApart(*all);
  const auto at = std::find(all->begin(), all->end(), key);
  ASSERT_NE(at, all->end());
  const std::string name = sheet[static_cast<size_t>(at - all->begin())];
  EXPECT_NE(name, "balance l") << "beside its twin the letter reads as a direction";
  EXPECT_EQ(match_->btnTitleLabel()->text(), name);
  EXPECT_EQ(match_->btnTestButton()->currentTitle(), name);
}

TEST_F(MatchScreenTest, TheKeyIsLargerOnATablet) {
  struct Row {
    const char* name;
    platform::DeviceProfile profile;
    double side;
    double drop;
  };
  const std::vector<Row> rows = {{"phone", platform::DeviceProfile::phone(), 60, 50},
                                 {"tablet", platform::DeviceProfile::pad(), 90, 100}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    useProfile(row.profile);
    answerExact(candidates("c", 2));
    open();
    ASSERT_TRUE(waitForCandidate("c0"));
    auto button = match_->btnTestButton();
    EXPECT_DOUBLE_EQ(button->frame().width(), row.side);
    EXPECT_DOUBLE_EQ(button->frame().height(), row.side);
    EXPECT_DOUBLE_EQ(match_->btnTitleLabel()->center().y - button->center().y, row.drop);
    EXPECT_DOUBLE_EQ(match_->btnTitleLabel()->frame().width(), row.profile.width);
    EXPECT_DOUBLE_EQ(button->center().x, match_->containerView()->bounds().width() / 2);
  }
}

TEST_F(MatchScreenTest, TheAnswerButtonsWaitForATest) {
  answerExact(candidates("c", 3));
  open();
  ASSERT_TRUE(waitForCandidate("c0"));
  // With an emitter the title is the white match title.
  auto title = std::dynamic_pointer_cast<ui::Label>(match_->navigationItem().titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Match TV Sony (1/3)");
  EXPECT_EQ(title->textColor(), ui::Color::whiteColor());
  EXPECT_FALSE(match_->helpButton());
  EXPECT_FALSE(answersEnabled());
  EXPECT_DOUBLE_EQ(match_->btnUsefull()->alpha(), 0.5);
  // Time alone does not enable them.
  advance(5);
  EXPECT_FALSE(answersEnabled());
  EXPECT_TRUE(emitter_->sent().empty());

  ASSERT_TRUE(tap(*match_->btnTestButton()));
  EXPECT_EQ(emitter_->sent().size(), 1u);
  // The sending picture shows for a tenth of a second, then the view's own.
  auto image = match_->testImageView();
  ASSERT_EQ(image->animationImages().size(), 2u);
  EXPECT_FALSE(image->animationImages().front().isNull());
  EXPECT_DOUBLE_EQ(image->animationDuration(), 0.1);
  EXPECT_EQ(image->animationRepeatCount(), 1);
  advance(0.1);
  EXPECT_FALSE(answersEnabled());
  advance(0.1);
  EXPECT_TRUE(answersEnabled());
  EXPECT_DOUBLE_EQ(match_->btnUsefull()->alpha(), 1);
  EXPECT_DOUBLE_EQ(match_->btnUseless()->alpha(), 1);

  // The next candidate's key disables them again.
  ASSERT_TRUE(tap(*match_->btnUseless()));
  settle();
  EXPECT_FALSE(answersEnabled());
}

TEST_F(MatchScreenTest, AVerdictDisablesTheAnswersUntilTheNextTest) {
  // One candidate, rejected: the same key is asked again, without a spinner,
  // and that question takes its time.
  oneCandidateThenAStalledQuestion();
  open();
  ASSERT_TRUE(waitForCandidate("c0"));
  pressKey();
  ASSERT_TRUE(answersEnabled());
  ASSERT_TRUE(tap(*match_->btnUseless()));
  ASSERT_TRUE(waitFor([&] { return sentTo(kExactPath) == 2; }));
  EXPECT_FALSE(answersEnabled());
  EXPECT_DOUBLE_EQ(match_->btnUseless()->alpha(), 0.5);
  // Still so once the earlier press's delay has passed.
  advance(1);
  EXPECT_FALSE(answersEnabled());
  EXPECT_EQ(sentTo(kExactPath), 2u);
  EXPECT_FALSE(session().lastOKRemote());
}

// ---------------------------------------------------------------- downloading

TEST_F(MatchScreenTest, DownloadButtonAsksOnceAKeyWorkedAndYesAddsTheRemote) {
  answerExact(candidates("c", 3));
  open();
  ASSERT_TRUE(waitForCandidate("c0"));
  EXPECT_EQ(match_->downloadItem()->title(), "Download");
  // Nothing confirmed yet: the button is drawn disabled and does nothing.
  EXPECT_FALSE(match_->downloadItem()->isEnabled());
  tapDownload();
  EXPECT_FALSE(frontOverlay<ui::AlertController>());
  EXPECT_EQ(sentTo(kDownloadPath), 0u);

  ASSERT_NO_FATAL_FAILURE(confirmSecondCandidates());
  EXPECT_TRUE(match_->downloadItem()->isEnabled());

  tapDownload();
  auto alert = frontOverlay<ui::AlertController>();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "All keys work?");
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title, "No");
  EXPECT_EQ(alert->actions()[1]->title, "Yes");
  ASSERT_TRUE(answerAlert("No"));
  settle();
  EXPECT_EQ(sentTo(kDownloadPath), 0u);
  EXPECT_TRUE(onMatch());

  // "Yes": the confirmed candidate is downloaded, its generated model name
  // asked for, and the root screen shows it in the scene.
  answerDownload("c0");
  tapDownload();
  ASSERT_TRUE(answerAlert("Yes"));
  settle();  // the spinner comes in, then the download starts
  const bool asked = waitFor([&] { return frontOverlay<ui::AlertController>() != nullptr; });
  ASSERT_TRUE(asked);
  auto name = frontOverlay<ui::AlertController>();
  EXPECT_EQ(name->title(), "Input the model name");
  ASSERT_EQ(name->textFields().size(), 1u);
  EXPECT_EQ(name->textFields().front()->text(), "001");
  EXPECT_EQ(name->textFields().front()->returnKeyType(), ui::TextField::ReturnKey::Done);
  ASSERT_EQ(name->actions().size(), 1u);
  EXPECT_EQ(name->actions()[0]->title, "OK");
  name->textFields().front()->setText("  KDL-46 ");
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"add_remote"});
  EXPECT_TRUE(inScene("c0"));
  auto stored = store()->getRemote(std::string("c0"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->machine()->_serialnumber, "KDL-46");
  EXPECT_FALSE(posted("updateRemoteList").empty());
  // Tested with an emitter: not remembered as untested.
  EXPECT_FALSE(store()->alertNotAudioRemote(std::string("c0")));
}

// A refusal an automatic download said before (the data folder full) has
// ended when "All keys work?" opens: it is not read as the answer.
TEST_F(MatchScreenTest, TheDownloadQuestionOpensWithNoEarlierRefusalUnderIt) {
  ASSERT_NO_FATAL_FAILURE(confirmFirstKey());
  match_->showToast("Not enough space to save", 2);
  settle();
  advance(0.5);
  ASSERT_EQ(toastTexts(), std::vector<std::string>{"Not enough space to save"});
  tapDownload();
  auto alert = frontOverlay<ui::AlertController>();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "All keys work?");
  EXPECT_TRUE(toastTexts().empty());
  ASSERT_TRUE(answerAlert("No"));
  settle();
  advance(3);
  EXPECT_TRUE(toastTexts().empty()) << "the refusal came back after the answer";
}

// "Yes" to "All keys work?" takes the question away and shows a spinner
// before the download starts (the built-in database answers inside the
// request, holding the window); the spinner stays until the answer, which is
// the root screen with the remote, or the refusal of a disk with no room.
TEST_F(MatchScreenTest, AfterYesASpinnerShowsUntilTheRemoteIsThereOrRefused) {
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "a disk with no room" : "a disk with room");
    window().setRootViewController(nullptr);
    match_.reset();
    useBuiltIn(false);
    choose(7, "Sony", {irdbtest::brandNumber(irdbtest::kSony)});  // cameras: key after key of one remote
    open();
    ASSERT_TRUE(waitFor([&] { return session().currentIrKey() != nullptr; }));
    pressKey();
    ASSERT_TRUE(tap(*match_->btnUsefull()));
    settle();
    ASSERT_TRUE(onMatch());
    const auto found = session().lastOKRemote();
    ASSERT_TRUE(found);
    tapDownload();
    std::optional<testing_support::ScopedFileSizeLimit> limit;
    if (full) limit.emplace(1);
    ASSERT_TRUE(answerAlert("Yes"));
    EXPECT_FALSE(frontOverlay<ui::AlertController>()) << "the question stays";
    EXPECT_EQ(spinnersShown(), 1u);
    EXPECT_FALSE(store()->getRemote(found->_id)) << "downloaded before the spinner came in";
    advance(ui::ProgressHUD::kFadeDuration / 2);
    EXPECT_EQ(spinnersShown(), 1u);
    settle();
    limit.reset();
    if (full) {
      EXPECT_TRUE(onMatch());
      EXPECT_EQ(toastTexts(), std::vector<std::string>{"Not enough space to save"});
      EXPECT_FALSE(store()->getRemote(found->_id));
      EXPECT_EQ(spinnersShown(), 0u);
    } else {
      EXPECT_EQ(stack(), std::vector<std::string>{"add_remote"});
      EXPECT_TRUE(inScene(*found->_id));
    }
  }
}

TEST_F(MatchScreenTest, AFailedDownloadSaysSoAndKeepsTheCandidate) {
  ASSERT_NO_FATAL_FAILURE(confirmFirstKey());

  // Not in the official library (and no built-in database to fall back on).
  server_.enqueue(kDownloadPath, fakes::ScriptedReply::v1(reply(3)));
  tapDownload();
  ASSERT_TRUE(answerAlert("Yes"));
  settle();
  ASSERT_TRUE(waitFor([&] { return !toastTexts().empty(); }));
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Download remote failed"});
  EXPECT_TRUE(onMatch());
  EXPECT_EQ(session().curRemote()->_id, "c5");
  EXPECT_FALSE(store()->getRemote("c0"));
  EXPECT_FALSE(inScene("c0"));
  // The toast goes after two seconds.
  advance(2.5);
  EXPECT_TRUE(toastTexts().empty());
}

TEST_F(MatchScreenTest, NothingLeftHandsOverToTheSearchScreenWithTypeAndBrand) {
  // No candidate for any test key.
  server_.setDefault(kExactPath, fakes::ScriptedReply::v1(reply(1000, Json::array())));
  open();
  ASSERT_TRUE(waitFor([&] { return !onMatch(); }));
  EXPECT_EQ(stack(), (std::vector<std::string>{"add_remote", "search_remote"}));
  auto search = std::dynamic_pointer_cast<SearchRemoteViewController>(nav_->topViewController());
  ASSERT_TRUE(search);
  EXPECT_EQ(search->searchStr(), "TV Sony");
  // Every test key was asked for, the keys that found nothing marked failed.
  EXPECT_EQ(sentTo(kExactPath), 6u);
  EXPECT_EQ(lastSent(kExactPath)["next_key"], 822);
  EXPECT_EQ(lastSent(kExactPath)["failedKeys"], (Json{809, 807, 800, 804, 1}));
}

// ---------------------------------------------------------------- lifecycle

TEST_F(MatchScreenTest, ComingBackFromADemonstrationPageStartsOverFromTheFirstTestKey) {
  ASSERT_NO_FATAL_FAILURE(confirmFirstKey());
  EXPECT_EQ(lastSent(kExactPath)["next_key"], 807);

  // The pop-up alone lies over the screen: closing it leaves the match where
  // it was.
  match_->audioHelpHandler();
  settle();
  ASSERT_TRUE(match_->demoView());
  match_->demoView()->dismiss();
  settle();
  EXPECT_FALSE(match_->demoView()->isShown());
  EXPECT_EQ(sentTo(kExactPath), 2u);
  EXPECT_EQ(session().curRemote()->_id, "c5");
  EXPECT_TRUE(session().lastOKRemote());

  // The help's audio demonstration, and back.
  match_->audioHelpHandler();
  settle();
  ASSERT_TRUE(match_->demoView());
  auto* audio = match_->demoView()->audioButton().get();
  ASSERT_TRUE(audio);
  ASSERT_TRUE(tap(*audio));
  settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<ADViewController>(nav_->topViewController()));
  EXPECT_TRUE(session().matchRemoteList().empty());
  answerExact(candidates("d", 2));
  nav_->pop(true);
  settle();
  ASSERT_TRUE(waitForCandidate("d0"));
  const Json asked = lastSent(kExactPath);
  EXPECT_EQ(asked["next_key"], 809);
  EXPECT_FALSE(asked.contains("okMarks"));
  EXPECT_EQ(sentTo(kExactPath), 3u);
}

TEST_F(MatchScreenTest, TheDisplayStaysLitForTwoMinutesOrUntilTheScreenGoes) {
  auto& app = ui::Application::sharedApplication();
  struct Row {
    const char* name;
    bool leave;
  };
  for (const auto& row : std::vector<Row>{{"stays", false}, {"leaves", true}}) {
    SCOPED_TRACE(row.name);
    app.setIdleTimerDisabled(false);
    // The question stays unanswered: a screen whose candidates came would
    // go on to end the match (and leave) well within the two minutes.
    fakes::ScriptedReply unanswered = fakes::ScriptedReply::v1(reply(1000, Json::array()));
    unanswered.stallMs = 60000;
    server_.enqueue(kExactPath, unanswered);
    open();
    EXPECT_TRUE(app.isIdleTimerDisabled());
    if (row.leave) {
      nav_->pop(true);
      settle();
      EXPECT_FALSE(app.isIdleTimerDisabled());
      continue;
    }
    advance(MatchViewController::kIdleTimerSeconds - 1);
    EXPECT_TRUE(app.isIdleTimerDisabled());
    advance(1);
    EXPECT_FALSE(app.isIdleTimerDisabled());
  }
}

TEST_F(MatchScreenTest, SpinnersGoWithTheScreen) {
  fakes::ScriptedReply slow = fakes::ScriptedReply::v1(reply(1000, Json::array()));
  slow.stallMs = 60000;
  server_.enqueue(kExactPath, slow);
  open();
  auto spinners = [&] {
    size_t n = 0;
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(match_->view().get()))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding()) ++n;
    return n;
  };
  EXPECT_EQ(spinners(), 1u);
  nav_->push(ui::Storyboard::make("ADViewController"), true);
  EXPECT_EQ(spinners(), 0u);
}

// ---------------------------------------------------------------- offline

// Without a network the built-in database answers inside the request call;
// the screen drives the same road to the root screen.
TEST_F(MatchScreenTest, OfflineTheBuiltInAnswersDriveTheWholeRoad) {
  struct Row {
    const char* name;
    int32_t type;
    bool connected;
    bool keyByKey;
  };
  const std::vector<Row> rows = {{"TV, key by key", 1, true, true},
                                 {"camera, pages", 7, true, false},
                                 {"TV without an emitter", 1, false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    platform::UserDefaults::resetForTesting(documents().string());
    setConnected(row.connected);
    useBuiltIn(false);
    choose(row.type, "Sony", {irdbtest::brandNumber(irdbtest::kSony)});
    const size_t sendsBefore = emitter_->sent().size();
    open();
    EXPECT_EQ(!session().matchKeys().empty(), row.keyByKey);
    // Every key shown works, until the remote is taken.
    for (int step = 0; step < 40 && onMatch(); ++step) {
      if (auto alert = frontOverlay<ui::AlertController>()) {
        ASSERT_TRUE(answerAlert(alert->actions().back()->title));
      } else if (session().currentIrKey() && match_->btnTestButton()->center().x >= 0) {
        pressKey();
        ASSERT_TRUE(answersEnabled());
        ASSERT_TRUE(tap(*match_->btnUsefull()));
      }
      settle();
    }
    ASSERT_EQ(stack(), std::vector<std::string>{"add_remote"});
    const auto list = store()->remoteList();
    ASSERT_EQ(list.size(), 1u);
    auto found = std::dynamic_pointer_cast<MVRemote>(list.front());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->machine()->_machineType, row.type);
    EXPECT_TRUE(store()->getRemote(found->_id));
    EXPECT_EQ(emitter_->sent().size() > sendsBefore, row.connected);
    EXPECT_EQ(server_.requestCount(), 0u);
    const bool listed = store()->alertNotAudioRemote(found->_id);
    EXPECT_EQ(listed, !row.connected);
  }
}

// ---------------------------------------------------------------- simulated emitters

// The same screen with a simulated emitter as the sender's: the audio dongle
// plugged in (the test keys played as sound) or the accessory connected over
// the simulated Bluetooth (the test keys sent as its infrared frames).
enum class Emitter { Dongle, Accessory };

class MatchEmitterTest : public MatchScreenTest {
 protected:
  void SetUp() override {
    // Each row meets its own accessory only, and asks over its own client
    // (the stage's tear-down drops it).
    http_ = std::make_shared<testing_support::AnsweredHttpClient>();
    audio_ = std::make_shared<platform::SimAudio>();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setAudioPlatform(audio_);
    platform::setBlePlatform(ble_);
    MVAudioIrDevice::resetForTesting();
    MorvekBlueStd::resetForTesting();
    audio_->simSession()->setOutputPorts({"Headphones"});
    MatchScreenTest::SetUp();
    store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
  }
  void TearDown() override {
    MatchScreenTest::TearDown();
    pindle_.reset();
    MVAudioIrDevice::resetForTesting();
    MorvekBlueStd::resetForTesting();
    loop().runUntilIdle();
    platform::setBlePlatform(nullptr);
    platform::setAudioPlatform(nullptr);
  }
  // Makes `emitter` the sender's, connected.
  void use(Emitter emitter) {
    if (emitter == Emitter::Dongle) {
      ASSERT_TRUE(MVAudioIrDevice::getDevice()->isConnected()) << "the dongle is plugged in";
      store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
      return;
    }
    platform::SimPindleOptions options;
    options.name = " Bedroom";
    options.identifier = "ID-BEDROOM";
    pindle_ = platform::SimPindle::create(ble_->central(), options);
    auto manager = MorvekBlueStd::getDevice();
    std::shared_ptr<MVBlueDevice> found;
    ASSERT_EQ(manager->startScan(15, [&found](std::shared_ptr<MVBlueDevice> d) {
      if (d && d->name == "Bedroom" && !found) found = d;
    }), 0);
    loop().runUntilIdle();
    ASSERT_TRUE(found);
    ASSERT_EQ(manager->connect(found, 30, [](std::shared_ptr<MVBlueDevice>, int) {}), 0);
    for (int i = 0; i < 20; ++i) advance(0.1);
    ASSERT_TRUE(manager->getBlueDevice());
    store()->irSender()->useBlueStdDevice();
    ASSERT_TRUE(store()->irSender()->device() && store()->irSender()->device()->isConnected());
  }
  // How many test codes went out through `emitter`.
  size_t sentThrough(Emitter emitter) const {
    return emitter == Emitter::Dongle ? audio_->played().size() : (pindle_ ? pindle_->emitted().size() : 0u);
  }
  // Whether no spinner lies over the match screen's keys, turning or still
  // fading out (waitFor's settling lets a fade end).
  bool uncovered() {
    if (!match_) return true;
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(match_->view().get()))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate) return false;
    return true;
  }
  // Spinners still turning over the screens the user can see.
  size_t spinners() {
    size_t n = 0;
    for (ui::View* view : {nav_->view().get(), match_ ? match_->view().get() : nullptr}) {
      if (!view) continue;
      for (const auto& hud : ui::ProgressHUD::allHUDsForView(view))
        if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding()) ++n;
    }
    return n;
  }

  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<platform::SimPindle> pindle_;
};

// Each way a match ends, with each simulated emitter sending the test keys:
// from the loopback server's answers, nothing found or every key refused
// hands over to the search screen; from the built-in database a working key
// adds the remote. The title names the candidate, never asks for an
// emitter, and no spinner is left turning.
TEST_F(MatchEmitterTest, EachWayAMatchEndsWithEachSimulatedEmitter) {
  enum class Answers { ServerNone, ServerRefused, BuiltInWorks };
  struct Row {
    Emitter emitter;
    const char* name;
    Answers answers;
    bool sent;                      // a test key went out through the emitter
    std::vector<std::string> ends;  // the screens the match ends on
  };
  const std::vector<std::string> search = {"add_remote", "search_remote"};
  const std::vector<std::string> root = {"add_remote"};
  const std::vector<Row> rows = {
      {Emitter::Dongle, "dongle, loopback server, no candidate", Answers::ServerNone, false, search},
      {Emitter::Dongle, "dongle, loopback server, every key refused", Answers::ServerRefused, true, search},
      {Emitter::Dongle, "dongle, built-in database, the key works", Answers::BuiltInWorks, true, root},
      {Emitter::Accessory, "accessory, loopback server, no candidate", Answers::ServerNone, false, search},
      {Emitter::Accessory, "accessory, loopback server, every key refused", Answers::ServerRefused, true, search},
      {Emitter::Accessory, "accessory, built-in database, the key works", Answers::BuiltInWorks, true, root},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(use(row.emitter));
    if (row.answers == Answers::BuiltInWorks) useBuiltIn(false);
    if (row.answers == Answers::ServerRefused) answerExact(candidates("c", 1));
    if (row.answers != Answers::BuiltInWorks)
      server_.setDefault(kExactPath, fakes::ScriptedReply::v1(reply(1000, Json::array())));
    const size_t asked = server_.requestCount();
    open();
    bool titled = false;
    for (int step = 0; step < 40 && onMatch(); ++step) {
      if (auto alert = frontOverlay<ui::AlertController>()) {
        ASSERT_TRUE(answerAlert(alert->actions().back()->title));
      } else if (session().currentIrKey() && !session().keyJudged() && match_->btnTestButton()->center().x >= 0) {
        auto* title = dynamic_cast<ui::Label*>(match_->navigationItem().titleView().get());
        ASSERT_TRUE(title) << "the title asks for an emitter";
        titled = titled || title->text().find("Sony") != std::string::npos;
        // No spinner turns, and none is still fading out over the keys.
        ASSERT_TRUE(waitFor([&] { return spinners() == 0; }));
        ASSERT_TRUE(uncovered());
        pressKey();
        ASSERT_TRUE(waitFor([&] { return spinners() == 0; }));
        ASSERT_TRUE(uncovered());
        ASSERT_TRUE(answersEnabled());
        const bool works = row.answers == Answers::BuiltInWorks;
        ASSERT_TRUE(tap(works ? *match_->btnUsefull() : *match_->btnUseless()));
      }
      // Until the next key shows (or the match ends): the question after a
      // verdict may go out without a spinner.
      waitFor([&] { return !onMatch() || (spinners() == 0 && !session().keyJudged()); });
    }
    ASSERT_TRUE(waitFor([&] { return stack() == row.ends; }));
    EXPECT_EQ(stack(), row.ends);
    EXPECT_EQ(spinners(), 0u) << "a spinner left turning";
    // The accessory takes its frames in packets over the link.
    for (int i = 0; i < 20; ++i) advance(0.1);
    EXPECT_EQ(sentThrough(row.emitter) > 0, row.sent);
    if (row.sent) {
      EXPECT_TRUE(titled) << "the title names the candidate on test";
    }
    if (row.answers == Answers::BuiltInWorks) {
      EXPECT_EQ(store()->remoteList().size(), 1u);
      EXPECT_EQ(server_.requestCount(), asked) << "offline, nothing reaches the server";
    } else {
      auto shown = std::dynamic_pointer_cast<SearchRemoteViewController>(nav_->topViewController());
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->searchStr(), "TV Sony");
      EXPECT_TRUE(store()->remoteList().empty());
    }
  }
}

// The key just judged stays on show while the question for the next
// candidates is out, with no spinner over it: a press of it takes no second
// verdict (a second "Doesn't work" would hand over to the search before the
// answer came).
TEST_F(MatchEmitterTest, AJudgedKeyTakesNoSecondVerdictWhileTheNextQuestionIsOut) {
  ASSERT_NO_FATAL_FAILURE(use(Emitter::Dongle));
  oneCandidateThenAStalledQuestion();
  open();
  ASSERT_TRUE(waitForCandidate("c0"));
  ASSERT_TRUE(waitFor([&] { return spinners() == 0; }));
  pressKey();
  ASSERT_TRUE(answersEnabled());
  ASSERT_TRUE(tap(*match_->btnUseless()));
  // At once, while the question is out (the client gives up on it after
  // three seconds).
  ASSERT_EQ(spinners(), 0u) << "the same key is asked again without a spinner";
  EXPECT_TRUE(session().keyJudged());
  pressKey();
  advance(1);
  EXPECT_FALSE(answersEnabled());
  EXPECT_TRUE(onMatch());
  EXPECT_EQ(session().curRemote()->_id, "c0");
}

}  // namespace
}  // namespace match_screen_test
