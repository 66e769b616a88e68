// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/ConstantTaskViewController.h"

#include <algorithm>

#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/SocketClimateTask.h"
#include "socket/screens/SocketAirChoice.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"

// The two wheels of the temperature picker.
class ConstantTaskViewController::Picker : public ui::HQActionSheetCustomPickerDelegate {
 public:
  explicit Picker(ConstantTaskViewController& owner) : owner_(owner) {}

  int numberOfComponents(ui::PickerView&) override { return 2; }
  int numberOfRows(ui::PickerView&, int component) override {
    // Component 0 is the whole degrees, 15 rows from 16 to 30, and component 1 the tenths, 9 rows
    // from 0.1 to 0.9.
    return static_cast<int>(component == 0 ? owner_.numberList_.size() : owner_.decimalList_.size());
  }
  double widthForComponent(ui::PickerView& picker, int) override { return picker.bounds().width() / 2; }
  std::string titleForRow(ui::PickerView&, int row, int component) override {
    const auto& list = component == 0 ? owner_.numberList_ : owner_.decimalList_;
    return row >= 0 && static_cast<size_t>(row) < list.size() ? list[static_cast<size_t>(row)] : std::string();
  }
  // Turning a wheel only records its row. The temperature changes in pickerDidSucceed, so a
  // cancelled picker leaves it alone, and the next opening sets both rows again from the
  // temperature shown.
  void didSelectRow(ui::PickerView&, int row, int component) override {
    (component == 0 ? owner_.numberIndex_ : owner_.decimalIndex_) = row;
  }
  void configurePickerView(ui::PickerView& picker) override { picker.setShowsSelectionIndicator(false); }
  void actionSheetPickerDidSucceed(ui::HQActionSheetCustomPicker&, const ui::ViewPtr& origin) override {
    owner_.pickerDidSucceed(origin);
  }

 private:
  // The page owns this object through picker_, so it refers back with a plain reference and makes
  // no cycle.
  ConstantTaskViewController& owner_;
};

ConstantTaskViewController::ConstantTaskViewController() { picker_ = std::make_shared<Picker>(*this); }

ConstantTaskViewController::~ConstantTaskViewController() = default;

void ConstantTaskViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(ui::Color::fromWhite(0.95));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<ConstantTaskViewController>(weak.lock()); };

  // The order of the captions sets the rows: air conditioner, temperature, mode, switch. The
  // frames in viewDidLayoutSubviews count on it, with temperature in the second row and mode in
  // the third.
  addAirTaskRows({platform::localized("空调"), platform::localized("温度"), platform::localized("模式"),
                  platform::localized("恒温开关")});

  tempButton_ = ui::make<ui::Button>(ui::Rect{});
  tempButton_->setTag(kTempButtonTag);
  tempButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control& control) {
    if (auto s = self()) s->setTemperatureDidClicked(control);
  });
  view()->addSubview(tempButton_);
  tempLabel_ = ui::make<ui::Label>(ui::Rect{});
  tempLabel_->setTag(kTempLabelTag);
  tempLabel_->setTextColor(ui::Color::darkGrayColor());
  tempLabel_->setTextAlignment(ui::TextAlignment::Right);
  // The label is added after the button and lies over its right half, so it must let touches
  // through or that half of the row would not open the picker.
  tempLabel_->setUserInteractionEnabled(false);
  view()->addSubview(tempLabel_);

  modeButton_ = ui::make<ui::Button>(ui::Rect{});
  modeButton_->setIdentifier("modeButton");
  modeButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto s = self()) s->changeAirModelAction();
  });
  view()->addSubview(modeButton_);
  addTaskSwitch();
}

void ConstantTaskViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("恒温任务"));
  showBoundRemote();
  numberList_.clear();
  for (int degree = 16; degree <= 30; ++degree) numberList_.push_back(std::to_string(degree));
  decimalList_.clear();
  for (int tenth = 1; tenth <= 9; ++tenth) decimalList_.push_back("0." + std::to_string(tenth));
  // 27.5 degrees, kept as whole tenths so that comparing and splitting the value involves no
  // rounding. It stands until the socket's own task has been read.
  tempTenths_ = 275;
  tempLabel_->setText(SocketClimateTask::tempText(tempTenths_ / 10.0));
  showMode();
  // The starting values are held before the read begins, so a change that fails before the socket
  // has answered still has a state to go back to.
  holdShown();
  readTask();
}

void ConstantTaskViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutAirTaskRows(90);
  const double width = view()->bounds().width();
  // Rows are kRowHeight, 56, high and start at 10, so the temperature row runs from 66 to 122. The
  // mode icon is a square of 42 centred in the next row: 122 + (56 - 42) / 2 puts it at 129.
  tempButton_->setFrame(ui::Rect(0, 10 + kRowHeight, width, kRowHeight));
  tempLabel_->setFrame(ui::Rect(width / 2, 10 + kRowHeight, width / 2 - kMargin, kRowHeight));
  modeButton_->setFrame(ui::Rect(width - kMargin - 42, 10 + 2 * kRowHeight + (kRowHeight - 42) / 2, 42, 42));
}

FetchAirTask ConstantTaskViewController::fetchTask() const {
  // The function captures nothing of the page, which is what lets it run after the page is closed.
  // `done` gets nothing when there is no service, when the code is not 0 and when the task is
  // missing.
  return [](const std::shared_ptr<MVWiFiSocketOutlet>& socket, std::function<void(std::optional<HeldAirTask>)> done) {
    auto service = socket_screens::serviceFor(socket);
    if (!service) return done(std::nullopt);
    service->getConstTemp([done](int32_t code, std::shared_ptr<MVWiFiSocketOutletConstTemp> task) {
      if (code != 0 || !task) return done(std::nullopt);
      const auto reading = SocketClimateTask::readConstTemp(*task);
      HeldAirTask held;
      // As shownTask() writes it once shown (a part the socket does not
      // say never equals a task sent).
      held.shown = std::to_string(reading.enable) + " " + (reading.hot ? std::to_string(*reading.hot) : "?") + " " +
                   (reading.temp ? std::to_string(SocketClimateTask::tenthsOf(*reading.temp)) : "?");
      // The task is captured as a shared pointer, so it is still there when a page shows it later.
      // The static_cast is unchecked: the page passed in must be a ConstantTaskViewController.
      held.show = [task](AirTaskViewController& page) {
        static_cast<ConstantTaskViewController&>(page).showTask(*task);
      };
      done(std::move(held));
    });
  };
}

// A mode or temperature the socket does not state keeps the value already on the page, while the
// switch is always taken over. The result is then held as the state a failed send returns to.
void ConstantTaskViewController::showTask(const MVWiFiSocketOutletConstTemp& task) {
  const auto reading = SocketClimateTask::readConstTemp(task);
  enable_ = reading.enable;
  socket_screens::showSwitch(*switchImageView(), enable_);
  if (reading.hot) {
    hotMode_ = *reading.hot;
    showMode();
  }
  if (reading.temp) {
    tempTenths_ = SocketClimateTask::tenthsOf(*reading.temp);
    tempLabel_->setText(SocketClimateTask::tempText(*reading.temp));
  }
  holdShown();
}

// Captures the values by copy, so later changes to the page do not alter the way back. The page
// itself is captured weakly because it stores this function in held_, and a strong pointer would
// keep it alive. Running the function redraws the page and sends nothing.
std::function<void()> ConstantTaskViewController::shownNow() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  return [weak, enable = enable_, hot = hotMode_, tenths = tempTenths_] {
    auto self = std::dynamic_pointer_cast<ConstantTaskViewController>(weak.lock());
    if (!self) return;
    self->enable_ = enable;
    socket_screens::showSwitch(*self->switchImageView(), enable);
    self->hotMode_ = hot;
    self->showMode();
    self->tempTenths_ = tenths;
    self->tempLabel_->setText(SocketClimateTask::tempText(tenths / 10.0));
  };
}

std::string ConstantTaskViewController::shownTask() const {
  return std::to_string(enable_) + " " + std::to_string(hotMode_) + " " + std::to_string(tempTenths_);
}

void ConstantTaskViewController::showMode() {
  modeButton_->setImage(ui::Image::named(hotMode_ ? socket_screens::kModeHeat : socket_screens::kModeCool));
}

void ConstantTaskViewController::setTemperatureDidClicked(ui::View& origin) {
  ui::ViewPtr from = origin.shared_from_this();
  // The wheels open at the temperature shown, so that "OK" untouched keeps
  // it (a whole degree, which the tenths' wheel does not offer, opens at .1).
  if (numberList_.empty() || decimalList_.empty()) return;
  const long lowest = std::stol(numberList_.front());
  // 275 splits into 27 and 5: row 27 - 16 = 11 shows "27" and row 5 - 1 = 4 shows "0.5". The clamp
  // keeps values outside the wheels on a real row: 310 would give row 15 and opens at row 14,
  // "30".
  numberIndex_ = std::clamp<long>(tempTenths_ / 10 - lowest, 0, static_cast<long>(numberList_.size()) - 1);
  decimalIndex_ = std::clamp<long>(tempTenths_ % 10 - 1, 0, static_cast<long>(decimalList_.size()) - 1);
  ui::HQActionSheetCustomPicker::showPickerWithTitle(platform::localized("温度"), picker_,
                                                     std::vector<long>{numberIndex_, decimalIndex_},
                                                     platform::localized("OK"), platform::localized("Cancel"), from);
}

void ConstantTaskViewController::pickerDidSucceed(const ui::ViewPtr& origin) {
  const size_t number = static_cast<size_t>(std::max<long>(0, numberIndex_));
  if (number >= numberList_.size()) return;
  // The reverse of the split made on opening: rows 11 and 4 give 27 * 10 + 4 + 1 = 275. The
  // tenths' wheel begins at 0.1, hence the added 1, and the results run from 161 to 309.
  tempTenths_ = std::stoi(numberList_[number]) * 10 + static_cast<int32_t>(decimalIndex_ + 1);
  if (origin) {
    // The label is found by the tapped button's tag less 100, so the two tags must stay 100 apart
    // or the row keeps its old text. The task is sent even when no label is found.
    if (auto* label = dynamic_cast<ui::Label*>(view()->viewWithTag(origin->tag() - 100))) {
      label->setText(SocketClimateTask::tempText(tempTenths_ / 10.0));
    }
  }
  taskChanged();
}

// The new mode is drawn before the socket has agreed to it. If the send fails, the held state puts
// the old icon and value back.
void ConstantTaskViewController::changeAirModelAction() {
  hotMode_ = !hotMode_;
  showMode();
  taskChanged();
}

void ConstantTaskViewController::setConstTmepEnable() { switchTask(); }

void ConstantTaskViewController::switchTask() {
  // Set before the base method runs, as setConstTmepAction reads the flag while sending to tell a
  // press of the switch from a change of the task's content.
  switching_ = true;
  AirTaskViewController::switchTask();
}

void ConstantTaskViewController::setConstTmepAction() {
  std::shared_ptr<MVAirRemoteState> settled;
  const auto task =
      SocketClimateTask::buildConstTemp(boundRemote(), boundRemoteState(), enable_, hotMode_, tempTenths_, &settled);
  // The switch, or a change of the task's temperature, mode or air
  // conditioner.
  const auto action = switching_ ? peer_actions::PeerAction::SocketThermostatSwitch
                                 : peer_actions::PeerAction::SocketThermostatTemperature;
  // Cleared once the action is chosen; otherwise the next temperature or mode change would be
  // reported as a press of the switch.
  switching_ = false;
  sendWithLoading(kSwitchCycle, action, std::move(settled),
                  [task](MVWiFiSocketOutletService& service, MVWiFiSocketOutletService::CodeCallback done) {
                    service.setConstTemp(task, std::move(done));
                  });
}
