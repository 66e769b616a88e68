// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketAirChoice.h"

#include <algorithm>
#include <cmath>

#include "model/KeyNames.h"
#include "model/MVMachine.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "account/MVUser.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/screens/SelectRemoteViewController.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteHelper.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace socket_screens {

namespace {

// Holds the steps that the socket's task screens have in common, as free functions without state
// of their own. Binding a remote goes from airRemotes() through a picker to the cloud, and only a
// success there changes the socket in memory. Callbacks that may come late hold the screen weakly
// and do nothing once it is gone. The row helpers first create views without a final place; the
// layout functions set their frames later, through placeValue() for the values on the right.
constexpr int32_t kAirMachineType = 2;

}  // namespace

// Without a store or a signed-in user the token is passed on as no value. Callers must check the
// result for null before using it, as fetchTask() of the sleep curve does.
std::shared_ptr<MVWiFiSocketOutletService> serviceFor(const std::shared_ptr<MVWiFiSocketOutlet>& socket) {
  auto store = MVDataManager::sharedManager();
  const auto user = store ? store->curUser() : nullptr;
  return MVWiFiSocketOutletHelper::sharedInstance()->connect(user ? user->_token : std::nullopt, socket);
}

// Null without a store or a socket, so callers can pass an unset socket.
std::shared_ptr<MVRemote> boundRemote(const std::shared_ptr<MVWiFiSocketOutlet>& socket) {
  auto store = MVDataManager::sharedManager();
  return store && socket ? store->getRemote(socket->_id) : nullptr;
}

std::vector<std::shared_ptr<MVRemote>> airRemotes() {
  std::vector<std::shared_ptr<MVRemote>> found;
  auto store = MVDataManager::sharedManager();
  if (!store) return found;
  // Keeps the store's order. Empty entries and remotes without a machine are left out, so callers
  // may use each result without a null check.
  for (const auto& remote : store->getDownloadRemotes()) {
    if (!remote) continue;
    const auto machine = remote->machine();
    if (machine && machine->_machineType == kAirMachineType) found.push_back(remote);
  }
  return found;
}

void openAirBrandList(ui::ViewController& screen) {
  // The type is set before the brand list is created, so it is in place however early that screen
  // reads it.
  if (auto store = MVDataManager::sharedManager()) store->setMachineType(kAirMachineType);
  auto brands = ui::Storyboard::instantiate("remote", "BrandTableList");
  if (auto* navigation = screen.navigationController(); navigation && brands) navigation->push(brands, true);
}

void sayCloudFailed(ui::ViewController& screen) {
  // A cloud answer can arrive at any time; the toast needs a view to stand on, so nothing is said
  // while none is loaded.
  if (screen.isViewLoaded()) ui::showToast(platform::localized(kCloudFailed), screen.view().get(), kCloudFailedSeconds);
}

// Works in two waits: first for the user's choice, then for the cloud. The screen is held weakly
// through both, so neither an open picker nor a slow answer keeps it alive.
void chooseAirRemote(ui::ViewController& screen, const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                     std::function<void(const std::shared_ptr<MVRemote>&)> bound) {
  std::weak_ptr<ui::ViewController> weak = screen.weakSelf();
  const auto candidates = airRemotes();
  if (candidates.empty()) {
    auto sheet = ui::ActionSheet::create(platform::localized("未发现空调遥控器"), nullptr, platform::localized("取消"),
                                         platform::localized("新增空调遥控器"), {});
    // Only the button for adding a remote does something; cancelling just closes the sheet.
    sheet->setOnButton([weak](ui::ActionSheet& s, int index) {
      auto self = weak.lock();
      if (self && index == s.destructiveButtonIndex()) openAirBrandList(*self);
    });
    sheet->showInView(screen.view().get());
    return;
  }
  std::vector<std::string> names;
  // One name for each candidate in the same order: the picker's index is used below to look up the
  // remote, so skipping an entry here would bind the wrong one.
  for (const auto& remote : candidates) names.push_back(remote->localeName());
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, names, -1, platform::localized("OK"), platform::localized("新增遥控器"),
      [weak, socket, candidates, bound](ui::HQActionSheetStringPicker&, long index, std::optional<std::string>) {
        // The picker opens with -1, no row chosen, and the check turns that away along with an
        // index past the end. The list is the captured copy, so the index still fits if the
        // downloads change meanwhile.
        if (index < 0 || static_cast<size_t>(index) >= candidates.size()) return;
        const auto remote = candidates[static_cast<size_t>(index)];
        MVWiFiSocketOutletNetClient::sharedClient().saveDeviceRemote(
            socket ? socket->_token : std::nullopt, remote->_id, [weak, socket, remote, bound](int32_t code) {
              auto self = weak.lock();
              if (!self) return;
              if (code != MVWiFiSocketOutletNetClient::kSuccess) return sayCloudFailed(*self);
              // The socket is changed before `bound` runs, so that boundRemote() already finds the
              // new remote from inside it.
              if (socket) socket->_id = remote->_id;
              if (bound) bound(remote);
            });
      },
      [weak](ui::HQActionSheetStringPicker&) {
        if (auto self = weak.lock()) openAirBrandList(*self);
      });
}

// The infrared stays null when the key is missing or has no codes, while the text is filled all
// the same; callers must check the code and not the text.
ChosenSignal signalOfKey(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key) {
  ChosenSignal signal;
  signal.text = (remote ? remote->localeName() : std::string()) + " " + mvkeynames::RemoteKeyNames::of(remote).nameOf(key);
  const auto codes = key ? key->infrareds() : std::nullopt;
  if (codes && !codes->empty()) signal.infrared = codes->front();
  return signal;
}

ChosenSignal signalOfAirPower(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                              int power) {
  ChosenSignal signal;
  const std::string powerName = power == 1 ? platform::localized("电源开") : platform::localized("电源关");
  signal.text = (remote ? remote->localeName() : std::string()) + " " + powerName;
  const auto state = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(remote ? remote->_id : std::nullopt);
  // Must come before the fetch, which picks the code by this state: for power 1 the state is set
  // to 0, for power 0 to 1. The state is the manager's shared one, so the change remains after
  // this call.
  if (state) state->_power = power == 0 ? 1 : 0;
  const auto codes = MVRemoteHelper::shared()->fetchAirRemoteInfrared(remote, key, state);
  if (codes && !codes->empty()) signal.infrared = codes->front();
  return signal;
}

void chooseAirRemoteAndResend(ui::ViewController& screen, const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                              const std::shared_ptr<ui::Label>& label,
                              std::function<void(ui::ViewController&)> resend) {
  std::weak_ptr<ui::ViewController> weak = screen.weakSelf();
  std::weak_ptr<ui::Label> weakLabel = label;
  chooseAirRemote(screen, socket, [weak, weakLabel, resend](const std::shared_ptr<MVRemote>& remote) {
    auto self = weak.lock();
    auto shown = weakLabel.lock();
    // The label is held weakly as well; if either it or the screen is gone, nothing is shown and
    // nothing is sent again.
    if (!self || !shown) return;
    setAirLabelText(*shown, remote->localeName());
    // The label's frame depends on the width of its text, so the layout is run at once for the new
    // name, before the task is sent.
    self->viewDidLayoutSubviews();
    resend(*self);
  });
}

void setAirLabelText(ui::Label& label, const std::string& text) { label.setText(text); }

double placeValue(ui::Label& label, double left, double right, double top, double height, double atLeast) {
  const double room = std::max(0.0, right - left);
  // The limit by the room comes last and so wins over `atLeast`. A text 40.2 wide asks for 42;
  // with `atLeast` 45 it gets 45, and with only 30 of room it gets 30. If `right` lies left of
  // `left`, the width is 0 and the result is `right`.
  const double width = std::min(std::max(std::ceil(ui::textWidth(label.text(), label.font())) + 1, atLeast), room);
  label.setFrame(ui::Rect(right - width, top, width, height));
  return right - width;
}

void showSwitch(ui::ImageView& view, bool on) {
  // Ends the cycle that startSwitchLoading() began before the still picture is set.
  view.stopAnimating();
  view.setImage(ui::Image::named(on ? kToggleOn : kToggleOff));
}

// The cycle has no end of its own: each start needs a later showSwitch(), which showSendResult()
// calls for success and failure alike.
void startSwitchLoading(ui::ImageView& view, double cycleSeconds) {
  view.setAnimationImages({ui::Image::named(kToggleLoading1), ui::Image::named(kToggleLoading2)});
  view.setAnimationDuration(cycleSeconds);
  view.setAnimationRepeatCount(0);
  view.startAnimating();
}

void addCaptions(ui::View& view, std::initializer_list<std::string> captions,
                 std::vector<std::shared_ptr<ui::Label>>& into) {
  for (const std::string& caption : captions) {
    auto label = ui::make<ui::Label>(ui::Rect{});
    label->setText(caption);
    label->setFont(ui::Font::system(16));
    // A caption longer than half the row (English "Mode and temperature")
    // shrinks a little rather than being cut.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.75);
    view.addSubview(label);
    // Appended without clearing `into`, and the position in the list is the row's number, so the
    // captions must be given from top to bottom.
    into.push_back(label);
  }
}

void addAirRow(ui::View& view, std::shared_ptr<ui::Button>& button, std::shared_ptr<ui::Label>& label,
               std::function<void()> choose) {
  button = ui::make<ui::Button>(ui::Rect{});
  button->setIdentifier("airButton");
  // `choose` is called unchecked and must not be empty. The button keeps it, so it should hold the
  // screen weakly if the screen owns the button.
  button->addTarget(ui::control_event::TouchUpInside, [choose](ui::Control&) { choose(); });
  view.addSubview(button);
  label = ui::make<ui::Label>(ui::Rect(0, 0, 0, 30));
  label->setTextColor(ui::Color::darkGrayColor());
  label->setUserInteractionEnabled(false);
  view.addSubview(label);
}

void layoutAirRow(ui::Button& button, ui::Label& label, double width, double top, double rowHeight, double margin,
                  double captionEnd) {
  button.setFrame(ui::Rect(0, top, width, rowHeight));
  // Centres the 30 high label in the row: in a row 50 high it starts 10 below the top.
  placeValue(label, captionEnd, width - margin, top + (rowHeight - 30) / 2, 30);
}

std::shared_ptr<ui::ImageView> addSwitch(ui::View& view, std::function<void()> toggle) {
  auto image = ui::make<ui::ImageView>(ui::Rect{});
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  // Switched on here because the picture itself takes the tap; the same rules hold for `toggle` as
  // for `choose` in addAirRow().
  image->setUserInteractionEnabled(true);
  image->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([toggle](ui::GestureRecognizer&) { toggle(); }));
  view.addSubview(image);
  return image;
}

void showSendResult(ui::View& view, ui::ImageView& switchView, bool& enable, int32_t code, const std::string& succeeded,
                    const std::string& failed, double toastSeconds) {
  if (code == 0) {
    ui::showToast(succeeded, &view, toastSeconds);
  } else {
    // Undoes a flip made before the send, so the caller must already have set `enable` to the
    // wanted value when it sent the task.
    enable = !enable;
    ui::showToast(failed, &view, toastSeconds);
  }
  showSwitch(switchView, enable);
}

void pushRemotePicker(ui::ViewController& screen, double toastSeconds) {
  auto store = MVDataManager::sharedManager();
  // Any downloaded remote will do here, not only air conditioners as in chooseAirRemote(), because
  // a timed task can send any key.
  if (!store || store->getDownloadRemotes().empty()) {
    ui::showToast(platform::localized("没有可用遥控器"), screen.view().get(), toastSeconds);
    return;
  }
  auto picker = ui::make<SelectRemoteViewController>();
  // The screen answers only if it derives from SelectRemoteViewControllerDelegate; for any other
  // screen the cast gives a null delegate.
  picker->setDelegate(std::dynamic_pointer_cast<SelectRemoteViewControllerDelegate>(screen.weakSelf().lock()));
  if (auto* navigation = screen.navigationController()) navigation->push(picker, true);
}

}  // namespace socket_screens
