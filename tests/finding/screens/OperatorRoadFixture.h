// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the brand-list and TV-operator screen tests: the UI test
// kit's stage with copies of the shipped databases, the shell's screens,
// the web client pointed at a loopback fake server, the location
// simulation installed, and a navigation stack whose root stands for the
// screen the road returns to. Helpers write providers into "tv.db" and
// script the V1 replies by request type.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/MVGeoLocationManager.h"
#include "app/screens/ShellScreens.h"
#include "fakes/FakeWebServer.h"
#include "net/MVWebService.h"
#include "platform/HttpClient.h"
#include "platform/Location.h"
#include "platform/SimLocation.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace operator_road {

constexpr int64_t kWaitMs = 10000;
// Beijing in the shipped guide database.
constexpr int32_t kCityId = 1101;
constexpr const char* kCityText = "北京市";

class OperatorRoadTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    registerShellScreens();
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    MVWebService::resetForTesting();
    auto& service = MVWebService::sharedWebService();
    service.setEndpoints(ServiceEndpoints::allAt(server_.baseUrl()));
    // A stalled reply stays unanswered for the whole test, however slow the
    // machine: the client's time-out (real time) never turns it into a failed
    // question behind the test's back. TearDown drops the client unanswered.
    service.setPostTimeoutMs(120000);
    location_->install();
    MVGeoLocationManager::resetForTesting();
  }

  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    runUntilIdle();
    MVGeoLocationManager::resetForTesting();
    platform::setLocationService(nullptr);
    platform::setReverseGeocoder(nullptr);
    MVWebService::resetForTesting();
    platform::setHttpClient(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    MVDataManager::resetForTesting();
  }

  std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // ---- the stack: "placeholder:home" below the screen
  void open(const ui::ViewControllerPtr& screen) {
    home_ = ui::make<ui::PlaceholderViewController>("home", "test");
    nav_ = ui::make<ui::NavigationController>(home_);
    setRoot(nav_);
    nav_->push(screen, false);
    settle();
  }
  // Taps the bar's left item (a screen's "Cancel").
  void tapLeftBarItem() {
    auto bar = nav_->navigationBar();
    ASSERT_FALSE(bar->leftViews().empty());
    tap(*bar->leftViews().front());
    settle();
  }

  // ---- the guide database
  // Providers linked to the city, with ids 501, 502, ...
  void addProviders(const std::vector<std::string>& names, int32_t cityId = kCityId) {
    auto tv = store()->tvdb();
    ASSERT_TRUE(tv);
    for (size_t i = 0; i < names.size(); ++i) {
      const int64_t id = 501 + static_cast<int64_t>(i);
      ASSERT_TRUE(tv->execute("INSERT INTO tb_tv_provider (id, name) VALUES (?, ?)", {Json(id), Json(names[i])}));
      ASSERT_TRUE(tv->execute("INSERT INTO tb_city_provider (city_id, provider_id) VALUES (?, ?)",
                              {Json(cityId), Json(id)}));
    }
  }

  // ---- location
  // Every start finds the device in the city.
  void scriptFixIn(const std::string& city, int64_t delayMs = 0) {
    location_->scriptPositions({platform::GeoPosition{39.9, 116.4}}, delayMs);
    platform::Placemark place;
    place.country = "中国";
    place.administrativeArea = city;
    place.locality = city;
    location_->answerPlacemarks({place});
  }
  static std::shared_ptr<MVLocationInfo> placeIn(const std::string& city) {
    auto place = std::make_shared<MVLocationInfo>();
    place->_city = city;
    return place;
  }

  // ---- the server
  std::string pathOf(int64_t type) {
    const auto url = MVWebService::sharedWebService().getRequestURL(type).value_or(std::string());
    return url.substr(server_.baseUrl().size());
  }
  // A V1 reply with the result type and the data.
  static fakes::ScriptedReply v1(int resultType, Json data = Json()) {
    Json body = Json{{"resultType", resultType}};
    if (!data.is_null()) body["concernObj"] = std::move(data);
    return fakes::ScriptedReply::v1(Json{{"responseType", 0}, {"data", body}});
  }
  void answer(int64_t type, fakes::ScriptedReply reply) { server_.enqueue(pathOf(type), std::move(reply)); }
  // The requests of that type received so far.
  std::vector<fakes::RecordedRequest> requestsOf(int64_t type) {
    std::vector<fakes::RecordedRequest> out;
    for (auto& request : server_.requests())
      if (request.path == pathOf(type)) out.push_back(request);
    return out;
  }
  bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, kWaitMs); }

  static bool spinning(ui::View& view) {
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(&view))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate) return true;
    return false;
  }

  fakes::FakeWebServer server_;
  std::shared_ptr<platform::CurlHttpClient> http_ = std::make_shared<platform::CurlHttpClient>();
  std::shared_ptr<platform::SimLocation> location_ = std::make_shared<platform::SimLocation>();
  std::shared_ptr<ui::PlaceholderViewController> home_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace operator_road
