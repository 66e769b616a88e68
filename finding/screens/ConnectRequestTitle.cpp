// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/ConnectRequestTitle.h"

#include <algorithm>
#include <string>

#include "app/screens/ADViewController.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "finding/FindingImageNames.h"
#include "platform/Strings.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/SharedViewHelpers.h"

// Builds a centred pair of request text and help button, and opens the pop-up with the accessory
// demonstrations. The text is measured first, because its width decides where both label and
// button go. The two functions are not tied to each other: the button just runs the callback it
// was given, and the pop-up gets its screen as a weak pointer.
ConnectRequestTitle ConnectRequestTitle::make(double width, std::function<void()> onHelp, double pointSize) {
  ConnectRequestTitle title;
  const double w = std::max(kHelpButtonWidth, width);
  title.view = ui::make<ui::View>(ui::Rect(0, 0, w, kHeight));
  title.view->setIdentifier("connectRequestTitle");
  const std::string request = platform::localized("Please connect the device");
  const ui::Font font = ui::Font::boldSystem(pointSize);
  // Measured on one line, so a request too long for the room beside the
  // button takes all of it and shrinks to fit instead of wrapping narrow.
  const double oneLine = ui::textWidthForFont(font, request, 10000, kHeight) + 1;
  // With a width of 240 and a text 150 wide, the label gets min(198, 150) = 150 and starts at (240
  // - 150 - 42) / 2 = 24. The button then runs from 174 to 216, which leaves 24 on the right as
  // well. A text of 300 is cut to 198 and starts at 0.
  const double textWidth = std::min(w - kHelpButtonWidth, oneLine);
  // The label's centre lies half the button's width left of the middle.
  const double left = (w - textWidth - kHelpButtonWidth) / 2;
  title.label = ui::make<ui::Label>(ui::Rect(left, 0, textWidth, kHeight));
  title.label->setFont(font);
  title.label->setTextAlignment(ui::TextAlignment::Center);
  title.label->setTextColor(ui::Color::redColor());
  title.label->setAdjustsFontSizeToFitWidth(true);
  title.label->setMinimumScaleFactor(0.5);
  title.label->setText(request);
  title.label->setIdentifier("connectRequestLabel");
  title.view->addSubview(title.label);
  title.helpButton =
      ui::make<ui::Button>(ui::Rect(left + textWidth, 0, kHelpButtonWidth, kHeight), ui::Button::Type::Custom);
  title.helpButton->setImage(ui::Image::named(finding::images::kHelp));
  title.helpButton->setIdentifier("connectRequestHelp");
  title.helpButton->addTarget(ui::control_event::TouchUpInside, [onHelp](ui::Control&) {
    // An empty callback is allowed; the tap then does nothing.
    if (onHelp) onHelp();
  });
  title.view->addSubview(title.helpButton);
  return title;
}

std::shared_ptr<MVPopupDemoView> showAccessoryDemos(const std::weak_ptr<ui::ViewController>& screen) {
  auto pushDemo = [screen](int type) {
    // Locked when a demonstration is chosen, not when the pop-up opens, so the pop-up does not
    // keep the screen alive and a choice made after the screen is gone is ignored.
    auto self = screen.lock();
    if (!self) return;
    auto page = ui::make<ADViewController>();
    page->setType(type);
    if (auto* navigation = self->navigationController()) navigation->push(page, true);
  };
  return MVPopupDemoView::alertWithAudioDemoBlock([pushDemo] { pushDemo(0); }, [pushDemo] { pushDemo(2); });
}
