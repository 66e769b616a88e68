// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteIrKeySelectHelper.h"

#include "app/SharedHelpers.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"

// Builds the table, its container and the pop-up once, and reuses them for each list of keys that
// showKeyList puts in before showing.
RemoteIrKeySelectHelper::RemoteIrKeySelectHelper() {
  const double screenWidth = platform::deviceProfile().width;
  const double margin = app::isPad() ? 60 : 20;
  // On a screen 320 wide that is no pad this is 320 - 2 * 320 * 20 / 320 = 280, and the height
  // 336.
  const double width = screenWidth - 2 * screenWidth * margin / 320;
  container_ = ui::make<ui::View>(ui::Rect(0, 0, width, width * 1.2));
  table_ = ui::make<KeyTableView>(container_->bounds());
  container_->addSubview(table_);
  popup_ = ui::make<ui::JSPopupView>();
  popup_->setCustomTitle(platform::localized("Select"));
  popup_->setButtonTitles(std::vector<std::string>{platform::localized("OK"), platform::localized("Cancel")});
  popup_->setCustomView(container_);
}

void RemoteIrKeySelectHelper::showKeyList(std::vector<std::shared_ptr<MVIrKey>> keys) {
  table_->setKeyList(std::move(keys));
  popup_->show();
}

void RemoteIrKeySelectHelper::dismiss() { popup_->dismiss(); }
