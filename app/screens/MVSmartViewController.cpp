// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/MVSmartViewController.h"

#include <algorithm>

#include "app/screens/ADViewController.h"
#include "finding/screens/AddAudioViewController.h"
#include "platform/Analytics.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

namespace {

// The blue of the enabled button titles.
ui::Color buttonBlue() { return ui::Color::fromRGB255(0, 122, 255); }

// The "smartCell" prototype: icon (101), title (102), "Add" (103) and
// "Demo" (104) with light-grey borders. The subviews stay reachable through
// the cell after their tags are changed for the row.
class SmartCell : public ui::CollectionViewCell {
 public:
  // The four subviews are made once, with empty frames. layoutSubviews() places them and
  // Source::cellForItem() fills them for a row, so a reused cell is filled anew without being
  // rebuilt.
  explicit SmartCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    contentView()->setBackgroundColor(ui::Color::whiteColor());
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{});
    icon_->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon_->setTag(MVSmartViewController::kImageTag);
    contentView()->addSubview(icon_);

    title_ = std::make_shared<ui::Label>(ui::Rect{});
    title_->setTextAlignment(ui::TextAlignment::Center);
    title_->setFont(ui::Font::system(14));
    title_->setTextColor(ui::Color::darkGrayColor());
    title_->setTag(MVSmartViewController::kTitleTag);
    contentView()->addSubview(title_);

    add_ = makeButton(platform::textKey("Add"), MVSmartViewController::kAddTag);
    demo_ = makeButton(platform::textKey("Demo"), MVSmartViewController::kDemoTag);
  }

  std::shared_ptr<ui::ImageView> icon() const { return icon_; }
  std::shared_ptr<ui::Label> titleLabel() const { return title_; }
  std::shared_ptr<ui::Button> addButton() const { return add_; }
  std::shared_ptr<ui::Button> demoButton() const { return demo_; }

  void layoutSubviews() override {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // 45 % of the cell's height, but at most 80: a cell 159.5 high gives about 71.8, one 200 high
    // gives 80 and not 90.
    const double iconSide = std::min(80.0, std::max(0.0, h * 0.45));
    icon_->setFrame(ui::Rect((w - iconSide) / 2, h * 0.1, iconSide, iconSide));
    title_->setFrame(ui::Rect(4, h * 0.1 + iconSide + 4, std::max(0.0, w - 8), 22));
    const double margin = 10;
    const double buttonHeight = 28;
    // Half the room each; where a language writes a title wider than half,
    // the room shared by what the titles need (and the titles shrink a
    // little where even that is too narrow).
    const double room = std::max(0.0, w - 3 * margin);
    // What the title itself needs, with 8 points to spare.
    const double addNeeds = add_->sizeThatFits({}).width + 8;
    const double demoNeeds = demo_->sizeThatFits({}).width + 8;
    double addWidth = room / 2;
    // Shared in proportion to the needs: in a cell 160 wide the room is 130, and needs of 90 and
    // 60 give 78 and 52. The divisor cannot be zero, because this is reached only when one need is
    // greater than half the room, which is never negative.
    if (std::max(addNeeds, demoNeeds) > room / 2) addWidth = room * addNeeds / (addNeeds + demoNeeds);
    const double y = h - buttonHeight - margin;
    add_->setFrame(ui::Rect(margin, y, addWidth, buttonHeight));
    // Takes whatever the first button leaves, so the two fill the room exactly and the right
    // margin stays at 10.
    demo_->setFrame(ui::Rect(2 * margin + addWidth, y, room - addWidth, buttonHeight));
  }

 private:
  // Also adds the button to the content view, so a caller only keeps the pointer. The tag given
  // here is the prototype's; cellForItem() replaces it with one that carries the row.
  std::shared_ptr<ui::Button> makeButton(const std::string& key, int tag) {
    auto button = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
    button->setTitle(platform::localized(key));
    button->setTitleColor(buttonBlue());
    // Makes the "Demo" button of the rows without a demonstration look inactive.
    button->setTitleColor(ui::Color::lightGrayColor(), ui::control_state::Disabled);
    button->titleLabel()->setFont(ui::Font::system(14));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // A title of 14 points shrinks to 11.2 at the least.
    button->titleLabel()->setMinimumScaleFactor(0.8);
    button->setBorderColor(ui::Color::lightGrayColor());
    button->setBorderWidth(1);
    button->setCornerRadius(4);
    button->setTag(tag);
    contentView()->addSubview(button);
    return button;
  }

  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Button> add_;
  std::shared_ptr<ui::Button> demo_;
};

}  // namespace

// The collection's data source and delegate; it lives as long as the screen.
class MVSmartViewController::Source : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  // A plain reference, because the screen owns this object through source_; a shared pointer back
  // would keep both alive. The source must not be called once the screen is gone.
  explicit Source(MVSmartViewController& owner) : owner_(owner) {}

  int numberOfItems(ui::CollectionView&, int) override { return owner_.numberOfItems(); }

  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell(kCellIdentifier, ip);
    auto smart = std::dynamic_pointer_cast<SmartCell>(cell);
    // A cell of another class is handed back as it came, since there are no subviews here to fill.
    if (!smart) return cell;
    const int row = ip.item();
    // Keeps a negative row from turning into a huge index. A row past the end of the lists gets an
    // empty picture and an empty title.
    const auto index = static_cast<size_t>(std::max(0, row));
    smart->icon()->setImage(index < owner_.iconList_.size() ? ui::Image::named(owner_.iconList_[index]) : ui::Image());
    smart->titleLabel()->setText(index < owner_.titleList_.size() ? platform::localized(owner_.titleList_[index])
                                                                  : std::string());
    auto add = smart->addButton();
    auto demo = smart->demoButton();
    add->setTitle(platform::localized("Add"));
    demo->setTitle(platform::localized("Demo"));
    // The tag is how the handlers learn the row: for row 2 the buttons carry 2002 and 1002.
    add->setTag(kAddButtonTagBase + row);
    demo->setTag(kDemoButtonTagBase + row);
    // The Pindle and the hub have no demonstration.
    add->setEnabled(true);
    // Set for every row, not only switched off, because a reused cell may come from a row with the
    // other state.
    demo->setEnabled(row != 1 && row != 3);
    // A reused cell still has the targets of its earlier use. Without this, one touch would run
    // the handler several times and push several screens.
    add->removeAllTargets();
    demo->removeAllTargets();
    std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
    // The row is not captured; addHandler() reads it from the tag of the button that was touched.
    // The weak pointer keeps the cell from holding the screen.
    add->addTarget(ui::control_event::TouchDown, [weak](ui::Control& control) {
      auto self = std::dynamic_pointer_cast<MVSmartViewController>(weak.lock());
      if (auto* button = dynamic_cast<ui::Button*>(&control); self && button) self->addHandler(*button);
    });
    demo->addTarget(ui::control_event::TouchDown, [weak](ui::Control& control) {
      auto self = std::dynamic_pointer_cast<MVSmartViewController>(weak.lock());
      if (auto* button = dynamic_cast<ui::Button*>(&control); self && button) self->demoHandler(*button);
    });
    return cell;
  }

  ui::Size sizeForItem(ui::CollectionView&, ui::IndexPath) override { return owner_.itemSize(); }

  // The buttons act; the cell itself is not selected.
  bool shouldHighlightItem(ui::CollectionView&, ui::IndexPath) override { return false; }
  bool shouldSelectItem(ui::CollectionView&, ui::IndexPath) override { return false; }

 private:
  MVSmartViewController& owner_;
};

// The source only stores the reference here. It has no part in the table until viewDidLoad() hands
// it to the collection view.
MVSmartViewController::MVSmartViewController() { source_ = std::make_shared<Source>(*this); }

MVSmartViewController::~MVSmartViewController() = default;

void MVSmartViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  ui::FlowLayout layout;
  layout.itemSize = itemSize();
  // The gaps of one point let the light grey background show between the white cells as the lines
  // of the grid.
  layout.minimumInteritemSpacing = 1;
  layout.minimumLineSpacing = 1;
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), layout);
  collectionView_->setBackgroundColor(ui::Color::fromWhite(0.9));
  collectionView_->setIdentifier("smartCollection");
  root->addSubview(collectionView_);
  setView(root);
}

void MVSmartViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Both lists are in row order and must be changed together: cellForItem() takes the icon and the
  // title at the same index, and the two handlers tie the same row numbers to screens. They hold
  // all four devices in any language; numberOfItems() decides how many are shown.
  iconList_ = {"img_line_audio.png", "img_line_pindle.png", "img_line_socket.png", "img_line_manager.png"};
  titleList_ = {platform::textKey("Audio plugins"), platform::textKey("Morvek Pindle"),
                platform::textKey("Morvek Socket"), platform::textKey("Morvek管家")};

  // The cell class has to be registered and the lists filled before the reload below, because
  // cellForItem() asks for a cell by this identifier and reads both lists.
  collectionView_->registerCell(kCellIdentifier, [] { return std::make_shared<SmartCell>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  collectionView_->reloadData();
}

void MVSmartViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // Layout may be asked for before there is a collection view, and view() is used only once the
  // view is loaded.
  if (collectionView_ && isViewLoaded()) collectionView_->setFrame(view()->bounds());
}

int MVSmartViewController::numberOfItems() const {
  auto store = MVDataManager::sharedManager();
  // Without a store the language is -1, which gives the two-row grid. Leaving devices out by count
  // works because the socket and the hub are the last rows, so rows 0 and 1 mean the same in any
  // language.
  const int32_t lang = store ? store->curLang() : -1;
  return (lang == 0 || lang == 1) ? 4 : 2;
}

ui::Size MVSmartViewController::itemSize() const {
  // Two squares and the gap of one point between them fill the width: at 320 each is 159.5. A
  // different item spacing in loadView() needs a change here too.
  const double side = (platform::deviceProfile().width - 1) / 2;
  return {side, side};
}

// Turns the tag back into a screen. `next` stays null for a tag that is not known, and nothing is
// pushed.
void MVSmartViewController::addHandler(ui::Button& button) {
  const int tag = button.tag();
  ui::ViewControllerPtr next;
  if (tag == kAddButtonTagBase) {
    // The audio accessory: the step that asks to plug it in while nothing
    // can send, else straight to adding a remote (the appliance types).
    auto store = MVDataManager::sharedManager();
    // With an emitter connected the navigation stack is handed over to AddAudioViewController, and
    // nothing is left to push here. Without a store the accessory counts as not connected.
    if (store && store->isConnected()) {
      if (auto* navigation = navigationController()) AddAudioViewController::showAddRemoteAboveRoot(*navigation);
      return;
    }
    next = ui::Storyboard::make("AddAudioViewController");
  }
  if (tag == kAddButtonTagBase + 1) next = ui::Storyboard::make("StandardRemoteViewController");
  if (tag == kAddButtonTagBase + 2) next = ui::Storyboard::make("SocketConfigViewController");
  if (tag == kAddButtonTagBase + 3) next = ui::Storyboard::make("AddMvManagerViewController");
  if (!next) return;
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

void MVSmartViewController::demoHandler(ui::Button& button) {
  const int type = button.tag() - kDemoButtonTagBase;
  auto page = ui::make<ADViewController>();
  page->setType(type);
  if (auto* navigation = navigationController()) navigation->push(page, true);
  // The type is the row, so tag 1002 gives 2. Only rows 0 and 2 have their "Demo" button enabled,
  // which is why anything but 0 is recorded as the socket.
  if (type == 0) {
    platform::analytics()->event("体验点击", "Morvek智能Tab：音频体验", "demo_click_morveksmart_tab_audio");
  } else {
    platform::analytics()->event("体验点击", "Morvek智能Tab：插座体验", "demo_click_morveksmart_tab_socket");
  }
}
