// SPDX-License-Identifier: GPL-3.0-or-later
// A screen whose real content comes later: it keeps its final class name,
// shows plainly that it is a stand-in ("<class>: comes with a later issue"
// and a detail line), and records the operations sent to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

namespace ui {

class SkeletonViewController : public ViewController {
 public:
  struct Operation {
    std::string name;
    Json arguments;
  };

  explicit SkeletonViewController(std::string className);

  const std::string& className() const { return className_; }
  std::string message() const;
  // A second line under the message (what the screen was given); shown at once.
  void setDetail(std::string detail);
  const std::string& detail() const { return detail_; }

  void record(const std::string& operation, Json arguments = Json());
  const std::vector<Operation>& operations() const { return operations_; }
  bool received(const std::string& operation) const;

  // A plain view with the message label (identifier "skeletonMessage") and
  // the detail label ("skeletonDetail").
  void loadView() override;
  // Pushed, it shows the navigation bar so the way back is always there.
  void viewWillAppear(bool animated) override;
  // The two labels follow the view's width (a drawer gives it less than the screen).
  void viewDidLayoutSubviews() override;

 private:
  std::string className_;
  std::string detail_;
  std::vector<Operation> operations_;
  std::shared_ptr<Label> messageLabel_;
  std::shared_ptr<Label> detailLabel_;
};

}  // namespace ui
