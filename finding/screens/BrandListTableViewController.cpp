// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/BrandListTableViewController.h"

#include "net/MVNetUtil.h"
#include "platform/DataFolderNotice.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

namespace {

using Screen = BrandListTableViewController;

}  // namespace

// The table's rows and index, taken from the picker's index.
class BrandListTableViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Keeps a plain reference to the screen, which creates this object and holds it in source_, so
  // it must not be used once the screen is gone.
  explicit Source(Screen& owner) : owner_(owner) {}

  int numberOfSections(ui::TableView&) override { return index().numberOfSections(); }
  int numberOfRows(ui::TableView&, int section) override { return index().numberOfRows(section); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    auto brand = index().brandAt(ip.section, ip.row);
    // A position for which the index has no brand returns the cell with whatever it held before.
    if (!cell || !brand) return cell;
    cell->textLabel()->setText(brand->localeName().value_or(std::string()));
    const std::string english = brand->_brand_en.value_or(std::string());
    // The second line prefers the English name; a missing or empty one gives way to the pinyin,
    // and with neither the line is cleared, so a reused cell keeps no text of an earlier brand.
    cell->detailTextLabel()->setText(!english.empty() ? english : brand->_pinyin.value_or(std::string()));
    cell->setNeedsLayout();
    return cell;
  }

  std::string titleForHeader(ui::TableView&, int section) override {
    // The mainstream section has a marker as its key, which is swapped for a readable title here;
    // other keys are shown as they are.
    const std::string key = index().keyOf(section);
    return key == BrandIndex::kMainstreamKey ? platform::localized("Mainstream brands") : key;
  }

  std::vector<std::string> sectionIndexTitles(ui::TableView&) override { return index().indexKeyArray(); }

  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { owner_.didSelectRow(ip); }

 private:
  // Looked up through the owner on each query and not cached, so once a choice has changed the
  // picker's index, reloadData is enough to show it.
  const BrandIndex& index() const { return owner_.picker_.index(); }

  Screen& owner_;
};

BrandListTableViewController::BrandListTableViewController() { source_ = std::make_shared<Source>(*this); }

BrandListTableViewController::~BrandListTableViewController() = default;

void BrandListTableViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setIdentifier("brandTable");
  root->addSubview(tableView_);
  setView(root);
}

void BrandListTableViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The screen holds the button through its navigation item, so a strong pointer in the button's
  // action would keep the screen alive in a cycle.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<Screen>(weak.lock())) self->btnCancelAction();
      }));
  setTitle(platform::localized("Select Brand"));
  // Loaded before the table gets its data source below, so the table's first queries already find
  // the index filled.
  picker_.load();
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Subtitle, kCellIdentifier);
  });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setTableFooterView(ui::make<ui::View>());
  // The remote database that cannot be read holds the brands: the list says
  // so, rather than an empty list and a search that can only fail.
  auto store = MVDataManager::sharedManager();
  auto remotes = store ? store->db() : nullptr;
  // A missing store, a missing database and a closed one are treated alike: each of them sets the
  // notice.
  if (!remotes || remotes->isClosed()) {
    unreadNotice_ = DataFolderNotice::text(DataFolderProblem::remotesUnreadable, MVNetUtil::documentDirectory());
    const double width = tableView_->bounds().width();
    auto label = ui::make<ui::Label>(ui::Rect(16, 0, width - 32, 0));
    label->setIdentifier("brandsUnread");
    label->setNumberOfLines(0);
    label->setFont(ui::Font::system(14));
    label->setText(unreadNotice_);
    // The 24 points are 12 above and 12 below the text. For a text 60 high the header becomes 84
    // high, and the label's frame below starts at 12 and is 84 - 24 = 60 high.
    const double height = label->sizeThatFits(ui::Size{width - 32, 0}).height + 24;
    label->setFrame(ui::Rect(16, 12, width - 32, height - 24));
    auto header = ui::make<ui::View>(ui::Rect(0, 0, width, height));
    header->addSubview(label);
    tableView_->setTableHeaderView(header);
  }
}

void BrandListTableViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The chosen row stays selected while the match screen covers the list; it is released here on
  // the way back.
  if (auto selected = tableView_->indexPathForSelectedRow()) tableView_->deselectRow(*selected, animated);
}

void BrandListTableViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (isViewLoaded()) tableView_->setFrame(view()->bounds());
}

void BrandListTableViewController::btnCancelAction() {
  if (auto* navigation = navigationController()) navigation->pop(true);
}

// Carries out a tap on a row: the picker handles the choice and answers with the next step, and
// this method does the matching table or navigation work. The notice is tested first, so while it
// is set the picker is not asked about the first row.
void BrandListTableViewController::didSelectRow(ui::IndexPath indexPath) {
  // unreadNotice_ is set in viewDidLoad and not cleared afterwards, so this branch holds for the
  // life of the screen. Rows other than the first still go to the picker.
  if (!unreadNotice_.empty() && indexPath.section == 0 && indexPath.row == 0) {
    // "All" of no brands: what stands in the way is said again.
    tableView_->deselectRow(indexPath, true);
    MVDataManager::showLongToast(unreadNotice_, view().get());
    return;
  }
  // The delegate is held weakly, so the picker gets a null pointer when none was set or when it no
  // longer exists.
  switch (picker_.choose(indexPath.section, indexPath.row, delegate_.lock())) {
    case BrandPicker::Next::Reload:
      // The choice leaves the user on this screen, and the table has to read its sections and rows
      // again.
      tableView_->reloadData();
      break;
    case BrandPicker::Next::GoBack:
      // Takes the same way out as "Cancel", so both leave the screen alike.
      btnCancelAction();
      break;
    case BrandPicker::Next::OpenMatch:
      if (auto* navigation = navigationController())
        navigation->push(ui::Storyboard::instantiate("remote", "Match"), true);
      break;
    case BrandPicker::Next::Nothing:
      break;
  }
}
