// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/ScanCodeViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/QrPayload.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyGroupParams.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVFamilyMemberInfo.h"
#include "hub/MVManager.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/screens/SocketConfigViewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TextField.h"
#include "ui/kit/Timer.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Self = ScanCodeViewController;

// The result is null when the controller is gone and also when it is not a ScanCodeViewController,
// so one test at the caller covers both cases.
std::shared_ptr<Self> lock(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Self>(weak.lock());
}

// The device's answer that a socket step went well.
constexpr int32_t kSocketOk = 0;
// Prefills the model name question, and is also the name used when nobody can be asked or the
// answer is blank.
constexpr const char* kDefaultModelName = "001";

}  // namespace

// Stores the bound remote whenever its download answers, with or without
// the screen (which closes 3 s after the socket is stored); only the model
// name question and the failure toast need the screen.
class ScanCodeViewController::DownloadHandler {
 public:
  explicit DownloadHandler(std::weak_ptr<ui::ViewController> screen) : screen_(std::move(screen)) {}

  // Marks the remote, stores it together with its scene link, then settles the model name. The
  // name is touched only after the transaction succeeded, and only when the stored machine still
  // carries a generated one; a name that is not generated is kept as it came.
  void finished(const std::shared_ptr<MVRemote>& remote) {
    if (!remote) return;
    auto store = MVDataManager::sharedManager();
    remote->_ctr_source_type = 1;
    // The remote and its scene link: both or neither.
    if (!store->runInTransaction([&] {
          // The link is attempted only after the remote itself was saved, because && stops at the
          // first failure. A false result from either call leaves the method before the name is
          // looked at.
          return store->saveCompletedRemote(remote) && store->addWifiSocketDownloadRemote(remote, store->curScene());
        }))
      return;
    auto machine = remote->machine();
    if (!machine || !MVRemoteUtil::isGeneratedModelName(machine->_serialnumber)) return;
    auto screen = lock(screen_);
    // The default name is written without asking in two cases: the screen no longer exists, or the
    // platform level sorts before 8.0. A level of 7.1 takes this branch, while 8.0 itself goes on
    // to the question.
    if (!screen || platform::compareVersionTexts(platform::deviceProfile().platformLevel, "8.0") < 0) {
      const auto generated = machine->_serialnumber;
      machine->_serialnumber = kDefaultModelName;
      if (!store->updateMachine(machine)) {
        // No one asked and no screen is left to say it: the generated name
        // stays, as stored; the window's notice says the data folder.
        machine->_serialnumber = generated;
      }
      return;
    }
    // The question comes after the remote was stored, so leaving it unanswered loses nothing: the
    // machine just keeps its generated name.
    auto alert = ui::AlertController::create(platform::localized("Input the model name"), "");
    alert->addTextField([](ui::TextField& field) {
      field.setText(kDefaultModelName);
      field.setReturnKeyType(ui::TextField::ReturnKey::Done);
    });
    // Held weakly by the OK action, which therefore has to cope with a field that is gone; it then
    // reads an empty text and ends up with the default name.
    std::weak_ptr<ui::TextField> field = alert->textFields().empty() ? nullptr : alert->textFields().front();
    alert->addAction(ui::AlertAction::create(platform::localized("OK"), ui::AlertAction::Style::Default,
                                             [field, machine, weak = screen_](ui::AlertAction&) {
                                               auto input = field.lock();
                                               // Trimmed before the emptiness test, so an input of
                                               // spaces counts as no input: "  " becomes "001",
                                               // while " TV " becomes "TV".
                                               std::string name = mvstring::trim(input ? input->text() : "");
                                               if (name.empty()) name = kDefaultModelName;
                                               // The machine object is changed before the write.
                                               // The former name is kept so that a failed write can
                                               // be undone in memory and the object agrees with the
                                               // store again.
                                               const auto former = machine->_serialnumber;
                                               machine->_serialnumber = name;
                                               auto store = MVDataManager::sharedManager();
                                               if (store->updateMachine(machine)) return;
                                               // Not kept: the stored name, and why, on the stack.
                                               machine->_serialnumber = former;
                                               // This runs whenever the user presses OK, so the
                                               // screen is looked up anew instead of reusing the
                                               // one that presented the alert. Without a loaded
                                               // view there is no host for the toast and the
                                               // failure goes unsaid.
                                               if (auto shown = lock(weak); shown && shown->isViewLoaded())
                                                 MVDataManager::showToast(store->lastWriteFaultText(),
                                                                          ui::stackHost(*shown));
                                             }));
    alert->present(screen.get(), true);
  }

  // Nothing has been stored at this point, so a screen that is already closed leaves nothing to
  // do.
  void failed() {
    if (auto screen = lock(screen_)) {
      ui::showToast(platform::localized("Download remote failed"), screen->view().get(), kToastSeconds);
    }
  }

 private:
  // Weak, so a slow download does not hold the screen in memory; an expired pointer is how the
  // handler learns that nobody can be asked.
  std::weak_ptr<ui::ViewController> screen_;
};

ScanCodeViewController::ScanCodeViewController() = default;

void ScanCodeViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

// Creates the retry taps once and keeps them as members, since the very object added to the result
// picture by showFailure must be handed back to detachRetry to remove it. The camera starts last.
void ScanCodeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Scan QR code"));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Turns a member function into a recognizer. The screen owns the recognizers, so a strong
  // capture here would form a cycle and the screen would never be freed.
  auto tap = [weak](void (Self::*action)()) {
    return std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
      if (auto me = lock(weak)) ((*me).*action)();
    });
  };
  // One tap serves all four socket steps, with state_ telling which one to repeat. The group steps
  // below have a tap each and do not use state_.
  againTap_ = tap(&Self::getAuthInfoAgain);
  getGroupBriefTap_ = tap(&Self::peekGroup);
  joinGroupTap_ = tap(&Self::joinGroup);
  loadGroupTap_ = tap(&Self::loadGroup);
  initCamera();
}

// Expresses the window as fractions of the bounds. On a 400 x 600 screen the window (100, 210,
// 200, 200) gives (0.25, 0.35, 0.5, 0.333). Empty bounds would mean dividing by zero, so they
// yield the full area (0, 0, 1, 1).
ui::Rect ScanCodeViewController::getScanCrop(ui::Rect rect, ui::Rect bounds) {
  if (bounds.width() <= 0 || bounds.height() <= 0) return {0, 0, 1, 1};
  return {rect.x() / bounds.width(), rect.y() / bounds.height(), rect.width() / bounds.width(),
          rect.height() / bounds.height()};
}

// Reader, overlay, window and crop are all derived from the device profile's size, not from the
// view's bounds. Keep them on one source: the clear area the user sees and the area being scanned
// match only while both use the same rectangle.
void ScanCodeViewController::initCamera() {
  const auto profile = platform::deviceProfile();
  const double w = profile.width;
  const double h = profile.height;
  const ui::Rect screen(0, 0, w, h);
  reader_ = ui::QrReaderView::make(screen);
  reader_->setBackgroundColor(ui::Color::redColor());
  reader_->setIdentifier("qrReader");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  reader_->setSymbolsHandler([weak](std::vector<ui::QrSymbol> symbols) {
    if (auto me = lock(weak)) me->didReadSymbols(symbols);
  });
  reader_->start();
  view()->addSubview(reader_);

  overLayView_ = ui::make<ZbarOverlayView>(reader_->frame());
  // Centred across, as 0.25 + 0.5 + 0.25 fills the width, and slightly above the middle in height:
  // it runs from 0.35 to about 0.683 of the screen.
  const ui::Rect window(0.25 * w, 0.35 * h, 0.5 * w, h / 3);
  overLayView_->setTransparentArea(window);
  // The reader's own controls (the picture button) stay reachable.
  overLayView_->setUserInteractionEnabled(false);
  // Added after the reader so that it lies above the camera picture.
  view()->addSubview(overLayView_);
  reader_->setScanCrop(getScanCrop(window, screen));
}

// May be called at any time and more than once: each part is skipped when its member is already
// empty.
void ScanCodeViewController::closeReader() {
  if (overLayView_) {
    overLayView_->stopAnimation();
    overLayView_->removeFromSuperview();
    overLayView_.reset();
  }
  if (!reader_) return;
  // Moving the pointer out empties reader_ before the reader is torn down, so a nested call would
  // return at the check above, while the local keeps the object alive until stop() has returned.
  // The handler is dropped first so that no further symbols arrive during the teardown.
  auto reader = std::move(reader_);
  reader->setSymbolsHandler(nullptr);
  reader->removeFromSuperview();
  reader->stop();
}

void ScanCodeViewController::didReadSymbols(const std::vector<ui::QrSymbol>& symbols) {
  // The flag is set on the first delivery and not reset here, so a reader that reports the same
  // code several times in a row starts one flow only.
  if (handled_) return;
  handled_ = true;
  // One flow per read: the first symbol with text; the others would start
  // a second flow or close the screen in the middle of the first.
  const ui::QrSymbol* chosen = nullptr;
  for (const auto& symbol : symbols) {
    if (symbol.text) {
      chosen = &symbol;
      break;
    }
  }
  const std::optional<std::string> text = chosen ? chosen->text : std::nullopt;
  closeReader();
  if (!text) return;
  auto payload = app::QrPayload::classify(*text);
  // Each recognized kind stores its code first, then builds the result views, then starts its
  // flow. The order matters: the steps read the code member, and the socket steps use the picture
  // and the ring without testing them.
  switch (payload.kind) {
    case app::QrPayload::Kind::Group:
      managerCode_ = payload.groupCode;
      initResuleView();
      peekGroup();
      break;
    case app::QrPayload::Kind::Socket:
      code_ = payload.shareCode;
      initResuleView();
      getAuthInfo();
      break;
    case app::QrPayload::Kind::Unrecognized: {
      ui::showToast(platform::localized("Unrecognized QR"), view().get(), kToastSeconds);
      std::weak_ptr<ui::ViewController> weak = weakSelf();
      // Goes back a single screen, unlike the socket flow's end, which returns to the root. The
      // weak pointer makes the timer harmless when the screen was freed before it fires.
      ui::runAfter(kUnrecognizedCloseSeconds, [weak] {
        auto me = lock(weak);
        if (!me) return;
        if (auto* navigation = me->navigationController()) navigation->pop(true);
      });
      break;
    }
  }
}

// Builds the picture, the running ring and the label once; resultImageView_ doubles as the sign
// that they exist, which the group steps test before they start.
void ScanCodeViewController::initResuleView() {
  if (resultImageView_) return;
  view()->setBackgroundColor(ui::Color::whiteColor());
  const ui::Rect b = view()->bounds();
  const double cx = b.width() / 2;
  const double cy = b.height() / 2;
  resultImageView_ = ui::make<ui::ImageView>(ui::Rect(0, 0, 50, 50));
  resultImageView_->setCenter(ui::Point{cx, cy - 20});
  resultImageView_->setIdentifier("resultImage");
  view()->addSubview(resultImageView_);
  // Picture and ring overlap on purpose of layout: in a view 400 high the ring spans 150 to 200
  // and the picture 155 to 205. The label then starts at 210, ten points below the ring.
  ringView_ = ui::make<ui::JSRingView>(ui::Rect(cx - 20, cy - 50, 50, 50));
  ringView_->setLineColor(ui::Color::blueColor());
  ringView_->setLineWidth(2);
  ringView_->setIdentifier("resultRing");
  view()->addSubview(ringView_);
  ringView_->start();
  resultLabel_ = ui::make<ui::Label>();
  resultLabel_->setTextAlignment(ui::TextAlignment::Center);
  resultLabel_->setNumberOfLines(0);
  resultLabel_->setIdentifier("resultLabel");
  view()->addSubview(resultLabel_);
  layoutResultLabel();
}

void ScanCodeViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutResultLabel();
}

void ScanCodeViewController::setResultText(const std::string& text) {
  resultLabel_->setText(text);
  layoutResultLabel();
}

// Runs after every text change, because the height depends on the number of lines, and after every
// layout pass, because the width depends on the view. Passes that come while the camera is still
// shown find no label and return.
void ScanCodeViewController::layoutResultLabel() {
  if (!resultLabel_ || !ringView_) return;
  // Between the screen's side margins, below the ring, as tall as its lines.
  const double width = std::max(0.0, view()->bounds().width() - 2 * kResultMargin);
  const double height = std::max(kResultLineHeight, resultLabel_->sizeThatFits(ui::Size(width, 0)).height);
  // Rounded up so that a fractional text height does not cut the last line: 33.4 becomes 34.
  resultLabel_->setFrame(ui::Rect(kResultMargin, ringView_->frame().maxY() + 10, width, std::ceil(height)));
}

void ScanCodeViewController::detachRetry(const std::shared_ptr<ui::TapGestureRecognizer>& tap) {
  if (resultImageView_ && tap) resultImageView_->removeGestureRecognizer(tap.get());
}

// The common end of a failed step. A null retry makes the failure final, for cases where repeating
// the same request cannot help; otherwise the tap stays on the picture until the next step start
// detaches it.
void ScanCodeViewController::showFailure(const std::string& text,
                                         const std::shared_ptr<ui::TapGestureRecognizer>& retry) {
  ringView_->stop();
  resultImageView_->setImage(ui::Image::named(kErrorImage));
  setResultText(text);
  if (!retry) return;
  resultImageView_->setUserInteractionEnabled(true);
  resultImageView_->addGestureRecognizer(retry);
}

void ScanCodeViewController::popToRoot() {
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
}

// ---------------------------------------------------------------- socket flow

void ScanCodeViewController::beginSocketStep(unsigned step) {
  // Recorded before any request goes out, so that a failure at any later point of the step leads
  // getAuthInfoAgain back to this step.
  state_ = step;
  detachRetry(againTap_);
  resultImageView_->setImage({});
  ringView_->start();
  setResultText(platform::localized(kSocketProgress));
}

// First of the chain getAuthInfo, addAccount, saveAuthInfo, getDeviceInfo, onAuthFinish. Each step
// starts the next from its own success answer, and each failure goes through alertAuthFail. The
// callbacks hold the screen weakly, so closing it ends the chain at the next answer.
void ScanCodeViewController::getAuthInfo() {
  beginSocketStep(0);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().getAuthInfo(
      code_->_device_token, code_->_code, [weak](int32_t result, const std::optional<std::string>& hostToken) {
        auto me = lock(weak);
        if (!me) return;
        if (result != MVWiFiSocketOutletNetClient::kSuccess) return me->alertAuthFail();
        // Must be stored before addAccount, which connects with it. It stays in the member so that
        // a retry of that step need not fetch it again.
        me->mainToken_ = hostToken;
        me->addAccount();
      });
}

void ScanCodeViewController::addAccount() {
  beginSocketStep(1);
  auto device = std::make_shared<MVWiFiSocketOutlet>();
  device->_token = code_->_device_token;
  // A new connection is requested on every attempt and replaces the previous service.
  // getDeviceInfo later uses the same service, so it depends on this step having run.
  mqttService_ = MVWiFiSocketOutletHelper::sharedInstance()->connectMQTT(mainToken_, device);
  if (!mqttService_) return alertAuthFail();
  auto user = MVDataManager::sharedManager()->curUser();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  mqttService_->addAccount(user ? user->_token : std::nullopt, 2, [weak](int32_t result) {
    auto me = lock(weak);
    if (!me) return;
    // Answers that come through the MQTT service are compared with kSocketOk, those of the net
    // client with its own kSuccess; keep the two apart when adding a step.
    if (result != kSocketOk) return me->alertAuthFail();
    me->saveAuthInfo();
  });
}

void ScanCodeViewController::saveAuthInfo() {
  beginSocketStep(2);
  auto user = MVDataManager::sharedManager()->curUser();
  auto info = std::make_shared<MVWiFiSocketOutletAuthInfo>();
  // The device token comes from the scanned code, while name and token of the user come from the
  // current account and stay unset when there is none.
  info->_device_token = code_->_device_token;
  info->_user_name = user ? user->_nickName : std::nullopt;
  info->_user_token = user ? user->_token : std::nullopt;
  info->_wifi_name = code_->_wifi_name;
  info->_group = 2;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().saveAuthInfo(info, [weak](int32_t result) {
    auto me = lock(weak);
    if (!me) return;
    if (result != MVWiFiSocketOutletNetClient::kSuccess) return me->alertAuthFail();
    me->getDeviceInfo();
  });
}

void ScanCodeViewController::getDeviceInfo() {
  beginSocketStep(3);
  if (!mqttService_) return alertAuthFail();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  mqttService_->getDeviceInfo([weak](int32_t result, std::shared_ptr<MVWiFiSocketOutletDeviceInfo> info) {
    auto me = lock(weak);
    if (!me) return;
    // A good result without device data counts as a failure, since onAuthFinish reads the data
    // without a test.
    if (result != kSocketOk || !info) return me->alertAuthFail();
    me->onAuthFinish(info);
  });
}

void ScanCodeViewController::onAuthFinish(const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info) {
  setResultText(platform::localized(kSocketDone));

  resultImageView_->setImage(ui::Image::named(kCheckImage));
  ringView_->stop();
  // A fresh outlet is filled from the device's answer; only the id comes from the scanned code,
  // which also supplies the Wi-Fi name registered below.
  socket_ = std::make_shared<MVWiFiSocketOutlet>();
  socket_->_name = info->_name;
  socket_->_ip = info->_ip;
  socket_->_mac = info->_mac;
  socket_->_token = info->_token;
  socket_->_sn = info->_sn;
  socket_->_version = info->_version;
  socket_->_id = code_->_remote_id;
  socket_->_group = 2;
  MVWiFiSocketOutletHelper::sharedInstance()->updateDeviceWiFi(socket_->_token, code_->_wifi_name);
  // Bound in the cloud: a list that cannot be written here is said.
  if (!MVDataManager::sharedManager()->addWifiSocket(socket_)) showSocketNotKeptHere();
  // The download is optional: a code without a remote id adds just the socket. The closing timer
  // below does not wait for it.
  if (code_->_remote_id) askDownload();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::runAfter(kSocketCloseSeconds, [weak] {
    if (auto me = lock(weak)) me->popToRoot();
  });
}

void ScanCodeViewController::askDownload() {
  // Owned by the two answer callbacks and not by the screen, which is what lets the remote be
  // stored after the screen has closed.
  auto handler = std::make_shared<DownloadHandler>(weakSelf());
  WebServiceAnswers answers;
  answers.downloadRemoteFinished = [handler](MVWebService&, std::shared_ptr<MVRemote> remote) {
    handler->finished(remote);
  };
  answers.requestFailed = [handler](MVWebService&, int64_t, int64_t) { handler->failed(); };
  auto user = MVDataManager::sharedManager()->curUser();
  const std::string userId = user && user->_id ? *user->_id : std::string();
  MVWebService::sharedWebService().downloadRemote(code_->_remote_id, userId, answers);
}

void ScanCodeViewController::alertAuthFail() {
  showFailure(platform::localized("Access control authority failed"), againTap_);
}

// Repeats only the step that failed. With state_ at 2, for example, saveAuthInfo runs again while
// the token and the connection from steps 0 and 1 are reused.
void ScanCodeViewController::getAuthInfoAgain() {
  switch (state_) {
    case 0: return getAuthInfo();
    case 1: return addAccount();
    case 2: return saveAuthInfo();
    case 3: return getDeviceInfo();
    default: return;
  }
}

// ---------------------------------------------------------------- group flow

void ScanCodeViewController::beginGroupStep(const std::string& progress,
                                            const std::shared_ptr<ui::TapGestureRecognizer>& tap) {
  ringView_->start();
  resultImageView_->setImage({});
  detachRetry(tap);
  setResultText(platform::localized(progress));
}

// Looks up the group behind the scanned code, then either shows the hub already held for it or
// goes on through joinGroup, joinWithIds and loadGroup.
void ScanCodeViewController::peekGroup() {
  if (!resultImageView_) return;
  beginGroupStep(platform::textKey("正在获取群组信息"), getGroupBriefTap_);
  // The group steps keep the screen until they have run.
  auto me = lock(weakSelf());
  MVFamilyClient::sharedClient().peekGroup(
      managerCode_, [me](int32_t result, const std::shared_ptr<MVFamilyGroupBriefInfo>& brief) {
        if (result == MVFamilyClient::kSuccess && brief) {
          me->groupInfo_ = brief;
          for (const auto& hub : MVDataManager::sharedManager()->getMVManagerList()) {
            // A stored hub of the same family means there is nothing to join. Note that a hub's
            // _groupId is compared with the family id here, whereas the join parameter of the same
            // name takes the messaging token.
            if (!hub || hub->_groupId != brief->_family_id) continue;
            me->resultImageView_->setImage(ui::Image::named(kCheckImage));
            me->ringView_->stop();
            // The screen is popped first and the hub announced afterwards. The cast to the base
            // type matters: std::any_cast matches the exact stored type, so a pointer to the
            // derived class would not be found by a receiver asking for MVBaseRemote.
            me->popToRoot();
            platform::NotificationCenter::defaultCenter().post(
                "showRemoteNotification", {}, {{"remote", std::any(std::static_pointer_cast<MVBaseRemote>(hub))}});
            return;
          }
          return me->joinGroup();
        }
        // No retry tap, as it would only send the same code again.
        if (result == MVFamilyClient::kInvalidCode) return me->showFailure(platform::localized("验证码无效"), nullptr);
        me->showFailure(platform::localized("获取群组信息失败，请重新尝试"), me->getGroupBriefTap_);
      });
}

void ScanCodeViewController::joinGroup() {
  if (!resultImageView_ || !groupInfo_) return;
  beginGroupStep(platform::textKey("正在获取群组信息"), joinGroupTap_);
  auto me = lock(weakSelf());
  // The family tab's and the hub page's set-up first: the user's family ids
  // (made on the family service when missing) and the messaging login the
  // join needs, whether or not Family was opened before.
  MVFamilyIdentity::setUpAndLogIn([me](int32_t) { me->joinWithIds(); });
}

// Reads the identity after the set-up has answered. The set-up's own result is not looked at; the
// member id decides whether the join can go ahead.
void ScanCodeViewController::joinWithIds() {
  const MVFamilyIdentity identity = MVFamilyIdentity::current();
  if (identity.memberId == 0) {
    // No family account could be made: nobody joins as member 0.
    return showFailure(platform::localized("加入群组失败,请重新尝试"), joinGroupTap_);
  }
  MVFamilyGroupJoinParam param;
  param._member_id = identity.memberId;
  param._family_id = groupInfo_->_family_id;
  param._member_name = identity.nickName;
  param._groupId = groupInfo_->_im_token;
  auto me = lock(weakSelf());
  MVFamilyIdentity::joinGroup(param, [me](int32_t result) {
    if (result == MVFamilyClient::kSuccess) return me->loadGroup();
    // The code was just found, so "no such group" or "not a member" here
    // means the service no longer knows the account kept on this side, and
    // setting it up again did not make it known: a retry cannot succeed.
    if (result == MVFamilyClient::kNoSuchGroup || result == MVFamilyClient::kNotAMember)
      return me->showFailure(platform::localized("家庭服务已不认识您的账号，请重新登录后再加入"), nullptr);
    me->showFailure(platform::localized("加入群组失败,请重新尝试"), me->joinGroupTap_);
  });
}

void ScanCodeViewController::loadGroup() {
  if (!resultImageView_ || !groupInfo_) return;
  beginGroupStep(platform::textKey("正在获取群组详细信息"), loadGroupTap_);
  auto me = lock(weakSelf());
  MVFamilyClient::sharedClient().loadGroup(
      groupInfo_->_family_id, [me](int32_t result, const std::shared_ptr<MVFamilyGroupInfo>& group) {
        // Set for every answer, before the result is known; on failure showFailure replaces the
        // check mark with the error picture.
        me->resultImageView_->setImage(ui::Image::named(kCheckImage));
        me->ringView_->stop();
        if (result != MVFamilyClient::kSuccess || !group) {
          return me->showFailure(platform::localized("获取群组详细信息失败，请重新尝试"), me->loadGroupTap_);
        }
        if (group->_members) {
          for (const auto& member : *group->_members) {
            // The group names its host by member id, while _owner takes that member's messaging
            // token. This has to happen before the group is saved below, and without a matching
            // member _owner is left as it was.
            if (member && member->_member_id == group->_host_id) {
              group->_owner = member->_im_token;
              break;
            }
          }
        }
        auto store = MVDataManager::sharedManager();
        auto hub = store->saveMVManagerRemote(group);
        // Not kept: said, and a tap loads the group and stores it again.
        if (!hub) return me->showFailure(store->lastWriteFaultText(), me->loadGroupTap_);
        // The screen stays on its check mark; the progress gives way to the
        // step's end.
        me->setResultText(platform::localized("已加入群组，管家已添加"));
        // Sent only once the hub is stored, so a list reloading from the store in response can
        // find it.
        platform::NotificationCenter::defaultCenter().post(
            "updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(hub))}});
      });
}
