// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/OperatorViewController.h"

#include "platform/DeviceProfile.h"

class OperatorViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(OperatorViewController& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return 0; }
  ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath) override { return nullptr; }

 private:
  OperatorViewController& owner_;
};

OperatorViewController::OperatorViewController() { source_ = std::make_shared<Source>(*this); }
OperatorViewController::~OperatorViewController() = default;

void OperatorViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  tableView_ = ui::make<ui::TableView>(root->bounds());
  root->addSubview(tableView_);
  setView(root);
}
void OperatorViewController::viewDidLoad() { ui::ViewController::viewDidLoad(); }
void OperatorViewController::viewDidLayoutSubviews() { ui::ViewController::viewDidLayoutSubviews(); }
void OperatorViewController::btnCancelAction() {}
