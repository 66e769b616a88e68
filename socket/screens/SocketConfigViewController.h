// SPDX-License-Identifier: GPL-3.0-or-later
// Takes a new (or reset) smart socket from the box to the user's account, on
// five horizontal pages: 0 log in, 1 the home Wi-Fi and its password, 2 join
// the socket's own access point ("MorVek_Socket..."), 3 the four steps of the
// configuration (socket/SocketProvisioning), 4 the failure page. `progress`
// 5 means done (the screen returns to the root a second later).
//
// The cancel item: at 0 back, at 1 to 4 the interruption page replaces this
// screen, at 5 the root. The search loop of the steps ends when the screen
// leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "socket/SocketProvisioning.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

namespace ui {
class JSPopupView;
class JSRingView;
}  // namespace ui

// Says in the window that a socket bound to the account in the cloud is not
// kept in the device lists on this computer, and why (the store's last
// write fault).
void showSocketNotKeptHere();

class SocketConfigViewController : public ui::ViewController {
 public:
  enum Progress : int32_t { kAccount = 0, kWiFi = 1, kAccessPoint = 2, kConfiguring = 3, kFailed = 4, kDone = 5 };
  static constexpr int kPages = 5;
  static constexpr const char* kSettingsUrl = "prefs:root=WIFI";

  SocketConfigViewController();
  ~SocketConfigViewController() override;

  // Where the steps find their network pieces; the real ones by default.
  using EnvironmentFactory = std::function<std::shared_ptr<SocketProvisioningEnvironment>()>;
  static void setEnvironmentFactoryForTesting(EnvironmentFactory factory);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  int32_t progress() const { return progress_; }
  const std::optional<std::string>& ssid() const { return ssid_; }
  bool connectSocketFlag() const { return provisioning_ && provisioning_->connectSocketFlag(); }
  const std::shared_ptr<SocketProvisioning>& provisioning() const { return provisioning_; }

  // ---- actions
  void userLogin();
  void forgetPassword();
  void registerAction();
  void selectWiFiName();
  void setWiFiInfo();
  void openSystemWifiManager();
  void changeWiFiAction();
  void setConfigProgress();
  void reConfigAction();
  void btnCancel();

  // ---- views
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::TextField>& emailTextfield() const { return emailField_; }
  const std::shared_ptr<ui::TextField>& pwdTextfield() const { return pwdField_; }
  const std::shared_ptr<ui::TextField>& wifiNameTextField() const { return wifiNameField_; }
  const std::shared_ptr<ui::TextField>& wifiPWDTextField() const { return wifiPwdField_; }
  const std::shared_ptr<ui::Label>& currWiFiLabel() const { return currWiFiLabel_; }
  const std::shared_ptr<ui::Label>& firstWiFiLabel() const { return firstWiFiLabel_; }
  const std::shared_ptr<ui::Label>& errorLabel1() const { return errorLabel1_; }
  const std::shared_ptr<ui::Label>& errorLabel2() const { return errorLabel2_; }
  const std::shared_ptr<ui::Label>& errorWiFiLabel() const { return errorWiFiLabel_; }
  const std::shared_ptr<ui::Button>& scanBtn() const { return scanBtn_; }
  // The done marks of the four steps (index 0 to 3) and of the whole flow (4).
  bool stepDone(int index) const;

  // The name shown after "当前WiFi:" on page 2.
  const std::shared_ptr<ui::Label>& currWiFiNameLabel() const { return currWiFiNameLabel_; }
  const std::shared_ptr<ui::Label>& errorWiFiNameLabel() const { return errorWiFiNameLabel_; }

  // "当前WiFi:" then the name, blue when it holds "MorVek_Socket", red
  // otherwise (or always red). The kit's labels have one colour each, so the
  // name has a label of its own right after the caption.
  static void setUpWiFiLabel(ui::Label& caption, ui::Label& name, const std::string& text, bool alwaysRed = false);

 private:
  class Fields;
  void setUp();
  void buildPages();
  void startConfig();
  void onStepDone(int step);
  void onSearchSocketFail();
  void onFinished();
  // Scrolls to `page`; the keys go to a field of it (its first one), or to
  // no field when it has none.
  void showPage(int page, bool animated);
  // The text fields of `page` in reading order, and the first of them.
  std::vector<std::shared_ptr<ui::TextField>> fieldsOfPage(int page) const;
  std::shared_ptr<ui::TextField> firstFieldOfPage(int page) const;
  void toast(const std::string& text, double seconds);
  void endEditing();
  void requestFailed(int64_t requestType, int64_t code);
  std::string currentNetworkName() const;

  int32_t progress_ = kAccount;
  std::optional<std::string> ssid_;
  std::shared_ptr<SocketProvisioning> provisioning_;
  std::shared_ptr<Fields> fields_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> contentView_;
  std::vector<std::shared_ptr<ui::View>> pages_;
  std::shared_ptr<ui::TextField> emailField_, pwdField_, wifiNameField_, wifiPwdField_, findPasswordField_;
  std::shared_ptr<ui::Label> currWiFiLabel_, firstWiFiLabel_, errorLabel1_, errorLabel2_, errorWiFiLabel_;
  std::shared_ptr<ui::Label> currWiFiNameLabel_, errorWiFiNameLabel_;
  std::shared_ptr<ui::ImageView> connectSocketImage_;
  std::shared_ptr<ui::ImageView> probeImage_;
  std::shared_ptr<ui::Button> scanBtn_;
  std::vector<std::shared_ptr<ui::Label>> stepLabels_;
  std::vector<std::shared_ptr<ui::Label>> doneMarks_;
  std::shared_ptr<ui::JSRingView> ringView_;
  std::shared_ptr<ui::JSPopupView> passwordPopup_;
  bool observing_ = false;
};

// The page shown when the user cancels a configuration half-way.
class SocketConfigErrorViewController : public ui::ViewController {
 public:
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Replaces this page with a fresh configuration screen.
  void socketConfig();
};
