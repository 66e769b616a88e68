// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/SceneCollectionViewController.h"

#include <algorithm>
#include <any>
#include <string>

#include "model/MVRemoteUtil.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/PluralText.h"
#include "platform/Strings.h"
#include "remote/screens/AddSceneViewController.h"
#include "remote/screens/RemoteListViewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TextField.h"
#include "ui/kit/Timer.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Shows the stored scenes as a grid of tiles with one extra tile at the end for adding a scene.
// The screen keeps its own copy of the scene list, refilled from the store whenever it is about to
// appear, and a nested data source turns it into cells by index, the index just past the list
// being the add tile. Taps and long presses map an index path back to a scene through the same
// lookup. Choosing, deleting or renaming writes to the store first, then updates the grid and
// notifies the rest of the app.
std::string lastPathComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The "scene_list_cell" prototype: the picture (601) over the name (602) and
// the number of remotes (603).
class SceneCell : public ui::CollectionViewCell {
 public:
  // The subviews start with empty rectangles and get their frames in layoutSubviews, once the tile
  // has its size. The border set here must match the one in prepareForReuse.
  explicit SceneCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    setBorderColor(ui::Color::lightGrayColor());
    setBorderWidth(1);
    image_ = std::make_shared<ui::ImageView>(ui::Rect{});
    image_->setContentMode(ui::ContentMode::ScaleAspectFit);
    image_->setTag(SceneCollectionViewController::kImageTag);
    contentView()->addSubview(image_);
    name_ = makeLabel(SceneCollectionViewController::kNameTag, 16, ui::Color::darkGrayColor());
    count_ = makeLabel(SceneCollectionViewController::kCountTag, 12, ui::Color::grayColor());
  }

  std::shared_ptr<ui::ImageView> image() const { return image_; }
  std::shared_ptr<ui::Label> name() const { return name_; }
  std::shared_ptr<ui::Label> count() const { return count_; }

  // selectScene tints the border of a chosen tile blue, so a recycled cell goes back to the plain
  // border before it shows another scene.
  void prepareForReuse() override {
    setBorderColor(ui::Color::lightGrayColor());
    setBorderWidth(1);
  }

  void layoutSubviews() override {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // The picture takes 55% of the shorter side and the texts hang below it. On a 145 point tile
    // it is 79.75 wide and starts at 11.6, the name starts at 95.35 and the count ends at 133.35,
    // still inside the tile. The clamp to zero keeps a tile without a size from getting negative
    // frames.
    const double side = std::max(0.0, std::min(w, h) * 0.55);
    image_->setFrame(ui::Rect((w - side) / 2, h * 0.08, side, side));
    const double y = h * 0.08 + side + 4;
    name_->setFrame(ui::Rect(4, y, std::max(0.0, w - 8), 22));
    count_->setFrame(ui::Rect(4, y + 22, std::max(0.0, w - 8), 16));
  }

 private:
  // Adds the label to the content view as well as returning it, so callers just keep the pointer.
  // The tag makes the label findable from outside this file, where the cell type is not visible.
  std::shared_ptr<ui::Label> makeLabel(int tag, double size, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(ui::Rect{});
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::system(size));
    label->setTextColor(color);
    // A long name ends in an ellipsis at its own size.
    label->setTag(tag);
    contentView()->addSubview(label);
    return label;
  }

  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> count_;
};

// The "scene_list_add_cell" prototype: a plus sign.
class AddSceneCell : public ui::CollectionViewCell {
 public:
  explicit AddSceneCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    setBorderColor(ui::Color::lightGrayColor());
    setBorderWidth(1);
    plus_ = std::make_shared<ui::Label>(ui::Rect{});
    plus_->setText("+");
    plus_->setTextAlignment(ui::TextAlignment::Center);
    plus_->setFont(ui::Font::system(48));
    plus_->setTextColor(ui::Color::lightGrayColor());
    contentView()->addSubview(plus_);
  }

  void layoutSubviews() override {
    ui::CollectionViewCell::layoutSubviews();
    // The label covers the whole tile, and its centred text puts the plus sign in the middle at
    // any tile size.
    plus_->setFrame(bounds());
  }

 private:
  std::shared_ptr<ui::Label> plus_;
};

// The notification carries no scene, so a listener has to ask the store for the current one. Both
// callers therefore change the store before they post.
void postChangeScene() {
  platform::NotificationCenter::defaultCenter().post(SceneCollectionViewController::kChangeSceneNotification);
}

}  // namespace

// The collection's data source and delegate; it lives as long as the screen.
class SceneCollectionViewController::Source : public ui::CollectionViewDataSource,
                                              public ui::CollectionViewDelegate {
 public:
  explicit Source(SceneCollectionViewController& owner) : owner_(owner) {}

  // One more than the scenes, for the add tile: with no scenes the grid has one item, with four it
  // has five.
  int numberOfItems(ui::CollectionView&, int) override { return static_cast<int>(owner_.sceneList_.size()) + 1; }

  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto scene = owner_.sceneAt(ip.item());
    // The lookup gives null for the index just past the list, which is the add tile's place.
    if (!scene) return view.dequeueReusableCell(kAddCellIdentifier, ip);
    auto cell = view.dequeueReusableCell(kSceneCellIdentifier, ip);
    if (auto tile = std::dynamic_pointer_cast<SceneCell>(cell)) {
      // The picture is looked up by its file name alone, so the folders in the stored path do not
      // matter: "a/b/c.png" asks for "c.png", and a path without a slash is used whole.
      tile->image()->setImage(ui::Image::named(lastPathComponent(scene->_displayImg_path.value_or(""))));
      tile->name()->setText(scene->localeName());
      // The count is read from the store each time a tile is filled, so reloading the grid also
      // refreshes it.
      const int count = MVDataManager::sharedManager()->getRemoteCountBySceneID(scene->_id);
      tile->count()->setText(platform::pluralText(platform::textKey("%ld remotes"), static_cast<int64_t>(count)));
    }
    return cell;
  }

  ui::Size sizeForItem(ui::CollectionView&, ui::IndexPath) override {
    const double side = owner_.itemSide();
    return {side, side};
  }

  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    // The selection is dropped at once, so the same tile can be tapped again later; the visible
    // mark of a choice is the border that selectScene sets.
    view.deselectItem(ip, false);
    owner_.selectScene(ip);
  }

 private:
  // A plain reference, because the screen already owns this object through source_; a shared
  // pointer back would keep both alive for good.
  SceneCollectionViewController& owner_;
};

SceneCollectionViewController::SceneCollectionViewController() { source_ = std::make_shared<Source>(*this); }

SceneCollectionViewController::~SceneCollectionViewController() = default;

double SceneCollectionViewController::itemSide() const {
  const auto profile = platform::deviceProfile();
  const int columns = profile.isPad() ? 3 : 2;
  // Takes off the two outer margins and the gaps between columns, then shares the rest. A phone
  // 320 wide gives (320 - 20 - 10) / 2 = 145. The result follows the device profile's width, not
  // the width of the view.
  return (profile.width - 2 * kSpacing - (columns - 1) * kSpacing) / columns;
}

void SceneCollectionViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(236, 240, 241));
  ui::FlowLayout layout;
  layout.itemSize = {itemSide(), itemSide()};
  layout.minimumInteritemSpacing = kSpacing;
  layout.minimumLineSpacing = kSpacing;
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), layout);
  collectionView_->setBackgroundColor(ui::Color::clearColor());
  collectionView_->setContentInset(ui::EdgeInsets{kSpacing, kSpacing, kSpacing, kSpacing});
  collectionView_->setIdentifier("sceneCollection");
  // Both prototypes must be registered before the first reload, since cellForItem dequeues by
  // these identifiers.
  collectionView_->registerCell(kSceneCellIdentifier, [] { return std::make_shared<SceneCell>(); });
  collectionView_->registerCell(kAddCellIdentifier, [] { return std::make_shared<AddSceneCell>(); });
  root->addSubview(collectionView_);
  setView(root);
}

void SceneCollectionViewController::viewDidLoad() {
  collectionView_->setAllowsSelection(true);
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  // The screen owns the recognizer, and the recognizer owns this closure, so a strong pointer to
  // the screen here would form a cycle.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
    if (auto self = std::dynamic_pointer_cast<SceneCollectionViewController>(weak.lock()))
      self->longPressAction(recognizer);
  });
  collectionView_->addGestureRecognizer(longPress_);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  setTitle(platform::localized("Scene"));
}

// The grid fills the view as the navigation leaves it (below its bar), so
// that its last row scrolls into sight.
void SceneCollectionViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  collectionView_->setFrame(view()->bounds());
}

void SceneCollectionViewController::viewWillAppear(bool) {
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  // Read again on each appearance, so a scene added on the screen pushed from the add tile is in
  // the grid on return. The reload has to follow, because the data source counts and indexes this
  // list.
  sceneList_ = MVDataManager::sharedManager()->getSceneList();
  collectionView_->reloadData();
}

// Null means that the index has no scene, be it the add tile or out of range; callers that care
// which must compare with the list size themselves.
std::shared_ptr<MVScene> SceneCollectionViewController::sceneAt(int item) const {
  if (item < 0 || item >= static_cast<int>(sceneList_.size())) return nullptr;
  return sceneList_[static_cast<size_t>(item)];
}

void SceneCollectionViewController::selectScene(ui::IndexPath ip) {
  auto scene = sceneAt(ip.item());
  if (!scene) {
    // Only the index just past the list opens the add screen; any other index without a scene is
    // ignored.
    if (ip.item() == static_cast<int>(sceneList_.size())) {
      if (auto* navigation = navigationController()) navigation->push(ui::make<AddSceneViewController>(), true);
    }
    return;
  }
  auto store = MVDataManager::sharedManager();
  // The scene is shown for this run either way; a choice that a restart
  // would not find is said on the stack, where it outlives the grid.
  if (!store->changeScene(scene)) MVDataManager::showToast(store->lastWriteFaultText(), ui::stackHost(*this));
  // Posted even when the write failed, because the scene is current for this run in either case.
  postChangeScene();
  // Held weakly, as the grid may drop or recycle the cell before the timer fires.
  std::weak_ptr<ui::CollectionViewCell> tile = collectionView_->cellForItemAtIndexPath(ip);
  if (auto cell = tile.lock()) {
    cell->setBorderColor(ui::Color::blueColor());
    cell->setBorderWidth(1);
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The short delay lets this call return with the blue border set before the border is restored
  // and the grid closes.
  ui::runAfter(0.001, [weak, tile] {
    if (auto cell = tile.lock()) {
      cell->setBorderColor(ui::Color::lightGrayColor());
      cell->setBorderWidth(1);
    }
    auto self = weak.lock();
    if (!self) return;
    auto* navigation = self->navigationController();
    // Pops only while this screen is still on top; otherwise the pop would remove whichever screen
    // had come above it.
    if (navigation && navigation->topViewController().get() == self.get()) navigation->pop(true);
  });
}

void SceneCollectionViewController::btnCancel() {
  if (auto* navigation = navigationController()) navigation->pop(true);
}

void SceneCollectionViewController::longPressAction(ui::GestureRecognizer& recognizer) {
  // A long press reports several states as it goes on; acting on the end alone opens one sheet per
  // press.
  if (recognizer.state() != ui::GestureRecognizer::State::Ended) return;
  const auto ip = collectionView_->indexPathForItemAtPoint(recognizer.locationInView(collectionView_.get()));
  if (!ip) return;
  // Recorded before the scene lookup, so a long press on the add tile is remembered too, although
  // it opens no sheet.
  selectedIndexPath_ = ip;
  auto scene = sceneAt(ip->item());
  if (!scene) return;
  auto sheet = ui::ActionSheet::create("", nullptr, platform::localized("Cancel"), platform::localized("Delete"),
                                       {platform::localized("Rename")});
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Captures the scene rather than its index, so the answer still applies to the pressed scene if
  // the list changes while the sheet is open. Cancel matches neither branch and does nothing.
  sheet->setOnButton([weak, scene](ui::ActionSheet& sheet, int index) {
    auto self = std::dynamic_pointer_cast<SceneCollectionViewController>(weak.lock());
    if (!self) return;
    if (index == sheet.destructiveButtonIndex()) {
      self->deleteScene(scene);
    } else if (index == sheet.firstOtherButtonIndex()) {
      self->askNewName(scene);
    }
  });
  sheet->showInView(view().get());
}

void SceneCollectionViewController::deleteScene(const std::shared_ptr<MVScene>& scene) {
  auto store = MVDataManager::sharedManager();
  // The last scene is refused before the store is touched, so the app is not left without a
  // current scene.
  if (sceneList_.size() == 1) {
    ui::AlertView::create(platform::localized("Delete scene failed"),
                          platform::localized("Please ensure you have at least one scene"), nullptr,
                          platform::localized("OK"), {})
        ->show();
    return;
  }
  const auto current = store->curScene();
  // Worked out before the removal, while the store still reports the old current scene.
  // Identifiers are compared because the store's object may be a different one from the tile's.
  const bool wasCurrent =
      current && MVRemoteUtil::equalsIgnoringCase(current->_id.value_or(""), scene->_id.value_or(""));
  if (store->removeScene(scene)) {
    std::erase(sceneList_, scene);
    if (wasCurrent) {
      // With the current scene gone, the list is fetched anew and its first scene takes over.
      // Listeners are told only after that switch.
      sceneList_ = store->getSceneList();
      if (!sceneList_.empty() && !store->changeScene(sceneList_.front()))
        MVDataManager::showToast(store->lastWriteFaultText(), ui::stackHost(*this));
      postChangeScene();
    }
  } else {
    // The scene stays, as stored, and the user learns why.
    MVDataManager::showToast(store->lastWriteFaultText(), view().get());
  }
  collectionView_->reloadData();
}

void SceneCollectionViewController::askNewName(const std::shared_ptr<MVScene>& scene) {
  auto alert = ui::AlertView::create(platform::localized("Please input the scene name"), "", nullptr,
                                     platform::localized("Cancel"), {platform::localized("OK")});
  alert->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
  if (auto field = alert->textFieldAtIndex(0)) field->setReturnKeyType(ui::TextField::ReturnKey::Done);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  alert->setOnButton([weak, scene](ui::AlertView& alert, int index) {
    auto self = std::dynamic_pointer_cast<SceneCollectionViewController>(weak.lock());
    if (!self || index != alert.firstOtherButtonIndex()) return;
    auto field = alert.textFieldAtIndex(0);
    const std::string name = mvstring::trim(field ? field->text() : std::string());
    const auto oldName = scene->_name;
    const auto oldText = scene->_displayText;
    // The new name goes into the shared scene object first, since renameScene is given that object
    // to store; the old texts were kept for undoing this on failure.
    scene->_displayText = name;
    scene->_name = name;
    auto store = MVDataManager::sharedManager();
    const bool renamed = store->renameScene(scene);
    if (!renamed) {
      // The scene keeps the name that is stored, and the user learns why.
      scene->_name = oldName;
      scene->_displayText = oldText;
      MVDataManager::showToast(store->lastWriteFaultText(), self->view().get());
    }
    // Runs after success and failure alike, so the tile shows whichever name the scene ended up
    // with.
    self->collectionView_->reloadData();
    // The current scene renamed: the drawer's scene name follows at once.
    auto current = store->curScene();
    if (renamed && current && current->_id && scene->_id &&
        MVRemoteUtil::equalsIgnoringCase(*current->_id, *scene->_id)) {
      // The store's current scene can be a separate object with the same identifier, so it gets
      // the new name too, before its localeName is read for the title.
      current->_displayText = name;
      current->_name = name;
      platform::NotificationCenter::defaultCenter().post(
          RemoteListViewController::kUpdateTitleNotification, {},
          {{"type", std::any(std::string("scene"))}, {"title", std::any(current->localeName())}});
    }
  });
  alert->show();
}
