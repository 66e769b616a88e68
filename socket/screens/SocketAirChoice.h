// SPDX-License-Identifier: GPL-3.0-or-later
// What the socket's task screens share: choosing and binding the socket's
// air conditioner, the bound remote's name label, the caption column, the
// switch picture with its loading cycle and the answer to a sent task, and
// choosing a signal through the remote picker.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/screens/SocketTaskImageNames.h"
#include "ui/kit/Control.h"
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

// What a step the user started says when the socket cloud refused it or did
// not answer (the same line for every such step), shown for
// kCloudFailedSeconds on `screen`.
inline constexpr const char* kCloudFailed = "插座云端未能完成操作，请稍后重试";
inline constexpr double kCloudFailedSeconds = 2;
void sayCloudFailed(ui::ViewController& screen);

// The registry's service for the socket, with the current user's token.
std::shared_ptr<MVWiFiSocketOutletService> serviceFor(const std::shared_ptr<MVWiFiSocketOutlet>& socket);

// The remote bound to the socket (its `_id`), if it is downloaded.
std::shared_ptr<MVRemote> boundRemote(const std::shared_ptr<MVWiFiSocketOutlet>& socket);

// The downloaded remotes of machine type 2.
std::vector<std::shared_ptr<MVRemote>> airRemotes();

// Offers the air conditioners in a string picker (done "OK", cancel
// "新增遥控器" leading to the brand list of air conditioners) or, without
// any, the sheet "未发现空调遥控器" ("取消", "新增空调遥控器"). A chosen
// remote is bound in the socket cloud; only on 10000 is the socket's `_id`
// (in memory) set to it and `bound` called; otherwise the screen says the
// cloud failed.
void chooseAirRemote(ui::ViewController& screen, const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                     std::function<void(const std::shared_ptr<MVRemote>&)> bound);

// As above, and then the screen's `label` shows the remote, the screen lays
// out again and `resend` runs on it, if the screen is still there.
void chooseAirRemoteAndResend(ui::ViewController& screen, const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                              const std::shared_ptr<ui::Label>& label, std::function<void(ui::ViewController&)> resend);

// Sets the data manager's machine type to air conditioners and pushes the
// brand list ("BrandTableList" of "remote").
void openAirBrandList(ui::ViewController& screen);

// The label shows `text`; the row's layout gives it its room.
void setAirLabelText(ui::Label& label, const std::string& text);

// A value of a row: as wide as its text (at least `atLeast`, for a value
// whose width should not jump as it changes), ending at `right`, starting
// no further left than `left` (the end of the row's caption), where a
// longer text is cut. Returns where the label starts.
double placeValue(ui::Label& label, double left, double right, double top, double height, double atLeast = 0);

// The switch picture: on, off, or cycling the two loading pictures.
void showSwitch(ui::ImageView& view, bool on);
void startSwitchLoading(ui::ImageView& view, double cycleSeconds);

// The left-hand captions of the rows, in order, added to `view`.
void addCaptions(ui::View& view, std::initializer_list<std::string> captions,
                 std::vector<std::shared_ptr<ui::Label>>& into);

// The air-conditioner row: a button as wide as the row ("airButton") that
// calls `choose`, and the label with the remote's name on its right.
void addAirRow(ui::View& view, std::shared_ptr<ui::Button>& button, std::shared_ptr<ui::Label>& label,
               std::function<void()> choose);
// The row at `top`, `rowHeight` high; the label `margin` from the right, in
// the room right of `captionEnd`.
void layoutAirRow(ui::Button& button, ui::Label& label, double width, double top, double rowHeight, double margin,
                  double captionEnd);

// The switch picture, a tap on which calls `toggle`.
std::shared_ptr<ui::ImageView> addSwitch(ui::View& view, std::function<void()> toggle);

// The answer to a sent task: a toast `succeeded` on 0; otherwise `enable`
// goes back and a toast `failed`. The switch shows `enable` either way.
void showSendResult(ui::View& view, ui::ImageView& switchView, bool& enable, int32_t code, const std::string& succeeded,
                    const std::string& failed, double toastSeconds);

// Opens the remote and key picker answering to `screen` (its delegate), or
// says "没有可用遥控器" when no remote is downloaded.
void pushRemotePicker(ui::ViewController& screen, double toastSeconds);

}  // namespace socket_screens
