// SPDX-License-Identifier: GPL-3.0-or-later
// What a page that waited on a service shows when the answer did not come
// or was a refusal: the failure in dark grey and, under it, that opening the
// page again asks again, centred on white over the page's content.
#pragma once

#include <memory>
#include <string>

#include "platform/Strings.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/View.h"

class LoadFailureView : public ui::View {
 public:
  static constexpr const char* kIdentifier = "loadFailureView";
  static constexpr const char* kRetryText = platform::textKey("重新打开此页面可再试一次");

  explicit LoadFailureView(const std::string& failure);

  const std::shared_ptr<ui::Label>& failureLabel() const { return failureLabel_; }
  const std::shared_ptr<ui::Label>& retryLabel() const { return retryLabel_; }

  void layoutSubviews() override;

  // Shows the note for `failure` over the whole of `page` (in front of what
  // it holds), replacing a note shown before; answers it. The wait is over:
  // a spinner still over the page goes at once.
  static std::shared_ptr<LoadFailureView> show(ui::View& page, const std::string& failure);
  // The page asks again: the note of the last failure goes and a spinner
  // shows over the page's content (never over a failure text); answers it.
  static std::shared_ptr<ui::ProgressHUD> askAgain(ui::View& page);
  // Takes the note away when an answer came after all.
  static void hide(ui::View& page);
  // The note shown over `page`, if any.
  static std::shared_ptr<LoadFailureView> shownOver(const ui::View& page);
  // Keeps a note shown over `page` as large as the page: for the page's
  // layout, when its size may change under the note.
  static void fitTo(const ui::View& page);

 private:
  std::shared_ptr<ui::Label> failureLabel_;
  std::shared_ptr<ui::Label> retryLabel_;
};
