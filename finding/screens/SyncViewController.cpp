// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/SyncViewController.h"

#include <algorithm>

#include "model/BrandKindName.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// The background of a touched row.
ui::Color highlightColor() { return ui::Color::rgba(0.5882, 0.7569, 0.949); }

// "sync_cell": the machine picture fitted into 30 × 30 at (10, 2), brand and
// model on the first line, the serial number in light grey below. A tapped
// row stays selected and shows the highlight colour; the rows lead nowhere.
class SyncCell : public ui::TableViewCell {
 public:
  // The picture ends at x = 40 (10 + 30), which leaves a gap of 10 before the texts.
  static constexpr double kTextX = 50;

  // The selection style is None because draw() paints the highlight itself. The picture carries a
  // tag, so it can be found in the content view without knowing this class.
  SyncCell() : ui::TableViewCell(Style::Subtitle, SyncViewController::kCellIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    picture_ = std::make_shared<ui::ImageView>(
        ui::Rect(10, 2, SyncViewController::kImageSide, SyncViewController::kImageSide));
    picture_->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture_->setClipsToBounds(true);
    picture_->setTag(SyncViewController::kImageTag);
    contentView()->addSubview(picture_);
    detailTextLabel()->setTextColor(ui::Color::lightGrayColor());
  }

  // Writes picture, title and serial number on every call, also for a null remote or one without a
  // machine, because a reused cell still holds what its previous row showed. Without a machine the
  // title is a single space and the other two are empty.
  void show(const std::shared_ptr<MVRemote>& remote) {
    auto store = MVDataManager::sharedManager();
    auto machine = remote ? remote->machine() : nullptr;
    std::string name, serial;
    std::string image;
    if (machine) {
      // `remote` needs no check of its own here: a machine can only have come from a remote that
      // is not null.
      name = mvnames::brandKindName(machine->brand(), machine->getLocaleName(remote->_model_id));
      serial = machine->_serialnumber.value_or(std::string());
      if (store) image = store->getMachineImageByType(machine->_machineType);
    }
    picture_->setImage(image.empty() ? ui::Image() : ui::Image::named(image));
    textLabel()->setText(machine ? name : std::string(" "));
    detailTextLabel()->setText(serial);
    setNeedsLayout();
  }

  // The base class runs first because its vertical placement of the two labels is kept: only y and
  // height are taken over, while x and width are replaced. With a content width of 320 each text
  // gets 320 - 50 - 15 = 255; the max keeps a very narrow cell from giving a negative width.
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    // The picture keeps its place and size; the texts stand beside it.
    picture_->setFrame(ui::Rect(10, 2, SyncViewController::kImageSide, SyncViewController::kImageSide));
    for (const auto& label : {textLabel(), detailTextLabel()}) {
      const ui::Rect f = label->frame();
      // A label the base class gave no size at all is left alone.
      if (f.width() <= 0 && f.height() <= 0) continue;
      label->setFrame(ui::Rect(kTextX, f.y(), std::max(0.0, contentView()->bounds().width() - kTextX - 15), f.height()));
    }
  }

  void draw(ui::Painter& painter, const ui::Rect& rect) override {
    // The fill comes before the base class draws, so that it lies under whatever that paints.
    if (isHighlighted() || isSelected()) painter.fillRect(bounds(), highlightColor());
    ui::TableViewCell::draw(painter, rect);
  }

  std::shared_ptr<ui::ImageView> picture() const { return picture_; }

 private:
  std::shared_ptr<ui::ImageView> picture_;
};

using Scenes = std::vector<std::shared_ptr<MVScene>>;

// Absent settings and settings without a list both read as no scenes. The result is a reference
// into the settings object, or to the static empty list, so it must not be kept beyond the
// settings it came from.
const Scenes& scenesOf(const std::shared_ptr<MVSceneRemoteSettings>& settings) {
  static const Scenes none;
  return settings && settings->_settings ? *settings->_settings : none;
}

}  // namespace

// The table's data source and delegate; it lives as long as the screen.
class SyncViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(SyncViewController& owner) : owner_(owner) {}

  // Sections and rows are read from the selected side at each call and nothing is cached here.
  // Whoever changes the segment or the settings must therefore reload the table, or its counts no
  // longer match the data.
  int numberOfSections(ui::TableView&) override { return static_cast<int>(scenes().size()); }

  int numberOfRows(ui::TableView&, int section) override { return static_cast<int>(remotesOf(section).size()); }

  std::string titleForHeader(ui::TableView&, int section) override {
    auto scene = sceneAt(section);
    return scene ? scene->localeName() : std::string();
  }

  // A row past the end of the current list, as after a change the table has not yet followed,
  // gives a blank cell instead of reading outside the vector.
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (auto sync = std::dynamic_pointer_cast<SyncCell>(cell)) {
      const auto remotes = remotesOf(ip.section);
      const auto row = static_cast<size_t>(std::max(0, ip.row));
      sync->show(row < remotes.size() ? remotes[row] : nullptr);
    }
    return cell;
  }

 private:
  const Scenes& scenes() const { return scenesOf(owner_.currentSceneRemoteSettings()); }
  // A section out of range gives null, which the callers turn into an empty title and no rows.
  std::shared_ptr<MVScene> sceneAt(int section) const {
    const auto& all = scenes();
    return section >= 0 && static_cast<size_t>(section) < all.size() ? all[static_cast<size_t>(section)] : nullptr;
  }
  std::vector<std::shared_ptr<MVRemote>> remotesOf(int section) const {
    auto scene = sceneAt(section);
    if (!scene) return {};
    return scene->remotes().value_or(std::vector<std::shared_ptr<MVRemote>>{});
  }

  SyncViewController& owner_;
};

// The listener is not set here: shared_from_this() works only once a shared_ptr owns the screen,
// so viewDidLoad() does it.
SyncViewController::SyncViewController() : sync_(CloudSync::create()) { source_ = std::make_shared<Source>(*this); }

SyncViewController::~SyncViewController() = default;

void SyncViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  segmentedControl_ =
      ui::make<ui::SegmentedControl>(std::vector<std::string>{platform::localized("Local config"),
                                                              platform::localized("Cloud config")});
  segmentedControl_->setIdentifier("syncSegments");
  segmentedControl_->setSelectionStyle(ui::SegmentedControl::kStyleFullWidthStripe);
  segmentedControl_->setSelectionIndicatorLocation(ui::SegmentedControl::kLocationDown);
  // Chosen before the change block is set, so this first selection cannot reach
  // segmentValueChanged(), which needs the table that is made further down.
  segmentedControl_->setSelectedSegmentIndex(0);
  // The screen owns the control and the control keeps the block; a strong pointer in the block
  // would close a circle and neither would be freed.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  segmentedControl_->setIndexChangeBlock([weak](int index) {
    if (auto self = std::dynamic_pointer_cast<SyncViewController>(weak.lock())) self->segmentValueChanged(index);
  });
  root->addSubview(segmentedControl_);
  tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableView::Style::Plain);
  tableView_->setIdentifier("syncTable");
  root->addSubview(tableView_);
  setView(root);
}

void SyncViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Config sync"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(platform::localized("Sync"), [weak](auto&) {
    if (auto self = std::dynamic_pointer_cast<SyncViewController>(weak.lock())) self->syncHandler();
  }));
  // Registered before the data source is set, since cellForRow() dequeues by this identifier.
  tableView_->registerCell(kCellIdentifier, [] { return std::make_shared<SyncCell>(); });
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  sync_->setListener(std::dynamic_pointer_cast<CloudSyncListener>(shared_from_this()));
}

// The local side is read again each time the screen appears, so changes made elsewhere meanwhile
// can show. The table is not reloaded here; localSettingsChanged() does that.
void SyncViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  sync_->reloadLocal();
}

void SyncViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // The HUDs sit on the navigation controller's view, which stays: they go
  // with the screen. A run under way goes on without them.
  if (spinner_) spinner_->hide(false);
  if (hud_) hud_->hide(false);
  // With both handles empty, later updateProgress(), hideSpinner() and hideProgress() calls of a
  // run still under way do nothing.
  spinner_.reset();
  hud_.reset();
}

void SyncViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  segmentedControl_->setFrame(ui::Rect(0, 0, b.width(), kSegmentHeight));
  // The table takes what the segments leave: a height of 600 gives it 556. The max holds it at 0
  // in a view lower than the segments.
  tableView_->setFrame(ui::Rect(0, kSegmentHeight, b.width(), std::max(0.0, b.height() - kSegmentHeight)));
}

// Before loadView() there is no control to ask, and the local side is the answer.
std::shared_ptr<MVSceneRemoteSettings> SyncViewController::currentSceneRemoteSettings() const {
  if (segmentedControl_ && segmentedControl_->selectedSegmentIndex() == 1) return sync_->sceneRemoteSettings();
  return sync_->localSceneRemoteSettings();
}

void SyncViewController::segmentValueChanged(int index) {
  // The table shows the chosen side at once: the cloud side holds nothing
  // until a fetch has brought it, never the local rows drawn before.
  tableView_->reloadData();
  // Each switch to the cloud side asks for a new fetch, while a switch back asks for nothing. What
  // the fetch brings is drawn through cloudSettingsChanged().
  if (index == 1) sync_->fetchCloud();
}

// The selected segment decides the direction. Only the download asks first, because it overwrites
// what is on the phone.
void SyncViewController::syncHandler() {
  if (segmentedControl_->selectedSegmentIndex() == 1) {
    confirmDownload();
  } else {
    sync_->upload();
  }
}

void SyncViewController::confirmDownload() {
  auto alert = ui::AlertController::create(platform::localized("Are you sure to download the cloud configuration?"),
                                           platform::localized("It will completely replace all local configuration"));
  alert->addAction(ui::AlertAction::create(platform::localized("Cancel"), ui::AlertAction::Style::Cancel));
  // The action holds the sync and not the screen, and only weakly: if the sync has gone by the
  // time OK is tapped, nothing happens.
  std::weak_ptr<CloudSync> weak = sync_;
  alert->addAction(ui::AlertAction::create(platform::localized("OK"), ui::AlertAction::Style::Default,
                                           [weak](ui::AlertAction&) {
                                             if (auto sync = weak.lock()) sync->download();
                                           }));
  alert->present(this, true);
}

// May return null, when there is neither a navigation controller nor a loaded view. The check with
// isViewLoaded() keeps a mere question from loading the view.
ui::View* SyncViewController::hudHost() {
  if (auto* navigation = navigationController()) return navigation->view().get();
  return isViewLoaded() ? view().get() : nullptr;
}

// ---------------------------------------------------------------- what the sync draws

void SyncViewController::showSpinner() {
  if (!isOnScreen()) return;
  // An earlier spinner is taken down first; once its handle is overwritten, nothing here could
  // hide it any more.
  if (spinner_) spinner_->hide(false);
  spinner_ = ui::ProgressHUD::showHUDAddedTo(hudHost(), true);
}

// Works without a spinner too, as when showSpinner() was called off screen or viewDidDisappear()
// has already removed it.
void SyncViewController::hideSpinner() {
  if (spinner_) spinner_->hide(true);
  spinner_.reset();
}

void SyncViewController::showProgress() {
  if (!isOnScreen()) return;
  // As with the spinner, a ring still showing must go before its handle is replaced.
  if (hud_) hud_->hide(false);
  hud_ = ui::AnnularProgressHUD::showHUDAddedTo(hudHost(), true);
}

void SyncViewController::updateProgress(const std::string& detail, double progress) {
  // Progress is dropped when no ring was put up, so a run that began off screen shows none even if
  // the user returns.
  if (!hud_) return;
  hud_->setDetailsLabelText(detail);
  hud_->setProgress(progress);
}

void SyncViewController::hideProgress() {
  if (hud_) hud_->hide(true);
  hud_.reset();
}

void SyncViewController::showToast(const std::string& text, double seconds) {
  // A toast that comes while the screen is away is lost, not kept for later.
  if (!isOnScreen()) return;
  ui::showToast(text, hudHost(), seconds);
}

void SyncViewController::cloudSettingsChanged() {
  // The table exists only after loadView(), hence the check. Reloading while the local side is
  // selected changes no side, since the rows come from the selected one.
  if (isViewLoaded()) tableView_->reloadData();
}

void SyncViewController::localSettingsChanged() {
  if (isViewLoaded()) tableView_->reloadData();
}
