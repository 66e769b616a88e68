// SPDX-License-Identifier: GPL-3.0-or-later
// The health centre: the family members known to the blood-pressure meter
// of the current hub. The meter's device identifier comes from the hub
// record; without one the page asks the hub for it and waits 20 s for the
// answer (which is then kept in the hub record). A row opens the member's
// readings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/MVManometerUser.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVManager;
class MVMessage;

// A member's row: head picture, name and the day of the latest reading.
class HealthCenterCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";
  HealthCenterCell();
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_; }
  std::shared_ptr<ui::Label> lastTimeLabel() const { return lastTimeLabel_; }
  std::shared_ptr<ui::ImageView> userImageView() const { return userImageView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> lastTimeLabel_;
  std::shared_ptr<ui::ImageView> userImageView_;
};

class HealthCenterViewController : public ui::ViewController {
 public:
  static constexpr double kRowHeight = 74;
  static constexpr int64_t kAnswerTimeoutMs = 20000;

  HealthCenterViewController();
  ~HealthCenterViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void getUserList(const std::optional<std::string>& device);
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message);

  std::shared_ptr<MVManager> manager() const { return manager_; }
  std::shared_ptr<MVMessage> orderMessage() const { return orderMessage_; }
  bool receive() const { return receive_; }
  const std::vector<std::shared_ptr<MVManometerUser>>& userList() const { return userList_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

 private:
  class Listener;
  void openMember(size_t row);

  std::shared_ptr<Listener> listener_;
  std::shared_ptr<MVManager> manager_;
  std::shared_ptr<MVMessage> orderMessage_;
  bool receive_ = false;
  std::vector<std::shared_ptr<MVManometerUser>> userList_;
  std::shared_ptr<ui::TableView> tableView_;
};
