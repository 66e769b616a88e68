// SPDX-License-Identifier: GPL-3.0-or-later
// The sections of the accessory screens (the accessory manager and the
// location picker): one per accessory, with a header that shows the
// accessory's name, an icon and a text for its state, and a connect button.
#pragma once

#include <any>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

class MVBlueDevice;
class SDSectionHeaderView;

// A missing row or section index.
inline constexpr int64_t kNoIndex = std::numeric_limits<int64_t>::max();

// One accessory section.
class SectionInfo {
 public:
  // 0 not connected, 1 connecting, 2 connected, 3 not found, 4 downloading,
  // 5 downloaded.
  enum State : int64_t { kNotConnected = 0, kConnecting = 1, kConnected = 2, kNotFound = 3, kDownloading = 4, kDownloaded = 5 };
  bool open = false;
  int64_t state = kNotConnected;
  // The rows, as the screen fills them (the text "add", remotes).
  std::vector<std::any> data;
  std::shared_ptr<SDSectionHeaderView> headerView;
  std::shared_ptr<MVBlueDevice> device;
};

class SDSectionHeaderViewDelegate {
 public:
  virtual ~SDSectionHeaderViewDelegate() = default;
  virtual void standardRemoteConnect(int64_t /*section*/) {}
  // A tap on the header of a connected accessory.
  virtual void standardRemoteSelected(int64_t /*section*/) {}
};

class SDSectionHeaderView : public ui::View {
 public:
  static constexpr double kHeight = 44;

  explicit SDSectionHeaderView(ui::Rect frame = {});

  std::shared_ptr<SDSectionHeaderViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<SDSectionHeaderViewDelegate>& d) { delegate_ = d; }
  int64_t section() const { return section_; }
  void setSection(int64_t section) { section_ = section; }

  std::shared_ptr<ui::ImageView> leftImageView() const { return leftImageView_; }
  std::shared_ptr<ui::Label> label() const { return label_; }
  std::shared_ptr<ui::Button> connectBtn() const { return connectBtn_; }
  std::shared_ptr<ui::Label> stateLabel() const { return stateLabel_; }

  // The connect button, and a tap elsewhere on the header while the button
  // shows: the delegate's standardRemoteConnect with `section`; a tap while
  // it is hidden (the accessory connected): standardRemoteSelected.
  void connectAction();

  // Fills a header for section `index` of `info` in the look of its state,
  // makes `delegate` its delegate and stores it in `info`. Both accessory
  // screens call it.
  static void fill(const std::shared_ptr<SDSectionHeaderView>& header, SectionInfo& info, int64_t index,
                   const std::shared_ptr<SDSectionHeaderViewDelegate>& delegate);

  void layoutSubviews() override;

 private:
  std::weak_ptr<SDSectionHeaderViewDelegate> delegate_;
  int64_t section_ = kNoIndex;
  std::shared_ptr<ui::ImageView> leftImageView_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::Button> connectBtn_;
  std::shared_ptr<ui::Label> stateLabel_;
};
