// SPDX-License-Identifier: GPL-3.0-or-later
// The key picker: a KeyTableView in the application's modal pop-up, titled
// "Select" with the buttons "OK" and "Cancel". The content is W − 2 × W × m /
// 320 wide (W the main screen's width, m 60 on a pad, else 20) and 1.2 times
// as high. The owner sets the table's delegate and the pop-up's button
// handler; the picker itself never acts on the buttons.
#pragma once

#include <memory>
#include <vector>

#include "model/MVIrKey.h"
#include "remote/screens/KeyTableView.h"
#include "ui/widgets/JSPopupView.h"

class RemoteIrKeySelectHelper {
 public:
  RemoteIrKeySelectHelper();

  // Gives the keys to the table (forgetting the touched row) and shows the pop-up.
  void showKeyList(std::vector<std::shared_ptr<MVIrKey>> keys);
  void dismiss();

  const KeyTableViewPtr& tableView() const { return table_; }
  const ui::JSPopupViewPtr& popupView() const { return popup_; }

 private:
  ui::ViewPtr container_;
  KeyTableViewPtr table_;
  ui::JSPopupViewPtr popup_;
};
