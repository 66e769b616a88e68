// SPDX-License-Identifier: GPL-3.0-or-later
// A row of round tags the user switches on and off (the days of a week).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace ui {

class HQTagsControl;

class HQTagsControlDelegate {
 public:
  virtual ~HQTagsControlDelegate() = default;
  virtual void tagControl(HQTagsControl& control, long index) = 0;
};

class HQTagsControl : public View {
 public:
  static constexpr double kTagSize = 30;
  static constexpr int kFirstTag = 100;

  // The tags of `data`; `initialSelection` lists the ones on at the start.
  HQTagsControl(Rect frame, std::vector<std::string> data, std::optional<std::vector<long>> initialSelection);

  std::shared_ptr<HQTagsControlDelegate> delgate() const { return delegate_.lock(); }
  void setDelgate(const std::shared_ptr<HQTagsControlDelegate>& delegate) { delegate_ = delegate; }
  // The indexes that are on: the initial ones in order, then each one
  // switched on later at the end.
  const std::vector<long>& selectIndexs() const { return selected_; }
  const std::vector<std::shared_ptr<Label>>& tags() const { return tags_; }
  // What a tap on a tag does.
  void recognizeAction(Label& tag);

 private:
  void paint(Label& tag, bool on);

  std::vector<long> selected_;
  std::vector<std::shared_ptr<Label>> tags_;
  std::weak_ptr<HQTagsControlDelegate> delegate_;
};

}  // namespace ui
