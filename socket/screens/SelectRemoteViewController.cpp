// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SelectRemoteViewController.h"

#include "model/KeyNames.h"
#include "model/MVRemoteUtil.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"

namespace {

constexpr int32_t kPowerKeyType = 800;

// A plain table filling the screen, with an empty footer so that no
// separators show below the last row.
std::shared_ptr<ui::TableView> makeTable(ui::View& root) {
  auto table = ui::make<ui::TableView>(root.bounds(), ui::TableView::Style::Plain);
  table->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root.addSubview(table);
  return table;
}

}  // namespace

// ---- remote picker

class SelectRemoteViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // The controller owns this source through source_, so the source refers back to it by plain
  // reference and must not outlive it.
  explicit Source(SelectRemoteViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.remoteList_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    const auto row = static_cast<size_t>(ip.row);
    if (cell && row < owner_.remoteList_.size() && owner_.remoteList_[row]) {
      cell->textLabel()->setText(owner_.remoteList_[row]->localeName());
    }
    return cell;
  }

  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { owner_.didSelectRow(ip.row); }

 private:
  SelectRemoteViewController& owner_;
};

SelectRemoteViewController::SelectRemoteViewController() { source_ = std::make_shared<Source>(*this); }

SelectRemoteViewController::~SelectRemoteViewController() = default;

// The table is made here because viewDidLoad, which runs once the view is loaded, uses tableView_
// without a check.
void SelectRemoteViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(ui::Color::whiteColor());
  tableView_ = makeTable(*view());
  tableView_->setIdentifier("remoteTable");
}

void SelectRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("请选择按键信号"));
  auto store = MVDataManager::sharedManager();
  // The remotes are read once, when the page loads; without a store the table is simply empty.
  remoteList_ = store ? store->getDownloadRemotes() : std::vector<std::shared_ptr<MVRemote>>{};
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
  });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->reloadData();
}

void SelectRemoteViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (tableView_) tableView_->setFrame(view()->bounds());
}

// Remembers the remote and opens its keys with this controller as the delegate. The key picker
// answers with a key alone, so selectRemote_ has to be set here for the two relay methods below to
// name the remote.
void SelectRemoteViewController::didSelectRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= remoteList_.size()) return;
  selectRemote_ = remoteList_[static_cast<size_t>(row)];
  auto keys = ui::make<SelectInfraredViewController>();
  // The remote is set before the push because the key picker reads it once, in its viewDidLoad.
  keys->setRemote(selectRemote_);
  keys->setDelegate(std::dynamic_pointer_cast<SelectInfraredViewControllerDelegate>(weakSelf().lock()));
  if (auto* navigation = navigationController()) navigation->push(keys, true);
}

// Passes the key on together with the remembered remote. The delegate is asked for this interface
// at the time of the answer; one that does not implement it hears nothing.
void SelectRemoteViewController::didSelectedKey(const std::shared_ptr<MVIrKey>& key) {
  if (auto answer = std::dynamic_pointer_cast<SelectRemoteKeyDelegate>(delegate_)) {
    answer->didSelectRemote(selectRemote_, key);
  }
}

// The counterpart for air conditioner remotes with a screen, where power is 1 for on and 0 for
// off. It goes through a separate interface, so a delegate that wants both kinds of answer has to
// implement both.
void SelectRemoteViewController::didSelectedAirRemoteHasScreenKey(const std::shared_ptr<MVIrKey>& key, int power) {
  if (auto answer = std::dynamic_pointer_cast<SelectRemoteAirPowerDelegate>(delegate_)) {
    answer->didSelectAirRemoteHasScreen(selectRemote_, key, power);
  }
}

// ---- key picker

class SelectInfraredViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(SelectInfraredViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.keyList_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    const auto row = static_cast<size_t>(ip.row);
    if (!cell || row >= owner_.keyList_.size()) return cell;
    // Both rows stand for the same key here, so the row number gives the text: row 0 is power on,
    // row 1 is power off. didSelectRow relies on the same order.
    if (owner_.isAirRemoteHasScreen_) {
      cell->textLabel()->setText(row == 0 ? platform::localized("电源开") : platform::localized("电源关"));
    } else if (owner_.keyList_[row]) {
      // keyNames_ runs parallel to keyList_, so a change to one list must be made to the other or
      // rows show the wrong names.
      cell->textLabel()->setText(owner_.keyNames_[row]);
    }
    return cell;
  }

  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { owner_.didSelectRow(ip.row); }

 private:
  SelectInfraredViewController& owner_;
};

SelectInfraredViewController::SelectInfraredViewController() { source_ = std::make_shared<Source>(*this); }

SelectInfraredViewController::~SelectInfraredViewController() = default;

void SelectInfraredViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(ui::Color::whiteColor());
  tableView_ = makeTable(*view());
  tableView_->setIdentifier("keyTable");
}

// Prepares the rows before the table asks for them. An ordinary remote lists its keys as they
// come; an air conditioner remote with a screen gets two rows made from its power key. A missing
// remote or one without keys gives an empty table.
void SelectInfraredViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("请选择按键信号"));
  keyList_.clear();
  const auto keys = remote_ ? remote_->keys() : std::nullopt;
  if (MVRemoteUtil::isAirRemoteHasScreen(remote_)) {
    isAirRemoteHasScreen_ = true;
    if (keys) {
      for (const auto& key : *keys) {
        if (key && key->_keyType == kPowerKeyType) {
          // The key goes in twice to give an "on" and an "off" row, and the search ends at the
          // first match. With key types 801, 800, 800 the second key fills both rows; with no 800
          // among them the table stays empty.
          keyList_ = {key, key};
          break;
        }
      }
    }
  } else if (keys) {
    keyList_ = *keys;
  }
  keyNames_.clear();
  const auto names = mvkeynames::RemoteKeyNames::of(remote_);
  // A name is added for each entry, null ones included, which keeps the indexes of the two lists
  // equal.
  for (const auto& key : keyList_) keyNames_.push_back(names.nameOf(key));
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
  });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->reloadData();
}

void SelectInfraredViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (tableView_) tableView_->setFrame(view()->bounds());
}

// Answers through one of two interfaces, depending on the kind of remote. For a remote with a
// screen the key is the same in both rows, so the extra number carries the choice: row 0 sends 1,
// row 1 sends 0. The picker does not close itself here.
void SelectInfraredViewController::didSelectRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= keyList_.size()) return;
  const auto& key = keyList_[static_cast<size_t>(row)];
  if (isAirRemoteHasScreen_) {
    if (auto answer = std::dynamic_pointer_cast<SelectInfraredAirPowerDelegate>(delegate_)) {
      answer->didSelectedAirRemoteHasScreenKey(key, row == 0 ? 1 : 0);
    }
  } else if (auto answer = std::dynamic_pointer_cast<SelectInfraredKeyDelegate>(delegate_)) {
    answer->didSelectedKey(key);
  }
}
