// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/JSGridMenu.h"

#include "ui/kit/Animator.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Label.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// Shows a grid of pictures over the key window and hands one choice to a callback. Each show wires
// the collection to Source, freezes a picture of the window, sizes the grid from the style, and
// stacks snapshot, panel and collection in that order. Source reads the menu's fields directly and
// passes a tap to chose(), which uses up the callback before the menu fades. Style, spacing and
// insets are read while showing, so they must be set before it.
const char* const kCellId = "Cell";
const char* const kHeaderId = "HeaderView";

// The title row: the title centred in translucent white, and a light grey
// line at the top edge of the first row of items.
class GridMenuHeader : public CollectionReusableView {
 public:
  explicit GridMenuHeader(Rect frame = {}) : CollectionReusableView(frame) {
    label_ = std::make_shared<Label>(bounds());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setTextColor(Color::fromWhite(0.8, 0.8));
    addSubview(label_);
    line_ = std::make_shared<View>(Rect(0, JSGridMenu::kHeaderHeight, frame.width(), 1));
    line_->setBackgroundColor(Color::lightGrayColor());
    addSubview(line_);
  }
  void setTitle(const std::string& title) { label_->setText(title); }
  // The registered factory makes the header with an empty frame, so the label and the line get
  // their real width here.
  void layoutSubviews() override {
    CollectionReusableView::layoutSubviews();
    label_->setFrame(bounds());
    line_->setFrame(Rect(0, JSGridMenu::kHeaderHeight, bounds().width(), 1));
  }

 private:
  std::shared_ptr<Label> label_;
  ViewPtr line_;
};
}  // namespace

JSGridMenuCell::JSGridMenuCell(Rect frame) : CollectionViewCell(frame) {
  setBackgroundColor(Color::clearColor());
  contentView()->setBackgroundColor(Color::clearColor());
  image_ = std::make_shared<ImageView>(bounds());
  image_->setContentMode(ContentMode::ScaleAspectFit);
  // Highlighting colours the content view, so the colour appears behind the picture and doesn't
  // cover it.
  addSubview(image_);  // above the content view
}

void JSGridMenuCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  image_->setFrame(bounds());
}

// The grid's data source and delegate; it lives as long as the menu.
class JSGridMenu::Source : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  explicit Source(JSGridMenu& menu) : menu_(menu) {}

  int numberOfItems(CollectionView&, int) override { return static_cast<int>(menu_.images_.size()); }

  CollectionViewCellPtr cellForItem(CollectionView& view, IndexPath ip) override {
    auto cell = view.dequeueReusableCell(kCellId, ip);
    if (auto grid = std::dynamic_pointer_cast<JSGridMenuCell>(cell)) {
      // An index outside the pictures leaves the cell's image as it was instead of reading past
      // the vector.
      if (ip.item() >= 0 && ip.item() < static_cast<int>(menu_.images_.size()))
        grid->imageView()->setImage(menu_.images_[static_cast<size_t>(ip.item())]);
    }
    return cell;
  }

  std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView& view, const std::string& kind,
                                                                    IndexPath ip) override {
    // Showing without a title also sets the header height to 0, so the layout reserves no room for
    // the missing view.
    if (!menu_.title_) return nullptr;
    auto header = view.dequeueReusableSupplementaryView(kind, kHeaderId, ip);
    if (auto h = std::dynamic_pointer_cast<GridMenuHeader>(header)) h->setTitle(*menu_.title_);
    return header;
  }

  Size sizeForItem(CollectionView&, IndexPath) override { return menu_.itemSize_; }

  void didHighlightItem(CollectionView& view, IndexPath ip) override {
    if (auto cell = view.cellForItemAtIndexPath(ip)) cell->contentView()->setBackgroundColor(menu_.selectedColor_);
  }
  void didUnhighlightItem(CollectionView& view, IndexPath ip) override {
    if (auto cell = view.cellForItemAtIndexPath(ip)) cell->contentView()->setBackgroundColor(Color::clearColor());
  }
  void didSelectItem(CollectionView& view, IndexPath ip) override {
    // An unhighlight before this call would have cleared the colour; setting it again keeps the
    // chosen item marked during the fade.
    if (auto cell = view.cellForItemAtIndexPath(ip)) cell->contentView()->setBackgroundColor(menu_.selectedColor_);
    menu_.chose(ip.item());
  }

 private:
  // A plain reference, because the menu owns this object through source_ and a shared pointer back
  // would keep both alive.
  JSGridMenu& menu_;
};

JSGridMenu::JSGridMenu(std::optional<std::string> title, std::vector<Image> images)
    : View(Rect{}), title_(std::move(title)), images_(std::move(images)) {
  source_ = std::make_shared<Source>(*this);
  // Made here and not at showing, so collectionView() can be used before the menu is on screen.
  collection_ = std::make_shared<CollectionView>(Rect{}, FlowLayout{});
  collection_->setCornerRadius(10);
  collection_->setBackgroundColor(Color::clearColor());
}

JSGridMenu::~JSGridMenu() = default;

void JSGridMenu::showWithSelectedMenuItemBlock(Callback callback) {
  callback_ = std::move(callback);
  collection_->registerCell(kCellId, [] { return std::make_shared<JSGridMenuCell>(); });
  collection_->registerSupplementaryView(kCollectionElementKindSectionHeader, kHeaderId,
                                         [] { return std::make_shared<GridMenuHeader>(); });
  collection_->setDataSource(source_);
  collection_->setDelegate(source_);

  Window* window = Application::sharedApplication().keyWindow();
  // Without a key window the call ends here: nothing is shown and the callback is stored but not
  // run.
  if (!window) return;
  const Image frozen = window->snapshot();
  removeFromSuperview();
  setFrame(window->bounds());
  setBackgroundColor(Color::clearColor());
  // An earlier fade leaves the alpha at 0, so a menu shown again has to be made opaque first.
  setAlpha(1);
  // Clears the snapshot, panel and grid of an earlier showing. The loop walks a copy, since
  // removing a child alters the list of subviews.
  for (const auto& child : std::vector<ViewPtr>(subviews())) child->removeFromSuperview();
  snapshot_ = std::make_shared<ImageView>(frozen);
  snapshot_->setFrame(bounds());
  addSubview(snapshot_);

  headerHeight_ = title_ ? kHeaderHeight : 0;
  const double n = static_cast<double>(images_.size());
  const double iw = itemSize_.width, ih = itemSize_.height;
  const double sw = spacing_.width, sh = spacing_.height;
  double w = 0, h = 0;
  // With items of 60 × 60, spacing 10, no insets and a title, three pictures in a row give w = 3 *
  // 60 + 2 * 10 = 200 and h = 60 + 44 + 0.46875 * 200 = 197.75. The two by two form gives 130 ×
  // 174 whatever the number of pictures.
  if (style_ == 0) {
    w = n * iw + (n - 1) * sw + insets_.left + insets_.right;
    h = ih + insets_.top + insets_.bottom + headerHeight_ + 0.46875 * w;
  } else if (style_ == 1) {
    w = iw;
    h = n * ih + (n - 1) * sh + insets_.top + insets_.bottom + headerHeight_;
  } else {
    w = 2 * iw + sw + insets_.left + insets_.right;
    h = 2 * ih + sh + insets_.top + insets_.bottom + headerHeight_;
  }
  // Centres the grid: 130 × 174 in a window of 400 × 600 starts at (135, 213).
  const Rect grid(bounds().width() / 2 - w / 2, bounds().height() / 2 - h / 2, w, h);

  FlowLayout layout;
  layout.itemSize = itemSize_;
  layout.minimumInteritemSpacing = sw;
  layout.minimumLineSpacing = sh;
  layout.headerReferenceSize = Size{w, headerHeight_};
  collection_->setLayout(layout);
  collection_->setFrame(grid);

  // The panel is a sibling under the grid and not its parent, so translucent_ fades the black
  // backing without fading the pictures.
  panel_ = std::make_shared<View>(grid);
  panel_->setBackgroundColor(Color::blackColor());
  panel_->setAlpha(translucent_);
  panel_->setIdentifier("gridMenuPanel");
  panel_->setCornerRadius(10);
  panel_->setShadow(Color::blackColor(), 10, 0.7, Size{10, 10});
  addSubview(panel_);
  addSubview(collection_);
  collection_->reloadData();

  // The recognizer stays on the menu between showings; adding one each time would make a single
  // tap dismiss repeatedly. modal_ is read when the tap comes, so setModal also works while the
  // menu is shown.
  if (!outsideTap_) {
    auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) {
      if (!modal_) dismissAnimated(true);
    });
    // Only touches that begin outside the grid; the grid's own touches,
    // also where it holds no item, belong to it.
    tap->setShouldReceiveTouch([this](GestureRecognizer&, View*, Point windowPoint) {
      // The grid's frame is in the menu's coordinates, so the window point is converted before the
      // two are compared.
      const Point p = convertPointFrom(windowPoint, nullptr);
      return !collection_->frame().contains(p);
    });
    tap->setCancelsTouchesInView(false);
    outsideTap_ = tap;
    addGestureRecognizer(tap);
  }
  // shared_from_this requires the menu to be owned by a shared_ptr already.
  window->addSubview(shared_from_this());
}

bool JSGridMenu::closeForEscape() {
  // Both functions are emptied before the fade starts, so an item tapped or a second Escape during
  // the fade has nothing left to call.
  auto onEscape = std::move(onEscape_);
  onEscape_ = nullptr;
  callback_ = nullptr;
  dismissAnimated(true);
  if (onEscape) onEscape();
  return true;
}

void JSGridMenu::chose(int index) {
  auto callback = std::move(callback_);
  // A moved-from std::function has an unspecified value, so it is cleared explicitly; a second tap
  // during the fade then reports nothing.
  callback_ = nullptr;
  onEscape_ = nullptr;
  if (callback) callback(index);
  dismissAnimated(true);
}

void JSGridMenu::dismissAnimated(bool animated) {
  if (!animated) {
    removeFromSuperview();
    return;
  }
  // The menu stays in the window until the fade ends. The weak pointer lets it be destroyed
  // earlier, in which case the completion does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  Animator::animate(
      kFadeDuration, 0, AnimationCurve::EaseInOut, [this] { setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

}  // namespace ui
