// SPDX-License-Identifier: GPL-3.0-or-later
// The stage of the guide's screen tests: copies of the shipped databases,
// the shell's screens, the web client pointed at a loopback fake server, a
// scripted emitter behind the sender, and a set-top-box remote with digit
// keys as the current remote. Helpers write the forecast cache, script the
// forecast download and read back what the emitter was given.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "fakes/FakeWebServer.h"
#include "fakes/ScriptedEmitter.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "net/MVNetUtil.h"
#include "net/MVWebService.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/PropertyList.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "tv/GuideTestSupport.h"
#include "tv/StationForecasts.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSPopupView.h"

namespace guide_screens {

// Gives the guide's screen tests a complete, resettable application around one screen. SetUp
// replaces the process-wide services (store, clock, language, HTTP client, web service) and
// TearDown puts them back, so that tests do not leak into each other. Screens run on the loop's
// virtual clock, the same one that now() and the forecast times are taken from. Key presses travel
// from the store's sender to the scripted emitter, where keyedDigits() collects them. Tests open a
// screen only after SetUp has chosen the current remote.
constexpr int64_t kWaitMs = 10000;

class GuideScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    platform::setCurrentClock(loop().clock());
    ASSERT_TRUE(platform::setLanguage("zh-Hans"));
    // The copies are in place before store() is first used further down.
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    registerShellScreens();
    platform::setHttpClient(http_);
    // The server has to be running before its base URL is handed to the web service as the address
    // of all endpoints.
    ASSERT_TRUE(server_.start());
    MVWebService::resetForTesting();
    auto& service = MVWebService::sharedWebService();
    service.setEndpoints(ServiceEndpoints::allAt(server_.baseUrl()));
    service.setPostTimeoutMs(3000);
    emitter_ = std::make_shared<fakes::ScriptedEmitter>();
    store()->irSender()->setDevice(emitter_);
    store()->updateMacroKeyInterval(5);
    store()->setCurLang(0);
    remote_ = boxRemote("stb-1", "客厅机顶盒");
    store()->setCurRemote(remote_);
  }

  void TearDown() override {
    // The window and the fixture let go of the screens first, and the loop then runs what is still
    // pending while the server, the web client and the store are there to serve it.
    window().setRootViewController(nullptr);
    nav_.reset();
    runUntilIdle();
    MVWebService::resetForTesting();
    platform::setHttpClient(nullptr);
    http_.reset();
    server_.stop();
    MVDataManager::resetForTesting();
    platform::setLanguage("en");
    // The clock goes last; now() dereferences the current clock and must not be called after this.
    platform::setCurrentClock(nullptr);
  }

  std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
  Date now() const { return platform::currentClock()->now(); }

  // A set-top-box remote whose digit keys send the digit as the carrier's
  // last three figures (1000 + digit).
  static std::shared_ptr<MVRemote> boxRemote(const std::string& id, const std::string& name) {
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_name = name;
    auto machine = std::make_shared<MVMachine>();
    machine->_machineType = 5;
    remote->setMachine(machine);
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (int digit = 0; digit <= 9; ++digit) {
      auto key = std::make_shared<MVIrKey>();
      key->_id = id + "-k" + std::to_string(digit);
      key->_keyType = digit;
      auto code = std::make_shared<MVInfrared>();
      code->_id = id + "-c" + std::to_string(digit);
      // The frequency doubles as a label that survives the way to the emitter: digit 7 is sent as
      // 1007, and keyedDigits() subtracts 1000 to get 7 back.
      code->_freq = 1000 + digit;
      code->_infraredValue = Bytes{static_cast<uint8_t>(digit), 1, 2};
      key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
      keys.push_back(key);
    }
    remote->setKeys(keys);
    return remote;
  }

  // The digits the emitter was given since the last call, completing each send.
  std::vector<int> keyedDigits() {
    // Completing a send and moving the clock lets a following digit go out before openSends() is
    // asked again. The limit of 50 rounds keeps a sender that never runs dry from hanging the
    // test.
    for (int i = 0; i < 50 && emitter_->openSends() > 0; ++i) {
      emitter_->completeNext();
      loop().advance(10);
    }
    std::vector<int> out;
    const auto sent = emitter_->sent();
    // Only sends behind the mark are returned. After a call that gave 4 and 2, the next one gives
    // an empty list unless something new was sent.
    for (size_t i = sentMark_; i < sent.size(); ++i) out.push_back(sent[i].freq - 1000);
    sentMark_ = sent.size();
    return out;
  }

  // ---- the forecast cache and the download
  void writeCache(const Json& list, std::chrono::seconds age) {
    ASSERT_TRUE(platform::PropertyList::writeFile(StationForecasts::cachePath(), list));
    // The age is not kept in the file: the time of the last download lies in the user defaults,
    // set back from the virtual now. An age of 30h makes it thirty hours old.
    EXPECT_TRUE(platform::UserDefaults::standard().setDate(MVWebService::kForecastsTimeKey, now() - age));
  }
  std::string forecastPath() {
    // Cuts the server's base URL off the front to leave the path as the fake server sees it. The
    // request URL must be at least as long as the base, or substr throws std::out_of_range, so the
    // endpoints have to be set first.
    const auto url = MVWebService::sharedWebService().getRequestURL(MVWebService::kForecastByDate).value_or("");
    return url.substr(server_.baseUrl().size());
  }
  void answerForecasts(const Json& list) {
    // The list sits two levels down, under "data" and "concernObj", with both result codes 0. The
    // reply is queued, so this has to come before the screen asks.
    server_.enqueue(forecastPath(), fakes::ScriptedReply::v1(Json{
                                        {"responseType", 0}, {"data", Json{{"resultType", 0}, {"concernObj", list}}}}));
  }
  size_t forecastRequests() {
    size_t n = 0;
    // The comparison adds 1 for a matching path and 0 for any other request.
    for (const auto& request : server_.requests()) n += request.path == forecastPath();
    return n;
  }
  Json programme(int channel, const std::string& name, const std::string& pp, std::chrono::seconds fromNow,
                 std::chrono::seconds length) {
    // Both times are relative to the virtual now: -1h with a length of 2h is a programme that
    // began an hour ago and ends in an hour.
    return guide_test::forecastJson(channel, name, pp, now() + fromNow, now() + fromNow + length);
  }

  // ---- the stack: "placeholder:home" below the screen
  void open(const ui::ViewControllerPtr& screen) {
    // Each call builds a new stack and makes it the root, so a test may open several screens in
    // turn.
    home_ = ui::make<ui::PlaceholderViewController>("home", "test");
    nav_ = ui::make<ui::NavigationController>(home_);
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
  }
  // The application pop-up in front, or nothing.
  std::shared_ptr<ui::JSPopupView> frontPopup() {
    const auto views = window().subviews();
    // Later subviews lie in front, so the search runs from the back of the list and the first
    // pop-up met is the topmost.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (auto popup = std::dynamic_pointer_cast<ui::JSPopupView>(*it)) return popup;
    return nullptr;
  }
  bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, kWaitMs); }
  static bool spinning(ui::View& view) {
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(&view))
      if (!hud->isHiding()) return true;
    return false;
  }

  fakes::FakeWebServer server_;
  std::shared_ptr<platform::CurlHttpClient> http_ = std::make_shared<platform::CurlHttpClient>();
  std::shared_ptr<fakes::ScriptedEmitter> emitter_;
  std::shared_ptr<MVRemote> remote_;
  std::shared_ptr<ui::PlaceholderViewController> home_;
  std::shared_ptr<ui::NavigationController> nav_;
  // Number of sends already reported by keyedDigits().
  size_t sentMark_ = 0;
};

}  // namespace guide_screens
