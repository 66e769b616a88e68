// SPDX-License-Identifier: GPL-3.0-or-later
// The control card of the open socket on the socket panel: temperature, the
// USB and repeat switches (images that show loading frames while the panel
// switches them) and the entries to the socket's timers, rights, constant
// temperature, sleep curve and remote. It only shows and reports.
#pragma once

#include <memory>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

class SocketTableViewCellDelegate {
 public:
  virtual ~SocketTableViewCellDelegate() = default;
  virtual void authorizeDidClicked() {}
  virtual void setTimeDidClicked() {}
  virtual void constantTaskAction() {}
  virtual void sleepChartDidClicked() {}
  virtual void remoteDidClicked() {}
  virtual void usbImageDidClicked() {}
  virtual void repeatImageDidClicked() {}
};

class SocketTableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 315;

  SocketTableViewCell();

  // Stops the image's loading frames and shows the switch on or off.
  void setUsbSwitch(bool on);
  void setRepeatSwitch(bool on);
  // Exactly 0 changes nothing; else "%.1f℃", green up to 40, yellow up to
  // 50, red above.
  void setSocketTemp(float degrees);
  // The rights entry is enabled exactly for the main account.
  void canAuthorize(bool flag);

  std::shared_ptr<SocketTableViewCellDelegate> delgate() const { return delegate_.lock(); }
  void setDelgate(const std::shared_ptr<SocketTableViewCellDelegate>& delegate) { delegate_ = delegate; }

  // Taps on the switch images: the delegate first, then the loading frames.
  void USBAction();
  void RepeatAction();

  const std::shared_ptr<ui::ImageView>& usbSwitchImage() const { return usbSwitchImage_; }
  const std::shared_ptr<ui::ImageView>& repeatSwitchImage() const { return repeatSwitchImage_; }
  const std::shared_ptr<ui::Button>& authorizeBtn() const { return authorizeBtn_; }
  const std::shared_ptr<ui::Label>& tempLabel() const { return tempLabel_; }
  const std::shared_ptr<ui::Button>& timerBtn() const { return timerBtn_; }
  const std::shared_ptr<ui::Button>& constantBtn() const { return constantBtn_; }
  const std::shared_ptr<ui::Button>& sleepBtn() const { return sleepBtn_; }
  const std::shared_ptr<ui::Button>& remoteBtn() const { return remoteBtn_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Button> entry(const std::string& title, const std::string& identifier,
                                    void (SocketTableViewCellDelegate::*call)());
  std::shared_ptr<ui::ImageView> switchImage(const std::string& identifier);

  std::weak_ptr<SocketTableViewCellDelegate> delegate_;
  std::shared_ptr<ui::Label> tempCaption_;
  std::shared_ptr<ui::Label> tempLabel_;
  std::shared_ptr<ui::Label> usbCaption_;
  std::shared_ptr<ui::Label> repeatCaption_;
  std::shared_ptr<ui::ImageView> usbSwitchImage_;
  std::shared_ptr<ui::ImageView> repeatSwitchImage_;
  std::shared_ptr<ui::Button> timerBtn_;
  std::shared_ptr<ui::Button> authorizeBtn_;
  std::shared_ptr<ui::Button> constantBtn_;
  std::shared_ptr<ui::Button> sleepBtn_;
  std::shared_ptr<ui::Button> remoteBtn_;
};
