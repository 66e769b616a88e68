// SPDX-License-Identifier: GPL-3.0-or-later
// The notice banner: a dimmed full-screen layer on the key window with the
// notice's picture in the middle and a refuse button under it. Either
// reaction takes the banner off the window first, then runs its block.
#pragma once

#include <functional>
#include <memory>

#include "account/MVNoticeMessage.h"
#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/View.h"

class NoticeMessageView : public ui::View {
 public:
  static constexpr const char* kRefuseTitle = platform::textKey("✕ 残忍拒绝");
  static constexpr double kDimAlpha = 0.7;

  // Builds the banner as large as the key window and puts it on that window.
  static std::shared_ptr<NoticeMessageView> show(std::shared_ptr<MVNoticeMessage> notice, std::function<void()> close,
                                                 std::function<void()> link);

  NoticeMessageView(std::shared_ptr<MVNoticeMessage> notice, std::function<void()> close, std::function<void()> link);
  // Builds the layer, the picture and the button, and shows the banner.
  void config();

  void closeHandler();
  void linkGestureHandler();

  // The picture's address for the interface language: the English one unless
  // the language is one of the two Chinese ones.
  static std::string pictureAddress(const MVNoticeMessage& notice, int32_t language);

  std::shared_ptr<MVNoticeMessage> message() const { return message_; }
  ui::ViewPtr dimLayer() const { return dim_; }
  std::shared_ptr<ui::ImageView> pictureView() const { return picture_; }
  std::shared_ptr<ui::Button> refuseButton() const { return refuse_; }

 private:
  void dismissThen(const std::function<void()>& block);

  std::shared_ptr<MVNoticeMessage> message_;
  std::function<void()> close_;
  std::function<void()> link_;
  ui::ViewPtr dim_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Button> refuse_;
};

// Makes the notice cache and the banner the notice seam the home screen uses.
void installNoticeMessageSeam();
