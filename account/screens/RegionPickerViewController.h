// SPDX-License-Identifier: GPL-3.0-or-later
// What the province, city and district pickers share: a table over the whole
// view with one row kind and no separators below the last row, the spinner
// while the screen's list request runs, then either the answered records
// (code 10000; none when the service's data was no list) or the screen's
// failure toast (a fixed text) for 2 seconds over an empty list, which then
// keeps the same text with how to try again. Each picker names its
// title, row identifier and toast, sends its request, names a record and
// says what choosing one does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/MVDoVavClient.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/SharedViewHelpers.h"

template <class Record>
class RegionPickerViewController : public ui::ViewController {
 public:
  using Records = std::vector<std::shared_ptr<Record>>;
  using Answer = std::function<void(int32_t code, const MVDoVavClient::List<Record>& records)>;
  static constexpr double kToastSeconds = 2;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // The records of the answer, in the service's order; empty until then.
  const Records& records() const { return records_; }

  void loadView() override {
    const auto profile = platform::deviceProfile();
    setView(ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height)));
    view()->setBackgroundColor(ui::Color::whiteColor());
  }

  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    setTitle(platform::localized(title_));
    tableView_ = ui::make<ui::TableView>(view()->bounds(), ui::TableView::Style::Plain);
    tableView_->setIdentifier(rowIdentifier_);
    const std::string identifier = rowIdentifier_;
    tableView_->registerCell(identifier, [identifier] {
      return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, identifier);
    });
    tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    tableView_->setDataSource(source_);
    tableView_->setDelegate(source_);
    view()->addSubview(tableView_);
    LoadFailureView::askAgain(*view());
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    sendRequest([weak](int32_t code, const MVDoVavClient::List<Record>& records) {
      if (auto self = std::dynamic_pointer_cast<RegionPickerViewController>(weak.lock())) self->answered(code, records);
    });
  }

  void viewDidLayoutSubviews() override {
    ui::ViewController::viewDidLayoutSubviews();
    if (tableView_) tableView_->setFrame(view()->bounds());
  }

 protected:
  RegionPickerViewController(const char* title, const char* rowIdentifier, const char* failureToast)
      : title_(title), rowIdentifier_(rowIdentifier), failureToast_(failureToast),
        source_(std::make_shared<Source>(*this)) {}

  // Sends the list request; `answer` takes its outcome on the main queue.
  virtual void sendRequest(Answer answer) = 0;
  // The text of a record's row.
  virtual std::string nameOf(const Record& record) const = 0;
  virtual void didSelect(const std::shared_ptr<Record>& record) = 0;

 private:
  class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
   public:
    explicit Source(RegionPickerViewController& owner) : owner_(owner) {}
    int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.records_.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
      auto cell = table.dequeueReusableCell(owner_.rowIdentifier_);
      auto record = owner_.recordAt(ip.row);
      if (cell) cell->textLabel()->setText(record ? owner_.nameOf(*record) : std::string());
      return cell;
    }
    void didSelectRow(ui::TableView&, ui::IndexPath ip) override {
      if (auto record = owner_.recordAt(ip.row)) owner_.didSelect(record);
    }

   private:
    RegionPickerViewController& owner_;
  };

  std::shared_ptr<Record> recordAt(int row) const {
    return row >= 0 && static_cast<size_t>(row) < records_.size() ? records_[static_cast<size_t>(row)] : nullptr;
  }

  void answered(int32_t code, const MVDoVavClient::List<Record>& records) {
    ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
    if (code == MVDoVavClient::kSuccess) {
      records_ = records.value_or(Records{});
      std::erase(records_, nullptr);
      tableView_->reloadData();
    } else {
      ui::showToast(platform::localized(failureToast_), view().get(), kToastSeconds);
      // The empty list says why it is empty after the toast has gone.
      LoadFailureView::show(*view(), platform::localized(failureToast_));
    }
  }

  const char* title_;
  const char* rowIdentifier_;
  const char* failureToast_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  Records records_;
};
