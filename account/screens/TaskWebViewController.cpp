// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/TaskWebViewController.h"

#include <utility>

#include "account/MVUser.h"
#include "account/OfferWallQuery.h"
#include "net/ServiceEndpoints.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"

namespace {

// Looks up the current user, builds the signed offer wall address from the configured endpoint,
// and hands it to the base class page with a note.
constexpr const char* kOpenedNote = platform::textKey("The task page has opened in your browser.");

}  // namespace

void TaskWebViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized(kTitle));
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->getCurrentUser() : nullptr;
  // Without a store or a signed-in user the query is built for id 0.
  const int64_t userId = user ? user->_user_id : 0;
  std::string url =
      OfferWallQuery::url(ServiceEndpoints::fromUserDefaults().offerwall, OfferWallQuery::collect(userId));
  // Copied first, because url is moved away in the call below.
  std::string location = url;
  showPage(std::move(url), kOpenedNote, std::move(location));
}
