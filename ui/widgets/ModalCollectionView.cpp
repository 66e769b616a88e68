// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ModalCollectionView.h"

#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Label.h"

namespace ui {

// Shows a three-column grid of texts and reports one index to a block. Source reads the owner's
// titles_ whenever the grid asks and sends a selection to close, where tapAction also ends with
// -1. show builds a new background and grid each time but keeps the same Source. Block and titles
// live in the owner, so on the shared instance a second show replaces those of the first without
// calling its block.
class ModalCollectionView::Source : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  explicit Source(ModalCollectionView& owner) : owner_(owner) {}
  int numberOfItems(CollectionView&, int) override { return static_cast<int>(owner_.titles_.size()); }
  CollectionViewCellPtr cellForItem(CollectionView& view, IndexPath ip) override {
    auto cell = view.dequeueReusableCell("cell_id", ip);
    auto* label = dynamic_cast<Label*>(cell->viewWithTag(kLabelTag));
    // A reused cell already carries its tagged label; adding one each time would pile labels up in
    // the cell.
    if (!label) {
      auto made = std::make_shared<Label>(cell->bounds());
      made->setTag(kLabelTag);
      made->setBackgroundColor(Color::fromWhite(0.6, 1));
      made->setTextAlignment(TextAlignment::Center);
      cell->addSubview(made);
      label = made.get();
    }
    if (ip.item() >= 0 && ip.item() < static_cast<int>(owner_.titles_.size()))
      label->setText(owner_.titles_[static_cast<size_t>(ip.item())]);
    return cell;
  }
  void didSelectItem(CollectionView&, IndexPath ip) override { owner_.close(ip.item()); }

 private:
  ModalCollectionView& owner_;
};

ModalCollectionView::ModalCollectionView() : source_(std::make_shared<Source>(*this)) {}

ModalCollectionView::~ModalCollectionView() = default;

// The pointer is allocated and never freed, so the instance and its views are not destroyed among
// the other statics at exit.
std::shared_ptr<ModalCollectionView> ModalCollectionView::sharedCollectionView() {
  // Made once and kept for the life of the process.
  static const auto* shared = new std::shared_ptr<ModalCollectionView>(std::make_shared<ModalCollectionView>());
  return *shared;
}

void ModalCollectionView::showInView(View* host, Point position, std::vector<std::string> titles, Block block) {
  sharedCollectionView()->show(host, position, std::move(titles), std::move(block));
}

void ModalCollectionView::show(View* host, Point position, std::vector<std::string> titles, Block block) {
  block_ = std::move(block);
  titles_ = std::move(titles);
  if (background_) background_->removeFromSuperview();
  // With a null host the earlier grid is gone and the new block and titles are stored, but nothing
  // is shown.
  if (!host) return;

  background_ = std::make_shared<View>(host->frame());
  background_->setBackgroundColor(Color::clearColor());
  const double w = host->frame().width();
  FlowLayout layout;
  // Three items to a row, with 20 points left for the gaps: a host 320 wide and position.x 10 give
  // a grid of 300 and items of (320 - 20 - 20) / 3 = 93.3.
  layout.itemSize = Size{(w - 2 * position.x - 20) / 3, 30};
  layout.sectionInset = EdgeInsets{10, 0, 10, 0};
  collection_ = std::make_shared<CollectionView>(Rect(position.x, position.y, w - 2 * position.x, kGridHeight), layout);
  collection_->setBackgroundColor(Color::lightGrayColor());
  collection_->registerCell("cell_id", [] { return std::make_shared<CollectionViewCell>(); });
  collection_->setDataSource(source_);
  collection_->setDelegate(source_);
  background_->addSubview(collection_);
  collection_->reloadData();
  // The grid then takes the height of its content.
  const Rect grid = collection_->frame();
  // kGridHeight was only a starting height. The content size is read after reloadData so that it
  // reflects the new titles.
  collection_->setFrame(Rect(grid.x(), grid.y(), grid.width(), collection_->contentSize().height));

  // The handler holds a plain `this`, so the object has to outlive any background that can still
  // be tapped.
  auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { tapAction(); });
  // Only touches on the background itself, not on the grid.
  std::weak_ptr<View> weakBackground = background_;
  // The background owns the recognizer and so this closure; a strong pointer here would be a cycle
  // that keeps the background alive.
  tap->setShouldReceiveTouch([weakBackground](GestureRecognizer&, View* touched, Point) {
    auto background = weakBackground.lock();
    return background && touched == background.get();
  });
  background_->addGestureRecognizer(tap);
  host->addSubview(background_);
}

void ModalCollectionView::tapAction() { close(-1); }

void ModalCollectionView::close(long index) {
  if (background_) background_->removeFromSuperview();
  if (!block_) return;
  // Runs a copy because the block may call show again, which assigns block_ while the old one is
  // still executing. The background is already off the host by then.
  Block block = block_;
  block(index);
}

}  // namespace ui
