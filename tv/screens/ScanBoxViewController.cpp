// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/ScanBoxViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "net/MVNetUtil.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "tv/MVBoxService.h"
#include "tv/MVOttRemote.h"
#include "ui/kit/Animator.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Draws the scan page and carries a box from discovery to a stored remote. A press on the scan
// button empties boxList_ and starts the box service, whose callback refills the list and ends the
// scanning state. Source turns the entries into OttCell rows and sends taps back to the
// controller. There the address is looked up among the stored remotes first: a known box is
// announced and the page left, an unknown one is written through the data manager. Rows and taps
// are both resolved against boxList_, so the table is reloaded whenever that list changes.
constexpr double kScanButtonSide = 120;
constexpr double kRowHeight = 64;
constexpr double kToastSeconds = 2;

// Works on its own copy, so the caller's string stays as it was. Addresses are compared in this
// form, which makes "AA:0B" equal to "aa:0b".
std::string lowered(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The help link: a blue title with a line under it.
class UnderlinedButton : public ui::Button {
 public:
  UnderlinedButton() : ui::Button(ui::Rect{}, ui::Button::Type::Custom) {}
  // The base class paints the title first, then the line is placed from the title's measured
  // width, taking the title as centred. In bounds of 120 by 40 with a title 100 wide and a line
  // height of 18, x is 10 and y is 29, the lower edge of the text.
  void draw(ui::Painter& painter, const ui::Rect& rect) override {
    ui::Button::draw(painter, rect);
    const ui::Font font = titleLabel()->font();
    const double width = ui::textWidth(currentTitle(), font);
    const double x = (bounds().width() - width) / 2;
    const double y = (bounds().height() + font.lineHeight()) / 2;
    painter.drawLine({x, y}, {x + width, y}, currentTitleColor(), 1);
  }
};

// The "otts" prototype: the box picture (101), its name (102) and address
// (103), and the add button (104) at the right.
class OttCell : public ui::TableViewCell {
 public:
  OttCell() : ui::TableViewCell(ui::TableViewCell::Style::Default, ScanBoxViewController::kCellIdentifier) {
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{});
    icon_->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon_->setTag(ScanBoxViewController::kImageTag);
    contentView()->addSubview(icon_);
    name_ = std::make_shared<ui::Label>(ui::Rect{});
    name_->setFont(ui::Font::system(16));
    name_->setTag(ScanBoxViewController::kNameTag);
    contentView()->addSubview(name_);
    address_ = std::make_shared<ui::Label>(ui::Rect{});
    address_->setFont(ui::Font::system(13));
    address_->setTextColor(ui::Color::grayColor());
    address_->setTag(ScanBoxViewController::kAddressTag);
    contentView()->addSubview(address_);
    add_ = std::make_shared<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
    add_->setTitleColor(ui::Color::lightGrayColor());
    add_->titleLabel()->setFont(ui::Font::system(14));
    add_->setBorderColor(ui::Color::lightGrayColor());
    add_->setBorderWidth(1);
    add_->setCornerRadius(5);
    // didSelectRow finds the button by this tag, so that storing a box by its row can also change
    // the button's title.
    add_->setTag(ScanBoxViewController::kAddTag);
    contentView()->addSubview(add_);
  }

  std::shared_ptr<ui::ImageView> icon() const { return icon_; }
  std::shared_ptr<ui::Label> name() const { return name_; }
  std::shared_ptr<ui::Label> address() const { return address_; }
  std::shared_ptr<ui::Button> add() const { return add_; }

  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    const double h = contentView()->bounds().height();
    icon_->setFrame(ui::Rect(12, (h - 44) / 2, 44, 44));
    // The button is measured before the labels are placed, because they get only the width it
    // leaves.
    add_->sizeToFit();
    const ui::Size fit = add_->frame().size;
    const double addWidth = fit.width + 16;
    const double addHeight = std::max(28.0, fit.height);
    add_->setFrame(ui::Rect(w - addWidth - 12, (h - addHeight) / 2, addWidth, addHeight));
    // The text starts at 68: a margin of 12, the picture's 44 and a gap of 12. With w = 320 and an
    // add button 50 wide, the button starts at 258 and the text is 178 wide, ending at 246, 12
    // short of the button. A very narrow cell gives zero, not a negative width.
    const double textWidth = std::max(0.0, w - 68 - addWidth - 24);
    name_->setFrame(ui::Rect(68, h / 2 - 22, textWidth, 22));
    address_->setFrame(ui::Rect(68, h / 2 + 2, textWidth, 18));
  }

 private:
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> address_;
  std::shared_ptr<ui::Button> add_;
};

}  // namespace

// Adapter between the table and the controller; being nested, it can read the private boxList_.
// The controller holds it through source_ while the reference back is a plain one, so it must not
// be called once the controller is gone.
class ScanBoxViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(ScanBoxViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.boxList_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    auto ott = std::dynamic_pointer_cast<OttCell>(cell);
    // A negative row is raised to 0 before the cast, since it would otherwise wrap to a huge
    // index. An empty list is still caught by the check that follows.
    const auto row = static_cast<size_t>(std::max(0, ip.row));
    if (!ott || row >= owner_.boxList_.size()) return cell;
    const auto& box = owner_.boxList_[row];
    ott->icon()->setImage(ui::Image::named("machine_wifibox.png"));
    ott->name()->setText(box->name);
    ott->address()->setText(box->address);
    auto add = ott->add();
    // The title is worked out from the stored remotes each time a cell is filled, so a reload also
    // picks up changes to them made elsewhere.
    add->setTitle(owner_.findRemoteByAddress(box->address) ? platform::localized("Added") : platform::localized("Add"));
    // Cells are reused and may still carry the handler of an earlier fill; without this, one tap
    // would run btnAddBoxHandler several times.
    add->removeAllTargets();
    std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
    // The handler captures no row number, because the cell may later serve another row;
    // btnAddBoxHandler finds the row from the button itself. The weak pointer keeps the button
    // from holding its own controller alive.
    add->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
      auto self = std::dynamic_pointer_cast<ScanBoxViewController>(weak.lock());
      if (auto* button = dynamic_cast<ui::Button*>(&control); self && button) self->btnAddBoxHandler(*button);
    });
    // "Add" and "Added" differ in width, so the button and the labels beside it have to be placed
    // again.
    ott->setNeedsLayout();
    return cell;
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, true);
    owner_.didSelectRow(ip.row);
  }

 private:
  ScanBoxViewController& owner_;
};

ScanBoxViewController::ScanBoxViewController() { source_ = std::make_shared<Source>(*this); }

ScanBoxViewController::~ScanBoxViewController() = default;

// Builds the views with empty frames; viewDidLayoutSubviews gives them their places once the size
// is known.
void ScanBoxViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());

  wifiLabel_ = ui::make<ui::Label>(ui::Rect{});
  wifiLabel_->setTextAlignment(ui::TextAlignment::Center);
  wifiLabel_->setFont(ui::Font::system(15));
  wifiLabel_->setTextColor(ui::Color::darkGrayColor());
  root->addSubview(wifiLabel_);

  scanButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  scanButton_->setBackgroundImage(ui::Image::named("img_wifi_scan.png"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  scanButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<ScanBoxViewController>(weak.lock())) self->btnScanDownAction();
  });
  root->addSubview(scanButton_);

  scanLabel_ = ui::make<ui::Label>(ui::Rect{});
  scanLabel_->setTextAlignment(ui::TextAlignment::Center);
  scanLabel_->setFont(ui::Font::system(17));
  root->addSubview(scanLabel_);

  tableView_ = ui::make<ui::TableView>(ui::Rect{});
  tableView_->setIdentifier("ottTable");
  root->addSubview(tableView_);

  // Added after the table and later given the same frame, so it hides the table until the first
  // scan hides the cover.
  coverView_ = ui::make<ui::View>(ui::Rect{});
  coverView_->setBackgroundColor(ui::Color::whiteColor());
  root->addSubview(coverView_);
  setView(root);
}

void ScanBoxViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("WiFi Box"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<ScanBoxViewController>(weak.lock())) self->cancelAction();
      }));
  scanLabel_->setText(platform::localized("扫描"));
  // The factory makes OttCell, the type cellForRow casts to; a cell of another type would be
  // returned unfilled.
  tableView_->registerCell(kCellIdentifier, [] { return std::make_shared<OttCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  // Stays empty, and the label blank, when there is no network information or its SSID is missing
  // or not a string.
  std::string ssid;
  if (auto info = MVNetUtil::getCurrentNetworkInfo(); info && info->is_object()) {
    auto it = info->find("SSID");
    if (it != info->end() && it->is_string()) ssid = it->get<std::string>();
  }
  wifiLabel_->setText(ssid);
  tableView_->reloadData();
}

void ScanBoxViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  wifiLabel_->setFrame(ui::Rect(15, 16, std::max(0.0, w - 30), 24));
  scanButton_->setFrame(ui::Rect((w - kScanButtonSide) / 2, 50, kScanButtonSide, kScanButtonSide));
  // The turning picture exists only during a scan and has to follow the button when the page is
  // laid out again.
  if (probingView_) probingView_->setFrame(scanButton_->frame());
  scanLabel_->setFrame(ui::Rect(0, 178, w, 24));
  // The scan label ends at 178 + 24 = 202, which leaves a gap of 12 above the table. A view 568
  // high gives the table and its cover 354 each.
  const double top = 214;
  tableView_->setFrame(ui::Rect(0, top, w, std::max(0.0, h - top)));
  coverView_->setFrame(ui::Rect(0, top, w, std::max(0.0, h - top)));
}

void ScanBoxViewController::btnScanDownAction() {
  if (auto footer = tableView_->tableFooterView()) footer->setHidden(false);
  coverView_->setHidden(true);

  if (probingView_) probingView_->removeFromSuperview();
  probingView_ = ui::make<ui::ImageView>(scanButton_->frame());
  probingView_->setImage(ui::Image::named("img_wifi_probing.png"));
  probingView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  probingView_->setIdentifier("probing");
  // Put into the button's own parent, because the frame copied from the button is in that parent's
  // coordinates.
  if (auto* parent = scanButton_->superview()) parent->addSubview(probingView_);
  probingView_->setRotation(0);
  // The animation holds its own pointer, so scanFinished can drop probingView_ while the turn is
  // still running.
  auto turning = probingView_;
  // An angle of 8π is four full turns; spread evenly over kScanSeconds, that is one turn every two
  // seconds.
  ui::Animator::animate(kScanSeconds, 0, ui::AnimationCurve::Linear,
                        [turning] { turning->setRotation(8 * std::numbers::pi); });

  scanLabel_->setText(platform::localized("正在扫描"));
  // Stays disabled until scanFinished, so the button cannot start a second discovery during the
  // first.
  scanButton_->setEnabled(false);
  boxList_.clear();
  tableView_->reloadData();

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The callback's arguments are ignored: whatever the outcome, scanFinished reads the list from
  // the service and restores the button. The page may be closed during the scan, in which case the
  // weak pointer yields nothing.
  MVBoxService::sharedInstance()->fetchBoxList([weak](const MVBoxResult&, bool) {
    if (auto self = std::dynamic_pointer_cast<ScanBoxViewController>(weak.lock())) self->scanFinished();
  });

  // Each scan builds a new footer, so helpButton_ refers to the link of the latest one.
  tableView_->setTableFooterView(makeFooter());
}

void ScanBoxViewController::scanFinished() {
  boxList_ = MVBoxService::sharedInstance()->boxList();
  if (!boxList_.empty()) tableView_->reloadData();
  scanButton_->setEnabled(true);
  // The pointer is cleared as well as the view removed, since viewDidLayoutSubviews takes a set
  // pointer to mean that a scan is running.
  if (probingView_) {
    probingView_->removeFromSuperview();
    probingView_.reset();
  }
  tableView_->reloadData();
  scanLabel_->setText(platform::localized("扫描"));
}

std::shared_ptr<ui::View> ScanBoxViewController::makeFooter() {
  const double w = view()->bounds().width();
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, w, kFooterHeight));
  helpButton_ = std::make_shared<UnderlinedButton>();
  helpButton_->setTitle(platform::localized("未找到您的设备？"));
  helpButton_->setTitleColor(ui::Color::fromRGB255(0, 122, 255));
  helpButton_->titleLabel()->setFont(ui::Font::system(15));
  helpButton_->sizeToFit();
  const ui::Size fit = helpButton_->frame().size;
  // The link gets 10 points of room on either side and a height of at least 30. A title of 120 by
  // 18 gives a button of 140 by 30, placed at (90, 15) in a footer 320 wide.
  const double bw = fit.width + 20;
  const double bh = std::max(30.0, fit.height);
  helpButton_->setFrame(ui::Rect((w - bw) / 2, (kFooterHeight - bh) / 2, bw, bh));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  helpButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<ScanBoxViewController>(weak.lock())) self->btnHelpHandler();
  });
  footer->addSubview(helpButton_);
  return footer;
}

// Remotes that are not an MVOttRemote, or that have no _mac, are passed over. The result is null
// when nothing matches or there is no data manager, so callers treat both cases as a box not yet
// added.
std::shared_ptr<MVOttRemote> ScanBoxViewController::findRemoteByAddress(const std::string& address) const {
  auto store = MVDataManager::sharedManager();
  if (!store) return nullptr;
  const std::string wanted = lowered(address);
  for (const auto& item : store->remoteList()) {
    auto box = std::dynamic_pointer_cast<MVOttRemote>(item);
    if (box && box->_mac && lowered(*box->_mac) == wanted) return box;
  }
  return nullptr;
}

// The result need not be a cell: a view without a superview is returned itself, and null gives
// null. A caller that needs a cell has to cast and check, as btnAddBoxHandler does.
ui::View* ScanBoxViewController::findParentCell(ui::View* view) {
  ui::View* current = view;
  for (int level = 0; level < 3 && current; ++level) {
    ui::View* parent = current->superview();
    if (!parent) break;
    current = parent;
    if (dynamic_cast<ui::TableViewCell*>(current)) break;
  }
  return current;
}

void ScanBoxViewController::showExisting(const std::shared_ptr<MVOttRemote>& remote) {
  // The remote travels as a std::any holding shared_ptr<MVOttRemote>, so a receiver must cast to
  // exactly that type. It is posted before the page is left.
  platform::NotificationCenter::defaultCenter().post("showRemoteNotification", {},
                                                     {{"remote", std::any(remote)}});
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
}

// Does not look for duplicates; both callers run findRemoteByAddress first. `button` may be null,
// and then the box is stored without any title being changed.
void ScanBoxViewController::addBox(const std::shared_ptr<MVBoxServer>& box, ui::Button* button) {
  auto remote = std::make_shared<MVOttRemote>();
  remote->_mac = box->address;
  remote->_name = box->name;
  auto store = MVDataManager::sharedManager();
  if (!store) return;
  // "Added" only once stored.
  if (!store->addWifiRemote(remote, store->curScene())) {
    ui::showToast(store->lastWriteFaultText(), view().get(), kToastSeconds);
    return;
  }
  if (button) {
    button->setTitle(platform::localized("Added"));
    // The button is sized to its title.
    if (auto* cell = findParentCell(button)) cell->setNeedsLayout();
  }
}

void ScanBoxViewController::didSelectRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= boxList_.size()) return;
  const auto box = boxList_[static_cast<size_t>(row)];
  // Checked before the version, so a box that is already stored can be opened whatever version it
  // reports.
  if (auto existing = findRemoteByAddress(box->address)) return showExisting(existing);
  // Only an exact match passes: a box reporting "1.0.8" is refused just like an older one.
  if (box->version != kClientVersion) {
    auto* navigation = navigationController();
    ui::View* host = navigation ? navigation->view().get() : view().get();
    ui::showToast(
        platform::format(platform::localized("服务器版本: %@: 客户端版本: %@"), {box->version, kClientVersion}), host,
        kToastSeconds);
    return;
  }
  auto cell = tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
  auto* button = cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(kAddTag)) : nullptr;
  addBox(box, button);
}

void ScanBoxViewController::btnAddBoxHandler(ui::Button& button) {
  auto* cell = dynamic_cast<ui::TableViewCell*>(findParentCell(&button));
  const auto ip = cell ? tableView_->indexPathForCell(cell) : std::nullopt;
  // The row is checked against the present list before it is used as an index, and a button
  // outside any cell of the table is ignored.
  if (!ip || ip->row < 0 || static_cast<size_t>(ip->row) >= boxList_.size()) return;
  const auto box = boxList_[static_cast<size_t>(ip->row)];
  if (auto existing = findRemoteByAddress(box->address)) return showExisting(existing);
  addBox(box, &button);
  platform::analytics()->event("添加OTT盒子", "");
}

void ScanBoxViewController::btnHelpHandler() {
  if (auto* navigation = navigationController()) navigation->push(ui::Storyboard::instantiate("box", "boxHelper"), true);
}

// Goes back a single page, unlike showExisting, which returns to the root; without a navigation
// controller nothing happens.
void ScanBoxViewController::cancelAction() {
  if (auto* navigation = navigationController()) navigation->pop(true);
}
