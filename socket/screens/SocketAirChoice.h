// SPDX-License-Identifier: GPL-3.0-or-later
// What the constant-temperature and sleep-curve screens share: choosing and
// binding the socket's air conditioner, the bound remote's name label, and
// the switch picture with its loading cycle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/screens/SocketTaskImageNames.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

namespace socket_screens {

// A signal chosen through the remote and key pickers: the text its button
// shows and the code.
struct ChosenSignal {
  std::string text;
  std::shared_ptr<MVInfrared> infrared;
};
// "<remote> <key>" and the key's first code.
ChosenSignal signalOfKey(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key);
// "<remote> 电源开" (power 1) or "<remote> 电源关"; the remote's shared
// air-conditioner state gets the opposite power, so that the power key's
// code is the one for the chosen power.
ChosenSignal signalOfAirPower(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key, int power);

// The switch pictures.
inline constexpr const char* kToggleOn = "icon_toggle_checked.png";
inline constexpr const char* kToggleOff = "icon_toggle_uncheck.png";
inline constexpr const char* kToggleLoading1 = "toggle_loading1.png";
inline constexpr const char* kToggleLoading2 = "toggle_loading2.png";
// The mode pictures.
inline constexpr const char* kModeHeat = images::kAirHeat;
inline constexpr const char* kModeCool = images::kAirCool;
// The sheet shown when no air conditioner is downloaded.
inline constexpr const char* kNoAirTitle = "未发现空调遥控器";

// The registry's service for the socket, with the current user's token.
std::shared_ptr<MVWiFiSocketOutletService> serviceFor(const std::shared_ptr<MVWiFiSocketOutlet>& socket);

// The downloaded remotes of machine type 2.
std::vector<std::shared_ptr<MVRemote>> airRemotes();

// Offers the air conditioners in a string picker (done "OK", cancel
// "新增遥控器" leading to the brand list of air conditioners) or, without
// any, the sheet "未发现空调遥控器" ("取消", "新增空调遥控器"). A chosen
// remote is bound in the socket cloud; only on 10000 is the socket's `_id`
// (in memory) set to it and `bound` called.
void chooseAirRemote(ui::ViewController& screen, const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                     std::function<void(const std::shared_ptr<MVRemote>&)> bound);

// Sets the data manager's machine type to air conditioners and pushes the
// brand list ("BrandTableList" of "remote").
void openAirBrandList(ui::ViewController& screen);

// The label shows `text`, as wide as the text plus 5 points, at most the
// screen width less 110 points.
void setAirLabelText(ui::Label& label, const std::string& text);

// The switch picture: on, off, or cycling the two loading pictures.
void showSwitch(ui::ImageView& view, bool on);
void startSwitchLoading(ui::ImageView& view, double cycleSeconds);

}  // namespace socket_screens
