// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/PopupView.h"

namespace ui {

namespace {
// Shows a titled panel whose grid cells each host one of the caller's views. show stores the views
// in content_ and builds background, panel, title and grid anew; Source, made once with the popup,
// reads content_ whenever the grid asks. dismiss only detaches the background, so the views stay
// held until the next show replaces them.
const Color kPanelColor = Color::fromRGB255(236, 240, 241);
}

class PopupView::Source : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  explicit Source(PopupView& popup) : popup_(popup) {}
  int numberOfItems(CollectionView&, int) override { return static_cast<int>(popup_.content_.size()); }
  CollectionViewCellPtr cellForItem(CollectionView& view, IndexPath ip) override {
    auto cell = view.dequeueReusableCell("cell_id", ip);
    if (!cell) return nullptr;
    // A cell from the pool shows this place's view alone, never the one of
    // the place it showed before.
    const bool inside = ip.item() >= 0 && ip.item() < static_cast<int>(popup_.content_.size());
    cell->setHostedView(inside ? popup_.content_[static_cast<size_t>(ip.item())] : nullptr);
    return cell;
  }

 private:
  // A plain reference: Source must not be asked for cells after the popup is gone.
  PopupView& popup_;
};

PopupView::PopupView() : source_(std::make_shared<Source>(*this)) {}

PopupView::~PopupView() = default;

void PopupView::show(View* host, Rect frame, const std::string& title, std::vector<ViewPtr> content) {
  // Has to come before reloadData, since Source counts and hands out views from content_.
  content_ = std::move(content);
  // The host's frame, not its bounds.
  background_ = std::make_shared<BKView>(host ? host->frame() : Rect{});
  panel_ = std::make_shared<View>(frame);
  panel_->setBackgroundColor(kPanelColor);
  background_->addSubview(panel_);

  title_ = std::make_shared<Label>(Rect(0, 0, frame.width(), kTitleHeight));
  title_->setText(title);
  title_->setFont(Font::boldSystem(18));
  title_->setTextColor(Color::rgba(0.157, 0.443, 1.0, 1));
  title_->setTextAlignment(TextAlignment::Center);
  title_->setBorderColor(Color::grayColor());
  title_->setBorderWidth(1);
  panel_->addSubview(title_);

  FlowLayout layout;
  // Every cell takes the size of the first view. With no views, or a null first one, the layout
  // keeps its default item size.
  if (!content_.empty() && content_.front()) layout.itemSize = content_.front()->frame().size;
  layout.sectionInset = EdgeInsets{10, 10, 10, 10};
  // The grid gets the panel's height less the title strip, so the frame must be taller than
  // kTitleHeight to leave it any room.
  collection_ =
      std::make_shared<CollectionView>(Rect(0, kTitleHeight, frame.width(), frame.height() - kTitleHeight), layout);
  collection_->registerCell("cell_id", [] { return std::make_shared<CollectionViewCell>(); });
  collection_->setBackgroundColor(kPanelColor);
  collection_->setUserInteractionEnabled(true);
  collection_->setDataSource(source_);
  collection_->setDelegate(source_);
  panel_->addSubview(collection_);
  collection_->reloadData();

  // Without a host everything is still built and held by the popup, but it is not on screen.
  if (host) host->addSubview(background_);
  background_->setBackgroundColor(Color::fromWhite(0.1, 0.8));
  panel_->setBorderColor(Color::blackColor());
  panel_->setBorderWidth(1);
  panel_->setCornerRadius(10);
  // The title and grid are square and reach the panel's edges; unclipped, they would cover its
  // rounded corners.
  panel_->setClipsToBounds(true);
}

void PopupView::dismiss() {
  // Does nothing before the first show.
  if (background_) background_->removeFromSuperview();
}

}  // namespace ui
