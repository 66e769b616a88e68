// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/FaqViewController.h"

#include <array>

#include "platform/Bundle.h"
#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "store/MVDataManager.h"

namespace {

// Opens the help page that matches the interface language as soon as the screen loads. viewDidLoad
// takes the language index from the store, pagePath turns it into a bundled file by way of
// languageCode, and showPage receives the URL, the note and the path.
constexpr const char* kOpenedNote = platform::textKey("The help page has opened in your browser.");
constexpr const char* kMissingNote = platform::textKey("The help page is not installed.");

// The interface-language indexes 0 to 20.
constexpr std::array<const char*, 21> kCodes = {"zh-Hans", "zh-Hant", "en", "ko", "ja", "it", "de",
                                                "fr",      "ru",      "tr", "pt", "es", "pl", "ro",
                                                "id",      "hi",      "vi", "th", "ms", "nl", "uk"};

}  // namespace

std::string FaqViewController::languageCode(int32_t index) {
  // The range is tested before the cast to size_t, so a negative index never reaches the table: 3
  // gives "ko", 21 falls through to "en".
  if (index >= 0 && index < static_cast<int32_t>(kCodes.size())) return kCodes[static_cast<size_t>(index)];
  return "en";  // -1 and anything else
}

std::optional<std::string> FaqViewController::pagePath(int32_t index) {
  const auto& bundle = platform::Bundle::main();
  if (auto path = bundle.pathForResource("faq-" + languageCode(index), "html")) return path;
  return bundle.pathForResource("faq-en", "html");
}

void FaqViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("FAQ"));
  auto store = MVDataManager::sharedManager();
  // Without a store the index is 0, so the "zh-Hans" page is looked for first, not the English
  // one.
  const auto path = pagePath(store ? store->uiCurLang : 0);
  showPage(path ? platform::fileUrl(*path) : std::string(), path ? kOpenedNote : kMissingNote, path.value_or(""));
}
