// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/TaskWebViewController.h"

#include <algorithm>

#include "account/MVUser.h"
#include "account/OfferWallQuery.h"
#include "account/screens/AccountForm.h"
#include "net/ServiceEndpoints.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "store/MVDataManager.h"

namespace {

namespace form = account::form;

constexpr double kMargin = 20;
constexpr double kTop = 40;
constexpr double kNoteHeight = 90;
constexpr double kButtonHeight = 44;
constexpr double kGap = 20;

constexpr const char* kOpenedNote = "The task page has opened in your browser.";

}  // namespace

void TaskWebViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(form::backgroundColor());
  note_ = ui::make<ui::Label>();
  note_->setIdentifier("noteLabel");
  note_->setNumberOfLines(0);
  note_->setTextAlignment(ui::TextAlignment::Center);
  open_ = form::mainButton("Open again", "openButton");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  open_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<TaskWebViewController>(weak.lock())) self->openPage();
  });
  root->addSubview(note_);
  root->addSubview(open_);
  setView(root);
}

void TaskWebViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized(kTitle));
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->getCurrentUser() : nullptr;
  const int64_t userId = user ? user->_user_id : 0;
  pageUrl_ = OfferWallQuery::url(ServiceEndpoints::fromUserDefaults().offerwall, OfferWallQuery::collect(userId));
  note_->setText(platform::localized(kOpenedNote));
  openPage();
}

void TaskWebViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  note_->setFrame(ui::Rect(kMargin, kTop, inner, kNoteHeight));
  open_->setFrame(ui::Rect(kMargin, kTop + kNoteHeight + kGap, inner, kButtonHeight));
}

void TaskWebViewController::openPage() {
  if (auto opener = platform::urlOpener()) opener->open(pageUrl_);
}
