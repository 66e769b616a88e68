// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/TimerTaskCells.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Strings.h"
#include "ui/kit/Font.h"

namespace {

constexpr double kMargin = 15;

std::shared_ptr<ui::Label> addLabel(ui::View& content, double size, const ui::Color& color) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  content.addSubview(label);
  return label;
}

std::shared_ptr<ui::Switch> addSwitch(ui::View& content, std::function<void()> changed) {
  auto s = ui::make<ui::Switch>(ui::Rect{});
  s->addTarget(ui::control_event::ValueChanged, [changed = std::move(changed)](ui::Control&) { changed(); });
  content.addSubview(s);
  return s;
}

// The switch at the right edge, centred.
void placeSwitch(ui::Switch& s, double width, double height) {
  const ui::Size size = s.sizeThatFits({});
  s.setFrame(ui::Rect(width - kMargin - size.width, (height - size.height) / 2, size.width, size.height));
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
  targetLabel_->setFrame(ui::Rect(kMargin, 10, 120, 24));
  // Each caption takes the width its word needs, its time right after it.
  double x = kMargin;
  for (const auto& [caption, time] :
       {std::pair{openCaption_, openTimeLabel_}, std::pair{closeCaption_, closeTimeLabel_}}) {
    const double width = std::max(18.0, std::ceil(ui::textWidth(caption->text(), caption->font())));
    caption->setFrame(ui::Rect(x, 38, width, 20));
    time->setFrame(ui::Rect(x + width + 2, 38, 80, 20));
    x += width + 92;
  }
  repeatLabel_->setFrame(ui::Rect(kMargin, 62, std::max(0.0, w - 2 * kMargin - 60), 20));
  placeSwitch(*taskSwitch_, w, h);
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
  targetLabel_->setFrame(ui::Rect(kMargin, 10, 120, 24));
  timeLabel_->setFrame(ui::Rect(kMargin, 38, 80, 20));
  remoteLabel_->setFrame(ui::Rect(kMargin + 90, 38, std::max(0.0, w - 2 * kMargin - 160), 20));
  repeatLabel_->setFrame(ui::Rect(kMargin, 62, std::max(0.0, w - 2 * kMargin - 60), 20));
  placeSwitch(*taskSwitch_, w, h);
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
  targetLabel_->setFrame(ui::Rect(kMargin, (h - 24) / 2, 80, 24));
  const double textWidth = std::max(0.0, w - 2 * kMargin - 85 - 60);
  stateLabel_->setFrame(ui::Rect(kMargin + 85, (h - 22) / 2 + stateLabelCenterOffset_, textWidth, 22));
  stateSubTitleLabel_->setFrame(ui::Rect(kMargin + 85, h / 2 + 4, textWidth, 20));
  placeSwitch(*taskSwitch_, w, h);
}
