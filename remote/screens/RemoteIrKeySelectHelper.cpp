// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteIrKeySelectHelper.h"

RemoteIrKeySelectHelper::RemoteIrKeySelectHelper() {
  container_ = ui::make<ui::View>();
  table_ = ui::make<KeyTableView>();
  popup_ = ui::make<ui::JSPopupView>();
  popup_->setCustomView(container_);
}

void RemoteIrKeySelectHelper::showKeyList(std::vector<std::shared_ptr<MVIrKey>> keys) {
  table_->setKeyList(std::move(keys));
  popup_->show();
}

void RemoteIrKeySelectHelper::dismiss() { popup_->dismiss(); }
