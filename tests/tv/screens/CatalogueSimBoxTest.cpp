// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue against the simulated box on 127.0.0.2 over real sockets:
// the version check succeeds and a chosen episode reaches the box as
// "openvideo:" with its episode number and id.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes/SimBox.h"
#include "tv/MVBoxTransport.h"
#include "tv/screens/CatalogueScreenFixture.h"
#include "tv/screens/PPPCollectionViewController.h"
#include "tv/screens/TVListViewController.h"

namespace {

// Drives the catalogue from version check to episode tap with the app's own box service talking to
// a simulated box. The fixture hands one set of ports to both the service and the box, and
// installs the service as the shared instance, so the screens reach the simulator through their
// normal calls. The test then pumps the loop until the service reports a connection, taps an
// episode, and reads the request back from the commands the box recorded.
constexpr int64_t kSliceMs = 20;

class CatalogueSimBoxTest : public catalogue_screens::CatalogueScreenTest {
 protected:
  void SetUp() override {
    catalogue_screens::CatalogueScreenTest::SetUp();
    ports_ = fakes::SimBox::freePorts();
    // A command port of 0 stops the setup here. GoogleTest then skips the test body but still runs
    // TearDown, where resetting the empty pointers does no harm.
    ASSERT_NE(ports_.command, 0);
    MVBoxService::Config config;
    config.discoveryAddress = "127.255.255.255";
    config.discoveryPort = ports_.discovery;
    config.answerPort = ports_.answer;
    config.commandPort = ports_.command;
    config.eventPort = ports_.event;
    config.ackPort = ports_.ack;
    real_ = MVBoxService::create(config, makeAsioBoxTransport(""));
    MVBoxService::resetForTesting(real_);
    box_sim_ = std::make_unique<fakes::SimBox>(ports_, fakes::SimBox::Options{});
    ASSERT_TRUE(box_sim_->start());
  }
  void TearDown() override {
    catalogue_screens::CatalogueScreenTest::TearDown();
    real_.reset();
    box_sim_.reset();
  }
  // Real sockets answer in real time; the version check's one-second judge
  // runs on the virtual clock, moved a slice at a time.
  bool waitReal(const std::function<bool()>& done) {
    // Each turn gives the sockets up to 20 ms, then moves the virtual clock; 500 turns cap the
    // waiting at 10,000 ms.
    for (int i = 0; i < 500; ++i) {
      if (loop().runUntil(done, kSliceMs)) return true;
      loop().advance(100);
    }
    // The last advance may itself have met the condition, so it is checked once more.
    return done();
  }
  fakes::SimBox::Ports ports_;
  std::shared_ptr<MVBoxService> real_;
  std::unique_ptr<fakes::SimBox> box_sim_;
};

TEST_F(CatalogueSimBoxTest, VersionCheckAndAnEpisodeReachTheBox) {
  auto ppp = std::dynamic_pointer_cast<PPPCollectionViewController>(ui::Storyboard::instantiate("TV", "ppp"));
  ASSERT_TRUE(ppp);
  open(ppp);
  ASSERT_TRUE(waitReal([&] { return real_->boxConnectStatus() == 1; }));
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"盒子初始化成功"});

  auto program = MVPPProgram::objectWithDictionary(
      Json{{"vid", "v9"}, {"name", "长剧"}, {"unum", "12"}, {"isend", "0"}, {"category", "2"}});
  auto list = std::dynamic_pointer_cast<TVListViewController>(ui::Storyboard::instantiate("TV", "tvlist"));
  list->setProgram(program);
  nav_->push(list, false);
  settle();
  ASSERT_TRUE(waitFor([&] { return list->tvlist().size() == 3u; }));
  settle();
  // Items count from 0, so item 2 is the third episode, which is why "3" and "e3" are expected
  // below. It exists only once the wait above has seen all three.
  list->episodes()->tapItem(ui::IndexPath::forItem(2, 0));
  auto played = [&]() -> std::optional<Json> {
    for (const auto& command : box_sim_->commands()) {
      const std::string text(command.payload.begin(), command.payload.end());
      const auto at = text.find("openvideo:");
      // The marker is searched for anywhere in the payload, and the JSON begins 10 characters on,
      // the length of "openvideo:".
      if (at != std::string::npos) return MVModel::jsonDecode(text.substr(at + 10));
    }
    return std::nullopt;
  };
  ASSERT_TRUE(waitReal([&] { return played().has_value(); }));
  const Json request = *played();
  EXPECT_EQ(request["tvid"], "3");
  EXPECT_EQ(request["sonid"], "e3");
  EXPECT_EQ(request["vid"], "v9");
  // The exact size makes a field added to or dropped from the request fail here, even one not
  // checked above.
  EXPECT_EQ(request.size(), 11u);
}

}  // namespace
