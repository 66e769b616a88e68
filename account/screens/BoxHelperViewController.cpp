// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/BoxHelperViewController.h"

#include <algorithm>
#include <cmath>

#include "account/screens/AccountForm.h"
#include "net/ServiceEndpoints.h"
#include "platform/Strings.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Painter.h"

namespace {

namespace form = account::form;

// Shows a help text and, under it, an underlined link that opens a forum thread in the browser.
// loadView builds the two labels and hangs a tap recognizer on the link, viewDidLoad fills in the
// translated words and the Cancel button, and viewDidLayoutSubviews sizes both labels from their
// text. The link is a label subclass that draws its own underlines, and the spare height the
// layout gives it is what those lines are drawn in. A tap runs openLink, which asks threadUrl for
// the address.
constexpr double kMargin = 16;
constexpr double kTop = 16;
constexpr double kGap = 16;
constexpr double kContactHeight = 30;
constexpr double kUnderlineGap = 2;

constexpr const char* kHelpText = platform::textKey(
    "Morvek finds set-top boxes on the network this computer is on.\n\n1. Switch the box on and wait until its home screen shows.\n2. Connect the box to the same router as this computer, by cable or Wi-Fi.\n3. Make sure the router does not keep its clients apart (client or AP isolation).\n4. Scan again. A box that is still not found may be busy: restart it and try once more.");
constexpr const char* kContactText = platform::textKey("Still no box? Ask on our forum");

ui::Color linkColor() { return ui::Color::fromRGB255(52, 152, 219); }

// A label underlined over the whole width of its text.
class UnderlinedLabel : public ui::Label {
 public:
  // Each drawn line underlined (a language may need two for the link).
  void draw(ui::Painter& painter, const ui::Rect& rect) override {
    ui::Label::draw(painter, rect);
    const std::vector<std::string> lines = drawnLines();
    const double lineHeight = font().lineHeight();
    // The block of lines is taken as centred in the label's height. In a label 30 high with one
    // line of 20, top is 5 and the underline falls at 5 + 20 + 2 = 27.
    const double top = (bounds().height() - static_cast<double>(lines.size()) * lineHeight) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Held to the label's width, so a line measured at 120 in a label 100 wide gets an underline
      // of 100 starting at 0, not one starting at -10 when centred.
      const double width = std::min(ui::textWidth(lines[i], font()), bounds().width());
      double x = 0;
      if (textAlignment() == ui::TextAlignment::Center) x = (bounds().width() - width) / 2;
      if (textAlignment() == ui::TextAlignment::Right) x = bounds().width() - width;
      // The last underline may fall on or past the bottom edge, so it is pulled up to the last
      // unit of height. With two lines of 20 in a height of 44, top is 2 and the second underline
      // would be at 44; it is drawn at 43.
      const double y = std::min(bounds().height() - 1, top + static_cast<double>(i + 1) * lineHeight + kUnderlineGap);
      painter.drawLine(ui::Point{x, y}, ui::Point{x + width, y}, textColor(), 1);
    }
  }
};

}  // namespace

// The endpoints are read on each call, so a changed forum base counts from the next tap on.
std::string BoxHelperViewController::threadUrl() {
  std::string base = ServiceEndpoints::fromUserDefaults().forum;
  // Exactly one slash is added when the base lacks it, as kThreadPath starts without one. An empty
  // base stays empty and the result is the bare path.
  if (!base.empty() && base.back() != '/') base.push_back('/');
  return base + kThreadPath;
}

void BoxHelperViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  help_ = ui::make<ui::Label>();
  help_->setIdentifier("helpLabel");
  help_->setNumberOfLines(0);
  help_->setFont(ui::Font::system(16));
  contact_ = ui::make<UnderlinedLabel>();
  contact_->setIdentifier("contactLabel");
  contact_->setTextColor(linkColor());
  contact_->setFont(ui::Font::system(16));
  contact_->setNumberOfLines(0);
  contact_->setUserInteractionEnabled(true);
  // The recognizer's handler holds the screen weakly: the screen owns the label, so a strong
  // pointer here would make a ring that keeps the screen alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  contact_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = std::dynamic_pointer_cast<BoxHelperViewController>(weak.lock())) self->openLink();
  }));
  root->addSubview(help_);
  root->addSubview(contact_);
  setView(root);
}

void BoxHelperViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("FAQ"));
  help_->setText(platform::localized(kHelpText));
  contact_->setText(platform::localized(kContactText));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<BoxHelperViewController>(weak.lock())) self->btnCancelHandler();
      }));
}

void BoxHelperViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Cancel sits in the navigation bar, so the bar must show even if the screen before this one had
  // hidden it.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void BoxHelperViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  // Zero is the floor, because a view narrower than both margins, say 20 wide, would otherwise
  // give -12.
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  // The help text as high as its lines.
  const ui::Size text = help_->sizeThatFits(ui::Size{inner, bounds.height()});
  help_->setFrame(ui::Rect(kMargin, kTop, inner, text.height));
  // The link as wide as its words, on one line or as many as they need.
  const ui::Size contact = contact_->sizeThatFits(ui::Size{inner, 0});
  // The frame hugs the words, so the empty rest of the row does not belong to the link. Text 18.4
  // high gives 19 + 4 = 23 and is raised to 30; text 40 high gives 44, which leaves the underline
  // gap above and below.
  contact_->setFrame(ui::Rect(kMargin, kTop + text.height + kGap, std::min(inner, contact.width + 2),
                              std::max(kContactHeight, std::ceil(contact.height) + 2 * kUnderlineGap)));
}

void BoxHelperViewController::btnCancelHandler() {
  if (auto* navigation = navigationController()) navigation->pop(true);
}

void BoxHelperViewController::openLink() {
  ui::openInBrowser(threadUrl());
}
