// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/GroupViewController.h"

#include <algorithm>

#include "family/MVFamilyIdentity.h"
#include "family/screens/JoinFamilyViewController.h"
#include "family/screens/TeamCardViewController.h"
#include "platform/PluralText.h"
#include "platform/Strings.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/LoadFailureView.h"

namespace {

// The "FamilyCell" prototype: the name (102) and the member count (103),
// with a disclosure indicator.
class FamilyCell : public ui::TableViewCell {
 public:
  // Both labels start with empty frames because the cell's size is not known yet; layoutSubviews
  // places them. The tags let a label be found from outside without knowing this class.
  FamilyCell() : ui::TableViewCell(Style::Default, GroupViewController::kCellIdentifier) {
    name_ = std::make_shared<ui::Label>(ui::Rect{});
    name_->setFont(ui::Font::system(16));
    name_->setTag(GroupViewController::kNameTag);
    contentView()->addSubview(name_);
    count_ = std::make_shared<ui::Label>(ui::Rect{});
    count_->setFont(ui::Font::system(14));
    count_->setTextColor(ui::Color::grayColor());
    count_->setTextAlignment(ui::TextAlignment::Right);
    count_->setTag(GroupViewController::kCountTag);
    contentView()->addSubview(count_);
    setAccessoryType(Accessory::DisclosureIndicator);
  }
  std::shared_ptr<ui::Label> name() const { return name_; }
  std::shared_ptr<ui::Label> count() const { return count_; }

  // The name runs from 15 to 100 short of the right edge, the count from 95 to 5 short of it, so
  // they never overlap at usual widths. At a width of 320 the name spans 15 to 220 and the count
  // 225 to 315. The clamps keep a very narrow cell from giving a negative width or position.
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    const double h = contentView()->bounds().height();
    name_->setFrame(ui::Rect(15, 0, std::max(0.0, w - 115), h));
    count_->setFrame(ui::Rect(std::max(0.0, w - 95), 0, 90, h));
  }

 private:
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> count_;
};

}  // namespace

// Feeds the table straight from the owner's groups_ and keeps no copy, so a changed list needs
// only a reloadData. It holds the owner by plain reference and must not be used after the page is
// gone.
class GroupViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(GroupViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override {
    return owner_.groups_ ? static_cast<int>(owner_.groups_->size()) : 0;
  }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<FamilyCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<FamilyCell>();
    const auto& group = owner_.groups_->at(static_cast<size_t>(ip.row));
    std::string name = group ? group->_name.value_or("") : std::string();
    size_t count = 0;
    // A null entry, or a group without a member list, still gets its row, with a count of 0.
    if (group && group->_members) {
      count = group->_members->size();
      const auto me = MVFamilyIdentity::current().imToken;
      for (const auto& m : *group->_members) {
        if (m && m->_im_token == me) {
          name = m->_family_alias.value_or("");
          break;
        }
      }
    }
    cell->name()->setText(name);
    // The number goes in twice: as an integer it picks the plural form, as text it fills the
    // placeholder, so three members read "共3人".
    cell->count()->setText(platform::format(
        platform::pluralText(platform::textKey("共%@人"), static_cast<int64_t>(count)), {std::to_string(count)}));
    return cell;
  }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, true);
    // The list object is shared with the store and may have changed since the table last reloaded,
    // so the row is checked again before it is used.
    if (!owner_.groups_ || ip.row < 0 || ip.row >= static_cast<int>(owner_.groups_->size())) return;
    auto card = ui::make<TeamCardViewController>();
    card->setGroupInfo(owner_.groups_->at(static_cast<size_t>(ip.row)));
    if (auto* navigation = owner_.navigationController()) navigation->push(card, true);
  }

 private:
  GroupViewController& owner_;
};

GroupViewController::GroupViewController() { source_ = std::make_shared<Source>(*this); }

GroupViewController::~GroupViewController() = default;

void GroupViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setIdentifier("groupTable");
  tableView_->registerCell(kCellIdentifier, [] { return std::make_shared<FamilyCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  setView(root);
}

void GroupViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Read again at each appearance, so a group joined or left on a page pushed from here shows on
  // return. This replaces whatever setGroups last gave.
  groups_ = MVIMDataManager::sharedManager()->groups();
  initSubviews();
}

void GroupViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  tableView_->setFrame(view()->bounds());
  // The empty view is built only when first needed, so it may not exist yet.
  if (emptyView_) emptyView_->setFrame(view()->bounds());
  LoadFailureView::fitTo(*view());
}

void GroupViewController::setGroups(std::shared_ptr<MVIMDataManager::GroupList> groups) {
  groups_ = std::move(groups);
  LoadFailureView::hide(*view());
  initSubviews();
}

void GroupViewController::showLoadFailure() {
  // Only a missing list counts as not loaded. A loaded list with no groups is a real answer and
  // keeps its empty state.
  if (groups_) return;
  if (emptyView_) emptyView_->setHidden(true);
  LoadFailureView::show(*view(), platform::localized("获取群组信息失败"));
}

void GroupViewController::initSubviews() {
  // Asking for the view makes loadView run if it has not, so tableView_ exists even when setGroups
  // comes before the page is shown.
  view();
  tableView_->reloadData();
  // No group at all (nothing loaded, or a list without groups, as after
  // leaving the last one): the empty state with its join button.
  if (groups_ && !groups_->empty()) {
    tableView_->setHidden(false);
    if (emptyView_) emptyView_->setHidden(true);
    return;
  }
  if (!emptyView_) createEmptyFamilyView();
  emptyView_->setHidden(false);
  tableView_->setHidden(true);
}

void GroupViewController::createEmptyFamilyView() {
  auto root = view();
  root->setBackgroundColor(ui::Color::whiteColor());
  const ui::Rect b = root->bounds();
  emptyView_ = ui::make<ui::View>(b);
  emptyView_->setIdentifier("emptyFamilyView");
  // The handlers live in views this page owns through emptyView_; a strong pointer in them would
  // keep the page alive for good.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto join = [weak] {
    if (auto self = std::dynamic_pointer_cast<GroupViewController>(weak.lock())) self->joinFamilyAction();
  };
  // The picture is centred 50 above the middle and the button follows 50 below it. On 320 by 480
  // the picture is 192 wide at (64, 94) and ends at 286; the button is 256 wide at (32, 336).
  const double side = b.width() * 0.6;
  auto picture = std::make_shared<ui::ImageView>(
      ui::Rect((b.width() - side) / 2, b.height() / 2 - 50 - side / 2, side, side));
  picture->setImage(ui::Image::named("img_family_null.png"));
  picture->setContentMode(ui::ContentMode::ScaleAspectFit);
  picture->setIdentifier("emptyFamilyPicture");
  picture->setUserInteractionEnabled(true);
  picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([join](ui::GestureRecognizer&) { join(); }));
  emptyView_->addSubview(picture);
  const double buttonWidth = b.width() * 0.8;
  auto button = std::make_shared<ui::Button>(
      ui::Rect((b.width() - buttonWidth) / 2, picture->frame().maxY() + 50, buttonWidth, 44));
  button->setTitle(platform::localized("加入家庭"));
  button->setTitleColor(ui::Color::whiteColor());
  button->setCornerRadius(5);
  button->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  button->addTarget(ui::control_event::TouchUpInside, [join](ui::Control&) { join(); });
  emptyView_->addSubview(button);
  root->addSubview(emptyView_);
}

void GroupViewController::joinFamilyAction() {
  // After a successful join that page puts the group's card in its own place on the stack, so
  // going back from the card leads here.
  if (auto* navigation = navigationController()) navigation->push(ui::make<JoinFamilyViewController>(), true);
}
