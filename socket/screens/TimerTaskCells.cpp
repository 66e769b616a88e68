// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/TimerTaskCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/Strings.h"
#include "ui/kit/Font.h"

namespace {

constexpr double kMargin = 15;
// How far a row's text shrinks at most before it is cut (never below the
// smallest size read).
constexpr double kSmallestScale = 0.6;

// A text of a row: a text longer than its room shrinks (down to the
// smallest size read) before it is cut.
std::shared_ptr<ui::Label> addLabel(ui::View& content, double size, const ui::Color& color) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(kSmallestScale);
  content.addSubview(label);
  return label;
}

std::shared_ptr<ui::Switch> addSwitch(ui::View& content, std::function<void()> changed) {
  auto s = ui::make<ui::Switch>(ui::Rect{});
  s->addTarget(ui::control_event::ValueChanged, [changed = std::move(changed)](ui::Control&) { changed(); });
  content.addSubview(s);
  return s;
}

// The switch at the right edge, centred. Returns where it starts.
double placeSwitch(ui::Switch& s, double width, double height) {
  const ui::Size size = s.sizeThatFits({});
  s.setFrame(ui::Rect(width - kMargin - size.width, (height - size.height) / 2, size.width, size.height));
  return width - kMargin - size.width;
}

// The room of a row's texts: from the margin to the switch, less a gap.
double textRoom(const ui::Switch& s) { return std::max(0.0, s.frame().minX() - 8 - kMargin); }

// How wide `label` draws its text: the text's width, within `room`.
double neededWidth(const ui::Label& label, double room) {
  return std::min(std::ceil(ui::textWidth(label.text(), label.font())) + 1, room);
}

}  // namespace

// ---- switch timer

TimerTaskNormalCell::TimerTaskNormalCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  auto& content = *contentView();
  targetLabel_ = addLabel(content, 18, ui::Color::blackColor());
  openCaption_ = addLabel(content, 13, ui::Color::darkGrayColor());
  openCaption_->setText(platform::localized("开"));
  openTimeLabel_ = addLabel(content, 15, ui::Color::darkGrayColor());
  closeCaption_ = addLabel(content, 13, ui::Color::darkGrayColor());
  closeCaption_->setText(platform::localized("关"));
  closeTimeLabel_ = addLabel(content, 15, ui::Color::darkGrayColor());
  repeatLabel_ = addLabel(content, 13, ui::Color::grayColor());
  taskSwitch_ = addSwitch(content, [this] { timerTaskSwitchChanged(); });
}

void TimerTaskNormalCell::timerTaskSwitchChanged() {
  if (auto delegate = delegate_.lock()) delegate->timerTaskNormalSwitchChanged(*taskSwitch_, indexPath_);
}

void TimerTaskNormalCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  const double h = contentView()->bounds().height();
  placeSwitch(*taskSwitch_, w, h);
  targetLabel_->setFrame(ui::Rect(kMargin, 10, textRoom(*taskSwitch_), 24));
  // Each caption takes the width its word needs, its time right after it,
  // the second pair at its column where both fit. Where even side by side
  // they are wider than the row, each gives up its share (and shrinks).
  const double room = textRoom(*taskSwitch_);
  constexpr double kInPair = 2, kBetween = 16, kColumn = 92;
  std::array<ui::Label*, 4> labels{openCaption_.get(), openTimeLabel_.get(), closeCaption_.get(), closeTimeLabel_.get()};
  std::array<double, 4> widths{};
  double total = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    widths[i] = neededWidth(*labels[i], room);
    if (i % 2 == 0) widths[i] = std::max(18.0, widths[i]);
    total += widths[i];
  }
  const double gaps = 2 * kInPair + kBetween;
  if (total + gaps > room && total > 0) {
    const double scale = std::max(0.0, room - gaps) / total;
    for (auto& width : widths) width *= scale;
  }
  const double secondPair = widths[2] + kInPair + widths[3];
  double x = kMargin;
  for (size_t pair = 0; pair < 2; ++pair) {
    labels[2 * pair]->setFrame(ui::Rect(x, 38, widths[2 * pair], 20));
    const double timeX = x + widths[2 * pair] + kInPair;
    // A time keeps the column's 80 points where the row has them.
    const double timeWidth =
        pair == 0 ? std::max(widths[1], std::min(80.0, kMargin + room - secondPair - kBetween - timeX)) : widths[3];
    labels[2 * pair + 1]->setFrame(ui::Rect(timeX, 38, timeWidth, 20));
    const double nearest = timeX + widths[1] + kBetween;
    x = std::max(nearest, std::min(x + widths[0] + kColumn, kMargin + room - secondPair));
  }
  repeatLabel_->setFrame(ui::Rect(kMargin, 62, std::max(0.0, w - 2 * kMargin - 60), 20));
}

// ---- infrared timer

TimerTaskInfraredCell::TimerTaskInfraredCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  auto& content = *contentView();
  targetLabel_ = addLabel(content, 18, ui::Color::blackColor());
  timeLabel_ = addLabel(content, 15, ui::Color::darkGrayColor());
  remoteLabel_ = addLabel(content, 15, ui::Color::darkGrayColor());
  repeatLabel_ = addLabel(content, 13, ui::Color::grayColor());
  taskSwitch_ = addSwitch(content, [this] { timerTaskSwitchChanged(); });
}

void TimerTaskInfraredCell::timerTaskSwitchChanged() {
  if (auto delegate = delegate_.lock()) delegate->timerTaskInfraredSwitchChanged(*taskSwitch_, indexPath_);
}

void TimerTaskInfraredCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  const double h = contentView()->bounds().height();
  placeSwitch(*taskSwitch_, w, h);
  targetLabel_->setFrame(ui::Rect(kMargin, 10, textRoom(*taskSwitch_), 24));
  timeLabel_->setFrame(ui::Rect(kMargin, 38, 80, 20));
  remoteLabel_->setFrame(ui::Rect(kMargin + 90, 38, std::max(0.0, w - 2 * kMargin - 160), 20));
  repeatLabel_->setFrame(ui::Rect(kMargin, 62, std::max(0.0, w - 2 * kMargin - 60), 20));
}

// ---- delay

DelayTimerTaskCell::DelayTimerTaskCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  auto& content = *contentView();
  targetLabel_ = addLabel(content, 18, ui::Color::blackColor());
  stateLabel_ = addLabel(content, 15, ui::Color::darkGrayColor());
  stateSubTitleLabel_ = addLabel(content, 13, ui::Color::grayColor());
  taskSwitch_ = addSwitch(content, [this] { delayCellSwitchValueChanaged(); });
}

void DelayTimerTaskCell::setStateSubTitle(const std::optional<std::string>& text) {
  stateSubTitleLabel_->setText(text.value_or(std::string()));
  stateLabelCenterOffset_ = (text && text->empty()) ? 0 : kSubtitleOffset;
  setNeedsLayout();
}

void DelayTimerTaskCell::delayCellSwitchValueChanaged() {
  if (auto delegate = delegate_.lock()) delegate->delayTimerSwitchChanged(*taskSwitch_, indexPath_);
}

void DelayTimerTaskCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  const double h = contentView()->bounds().height();
  placeSwitch(*taskSwitch_, w, h);
  // The target as wide as its word, the state and its line in the rest:
  // at the column the states line up at where both fit there.
  const double room = textRoom(*taskSwitch_);
  const double target = neededWidth(*targetLabel_, room / 2);
  targetLabel_->setFrame(ui::Rect(kMargin, (h - 24) / 2, target, 24));
  const bool column = target <= 80 && std::max(neededWidth(*stateLabel_, room), neededWidth(*stateSubTitleLabel_, room)) <= room - 85;
  const double stateX = column ? kMargin + 85 : kMargin + target + 8;
  const double textWidth = std::max(0.0, kMargin + room - stateX);
  stateLabel_->setFrame(ui::Rect(stateX, (h - 22) / 2 + stateLabelCenterOffset_, textWidth, 22));
  stateSubTitleLabel_->setFrame(ui::Rect(stateX, h / 2 + 4, textWidth, 20));
}
