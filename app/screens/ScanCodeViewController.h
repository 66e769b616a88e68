// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one code with the camera and acts on it: a family group's
// invitation code previews, joins and loads the group and stores its home
// hub; a socket's share code redeems the code, registers the user on the
// socket, binds it in the cloud, reads its facts, stores it and downloads
// the air-conditioner remote bound to it. Anything else is refused and the
// screen closes. One read per visit: the reader goes after the first frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/ScanCodeImageNames.h"
#include "platform/Strings.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/QrReaderView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/JSRingView.h"
#include "ui/widgets/ZbarOverlayView.h"

class MVFamilyGroupBriefInfo;
class MVWiFiSocketOutlet;
class MVWiFiSocketOutletAuthCode;
class MVWiFiSocketOutletDeviceInfo;
class MVWiFiSocketOutletService;

class ScanCodeViewController : public ui::ViewController {
 public:
  static constexpr double kToastSeconds = 2;
  // The refused code's toast, then the screen closes.
  static constexpr double kUnrecognizedCloseSeconds = 2;
  // A stored socket closes the screen.
  static constexpr double kSocketCloseSeconds = 3;
  // The step's text: its side margins and the height of one line.
  static constexpr double kResultMargin = 20;
  static constexpr double kResultLineHeight = 21;
  static constexpr const char* kSocketProgress = platform::textKey("正在获取控制权限");
  static constexpr const char* kSocketDone = platform::textKey("获取控制权限成功");
  static constexpr const char* kCheckImage = scan_images::kCheck;
  static constexpr const char* kErrorImage = scan_images::kError;

  ScanCodeViewController();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // The rectangle as fractions of the bounds.
  static ui::Rect getScanCrop(ui::Rect rect, ui::Rect readerViewBounds);
  // One decoded frame: the first symbol with text is acted on.
  void didReadSymbols(const std::vector<ui::QrSymbol>& symbols);

  // The socket flow's steps (state 0 to 3) and its end.
  void getAuthInfo();
  void addAccount();
  void saveAuthInfo();
  void getDeviceInfo();
  void onAuthFinish(const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info);
  void alertAuthFail();
  void getAuthInfoAgain();
  // The group flow's steps.
  void peekGroup();
  void joinGroup();
  void loadGroup();

  std::shared_ptr<ui::QrReaderView> reader() const { return reader_; }
  std::shared_ptr<ZbarOverlayView> overLayView() const { return overLayView_; }
  std::shared_ptr<ui::ImageView> resultImageView() const { return resultImageView_; }
  std::shared_ptr<ui::JSRingView> ringView() const { return ringView_; }
  std::shared_ptr<ui::Label> resultLabel() const { return resultLabel_; }
  unsigned state() const { return state_; }
  std::shared_ptr<MVWiFiSocketOutletAuthCode> code() const { return code_; }
  std::shared_ptr<MVWiFiSocketOutletService> mqttService() const { return mqttService_; }
  const std::optional<std::string>& mainToken() const { return mainToken_; }
  const std::string& managerCode() const { return managerCode_; }

 private:
  class DownloadHandler;
  void initCamera();
  void closeReader();
  void initResuleView();
  // The step's text under the ring, on as many lines as it needs.
  void setResultText(const std::string& text);
  void layoutResultLabel();
  void beginSocketStep(unsigned step);
  void beginGroupStep(const std::string& progress, const std::shared_ptr<ui::TapGestureRecognizer>& tap);
  void showFailure(const std::string& text, const std::shared_ptr<ui::TapGestureRecognizer>& retry);
  void detachRetry(const std::shared_ptr<ui::TapGestureRecognizer>& tap);
  void popToRoot();
  void askDownload();
  // The join itself, once the user's family ids are set up.
  void joinWithIds();

  std::shared_ptr<ui::QrReaderView> reader_;
  std::shared_ptr<ZbarOverlayView> overLayView_;
  std::shared_ptr<ui::ImageView> resultImageView_;
  std::shared_ptr<ui::JSRingView> ringView_;
  std::shared_ptr<ui::Label> resultLabel_;
  std::shared_ptr<ui::TapGestureRecognizer> againTap_;
  std::shared_ptr<ui::TapGestureRecognizer> getGroupBriefTap_;
  std::shared_ptr<ui::TapGestureRecognizer> joinGroupTap_;
  std::shared_ptr<ui::TapGestureRecognizer> loadGroupTap_;
  bool handled_ = false;

  std::shared_ptr<MVWiFiSocketOutletAuthCode> code_;
  std::optional<std::string> mainToken_;
  std::shared_ptr<MVWiFiSocketOutletService> mqttService_;
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  unsigned state_ = 0;
  std::string managerCode_;
  std::shared_ptr<MVFamilyGroupBriefInfo> groupInfo_;
};
