// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: the guide shown instead of the table while the user
// has no socket (a demonstration, the animation, and the entries to
// provisioning and to scanning a shared socket's code).
#include "socket/screens/SocketPanelSource.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "platform/Analytics.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Font.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/Storyboard.h"

using namespace socketpanel;
using socket_screens::lockPanel;

namespace {

// The frames are numbered 1 to 80; spread over 8 seconds, each one shows for 0.1 second.
constexpr int kGuideFrames = 80;
constexpr double kGuideSeconds = 8;

}  // namespace

// blankView_ doubles as the "guide is shown" mark: a second call does nothing until
// removePilotView resets it. The layout runs from top to bottom, and the strip is measured first
// because the animation and the buttons take their positions from its height.
void SocketViewController::initPilotView() {
  if (blankView_) return;
  tableView_->setHidden(true);
  const auto b = view()->bounds();
  const double width = std::max(0.0, b.width() - 10);
  // A panel 320 points wide gives a guide of 310, with 5 points free on each side. The clamps to 0
  // here and below keep a view with no size yet from producing negative sizes.
  blankView_ = ui::make<ui::View>(ui::Rect(5, 5, width, std::max(0.0, b.height() - 5)));
  blankView_->setBackgroundColor(ui::Color::clearColor());
  blankView_->setIdentifier("socketGuide");

  // The strip is 44 points high, or as high as its text takes in a language
  // that writes it on more lines.
  auto strip = ui::make<ui::View>(ui::Rect{});
  strip->setBackgroundColor(ui::Color::whiteColor());
  // The demo button is 80 points wide, or as wide as its word in a language
  // that writes it longer (up to a third of the strip); the text yields.
  auto demo = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  demo->setTitle(platform::localized("Demo"));
  const double title = demo->sizeThatFits({}).width;
  // The title gets 10 points of room on each side. With a width of 310, a title of 50 gives 80, a
  // title of 70 gives 90, and a title of 100 is held to a third of the strip, about 103.
  const double demoWidth = title <= 80 - 20 ? 80.0 : std::min(title + 20, std::max(80.0, width / 3));
  // The 15 points are three gaps of 5: before the text, between text and button, and after the
  // button. With 310 and a button of 80 the text gets 215.
  const double textWidth = std::max(0.0, width - demoWidth - 15);
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setNumberOfLines(0);
  label->setFont(ui::Font::system(13));
  label->setText(platform::localized("Upgrading air conditioning for the intelligent air conditioning"));
  // The height depends on the text width, which depends on the button, so the frames can only be
  // set after this. Text 30 high keeps the strip at 44; text 48 high makes it 56.
  const double stripHeight = std::max(44.0, label->sizeThatFits({textWidth, 0}).height + 8);
  strip->setFrame(ui::Rect(0, 0, width, stripHeight));
  label->setFrame(ui::Rect(5, 0, textWidth, stripHeight));
  demo->setFrame(ui::Rect(width - demoWidth - 5, (stripHeight - 30) / 2, demoWidth, 30));
  strip->addSubview(label);
  demo->setTitleColor(ui::Color::fromRGB255(255, 128, 0));
  demo->setBorderColor(ui::Color::lightGrayColor());
  demo->setBorderWidth(0.5);
  // Half the button's height of 30, which makes its ends round.
  demo->setCornerRadius(15);
  demo->setIdentifier("guideDemo");
  auto weak = weakSelf();
  // The panel holds the guide and the guide holds this handler, so a strong reference to the panel
  // would keep both alive for good.
  demo->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockPanel(weak)) self->demoHandler();
  });
  strip->addSubview(demo);
  blankView_->addSubview(strip);

  // A square as wide as the guide, 2 points below the strip; frames of another shape are fitted
  // inside it, not stretched.
  auto animation = ui::make<ui::ImageView>(ui::Rect(0, stripHeight + 2, width, width));
  animation->setBackgroundColor(ui::Color::whiteColor());
  animation->setContentMode(ui::ContentMode::ScaleAspectFit);
  std::vector<ui::Image> frames;
  for (int i = 1; i <= kGuideFrames; ++i) frames.push_back(ui::Image::named("Socket_GIF_" + std::to_string(i) + ".png"));
  animation->setAnimationImages(std::move(frames));
  animation->setAnimationDuration(kGuideSeconds);
  animation->setAnimationRepeatCount(0);
  animation->setUserInteractionEnabled(true);
  animation->setIdentifier("guideAnimation");
  animation->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockPanel(weak)) self->imageDemoHandler();
  }));
  blankView_->addSubview(animation);
  animation->startAnimating();

  // The two buttons share the width with 2 points between them: 310 gives 154 each, the second
  // starting at 156 and ending at 310.
  const double buttonWidth = std::max(0.0, (width - 2) / 2);
  const double y = stripHeight + 2 + width + 5;
  // It captures the locals by reference, so it may only be called within this method. The tap
  // handler inside runs later and therefore copies what it needs, the weak panel and the action.
  auto makeButton = [&](const char* image, const std::string& title, const char* identifier, double x,
                        void (SocketViewController::*action)()) {
    auto button = ui::make<ui::Button>(ui::Rect(x, y, buttonWidth, 44), ui::Button::Type::Custom);
    button->setImage(ui::Image::named(image));
    button->setTitle(title);
    // A title that a language writes wider than half the screen shrinks a little.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.75);
    button->setTitleColor(ui::Color::lightGrayColor());
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setBorderColor(ui::Color::lightGrayColor());
    button->setBorderWidth(0.5);
    button->setCornerRadius(5);
    button->setIdentifier(identifier);
    button->addTarget(ui::control_event::TouchUpInside, [weak, action](ui::Control&) {
      if (auto self = lockPanel(weak)) ((*self).*action)();
    });
    blankView_->addSubview(button);
  };
  makeButton("img_wifiplug_desc_search.png", platform::localized("Config Socket"), "guideConfig", 0,
             &SocketViewController::configAction);
  makeButton("img_wifiplug_desc_scan.png", platform::localized("Scan QR code"), "guideScan", buttonWidth + 2,
             &SocketViewController::socketScanCodeAction);
  view()->addSubview(blankView_);
}

// Does nothing when no guide is shown, so the cloud refresh can call it for each socket it adds.
// The reset at the end lets initPilotView build the guide again.
void SocketViewController::removePilotView() {
  if (!blankView_) return;
  tableView_->setHidden(false);
  blankView_->removeFromSuperview();
  blankView_.reset();
}

// Opens the same type 2 page as a tap on the animation; only the event differs, which keeps the
// two entries apart in the analytics.
void SocketViewController::demoHandler() {
  platform::analytics()->event("体验点击", "插座主控面板：无插座时“体验”按钮", "demo_click_sokect_mainpage_button");
  auto page = ui::make<ADViewController>();
  page->setType(2);
  push(page);
}

void SocketViewController::imageDemoHandler() {
  platform::analytics()->event("体验点击", "插座主控面板：无插座时“动画”", "demo_click_sokect_mainpage_animation");
  auto page = ui::make<ADViewController>();
  page->setType(2);
  push(page);
}

void SocketViewController::configAction() { push(ui::Storyboard::make("SocketConfigViewController")); }

// Without a store, a user or a valid user id, the login entry opens instead of the scanner.
// configAction makes no such check before it opens its page.
void SocketViewController::socketScanCodeAction() {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  if (user && user->hasValidUserId()) {
    push(ui::Storyboard::make("ScanCodeViewController"));
  } else {
    push(ui::Storyboard::instantiate("more", "login_needed"));
  }
}
