// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/ModelNameAlert.h"

#include <memory>

#include "finding/FoundRemoteAdder.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace finding {

// Asks for a model name in an alert and ends the adding of a remote by sending the navigation
// stack back to its root. nameThenReturnToRoot decides whether the question is needed; if so, it
// hands presentModelNameAlert a callback that stores the text and then pops, so the return waits
// for "OK".
void presentModelNameAlert(ui::ViewController* from, std::function<void(const std::string& text)> entered) {
  auto alert = ui::AlertController::create(platform::localized("Input the model name"), "");
  alert->addTextField([](ui::TextField& field) {
    field.setText(FoundRemoteAdder::kDefaultModelName);
    field.setReturnKeyType(ui::TextField::ReturnKey::Done);
  });
  // The alert holds its actions, so a shared pointer captured in one of them would keep the alert
  // alive through its own button.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::create(
      platform::localized("OK"), ui::AlertAction::Style::Default, [weakAlert, entered](ui::AlertAction&) {
        auto shown = weakAlert.lock();
        // An alert already gone, or one without a field, gives an empty text, and the callback
        // still runs.
        const std::string text =
            shown && !shown->textFields().empty() ? shown->textFields().front()->text() : std::string();
        if (entered) entered(text);
      }));
  alert->present(from, true);
}

void nameThenReturnToRoot(ui::ViewController* from, const std::shared_ptr<MVRemote>& remote) {
  if (!from) return;
  // Held weakly because "OK" may come after the screen has gone; the pop is then skipped.
  auto returnToRoot = [weak = from->weakSelf()] {
    auto screen = weak.lock();
    if (auto* navigation = screen ? screen->navigationController() : nullptr) navigation->popToRoot(true);
  };
  if (!FoundRemoteAdder::needsModelName(remote)) {
    returnToRoot();
    return;
  }
  presentModelNameAlert(from, [remote, returnToRoot, weak = from->weakSelf()](const std::string& text) {
    // Not kept: the list shows the name stored, and the refusal is said on
    // the stack, where it outlives the return to its root.
    if (!FoundRemoteAdder::setModelName(remote, text)) {
      if (auto screen = weak.lock(); screen && screen->isViewLoaded())
        MVDataManager::showToast(MVDataManager::sharedManager()->lastWriteFaultText(), ui::stackHost(*screen));
    }
    returnToRoot();
  });
}

}  // namespace finding
