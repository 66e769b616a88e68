// SPDX-License-Identifier: GPL-3.0-or-later
// The match screen ("Match" of the storyboard "remote"): finds a working
// remote for the appliance type and brand choice of the central store by
// showing one candidate at a time as one big key. The user presses the key
// to send its code through the current emitter and answers whether the
// appliance reacted. The match session takes every decision; the screen
// draws what it is told and hands the user's answers back.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "finding/MatchSession.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

namespace remote {
class KeyButton;
}
class MVPopupDemoView;

class MatchViewController : public ui::ViewController, public MatchSessionListener {
 public:
  // Seconds between a test and the answer buttons becoming usable.
  static constexpr double kAnswerDelay = 0.2;
  // Seconds the screen keeps the display lit after appearing.
  static constexpr double kIdleTimerSeconds = 120;
  // The picture shown while a test key is being sent, and for how long.
  static constexpr const char* kSendingImage = "img_test_remote_ico_sending.png";
  static constexpr double kSendingSeconds = 0.1;

  MatchViewController();
  ~MatchViewController() override;

  // A remote added earlier without a test, to be replaced by the one found here.
  void setNotAudioRemote(std::shared_ptr<MVRemote> remote);
  const std::shared_ptr<MVRemote>& notAudioRemote() const { return session_->notAudioRemote(); }
  // The match behind the screen.
  const std::shared_ptr<MatchSession>& session() const { return session_; }

  void didMake() override;
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- the views
  std::shared_ptr<ui::View> containerView() const { return containerView_; }
  std::shared_ptr<ui::ImageView> testImageView() const { return testImageView_; }
  std::shared_ptr<remote::KeyButton> btnTestButton() const { return btnTestButton_; }
  std::shared_ptr<ui::Label> btnTitleLabel() const { return btnTitleLabel_; }
  std::shared_ptr<ui::Button> btnUsefull() const { return btnUsefull_; }
  std::shared_ptr<ui::Button> btnUseless() const { return btnUseless_; }
  ui::BarButtonItemPtr downloadItem() const { return downloadItem_; }
  // The red text of the title while no emitter is usable, and its help button.
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ui::Button> helpButton() const { return helpButton_; }
  // The help pop-up while it is open.
  std::shared_ptr<MVPopupDemoView> demoView() const { return demoView_; }

  // ---- the user's actions
  void btnTestHandler();
  void btnUsefullHandler();
  void btnUselessHandler();
  void btnDownloadAction();
  // "Download" is live once a key has been confirmed as working.
  void updateDownloadItem();
  void audioHelpHandler();

  // ---- what the match asks the screen to do
  void setScreenTitle(const std::string& text) override;
  // With a text, a white label; without, the red "Please connect the device"
  // with the help button to its right.
  void updateTitle(const std::optional<std::string>& text) override;
  void setSpinnerVisible(bool visible) override;
  // Disabled, they are drawn at half strength.
  void setAnswerButtonsEnabled(bool enabled) override;
  // Shows `key` on the key button: slides the former key out to the left
  // first when one is on show, then springs the new one in from the right.
  // The answer buttons wait for the next test.
  void showKey(const std::shared_ptr<MVIrKey>& key, bool animated) override;
  void showSending() override;
  // The search screen takes this screen's place on the stack, with `text`.
  void handOverToSearch(const std::string& text) override;
  void askAllKeysWork() override;
  void askModelName(const std::string& offered) override;
  void showToast(const std::string& text, double seconds) override;
  void returnToRoot() override;

  // The title's font: bold 17 points, smaller in half points (not under 10)
  // until `text` takes at most two lines of `width` that fit the bar, none
  // of them ending inside a word.
  static ui::Font fittedTitleFont(const std::string& text, double width);

 private:
  void placeKeyOffRight(const std::shared_ptr<MVIrKey>& key);
  void springKeyIn();
  double keyButtonSide() const;
  double labelDrop() const;
  double titleViewWidth() const;

  std::shared_ptr<MatchSession> session_;

  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<ui::ImageView> testImageView_;
  std::shared_ptr<remote::KeyButton> btnTestButton_;
  std::shared_ptr<ui::Label> btnTitleLabel_;
  std::shared_ptr<ui::Button> btnUsefull_;
  std::shared_ptr<ui::Button> btnUseless_;
  ui::BarButtonItemPtr downloadItem_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> helpButton_;
  std::shared_ptr<MVPopupDemoView> demoView_;
  // Counts the key changes, so a slide that ends after a newer key was
  // asked for leaves the button to the newer one.
  int keyGeneration_ = 0;
};
