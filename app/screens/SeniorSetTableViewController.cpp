// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/SeniorSetTableViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/PluralText.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Builds a settings table of two switch rows and two slider rows and writes each change to the
// user defaults. The cells are made once when the view loads, are kept by the screen and are
// handed out by row number, so the controls themselves hold what is displayed. A control's event
// reaches the screen through a weak pointer, and the action then stores the value through the
// shared data manager, or directly in the defaults when there is no manager. A refused switch
// change is undone on screen, while a refused slider change stays in effect and the user is told
// so.
platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// A value with its unit, spaced as the language writes it ("300ms" in
// English as ever, "300 ms", "50 %").
std::string percentText(int64_t v) { return platform::pluralText(platform::textKey("%ld%%"), v); }
std::string millisecondsText(int64_t v) { return platform::pluralText(platform::textKey("%ldms"), v); }

// A slider's value as stored: truncated towards zero.
int64_t truncated(const ui::Slider& slider) { return static_cast<int64_t>(std::trunc(slider.value())); }

// A row of the fixed table: the title (101) at the left; a switch at the
// right, or the value label (102) at the right with a slider across the
// lower half of the row.
class SettingCell : public ui::TableViewCell {
 public:
  SettingCell() : ui::TableViewCell(ui::TableViewCell::Style::Default, "") {
    setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    title_ = std::make_shared<ui::Label>(ui::Rect{});
    title_->setFont(ui::Font::system(17));
    title_->setTag(SeniorSetTableViewController::kTitleTag);
    contentView()->addSubview(title_);
  }

  void setTitle(const std::string& text) { title_->setText(text); }

  // A cell takes either a switch or a slider. The layout tests for the switch first and returns,
  // so a slider added to the same cell would never get a frame.
  void holdSwitch(const std::shared_ptr<ui::Switch>& control) {
    switch_ = control;
    contentView()->addSubview(control);
  }

  void holdSlider(const std::shared_ptr<ui::Slider>& control, const std::shared_ptr<ui::Label>& value) {
    slider_ = control;
    value_ = value;
    value_->setFont(ui::Font::system(17));
    value_->setTextColor(ui::Color::grayColor());
    value_->setTextAlignment(ui::TextAlignment::Right);
    value_->setTag(SeniorSetTableViewController::kValueTag);
    contentView()->addSubview(value_);
    contentView()->addSubview(control);
  }

  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    constexpr double kMargin = 15;
    constexpr double kLine = 44;
    // Clamped because a content view narrower than the two margins, such as one still at zero
    // width, would give a negative width.
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    if (switch_) {
      const double x = b.width() - kMargin - ui::Switch::kWidth;
      switch_->setFrame(ui::Rect(x, (b.height() - ui::Switch::kHeight) / 2, ui::Switch::kWidth, ui::Switch::kHeight));
      // The title starts at the margin and is two margins shorter than x, so it ends 15 before the
      // switch.
      title_->setFrame(ui::Rect(kMargin, 0, std::max(0.0, x - 2 * kMargin), b.height()));
      return;
    }
    title_->setFrame(ui::Rect(kMargin, 0, width * 0.6, kLine));
    if (value_) value_->setFrame(ui::Rect(kMargin + width * 0.6, 0, width * 0.4, kLine));
    if (slider_) {
      // Centres the slider in what is left under the 44 line, then lifts it by 4. In a row 84 high
      // that is the lower 40.
      const double y = kLine + (b.height() - kLine - ui::Slider::kHeight) / 2 - 4;
      slider_->setFrame(ui::Rect(kMargin, y, width, ui::Slider::kHeight));
    }
  }

 private:
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Switch> switch_;
  std::shared_ptr<ui::Slider> slider_;
  std::shared_ptr<ui::Label> value_;
};

}  // namespace

// The fixed table's data source and delegate; it lives as long as the screen.
class SeniorSetTableViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(SeniorSetTableViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.cells_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath ip) override {
    if (ip.row < 0 || ip.row >= static_cast<int>(owner_.cells_.size())) return nullptr;
    // Hands out the same cell object for a row each time, with no reuse by identifier; a second
    // cell for a row would lack the control the screen keeps a pointer to.
    return owner_.cells_[static_cast<size_t>(ip.row)];
  }

  double heightForRow(ui::TableView&, ui::IndexPath ip) override {
    return ip.row == kVolumeRow || ip.row == kIntervalRow ? kSliderRowHeight : kSwitchRowHeight;
  }

 private:
  // A plain reference that does not keep the screen alive, so the source must not be called once
  // the screen is gone.
  SeniorSetTableViewController& owner_;
};

SeniorSetTableViewController::SeniorSetTableViewController() { source_ = std::make_shared<Source>(*this); }

SeniorSetTableViewController::~SeniorSetTableViewController() = default;

void SeniorSetTableViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(239, 239, 244));
  tableView_ = ui::make<ui::TableView>(root->bounds(), ui::TableView::Style::Grouped);
  tableView_->setIdentifier("seniorTable");
  root->addSubview(tableView_);
  setView(root);
}

void SeniorSetTableViewController::buildCells() {
  // The handlers are stored in controls that the screen owns. A shared pointer captured there
  // would close a cycle and the screen would never be freed.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<SeniorSetTableViewController>(weak.lock()); };

  auto makeSwitchRow = [&](const char* key, const char* identifier, void (SeniorSetTableViewController::*action)()) {
    auto cell = std::make_shared<SettingCell>();
    cell->setTitle(platform::localized(key));
    auto control = ui::make<ui::Switch>();
    control->setIdentifier(identifier);
    // Captures by value, since the handler outlives this function and its locals.
    control->addTarget(ui::control_event::ValueChanged, [self, action](ui::Control&) {
      if (auto screen = self()) ((*screen).*action)();
    });
    cell->holdSwitch(control);
    cells_.push_back(cell);
    return control;
  };
  auto makeSliderRow = [&](const char* key, const char* identifier, double minimum, double maximum,
                           void (SeniorSetTableViewController::*action)(ui::Slider&),
                           std::shared_ptr<ui::Label>& label) {
    auto cell = std::make_shared<SettingCell>();
    cell->setTitle(platform::localized(key));
    auto control = ui::make<ui::Slider>();
    control->setIdentifier(identifier);
    control->setMinimumValue(minimum);
    control->setMaximumValue(maximum);
    // Without this, a drag would report values along the way, and each one would be written to the
    // settings and passed to the data manager.
    control->setContinuous(false);
    control->addTarget(ui::control_event::ValueChanged, [self, action](ui::Control& c) {
      auto screen = self();
      if (auto* slider = dynamic_cast<ui::Slider*>(&c); screen && slider) ((*screen).*action)(*slider);
    });
    label = ui::make<ui::Label>();
    label->setIdentifier(std::string(identifier) + "Value");
    cell->holdSlider(control, label);
    cells_.push_back(cell);
    return control;
  };

  // Emptied first so that building again does not double the rows. The calls below must follow the
  // order of the Row enum, because heightForRow picks the taller rows by number.
  cells_.clear();
  vibrateSwitch_ =
      makeSwitchRow(platform::textKey("Vibrate"), "vibrateSwitch", &SeniorSetTableViewController::vibrateAction);
  voiceReminderSwitch_ = makeSwitchRow(platform::textKey("Voice reminder"), "voiceReminderSwitch",
                                       &SeniorSetTableViewController::voiceReminderAction);
  volumeSlider_ = makeSliderRow(platform::textKey("Volume"), "volumeSlider", kVolumeMinimum, kVolumeMaximum,
                                &SeniorSetTableViewController::volumeChangedAction, volumeLabel_);
  intervalSlider_ = makeSliderRow(platform::textKey("Interval"), "intervalSlider", kIntervalMinimum, kIntervalMaximum,
                                  &SeniorSetTableViewController::intervalChangedAction, intervalLabel_);
}

void SeniorSetTableViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Advanced Settings"));
  // Must come before the lines below, which use the controls and labels it creates.
  buildCells();
  auto& store = defaults();
  vibrateSwitch_->setOn(store.boolForKey("Vibrate"));
  // The key holds the opposite of what the switch shows: stored true means the switch is off.
  voiceReminderSwitch_->setOn(!store.boolForKey("CloseVoiceReminder"));
  const int64_t volume = store.integerForKey("Volume");
  const int64_t interval = store.integerForKey("Interval");
  volumeLabel_->setText(percentText(volume));
  volumeSlider_->setValue(static_cast<double>(volume));
  intervalLabel_->setText(millisecondsText(interval));
  intervalSlider_->setValue(static_cast<double>(interval));
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->reloadData();
}

void SeniorSetTableViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (tableView_ && isViewLoaded()) tableView_->setFrame(view()->bounds());
}

void SeniorSetTableViewController::vibrateAction() {
  // Flipping the stored value matches the switch only while the two agree. Loading sets them
  // equal, and a refused write puts the switch back to what is stored.
  if (!keepSetting("Vibrate", !defaults().boolForKey("Vibrate"), true))
    vibrateSwitch_->setOn(defaults().boolForKey("Vibrate"));
}

void SeniorSetTableViewController::voiceReminderAction() {
  // Negated as in viewDidLoad. If the key is false, the switch is on; a tap tries to store true,
  // and on refusal the switch returns to on.
  if (!keepSetting("CloseVoiceReminder", !defaults().boolForKey("CloseVoiceReminder"), true))
    voiceReminderSwitch_->setOn(!defaults().boolForKey("CloseVoiceReminder"));
}

// The volume and the interval take effect at once; on a folder that cannot
// keep them, the screen says they last only until the application closes.
void SeniorSetTableViewController::volumeChangedAction(ui::Slider& slider) {
  // A slider left at 49.9 stores, applies and shows 49.
  const int64_t v = truncated(slider);
  // Passes false so that keepSetting stays silent; sayNotKept reports the refusal after the new
  // volume is applied and shown.
  const bool kept = keepSetting("Volume", v, false);
  if (auto store = MVDataManager::sharedManager()) store->updateWexoVolume(v);
  volumeLabel_->setText(percentText(v));
  if (!kept) sayNotKept();
}

void SeniorSetTableViewController::intervalChangedAction(ui::Slider& slider) {
  const int64_t v = truncated(slider);
  const bool kept = keepSetting("Interval", v, false);
  if (auto store = MVDataManager::sharedManager()) store->updateMacroKeyInterval(v);
  intervalLabel_->setText(millisecondsText(v));
  if (!kept) sayNotKept();
}

// With no data manager the value goes straight to the defaults, and a failure is only returned,
// with no toast even when sayRefusal is true.
bool SeniorSetTableViewController::keepSetting(const char* key, const Json& value, bool sayRefusal) {
  auto store = MVDataManager::sharedManager();
  if (!store) return defaults().setObject(key, value);
  const bool kept = store->storeSetting(key, value);
  if (!kept && sayRefusal) MVDataManager::showToast(store->lastWriteFaultText(), ui::stackHost(*this));
  return kept;
}

void SeniorSetTableViewController::sayNotKept() {
  auto store = MVDataManager::sharedManager();
  const std::string why = store ? store->lastWriteFaultText() : std::string();
  MVDataManager::showToast(why + "\n" + platform::localized(kNotKeptText), ui::stackHost(*this));
}
