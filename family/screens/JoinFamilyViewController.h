// SPDX-License-Identifier: GPL-3.0-or-later
// Joining a family by invitation code: scanned with the QR reader or typed
// and confirmed. The code is peeked on the family service; a group of the
// cached list opens its card once a fresh read of the user's groups still
// lists it, any other is joined (messaging group, then the family service),
// loaded, appended to the cached list and opened. The card takes this
// screen's place on the navigation stack. A join whose answer never came
// (the service may take it late) is followed by the run until the service
// is heard from (familyorders): once the group holds the user, the screen in
// front says the join was made after all, and this screen, still open on
// that code, opens the group's card.
#pragma once

#include <cstdint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/QrReaderView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/QrScanPanel.h"
#include "ui/widgets/ZbarOverlayView.h"

class MVFamilyGroupBriefInfo;
class MVFamilyGroupInfo;

class JoinFamilyViewController : public ui::ViewController {
 public:
  // The original layout counts from the screen's top, 64 points above the
  // content under the navigation bar.
  static constexpr double kTopBars = 64;

  JoinFamilyViewController();
  ~JoinFamilyViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void scanCodeAction();
  void codeSubmitAction();
  void peekGroupAction(const std::optional<std::string>& code);

  std::shared_ptr<ui::Button> scanButton() const { return scanButton_; }
  std::shared_ptr<ui::TextField> codeTextField() const { return codeTextField_; }
  std::shared_ptr<ui::Button> submitButton() const { return submitButton_; }
  std::shared_ptr<ui::QrReaderView> reader() const { return scan_.reader(); }
  std::shared_ptr<ZbarOverlayView> overlay() const { return scan_.overlay(); }

 private:
  void initCamera();
  void didReadSymbols(const std::vector<ui::QrSymbol>& symbols);
  // The card of `group` in this screen's place on the stack (null without a stack).
  std::shared_ptr<ui::ViewController> showCard(const std::shared_ptr<MVFamilyGroupInfo>& group);
  void toast(const std::string& text);
  // Joins the group `brief` names, the account set up on the family service
  // first when it has no member account (yet, or since a login).
  void joinWithIds(const std::shared_ptr<MVFamilyGroupBriefInfo>& brief);
  void join(const std::shared_ptr<MVFamilyGroupBriefInfo>& brief);
  void hideProgress();

  std::shared_ptr<ui::Button> scanButton_;
  std::shared_ptr<ui::TextField> codeTextField_;
  std::shared_ptr<ui::Button> submitButton_;
  QrScanPanel scan_;
  // The group of the newest code whose join got no answer (0: none): its
  // card opens here when the run finds it joined.
  int64_t unanswered_ = 0;
};
