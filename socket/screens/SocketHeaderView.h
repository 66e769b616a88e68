// SPDX-License-Identifier: GPL-3.0-or-later
// The header of one socket on the socket panel: name, network address, plug
// icon, the toggle whose look and single action follow the connection state,
// and the rename button. It only shows and reports; the panel decides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"
#include "ui/widgets/JSRingView.h"

class SocketHeaderViewDelegate {
 public:
  virtual ~SocketHeaderViewDelegate() = default;
  virtual void editNameDidClick(int64_t /*section*/) {}
  virtual void toggleOpenSection(int64_t /*section*/) {}
  virtual void connectSocket(int64_t /*section*/) {}
  virtual void operateSocketPower(bool /*on*/, int64_t /*section*/) {}
};

class SocketHeaderView : public ui::View {
 public:
  static constexpr double kHeight = 54;
  // What an unreachable socket's header says in place of its address.
  static constexpr const char* kUnreachableText = "插座无法连接，恢复后自动重连";

  explicit SocketHeaderView(ui::Rect frame = {});

  // The look and the one action (or none) of the toggle for a connection
  // state: 0 off look, none; 1 "Connect", connectSocket, and the header
  // greyed with kUnreachableText in place of the address; 4 on look and 5 off
  // look, operateSocketPower; 3 the loading frames, none; 2 and any other
  // value the loading frames and the ring around the plug icon, none. The
  // action fires on touch-down.
  void connectAction(int32_t state);

  int64_t section() const { return section_; }
  void setSection(int64_t section) { section_ = section; }
  std::shared_ptr<SocketHeaderViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<SocketHeaderViewDelegate>& delegate) { delegate_ = delegate; }
  bool socketPower() const { return socketPower_; }

  const std::shared_ptr<ui::Label>& plugNameLabel() const { return plugNameLabel_; }
  const std::shared_ptr<ui::Label>& ipAddressLabel() const { return ipAddressLabel_; }
  // The line under the name: the socket's address, or the unreachable note.
  void setAddress(const std::string& text);
  const std::shared_ptr<ui::Button>& connectBtn() const { return connectBtn_; }
  const std::shared_ptr<ui::Button>& editNameBtn() const { return editNameBtn_; }
  const std::shared_ptr<ui::ImageView>& plugIconImage() const { return plugIconImage_; }
  // The ring around the plug icon while connecting (nullptr otherwise).
  const std::shared_ptr<ui::JSRingView>& ringView() const { return ringView_; }
  // The loading frames over the toggle (made on first use).
  const std::shared_ptr<ui::ImageView>& animatedImage() const { return animatedImage_; }

  // The actions, each calling the delegate's operation of the same purpose.
  void toggleOpenSection();
  void connectSocket();
  void operateSocketPower();
  void editNameAction();

  void layoutSubviews() override;

 private:
  int64_t section_ = 0;
  std::weak_ptr<SocketHeaderViewDelegate> delegate_;
  bool socketPower_ = false;
  std::shared_ptr<ui::Label> plugNameLabel_;
  std::shared_ptr<ui::Label> ipAddressLabel_;
  std::shared_ptr<ui::Button> connectBtn_;
  std::shared_ptr<ui::Button> editNameBtn_;
  std::shared_ptr<ui::ImageView> plugIconImage_;
  std::shared_ptr<ui::JSRingView> ringView_;
  std::shared_ptr<ui::ImageView> animatedImage_;
};
