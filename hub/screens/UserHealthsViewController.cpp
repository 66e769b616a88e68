// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/UserHealthsViewController.h"

#include <algorithm>

#include "hub/HealthClassification.h"
#include "hub/MVManometerClient.h"
#include "hub/screens/UserHealthsChartViewController.h"
#include "platform/Strings.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Shows one user's readings in two views laid over each other, a table of rows and a chart, and
// hides one or the other as the segmented control changes. loadView builds both views; viewDidLoad
// then fills the navigation bar, connects the table to the Listener, embeds the chart's controller
// and asks the client for readings. The reply replaces dataList_, which the Listener reads by row
// index, and goes on to the chart controller. setUser has to come before viewDidLoad, as the user
// is read there and not again.
constexpr double kToastSeconds = 2;

std::shared_ptr<ui::Label> makeLabel(double size, ui::TextAlignment alignment) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setFont(ui::Font::system(size));
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

// ---------------------------------------------------------------- the row

UserHealthCell::UserHealthCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  timeLabel_ = makeLabel(14, ui::TextAlignment::Left);
  timeLabel_->setTextColor(ui::Color::grayColor());
  titleLabel_ = makeLabel(15, ui::TextAlignment::Right);
  highLabel_ = makeLabel(26, ui::TextAlignment::Center);
  lowLabel_ = makeLabel(26, ui::TextAlignment::Center);
  heartBeatLabel_ = makeLabel(26, ui::TextAlignment::Center);
  for (const auto& label : {timeLabel_, titleLabel_, highLabel_, lowLabel_, heartBeatLabel_})
    contentView()->addSubview(label);
  // The order high, low, heart beat must match values[] in layoutSubviews, which pairs
  // captions_[i] with values[i].
  for (const std::string& caption :
       {platform::localized("高压(mmHg)"), platform::localized("低压(mmHg)"), platform::localized("心率(次/分)")}) {
    auto label = makeLabel(12, ui::TextAlignment::Center);
    label->setText(caption);
    label->setTextColor(ui::Color::grayColor());
    contentView()->addSubview(label);
    captions_.push_back(label);
  }
}

void UserHealthCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect b = contentView()->bounds();
  // Leaves 15 on each side; the clamp keeps a width under 30 from giving negative label widths. At
  // width 360, inner is 330: the time takes 198 from x 15 and the title 132 from x 213.
  const double inner = std::max(0.0, b.width() - 30);
  timeLabel_->setFrame({15, 8, inner * 0.6, 22});
  titleLabel_->setFrame({15 + inner * 0.6, 8, inner * 0.4, 22});
  // The columns ignore the side margin and share the full width: at 360 they start at 0, 120 and
  // 240. The captions end at y 92, within kRowHeight.
  const double column = b.width() / 3;
  const std::shared_ptr<ui::Label> values[] = {highLabel_, lowLabel_, heartBeatLabel_};
  for (size_t i = 0; i < 3; ++i) {
    values[i]->setFrame({column * static_cast<double>(i), 36, column, 34});
    captions_[i]->setFrame({column * static_cast<double>(i), 72, column, 20});
  }
}

// ---------------------------------------------------------------- the page

class UserHealthsViewController::Listener : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Holds the controller by plain reference, because a shared pointer back would form a cycle with
  // listener_. It must therefore not be called once the controller is destroyed.
  explicit Listener(UserHealthsViewController& owner) : owner_(owner) {}

  // Reads dataList_ live, so a change to the list needs a reloadData after it.
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.dataList_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<UserHealthCell>(table.dequeueReusableCell(UserHealthCell::kReuseIdentifier));
    if (!cell) return nullptr;
    // A row outside the list makes at() throw; the entries themselves must not be null.
    const auto& reading = *owner_.dataList_.at(static_cast<size_t>(ip.row));
    cell->lowLabel()->setText(std::to_string(reading._low));
    cell->highLabel()->setText(std::to_string(reading._high));
    cell->heartBeatLabel()->setText(std::to_string(reading._heart_beat));
    cell->titleLabel()->setText(owner_.getDataState(reading));
    // The colour follows the finding and not the displayed text, so translating the text cannot
    // change it.
    const bool normal = health::findingOf(reading) == health::Finding::Normal;
    // Set for both outcomes, since a reused cell still carries the colour of its former reading.
    cell->titleLabel()->setTextColor(normal ? normalColor() : ui::Color::redColor());
    cell->timeLabel()->setText(health::rowTimeText(reading._time));
    return cell;
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

 private:
  UserHealthsViewController& owner_;
};

UserHealthsViewController::UserHealthsViewController() { listener_ = std::make_shared<Listener>(*this); }

UserHealthsViewController::~UserHealthsViewController() = default;

std::string UserHealthsViewController::getDataState(const MVManometerUserMeasureData& reading) const {
  return health::classify(reading, platform::localized("正常血压"));
}

void UserHealthsViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(ui::Rect{});
  tableView_->setIdentifier("userHealthsTable");
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  chartView_ = ui::make<ui::View>(ui::Rect{});
  chartView_->setIdentifier("chartView");
  chartView_->setBackgroundColor(ui::Color::whiteColor());
  // Starts hidden to agree with segment 0, the list, which viewDidLoad selects.
  chartView_->setHidden(true);
  root->addSubview(chartView_);
  setView(root);
}

void UserHealthsViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  showSegment_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{platform::localized("列表"), platform::localized("图表")});
  showSegment_->setFrame({0, 0, 100, 30});
  showSegment_->setIdentifier("showSegment");
  showSegment_->setSelectedSegmentIndex(0);
  // Captured weakly by both callbacks below. The controller owns the control, so a strong pointer
  // in its block would be a cycle, and a reply that arrives after the page is gone simply finds
  // nothing to lock.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  showSegment_->setIndexChangeBlock([weak](int) {
    if (auto self = std::dynamic_pointer_cast<UserHealthsViewController>(weak.lock())) self->segmentSelectChanged();
  });
  navigationItem().setTitleView(showSegment_);

  tableView_->registerCell(UserHealthCell::kReuseIdentifier, [] { return std::make_shared<UserHealthCell>(); });
  tableView_->setDataSource(listener_);
  tableView_->setDelegate(listener_);

  chartViewController_ = ui::make<UserHealthsChartViewController>();
  // The child is added first, then its view is placed, and only then is it told that the move is
  // complete.
  addChildViewController(chartViewController_);
  chartView_->addSubview(chartViewController_->view());
  chartViewController_->didMoveToParentViewController(this);
  chartViewController_->setUserData(user_);

  LoadFailureView::askAgain(*view());
  // Without a user the request still goes out, with id 0.
  const int64_t id = user_ ? user_->_id : 0;
  MVManometerClient::sharedClient().getUserMeasureData(
      id, 0, kPageSize, [weak](int32_t code, const MVManometerClient::List<MVManometerUserMeasureData>& readings) {
        auto self = std::dynamic_pointer_cast<UserHealthsViewController>(weak.lock());
        if (!self) return;
        // Comes before the code is checked, so that success and failure both clear the progress
        // display.
        ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
        // A failure leaves dataList_ and the chart as they were; only the messages are added.
        if (code != MVManometerClient::kSuccess) {
          ui::showToast(platform::localized("获取家人健康数据失败！"), self->view().get(), kToastSeconds);
          LoadFailureView::show(*self->view(), platform::localized("获取家人健康数据失败！"));
          return;
        }
        // 10000 without a list keeps what is shown.
        if (!readings) return;
        // Stored before reloadData, because the Listener answers the table from dataList_. The
        // copy shares the reading objects with the reply.
        self->dataList_ = *readings;
        self->tableView_->reloadData();
        self->chartViewController_->setDataList(self->dataList_);
      });
}

void UserHealthsViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  // Both views get the full bounds, even the hidden one, so switching needs no new layout.
  tableView_->setFrame(b);
  chartView_->setFrame(b);
  // The child is made in viewDidLoad, so a layout pass before that has nothing to size. The
  // container's frame is set first because the child takes its bounds.
  if (chartViewController_) chartViewController_->view()->setFrame(chartView_->bounds());
}

void UserHealthsViewController::segmentSelectChanged() {
  // Any index other than 0 shows the chart.
  const bool list = showSegment_->selectedSegmentIndex() == 0;
  tableView_->setHidden(!list);
  chartView_->setHidden(list);
}
