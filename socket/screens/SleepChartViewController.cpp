// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SleepChartViewController.h"

#include <cmath>
#include <cstdio>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/SocketClimateTask.h"
#include "socket/SocketTaskTime.h"
#include "socket/screens/SocketAirChoice.h"
#include "ui/kit/Font.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Shows a socket's sleep curve and sends a new one when the user alters it. The fields enable_,
// typeIndex_, tempIndex_ and sleepTimer_ hold the setting, and the labels, slider and switch
// picture display it. A read goes from fetchTask() to showCurves(), which fills those fields; the
// picker and the slider write the same fields and end in taskChanged(), and addSleepCurveAction()
// builds the curve to send from them. loadView() must have made the labels and the slider before
// the other methods fill them.
constexpr int kTempRows = 16;

// The longest long takes 20 characters; with the space, the three bytes of the sign in UTF-8 and
// the final zero that makes 25, so 32 bytes hold any value uncut.
std::string degreesText(long degrees) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld ℃", degrees);
  return buffer;
}

}  // namespace

// The picker's three columns: 0 the mode picture, 1 its name, 2 the bedtime
// temperature. The first two turn together.
class SleepChartViewController::Picker : public ui::HQActionSheetCustomPickerDelegate {
 public:
  explicit Picker(SleepChartViewController& owner) : owner_(owner) {}

  int numberOfComponents(ui::PickerView&) override { return 3; }
  // Rows 0 to 15 of the temperature column stand for 16 to 31 degrees, so row 10 is 26 degrees.
  // showCurves() takes over a temperature only within the same range, which keeps tempIndex_ a
  // valid row.
  int numberOfRows(ui::PickerView&, int component) override { return component == 2 ? kTempRows : 2; }
  // The shares 0.4, 0.3 and 0.3 add up to the whole device width: on a width of 360 the columns
  // get 144, 108 and 108.
  double widthForComponent(ui::PickerView&, int component) override {
    return platform::deviceProfile().width * (component == 0 ? 0.4 : 0.3);
  }
  std::string titleForRow(ui::PickerView&, int row, int component) override {
    if (component == 1) return row == 1 ? platform::localized("Hot") : platform::localized("Cool");
    if (component == 2) return degreesText(row + 16);
    return {};
  }
  ui::ViewPtr viewForRow(ui::PickerView&, int row, int component, ui::ViewPtr reusing) override {
    if (component != 0) return nullptr;
    // The cast gives null both when there is no view to reuse and when it is not an image view; a
    // new one is made in either case.
    auto image = std::dynamic_pointer_cast<ui::ImageView>(reusing);
    if (!image) image = ui::make<ui::ImageView>(ui::Rect(0, 0, 42, 42));
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    image->setImage(ui::Image::named(row == 1 ? socket_screens::kModeHeat : socket_screens::kModeCool));
    return image;
  }
  // Writes the chosen row straight into the owner's fields while the picker is still open. The
  // labels follow only in pickerDidSucceed().
  void didSelectRow(ui::PickerView& picker, int row, int component) override {
    if (component == 2) {
      owner_.tempIndex_ = row;
      return;
    }
    owner_.typeIndex_ = row;
    // Turns the other of the two mode columns to the same row, so that picture and name never name
    // different modes: a 1 in column 0 puts column 1 on "Hot".
    picker.selectRow(row, component == 0 ? 1 : 0, true);
  }
  void configurePickerView(ui::PickerView& picker) override { picker.setShowsSelectionIndicator(false); }
  // No rows need to be passed on, since didSelectRow() has already stored them in the owner.
  void actionSheetPickerDidSucceed(ui::HQActionSheetCustomPicker&, const ui::ViewPtr&) override {
    owner_.pickerDidSucceed();
  }

 private:
  // A plain reference that does not keep the controller alive: the controller must outlive every
  // call made through picker_.
  SleepChartViewController& owner_;
};

SleepChartViewController::SleepChartViewController() { picker_ = std::make_shared<Picker>(*this); }

SleepChartViewController::~SleepChartViewController() = default;

void SleepChartViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(ui::Color::fromWhite(0.95));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The handlers below are stored in controls that the controller itself holds. Capturing a shared
  // pointer there would form a cycle and keep the screen alive for good, so each handler locks a
  // weak one and does nothing once the screen is gone.
  auto self = [weak] { return std::dynamic_pointer_cast<SleepChartViewController>(weak.lock()); };

  addAirTaskRows({platform::localized("空调"), platform::localized("模式与温度"), platform::localized("睡眠时长"),
                  platform::localized("睡眠曲线开关")});

  editButton_ = ui::make<ui::Button>(ui::Rect{});
  editButton_->setIdentifier("editButton");
  editButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto s = self()) s->editSleepChartDidClicked();
  });
  view()->addSubview(editButton_);
  // The picture and the two labels are added after editButton_ and lie over it. Their interaction
  // is switched off so that a tap on them is left to the button.
  modeImageView_ = ui::make<ui::ImageView>(ui::Rect{});
  modeImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  modeImageView_->setUserInteractionEnabled(false);
  view()->addSubview(modeImageView_);
  typeLabel_ = ui::make<ui::Label>(ui::Rect{});
  typeLabel_->setUserInteractionEnabled(false);
  typeLabel_->setTextColor(ui::Color::darkGrayColor());
  typeLabel_->setAdjustsFontSizeToFitWidth(true);
  typeLabel_->setMinimumScaleFactor(0.6);
  view()->addSubview(typeLabel_);
  tempLabel_ = ui::make<ui::Label>(ui::Rect{});
  tempLabel_->setUserInteractionEnabled(false);
  tempLabel_->setTextColor(ui::Color::darkGrayColor());
  tempLabel_->setTextAlignment(ui::TextAlignment::Right);
  view()->addSubview(tempLabel_);

  sleepTimerLabel_ = ui::make<ui::Label>(ui::Rect{});
  sleepTimerLabel_->setTextColor(ui::Color::darkGrayColor());
  sleepTimerLabel_->setTextAlignment(ui::TextAlignment::Right);
  view()->addSubview(sleepTimerLabel_);
  sleepTimerSlider_ = ui::make<ui::Slider>(ui::Rect{});
  sleepTimerSlider_->setMinimumValue(kMinHours);
  sleepTimerSlider_->setMaximumValue(kMaxHours);
  // Dragging only updates the value and its label; the change is handed on when the finger lifts,
  // inside or outside the slider. Otherwise one drag would count as many changes.
  sleepTimerSlider_->addTarget(ui::control_event::ValueChanged, [self](ui::Control&) {
    if (auto s = self()) s->sliderValueChanged();
  });
  sleepTimerSlider_->addTarget(ui::control_event::TouchUpInside | ui::control_event::TouchUpOutside,
                               [self](ui::Control&) {
                                 if (auto s = self()) s->sliderFinished();
                               });
  view()->addSubview(sleepTimerSlider_);
  addTaskSwitch();
}

void SleepChartViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("睡眠曲线"));
  // The defaults go into the fields and onto the controls first, then holdShown() is called, and
  // the read starts last. That way the screen shows a complete setting while the socket has not
  // yet answered, and an answer is written over the defaults, not under them.
  showBoundRemote();
  sleepTimer_ = 8.0;
  sleepTimerSlider_->setValue(sleepTimer_);
  sleepTimerLabel_->setText(SocketClimateTask::sleepHoursText(sleepTimer_));
  showType();
  tempLabel_->setText(degreesText(tempIndex_ + 16));
  holdShown();
  readTask();
}

void SleepChartViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutAirTaskRows(120);
  const double width = view()->bounds().width();
  const double y1 = 10 + kRowHeight;
  editButton_->setFrame(ui::Rect(0, y1, width, kRowHeight));
  // From the right: the temperature, the mode's name and its picture. The
  // caption gives way to them (taking two lines), the name shrinks where it
  // must, and is cut only after that.
  constexpr double kGap = 8;
  // The row is laid out from the right because each part needs the start of its right neighbour.
  // The temperature comes first and is at least 45 wide, so small changes in its text do not shift
  // the mode's name and picture.
  const double tempStart = socket_screens::placeValue(*tempLabel_, 0, width - kMargin, y1, kRowHeight, 45);
  // The same rounding as in placeValue(), so the room reserved here is exactly what the name will
  // ask for there.
  const double typeNeed = std::ceil(ui::textWidth(typeLabel_->text(), typeLabel_->font())) + 1;
  // The caption's limit leaves room for the 32 wide picture, the name and two gaps. With tempStart
  // 250 and typeNeed 40 it is 250 - 8 - 40 - 8 - 32 = 162; a caption ending there puts the name at
  // 202 and the picture at 162.
  const double modeStart = captionBefore(1, tempStart - kGap - typeNeed - kGap - 32) + 32 + kGap;
  const double typeStart = socket_screens::placeValue(*typeLabel_, modeStart, tempStart - kGap, y1, kRowHeight);
  modeImageView_->setFrame(ui::Rect(typeStart - kGap - 32, y1 + (kRowHeight - 32) / 2, 32, 32));
  const double y2 = 10 + 2 * kRowHeight;
  // The slider between the caption and the hours, at least kSlider long
  // where the caption can give way.
  constexpr double kSlider = 100;
  // The hours are at least 60 wide, which keeps the slider's right end still while a drag changes
  // their text.
  const double sliderEnd = socket_screens::placeValue(*sleepTimerLabel_, 0, width - kMargin, y2, kRowHeight, 60) - kGap;
  const double sliderStart = captionBefore(2, sliderEnd - kSlider);
  // Where the caption cannot give way far enough, sliderStart may pass sliderEnd; the width then
  // becomes 0 and not negative.
  sleepTimerSlider_->setFrame(ui::Rect(sliderStart, y2 + (kRowHeight - ui::Slider::kHeight) / 2,
                                       std::max(0.0, sliderEnd - sliderStart), ui::Slider::kHeight));
}

void SleepChartViewController::showType() {
  typeLabel_->setText(typeIndex_ == 1 ? platform::localized("Hot") : platform::localized("Cool"));
  if (isViewLoaded()) view()->setNeedsLayout();  // the name takes its own width
  modeImageView_->setImage(
      ui::Image::named(typeIndex_ == 1 ? socket_screens::kModeHeat : socket_screens::kModeCool));
}

// The returned function captures nothing of this screen, so it can run and answer after the screen
// is gone. A missing service or a code other than 0 is reported as no value, which keeps a failed
// read apart from a socket without a curve.
FetchAirTask SleepChartViewController::fetchTask() const {
  return [](const std::shared_ptr<MVWiFiSocketOutlet>& socket, std::function<void(std::optional<HeldAirTask>)> done) {
    auto service = socket_screens::serviceFor(socket);
    if (!service) return done(std::nullopt);
    service->getSleepCurve([done](int32_t code, const std::optional<MVWiFiSocketOutletSleepCurveList>& curves) {
      if (code != 0) return done(std::nullopt);
      HeldAirTask held;
      // As shownTask() writes it once shown (a part the socket does not
      // say never equals a curve sent).
      if (!curves || curves->empty() || !curves->front()) {
        held.shown = "0 ? ? ?";
      } else if (const auto reading = SocketClimateTask::readSleepCurve(*curves->front())) {
        // The text must match shownTask() character by character, so the temperature is written as
        // an index: 26 degrees gives "10". A missing temperature, or one outside 16 to 31, gives
        // "?", which shownTask() never writes.
        const bool tempShown = reading->temp && *reading->temp >= 16 && *reading->temp <= 31;
        held.shown = std::to_string(reading->enable) + " " +
                     (reading->hot ? std::to_string(*reading->hot ? 1 : 0) : "?") + " " +
                     (tempShown ? std::to_string(*reading->temp - 16) : "?") + " " + std::to_string(reading->hours);
      } else {
        held.shown = "?";
      }
      // The cast is unchecked: this function may be given only a SleepChartViewController.
      held.show = [curves](AirTaskViewController& page) {
        static_cast<SleepChartViewController&>(page).showCurves(curves);
      };
      done(std::move(held));
    });
  };
}

std::string SleepChartViewController::readFailedWords() const { return platform::localized("获取睡眠曲线失败"); }

void SleepChartViewController::showCurves(const std::optional<MVWiFiSocketOutletSleepCurveList>& curves) {
  if (!curves || curves->empty() || !curves->front()) {
    // The socket holds no curve: none is shown switched on.
    enable_ = false;
    socket_screens::showSwitch(*switchImageView(), false);
    holdShown();
    return;
  }
  const auto reading = SocketClimateTask::readSleepCurve(*curves->front());
  if (!reading) return;  // a curve without points changes nothing
  enable_ = reading->enable;
  socket_screens::showSwitch(*switchImageView(), enable_);
  if (reading->temp) {
    // The label shows whatever temperature was read, but the index moves only for 16 to 31, since
    // another value has no row in the picker.
    tempLabel_->setText(degreesText(*reading->temp));
    if (*reading->temp >= 16 && *reading->temp <= 31) tempIndex_ = *reading->temp - 16;
  }
  if (reading->hot) {
    typeIndex_ = *reading->hot ? 1 : 0;
    showType();
  }
  sleepTimer_ = reading->hours;
  sleepTimerLabel_->setText(SocketClimateTask::sleepHoursText(sleepTimer_));
  sleepTimerSlider_->setValue(sleepTimer_);
  // Called last, when the fields that shownTask() and shownNow() read all hold the new setting.
  holdShown();
}

// Copies the four values now and returns a function that puts them back later, on the fields and
// the controls alike. The values are captured by copy, so later edits do not alter them; the
// screen is captured weakly.
std::function<void()> SleepChartViewController::shownNow() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  return [weak, enable = enable_, type = typeIndex_, temp = tempIndex_, hours = sleepTimer_] {
    auto self = std::dynamic_pointer_cast<SleepChartViewController>(weak.lock());
    if (!self) return;
    self->enable_ = enable;
    socket_screens::showSwitch(*self->switchImageView(), enable);
    self->typeIndex_ = type;
    self->showType();
    self->tempIndex_ = temp;
    self->tempLabel_->setText(degreesText(temp + 16));
    self->sleepTimer_ = hours;
    self->sleepTimerLabel_->setText(SocketClimateTask::sleepHoursText(hours));
    self->sleepTimerSlider_->setValue(hours);
  };
}

// Gives one text for one setting, so two settings can be compared as strings. Switched on,
// cooling, 26 degrees and 8 hours give "1 0 10 8.000000". A change of order or format here must
// also be made in fetchTask().
std::string SleepChartViewController::shownTask() const {
  return std::to_string(enable_) + " " + std::to_string(typeIndex_) + " " + std::to_string(tempIndex_) + " " +
         std::to_string(sleepTimer_);
}

void SleepChartViewController::sliderValueChanged() {
  // The slider moves without steps; the field takes the rounded half hour, and label and curve
  // both use that.
  sleepTimer_ = SocketClimateTask::roundToHalfHour(sleepTimerSlider_->value());
  sleepTimerLabel_->setText(SocketClimateTask::sleepHoursText(sleepTimer_));
}

void SleepChartViewController::sliderFinished() { taskChanged(); }

// The first two columns open on the same row, as they turn together: heating at 26 degrees starts
// at rows 1, 1 and 10.
void SleepChartViewController::editSleepChartDidClicked() {
  ui::HQActionSheetCustomPicker::showPickerWithTitle(std::nullopt, picker_,
                                                     std::vector<long>{typeIndex_, typeIndex_, tempIndex_},
                                                     platform::localized("OK"), platform::localized("Cancel"), view());
}

void SleepChartViewController::pickerDidSucceed() {
  showType();
  tempLabel_->setText(degreesText(tempIndex_ + 16));
  taskChanged();
}

void SleepChartViewController::setSleepChartEnable() { switchTask(); }

// Builds the whole curve from the current fields and the present time on each call, so a repeated
// send never carries old times. buildSleepCurve() also fills `settled`, which is why it must run
// before that pointer is moved into the send.
void SleepChartViewController::addSleepCurveAction() {
  std::shared_ptr<MVAirRemoteState> settled;
  const auto curve = SocketClimateTask::buildSleepCurve(boundRemote(), boundRemoteState(), enable_, sleepTimer_,
                                                        typeIndex_ == 1, static_cast<int32_t>(tempIndex_ + 16),
                                                        SocketTaskTime::wholeSeconds(SocketTaskTime::now()), &settled);
  sendWithLoading(kSwitchCycle, peer_actions::PeerAction::SocketSleepCurve, std::move(settled),
                  [curve](MVWiFiSocketOutletService& service, MVWiFiSocketOutletService::CodeCallback done) {
                    service.addSleepCurve({curve}, std::move(done));
                  });
}
