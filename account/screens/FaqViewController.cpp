// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/FaqViewController.h"

#include <algorithm>
#include <array>

#include "account/screens/AccountForm.h"
#include "platform/Bundle.h"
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

constexpr const char* kOpenedNote = "The help page has opened in your browser.";
constexpr const char* kMissingNote = "The help page is not installed.";

// The interface-language indexes 0 to 20.
constexpr std::array<const char*, 21> kCodes = {"zh-Hans", "zh-Hant", "en", "ko", "ja", "it", "de",
                                                "fr",      "ru",      "tr", "pt", "es", "pl", "ro",
                                                "id",      "hi",      "vi", "th", "ms", "nl", "uk"};

}  // namespace

std::string FaqViewController::languageCode(int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(kCodes.size())) return kCodes[static_cast<size_t>(index)];
  return "en";  // -1 and anything else
}

std::optional<std::string> FaqViewController::pagePath(int32_t index) {
  const auto& bundle = platform::Bundle::main();
  if (auto path = bundle.pathForResource("faq-" + languageCode(index), "html")) return path;
  return bundle.pathForResource("faq-en", "html");
}

void FaqViewController::loadView() {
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
    if (auto self = std::dynamic_pointer_cast<FaqViewController>(weak.lock())) self->openPage();
  });
  root->addSubview(note_);
  root->addSubview(open_);
  setView(root);
}

void FaqViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("FAQ"));
  auto store = MVDataManager::sharedManager();
  const auto path = pagePath(store ? store->uiCurLang : 0);
  pageUrl_ = path ? platform::fileUrl(*path) : std::string();
  note_->setText(platform::localized(pageUrl_.empty() ? kMissingNote : kOpenedNote));
  open_->setHidden(pageUrl_.empty());
  openPage();
}

void FaqViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  note_->setFrame(ui::Rect(kMargin, kTop, inner, kNoteHeight));
  open_->setFrame(ui::Rect(kMargin, kTop + kNoteHeight + kGap, inner, kButtonHeight));
}

void FaqViewController::openPage() {
  if (pageUrl_.empty()) return;
  if (auto opener = platform::urlOpener()) opener->open(pageUrl_);
}
