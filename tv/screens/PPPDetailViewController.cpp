// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/PPPDetailViewController.h"

#include <algorithm>

#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "tv/CataloguePaging.h"
#include "tv/StationForecasts.h"
#include "tv/screens/GuideGrid.h"
#include "tv/screens/ProgramCell.h"
#include "ui/kit/NavigationController.h"

// Lists the programmes of one category and tag in a grid that grows page by page. The category,
// tag and name must be set before the view loads, because viewDidLoad takes the title from them
// and sends the first request. showProgram serves both that first request and the footer's later
// ones, and each reply is appended to searchResult_, which the grid source below shows. The source
// is made in the constructor, when the list is empty and the footer not yet there, and asks the
// owner for the size and the selection at the time of the call.
class PPPDetailViewController::Source : public ProgramGridSource {
 public:
  explicit Source(PPPDetailViewController& owner)
      : ProgramGridSource(
            owner.searchResult_, owner.footer_, [&owner] { return owner.itemSize(); },
            [&owner](int row) { owner.selectProgram(row); }) {}
};

PPPDetailViewController::PPPDetailViewController() { source_ = std::make_shared<Source>(*this); }

PPPDetailViewController::~PPPDetailViewController() = default;

void PPPDetailViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  const double spacing = StationForecasts::listSpacing(profile.width);
  const ui::FlowLayout layout = guide_grid::layout(spacing);
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), layout);
  collectionView_->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  root->addSubview(collectionView_);
  setView(root);
}

void PPPDetailViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<PPPDetailViewController>(weak.lock())) self->btnCancelAction();
      }));
  setTitle(platform::localized(tagName_));
  // Needed by itemSize() on the next line, which would otherwise use the default of 3.
  itemsPerLine_ = guide_grid::itemsPerLine();
  guide_grid::setItemSize(*collectionView_, itemSize());
  collectionView_->registerCell(ProgramCell::kReuseIdentifier, [] { return ui::make<ProgramCell>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  page_ = std::make_shared<MVSearchPageInfo>();
  // showProgram raises the index before it asks, so starting at 0 makes the first request ask for
  // page 1. pages_ is 1 until a reply announces the real count, which lets that first request
  // through.
  page_->_page_index = 0;
  page_->_page_size = kPageSize;
  pages_ = 1;
  // The controller owns the footer, so the footer's handler holds the controller weakly.
  footer_ = std::make_shared<ui::InfiniteScrollFooter>(collectionView_, [weak] {
    if (auto self = std::dynamic_pointer_cast<PPPDetailViewController>(weak.lock())) self->showProgram();
  });
  showProgram();
}

void PPPDetailViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The cancel button sits in the navigation bar, so without the bar that way out would be
  // missing.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void PPPDetailViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (collectionView_ && isViewLoaded()) collectionView_->setFrame(view()->bounds());
}

ui::Size PPPDetailViewController::itemSize() const {
  const double width = StationForecasts::listItemWidth(platform::deviceProfile().width, itemsPerLine_);
  return {width, StationForecasts::coverHeight(width)};
}

void PPPDetailViewController::showProgram() {
  page_->_page_index += 1;
  if (!catalogue::hasPage(pages_, page_->_page_index)) {
    // No request follows, so nothing else would end the footer's animation.
    footer_->stopAnimating();
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVWebService::sharedWebService().fetchProgramByCategory(
      category_, tag_, page_, [weak](const std::optional<Json>& data, int) {
        auto self = std::dynamic_pointer_cast<PPPDetailViewController>(weak.lock());
        if (!self) return;
        if (data) {
          self->pages_ = catalogue::replyNumber(*data, "pages");
          auto list = data->is_object() ? data->find("list") : data->end();
          // A reply whose "list" is missing or is no array adds nothing, and the programmes
          // already loaded stay.
          if (data->is_object() && list != data->end() && list->is_array()) {
            // Appended at the end, so the rows already shown keep their numbers and selectProgram
            // still finds the right programme by row.
            for (auto& program : MVPPProgram::objectsWithDictionaryArray(*list)) self->searchResult_.push_back(program);
          }
          self->collectionView_->reloadData();
        }
        // Done for replies without data as well, so the footer doesn't keep spinning; the note
        // then depends on what earlier pages brought.
        self->footer_->stopAnimating();
        guide_grid::showEmptyNote(*self->collectionView_, self->searchResult_.empty());
      });
}

void PPPDetailViewController::btnCancelAction() {
  if (auto* navigation = navigationController()) navigation->pop(true);
}

void PPPDetailViewController::selectProgram(int item) {
  if (item < 0 || static_cast<size_t>(item) >= searchResult_.size()) return;
  auto program = searchResult_[static_cast<size_t>(item)];
  // One episode plays as in the catalogue grid, with the same box checks.
  if (catalogue::episodeCount(*program) < 2 && catalogue::alertForBoxStatus()) return;
  catalogue::playOrOpen(program, navigationController(), catalogue::PlayForm::WholeProgramme);
}
