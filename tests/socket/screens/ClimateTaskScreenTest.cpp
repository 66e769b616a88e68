// SPDX-License-Identifier: GPL-3.0-or-later
// The constant-temperature and sleep-curve screens: what they send and read
// back, a failed send, the pickers, and the choice and binding of the air
// conditioner in the socket cloud.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/Base64.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "socket/SocketClimateTask.h"
#include "socket/screens/ConstantTaskViewController.h"
#include "socket/screens/SleepChartViewController.h"
#include "socket/screens/SocketAirChoice.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "store/MVAirRemoteStateManager.h"
#include "platform/UserDefaults.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/ActionSheet.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace socket_task_screens {
namespace {

// A recorded record with its codes ("wave", "desc": Base64 text) as bytes again.
Json withBinaryCodes(Json value) {
  // Works on its own copy and goes down through arrays and objects, so a code is found at any
  // depth and the recorded call stays as it was.
  if (value.is_array()) {
    for (auto& item : value) item = withBinaryCodes(item);
  } else if (value.is_object()) {
    for (auto& [key, item] : value.items()) {
      // Only strings under these two keys are decoded; under the same keys another type is walked
      // like the rest. Text that is not valid Base64 becomes empty bytes, which later fails to
      // read as an air conditioner state instead of stopping the test here.
      if ((key == "wave" || key == "desc") && item.is_string()) {
        item = Json::binary(platform::base64Decode(item.get<std::string>()).value_or(Bytes{}));
      } else {
        item = withBinaryCodes(item);
      }
    }
  }
  return value;
}

// Opens either screen on the fixture's socket and turns what the fake service recorded back into
// model objects. A test that wants the socket to hold something must set `prepare` before opening,
// because the screen reads the task as it opens.
class ClimateScreenTest : public SocketTaskScreenTest {
 protected:
  // The socket is set before the push, since the page reads from it when shown. The two waits let
  // that read be answered and drawn, so a test sees the page after its first answer.
  void openConstant() {
    constant_ = ui::make<ConstantTaskViewController>();
    constant_->setSocket(socket_);
    push(constant_);
    runUntilIdle();
    settle();
  }
  void openSleep() {
    sleep_ = ui::make<SleepChartViewController>();
    sleep_->setSocket(socket_);
    push(sleep_);
    runUntilIdle();
    settle();
  }
  void answer() {
    runUntilIdle();
    settle();
  }
  // Once the words said have gone, both pages and the stack they were on.
  void closePages() {
    advance(3);
    // Both are cleared whichever page was open; resetting an empty pointer does nothing.
    constant_.reset();
    sleep_.reset();
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }
  // The constant-temperature tasks sent.
  std::vector<MVWiFiSocketOutletConstTemp> constTasks() {
    std::vector<MVWiFiSocketOutletConstTemp> out;
    // Calls count whatever the socket answered, so a refused send is listed as well.
    for (const auto& call : service()->callsOf("setConstTemp")) {
      MVWiFiSocketOutletConstTemp t;
      t.initWithDictionary(withBinaryCodes(call.arguments["task"]));
      out.push_back(t);
    }
    return out;
  }
  // One addSleepCurve call carries a list of curves, and these are flattened: the size is the
  // number of curves sent, not of calls.
  std::vector<MVWiFiSocketOutletSleepCurve> curves() {
    std::vector<MVWiFiSocketOutletSleepCurve> out;
    for (const auto& call : service()->callsOf("addSleepCurve")) {
      for (const auto& item : call.arguments["curves"]) {
        MVWiFiSocketOutletSleepCurve c;
        c.initWithDictionary(withBinaryCodes(item));
        out.push_back(c);
      }
    }
    return out;
  }
  // Gives each step as temperature and duration. A single step that cannot be read, is not powered
  // on or has another mode empties the whole result, so comparing with the expected pairs checks
  // power and mode too.
  static std::vector<std::pair<int, int>> stepsOf(const MVWiFiSocketOutletConstTemp& t, int mode) {
    std::vector<std::pair<int, int>> out;
    for (const auto& d : t._durations.value_or(std::vector<std::shared_ptr<MVWiFiSocketOutletInfraredDuration>>{})) {
      auto s = MVAirRemoteState::fromSocketOutletPacket(d->_desc);
      if (!s || s->_power != 1 || s->_mode != mode) return {};
      out.push_back({s->_temp, d->_duration});
    }
    return out;
  }

  std::shared_ptr<ConstantTaskViewController> constant_;
  std::shared_ptr<SleepChartViewController> sleep_;
};

TEST_F(ClimateScreenTest, EveryCaptionIsDrawnWholeInBothLanguagesOnEitherPhone) {
  struct Row {
    const char* language;
    platform::DeviceProfile profile;
  };
  for (const Row& row : {Row{"en", platform::DeviceProfile::phone()}, Row{"en", platform::DeviceProfile::smallPhone()},
                         Row{"zh-Hans", platform::DeviceProfile::smallPhone()}}) {
    SCOPED_TRACE(std::string(row.language) + " " + std::to_string(row.profile.width));
    ASSERT_TRUE(platform::setLanguage(row.language));
    // Language and profile are both set before the pages are made, so that each layout is done for
    // this row.
    useProfile(row.profile);
    openConstant();
    EXPECT_EQ(testing_support::cutTexts(*constant_->view()), std::vector<std::string>{});
    openSleep();
    EXPECT_EQ(testing_support::cutTexts(*sleep_->view()), std::vector<std::string>{});
  }
}

TEST_F(ClimateScreenTest, HeatingAtTwentySevenAndAHalfSendsTwoStepsAndReadsBack) {
  addAirWithScreen();
  // Binds the air conditioner beforehand, so that a change is sent straight away without the
  // choice of a remote.
  socket_->_id = "air-1";
  openConstant();
  EXPECT_EQ(constant_->title(), "恒温任务");
  EXPECT_EQ(constant_->airLabel()->text(), store().getRemote("air-1")->localeName());
  EXPECT_EQ(constant_->tempLabel()->text(), "27.5 ℃");
  // The mode button while off switches the task on and sends it.
  ASSERT_TRUE(tap(*constant_->modeButton()));
  answer();
  EXPECT_TRUE(constant_->enable());
  EXPECT_TRUE(constant_->hotMode());
  EXPECT_FALSE(constant_->switchImageView()->isAnimating());
  EXPECT_EQ(toastTexts(*constant_->view()), std::vector<std::string>{"恒温设置成功"});
  auto sent = constTasks();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]._enable, 1);
  // A tenth of a degree cannot be sent as such, so the task alternates two whole temperatures 2
  // degrees apart whose weighted mean is the one wanted: (27 × 45 + 29 × 15) / 60 = 27.5.
  EXPECT_EQ(stepsOf(sent[0], 3), (std::vector<std::pair<int, int>>{{27, 45}, {29, 15}}));

  // A new screen reads the task the socket keeps.
  auto kept = std::make_shared<MVWiFiSocketOutletConstTemp>(sent[0]);
  prepare = [kept](fakes::FakeSocketService& s) {
    fakes::FakeSocketService::Answer a;
    a.constTemp = kept;
    s.setAnswer("getConstTemp", a);
  };
  // Dropping the helper and installing the fakes afresh makes the next screen get a new service.
  // Only a newly made service goes through `prepare`, and so answers with the kept task.
  sockets_.uninstall();
  MVWiFiSocketOutletHelper::resetForTesting();
  sockets_.install();
  openConstant();
  EXPECT_EQ(constant_->tempLabel()->text(), "27.5 ℃");
  EXPECT_TRUE(constant_->hotMode());
  EXPECT_TRUE(constant_->enable());
}

TEST_F(ClimateScreenTest, AFailedSendTurnsTheSwitchBack) {
  addAirWithScreen();
  socket_->_id = "air-1";
  openConstant();
  // Queued after the screen has opened and for one call only, so the failure meets the send that
  // the tap causes.
  service()->queueAnswer("setConstTemp", codeAnswer(-1));
  ASSERT_TRUE(tap(*constant_->switchImageView()));
  answer();
  EXPECT_FALSE(constant_->enable());
  EXPECT_EQ(toastTexts(*constant_->view()), std::vector<std::string>{"恒温设置失败"});
  // The send did go out: the switch went back because of the answer, not because nothing was sent.
  EXPECT_EQ(constTasks().size(), 1u);
}

TEST_F(ClimateScreenTest, TheTemperaturePickerOpensAtTheTemperatureShown) {
  addAirWithScreen();
  socket_->_id = "air-1";
  openConstant();
  // The picker is shared between openings, so wheels left turned by an earlier one would show
  // again if the page did not set them each time.
  auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
  auto open = [&] {
    ASSERT_TRUE(tap(*constant_->tempButton()));
    settle();
    ASSERT_TRUE(picker->pickerView());
  };
  auto wheels = [&] {
    return std::make_pair(picker->pickerView()->selectedRowInComponent(0),
                          picker->pickerView()->selectedRowInComponent(1));
  };
  // Untouched, the page shows 27.5: the wheels open there.
  open();
  EXPECT_EQ(picker->title(), std::optional<std::string>("温度"));
  // The first wheel starts at 16 and the second at .1: row 11 is 27 and row 4 is .5. Likewise rows
  // 14 and 8 below make 30.9.
  EXPECT_EQ(wheels(), std::make_pair(11, 4));
  spin(*picker->pickerView(), 0, 14);
  spin(*picker->pickerView(), 1, 8);
  ASSERT_TRUE(tap(*picker->doneButton()));
  answer();
  EXPECT_EQ(constant_->tempLabel()->text(), "30.9 ℃");
  EXPECT_EQ(constant_->tempTenths(), 309);
  auto sent = constTasks();
  ASSERT_EQ(sent.size(), 1u);
  // Again two steps 2 degrees apart in a total of 60: (30 × 33 + 32 × 27) / 60 = 30.9. Each tenth
  // above the lower temperature adds 3 to the higher step's share, here 9 × 3 = 27.
  EXPECT_EQ(stepsOf(sent[0], 4), (std::vector<std::pair<int, int>>{{30, 33}, {32, 27}}));
  advance(3);  // the toast fades

  // Wheels turned, then cancelled: the next opening shows what the page
  // shows, and "OK" untouched keeps it.
  open();
  EXPECT_EQ(wheels(), std::make_pair(14, 8));
  // Row 2 would be 18 degrees. The cancel must drop it, so the next opening is back at row 14.
  spin(*picker->pickerView(), 0, 2);
  ASSERT_TRUE(tap(*picker->cancelButton()));
  settle();
  open();
  EXPECT_EQ(wheels(), std::make_pair(14, 8));
  ASSERT_TRUE(tap(*picker->doneButton()));
  answer();
  EXPECT_EQ(constant_->tempTenths(), 309);
  EXPECT_EQ(constant_->tempLabel()->text(), "30.9 ℃");
}

TEST_F(ClimateScreenTest, TheAirConditionerIsBoundBeforeTheTaskIsSent) {
  addAirWithScreen();
  addAirWithoutScreen();
  startCloud();
  // The refusal comes first because the recorded calls are kept between the passes: the check that
  // no task was sent would fail after a pass that sent one.
  for (int code : {10001, 10000}) {
    SCOPED_TRACE(code);
    // Unbound again in each pass, so that the choice has to go through the cloud before anything
    // is sent.
    socket_->_id.reset();
    openConstant();
    server_.enqueue(std::string(kCloudPath) + "saveDeviceRemote", fakes::ScriptedReply::v2({{"errcode", code}}));
    ASSERT_TRUE(tap(*constant_->airButton()));
    settle();
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker->data());
    EXPECT_EQ(*picker->data(), (std::vector<std::string>{nameOf("air-1"), nameOf("air-3")}));
    // Row 1 is air-3, the second of the two names listed.
    spin(*picker->pickerView(), 0, 1);
    // Counted before the tap, so the wait below ends with the answer to this binding and not with
    // an earlier one.
    const size_t before = http_->handledUnder(server_.baseUrl());
    ASSERT_TRUE(tap(*picker->doneButton()));
    // The cloud's answer to the binding handled: what the page did with it.
    ASSERT_TRUE(loop().runUntil([&] { return http_->handledUnder(server_.baseUrl()) > before; }, 10000));
    // Only the accepted binding is followed by a send, so only that pass waits for it; for 10001
    // the condition holds at once.
    ASSERT_TRUE(loop().runUntil([&] { return code != 10000 || !service()->callsOf("setConstTemp").empty(); }, 10000));
    answer();
    const auto request = server_.requests().back();
    EXPECT_NE(request.path.find("saveDeviceRemote"), std::string::npos);
    if (code == 10000) {
      EXPECT_EQ(socket_->_id, std::optional<std::string>("air-3"));
      EXPECT_EQ(constant_->airLabel()->text(), nameOf("air-3"));
      EXPECT_EQ(constTasks().size(), 1u);
      EXPECT_TRUE(constant_->enable());
    } else {
      EXPECT_FALSE(socket_->_id);
      EXPECT_TRUE(service()->callsOf("setConstTemp").empty());
      EXPECT_EQ(toasts(*constant_->view()), std::vector<std::string>{socket_screens::kCloudFailed});
    }
  }
}

// Inside the sleep curve, a binding whose connection the cloud drops says
// that the cloud failed, in the line every cloud step says.
TEST_F(ClimateScreenTest, ABindingTheCloudDropsIsSaidOnTheSleepCurve) {
  addAirWithScreen();
  addAirWithoutScreen();
  startCloud();
  socket_->_id.reset();
  openSleep();
  // The reply itself would be a success, so the toast and the unbound socket can only come from
  // the dropped connection.
  fakes::ScriptedReply dropped = fakes::ScriptedReply::v2({{"errcode", 10000}});
  dropped.abortMidway = true;
  server_.enqueue(std::string(kCloudPath) + "saveDeviceRemote", dropped);
  ASSERT_TRUE(tap(*sleep_->airButton()));
  settle();
  auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
  ASSERT_TRUE(picker->data());
  spin(*picker->pickerView(), 0, 1);
  ASSERT_TRUE(tap(*picker->doneButton()));
  ASSERT_TRUE(loop().runUntil([&] { return !toasts(*sleep_->view()).empty(); }, 10000));
  EXPECT_EQ(toasts(*sleep_->view()), std::vector<std::string>{socket_screens::kCloudFailed});
  EXPECT_FALSE(socket_->_id);
}

TEST_F(ClimateScreenTest, WithoutAnAirConditionerTheSheetLeadsToTheBrandList) {
  // With a television in the store there is a remote, but none for an air conditioner. The sheet
  // must come from the kind that is lacking, not from an empty store.
  addTelevision();
  openSleep();
  ASSERT_TRUE(tap(*sleep_->airButton()));
  settle();
  auto sheet = frontActionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "未发现空调遥控器");
  ASSERT_TRUE(chooseSheet(sheet->destructiveButtonIndex()));
  settle();
  EXPECT_EQ(store().machineType, 2);
  EXPECT_EQ(stack().back(), "BrandTableList");
}

TEST_F(ClimateScreenTest, ASleepCurveReadBackIsSentAgainWithItsTypeAndTemperature) {
  auto remote = addAirWithScreen();
  socket_->_id = "air-1";
  auto state = MVAirRemoteState::stateWithRemote(remote);
  // A curve that is on, heating at 24 for 6.5 hours, and started 100 before now, so that a start
  // copied from it can be told from a newly computed one.
  auto kept = SocketClimateTask::buildSleepCurve(remote, state, true, 6.5, true, 24, kNow - 100);
  prepare = [kept](fakes::FakeSocketService& s) {
    fakes::FakeSocketService::Answer a;
    a.sleepCurves = MVWiFiSocketOutletSleepCurveList{kept};
    s.setAnswer("getSleepCurve", a);
  };
  openSleep();
  EXPECT_EQ(sleep_->title(), "睡眠曲线");
  EXPECT_EQ(sleep_->typeLabel()->text(), "制热");
  EXPECT_EQ(sleep_->tempLabel()->text(), "24 ℃");
  EXPECT_EQ(sleep_->sleepTimerLabel()->text(), "6.5 H");
  EXPECT_TRUE(sleep_->enable());
  // The length moves in half hours: 7.3 ends up as 7.5, in the label and in the curve sent.
  ASSERT_TRUE(slide(*sleep_->sleepTimerSlider(), 7.3));
  answer();
  EXPECT_EQ(sleep_->sleepTimerLabel()->text(), "7.5 H");
  const auto sent = curves();
  ASSERT_EQ(sent.size(), 1u);
  const auto reading = SocketClimateTask::readSleepCurve(sent[0]);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->temp, 24);
  EXPECT_EQ(reading->hot, true);
  EXPECT_DOUBLE_EQ(reading->hours, 7.5);
  // The first point is timed from the moment of sending, 5 after kNow. Sending the old curve with
  // only its length changed would have left a time in the past.
  EXPECT_EQ(sent[0]._timers->front()->_timestamp, kNow + 5);
}

TEST_F(ClimateScreenTest, ThePictureColumnTurnsTheTextColumn) {
  addAirWithScreen();
  socket_->_id = "air-1";
  openSleep();
  ASSERT_TRUE(tap(*sleep_->editButton()));
  settle();
  auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
  ASSERT_TRUE(picker->pickerView());
  // Turning the picture column to row 1 must bring the text column to row 1 as well, without
  // touching it, or the two would show different modes.
  spin(*picker->pickerView(), 0, 1);
  settle();
  EXPECT_EQ(picker->pickerView()->selectedRowInComponent(1), 1);
  // This wheel also starts at 16, so row 10 is 26.
  spin(*picker->pickerView(), 2, 10);
  ASSERT_TRUE(tap(*picker->doneButton()));
  answer();
  EXPECT_EQ(sleep_->typeLabel()->text(), "制热");
  EXPECT_EQ(sleep_->tempLabel()->text(), "26 ℃");
  const auto sent = curves();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(SocketClimateTask::readSleepCurve(sent[0])->temp, 26);
}

TEST_F(ClimateScreenTest, AFailedSleepCurveReadIsToldAndKeepsTheDefaults) {
  addAirWithScreen();
  socket_->_id = "air-1";
  // The refusal is in place before the page opens, since the read happens then. The page must
  // still be usable with its own 8.0 hours, switched off.
  prepare = [](fakes::FakeSocketService& s) { s.setAnswer("getSleepCurve", codeAnswer(5)); };
  openSleep();
  EXPECT_EQ(toastTexts(*sleep_->view()), std::vector<std::string>{"获取睡眠曲线失败"});
  EXPECT_EQ(sleep_->sleepTimerLabel()->text(), "8.0 H");
  EXPECT_FALSE(sleep_->enable());
}

// A change of the thermostat or the sleep curve the socket does not take
// leaves the bound air remote's own state as it was, in memory and in the
// settings file (a restart reads it from there); one the socket takes
// leaves the remote in its task's last setting, kept.
TEST_F(ClimateScreenTest, OnlyAChangeTheSocketTookWritesTheAirRemotesState) {
  addAirWithScreen();
  socket_->_id = "air-1";
  auto manager = MVAirRemoteStateManager::sharedManager();
  // `manager` is captured by reference because the loop replaces it after each reset; a copy would
  // go on reading the old manager's state.
  const auto remoteState = [&manager, this] { return manager->getAirRemoteState(socket_->_id)->toJsonObject().dump(); };
  const auto settingsFile = [] {
    std::ifstream in(platform::UserDefaults::standard().filePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Row {
    const char* name;
    bool sleep;
    int32_t code;
  };
  const Row rows[] = {
      {"thermostat refused", false, 9},   {"thermostat unanswered", false, -1},
      {"sleep curve refused", true, 9},   {"sleep curve unanswered", true, -1},
      {"thermostat taken", false, 0},     {"sleep curve taken", true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The air remote shows 23, heating, as the user left it.
    const auto state = manager->getAirRemoteState(socket_->_id);
    state->_power = 1;
    state->_mode = SocketClimateTask::kModeHeat;
    state->_temp = 23;
    ASSERT_TRUE(manager->synchronize());
    const std::string stateBefore = remoteState();
    const std::string fileBefore = settingsFile();
    // Two empty reads would compare equal, so an unreadable or unwritten file must not pass for an
    // unchanged one.
    ASSERT_FALSE(fileBefore.empty());
    if (row.sleep) {
      openSleep();
    } else {
      openConstant();
    }
    // The same code path is tried with a refusal (9), no answer (-1) and success (0), and the
    // answer is used up by this one send.
    service()->queueAnswer(row.sleep ? "addSleepCurve" : "setConstTemp", codeAnswer(row.code));
    ASSERT_TRUE(tap(row.sleep ? *sleep_->switchImageView() : *constant_->switchImageView()));
    answer();
    if (row.code != 0) {
      EXPECT_EQ(remoteState(), stateBefore);
      EXPECT_EQ(settingsFile(), fileBefore);
    } else {
      // The task's last step (the thermostat's high step, the curve's last
      // point), on the remote and in the file.
      EXPECT_NE(remoteState(), stateBefore);
      EXPECT_NE(settingsFile(), fileBefore);
    }
    // As a restart reads it.
    const std::string stateNow = remoteState();
    // Dropping the manager makes the next one load from the settings file. If the state then
    // equals what was in memory, nothing was changed in memory without being saved.
    MVAirRemoteStateManager::resetForTesting();
    manager = MVAirRemoteStateManager::sharedManager();
    EXPECT_EQ(remoteState(), stateNow);
    closePages();
  }
}

// A change the socket refuses, on a task that is on: the page goes back to
// what the socket holds (on, its temperature, mode and length as before),
// not to the task switched off nor to the value that was not taken.
TEST_F(ClimateScreenTest, ARefusedChangeOfATaskThatIsOnShowsWhatTheSocketKeeps) {
  addAirWithScreen();
  socket_->_id = "air-1";
  struct Row {
    const char* name;
    bool sleep;
    // Run after the row's page is open. The lambdas look up constant_ and sleep_ when called, so
    // they act on the page of the current row although they are made before any page exists.
    std::function<void()> change;
  };
  // Chooses 30.9 by rows 14 and 8, away from the 27.5 the page opens with, so a value that was
  // wrongly kept would show.
  auto pickConstant = [&] {
    ASSERT_TRUE(tap(*constant_->tempButton()));
    settle();
    auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
    ASSERT_TRUE(picker->pickerView());
    spin(*picker->pickerView(), 0, 14);
    spin(*picker->pickerView(), 1, 8);
    ASSERT_TRUE(tap(*picker->doneButton()));
  };
  // Changes mode and temperature in one go, to heating at 26, so both have to come back after the
  // refusal.
  auto pickSleep = [&] {
    ASSERT_TRUE(tap(*sleep_->editButton()));
    settle();
    auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
    ASSERT_TRUE(picker->pickerView());
    spin(*picker->pickerView(), 0, 1);
    spin(*picker->pickerView(), 2, 10);
    ASSERT_TRUE(tap(*picker->doneButton()));
  };
  const Row rows[] = {
      {"thermostat temperature", false, pickConstant},
      {"thermostat mode", false, [&] { ASSERT_TRUE(tap(*constant_->modeButton())); }},
      {"sleep curve mode and temperature", true, pickSleep},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.sleep) {
      openSleep();
    } else {
      openConstant();
    }
    // The two pages have different types; casting one side to the base lets the conditional give a
    // single reference for either.
    ui::ViewController& page = row.sleep ? static_cast<ui::ViewController&>(*sleep_) : *constant_;
    // What the user can see of the task, as text, with the on/off state first. Comparing the whole
    // list catches a page that restores one value but not another.
    auto shown = [&] {
      return row.sleep ? std::vector<std::string>{std::to_string(sleep_->enable()), sleep_->typeLabel()->text(),
                                                  sleep_->tempLabel()->text(), sleep_->sleepTimerLabel()->text()}
                       : std::vector<std::string>{std::to_string(constant_->enable()),
                                                  std::to_string(constant_->hotMode()), constant_->tempLabel()->text()};
    };
    // Switched on, and taken.
    auto* switchView = row.sleep ? sleep_->switchImageView().get() : constant_->switchImageView().get();
    ASSERT_TRUE(tap(*switchView));
    answer();
    // The success toast must be gone, because the check after the refusal expects exactly one
    // toast.
    advance(3);
    const auto on = shown();
    ASSERT_EQ(on.front(), "1");
    // Queued only after the switching on was taken; any earlier, the refusal would hit that send
    // and the task would never be on.
    service()->queueAnswer(row.sleep ? "addSleepCurve" : "setConstTemp", codeAnswer(-1));
    row.change();
    answer();
    EXPECT_EQ(toastTexts(*page.view()), std::vector<std::string>{row.sleep ? "睡眠曲线设置失败" : "恒温设置失败"});
    EXPECT_EQ(shown(), on);
    closePages();
  }
}

}  // namespace
}  // namespace socket_task_screens
