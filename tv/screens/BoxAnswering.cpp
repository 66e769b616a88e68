// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/BoxAnswering.h"

#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "ui/kit/Font.h"

namespace box_answering {

namespace {

// The box that did not answer; none while every box answers.
std::weak_ptr<MVBoxServer>& silentBox() {
  static std::weak_ptr<MVBoxServer> box;
  return box;
}

std::shared_ptr<MVBoxServer> currentBoxShown() {
  auto service = MVBoxService::sharedInstance();
  return service && service->hasCurrentBox() ? service->boxServer() : nullptr;
}

void takeAnswer(bool answered) {
  const auto box = currentBoxShown();
  const std::shared_ptr<MVBoxServer> now = answered ? nullptr : box;
  if (now == silentBox().lock()) return;
  silentBox() = now;
  platform::NotificationCenter::defaultCenter().post(kChangedNotification);
}

}  // namespace

bool silent() {
  const auto box = currentBoxShown();
  return box && box == silentBox().lock();
}

bool keysLive() { return MVBoxService::sharedInstance()->hasCurrentBox() && !silent(); }

void ask() {
  auto service = MVBoxService::sharedInstance();
  if (!service || !service->hasCurrentBox()) return takeAnswer(true);
  // A later command takes the service's one completion over: its own
  // completion then decides.
  service->fetchServerVersionWithBlock([](const MVBoxResult&, bool answered) { takeAnswer(answered); });
}

void askIfSilent() {
  if (silent()) ask();
}

MVBoxCompletion afterCommand() {
  return [](const MVBoxResult&, bool done) {
    if (done) return takeAnswer(true);
    // No answer, or a refusal (status 0): the box is asked whether it is
    // there at all.
    ask();
  };
}

void SilentView::addTo(ui::View& root) {
  cover_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  cover_->setIdentifier("boxSilentCover");
  cover_->addTarget(ui::control_event::TouchUpInside, [](ui::Control&) { ask(); });
  root.addSubview(cover_);
  line_ = ui::make<ui::Label>(ui::Rect{});
  line_->setIdentifier("boxSilentLine");
  line_->setText(platform::localized(kSilentLine));
  line_->setFont(ui::Font::system(15));
  line_->setTextColor(ui::Color::darkGrayColor());
  line_->setTextAlignment(ui::TextAlignment::Center);
  line_->setNumberOfLines(2);  // a longer translation breaks into a second line
  line_->setUserInteractionEnabled(false);
  root.addSubview(line_);
  show(false);
}

void SilentView::layout(ui::Rect remote, ui::Rect line) {
  if (cover_) cover_->setFrame(remote);
  if (line_) line_->setFrame(line);
}

void SilentView::show(bool silent) {
  if (cover_) cover_->setHidden(!silent);
  if (line_) line_->setHidden(!silent);
}

}  // namespace box_answering
