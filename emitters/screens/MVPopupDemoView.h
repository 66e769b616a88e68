// SPDX-License-Identifier: GPL-3.0-or-later
// The help pop-up shown when no infrared emitter is usable: the message that
// the computer itself has no infrared emitter, a looping demonstration of the
// audio accessory and, for the Chinese interface languages, of the smart
// socket, each with a "Demo" button that closes the pop-up and runs the
// caller's block for it. Unless "CloseVoiceReminder" is set, a spoken
// reminder plays through the loudspeaker; afterwards (or at once when it
// cannot be played, or when the pop-up goes while it plays) the audio output
// follows the route again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace ui {
class JSPopupView;
}
namespace platform {
class SoundPlayer;
}

class MVPopupDemoView {
 public:
  static constexpr int kAudioDemoTag = 101;
  static constexpr int kSocketDemoTag = 102;
  static constexpr const char* kCloseVoiceKey = "CloseVoiceReminder";
  // The reminder: a resource of the application.
  static constexpr const char* kReminderName = "Not_IR";
  static constexpr const char* kReminderType = "wav";

  // Makes and shows the pop-up at once. `audioDemo` runs when the user picks
  // the audio demonstration, `socketDemo` the socket demonstration.
  static std::shared_ptr<MVPopupDemoView> alertWithAudioDemoBlock(std::function<void()> audioDemo,
                                                                 std::function<void()> socketDemo);
  ~MVPopupDemoView();

  // Closes the pop-up; harmless when it is closed already.
  void dismiss();
  bool isShown() const;
  // A demo button: closes the pop-up, then runs the block of its tag.
  void demoHandler(ui::Button& button);

  std::shared_ptr<ui::JSPopupView> popup() const { return popup_; }
  bool closeVoice() const { return closeVoice_; }
  const std::function<void()>& audioBlock() const { return *audioBlock_; }
  void setAudioBlock(std::function<void()> block) { *audioBlock_ = std::move(block); }
  const std::function<void()>& socketBlock() const { return *socketBlock_; }
  void setSocketBlock(std::function<void()> block) { *socketBlock_ = std::move(block); }
  std::shared_ptr<ui::View> contentView() const { return content_; }
  std::shared_ptr<ui::Label> messageLabel() const { return message_; }
  std::shared_ptr<ui::ImageView> audioImageView() const { return audioImage_; }
  std::shared_ptr<ui::ImageView> socketImageView() const { return socketImage_; }
  std::shared_ptr<ui::Button> audioButton() const { return audioButton_; }
  std::shared_ptr<ui::Button> socketButton() const { return socketButton_; }

  // The frame names of the two demonstrations, in play order.
  static std::vector<std::string> audioFrameNames();
  static std::vector<std::string> socketFrameNames();
  // The side of the content: the screen width less 20/160 of it on a phone,
  // 60/160 on a tablet.
  static double contentSide();

 private:
  struct Reminder;
  void playReminder();
  void build();

  std::shared_ptr<ui::JSPopupView> popup_;
  bool closeVoice_ = false;
  // Shared with the buttons, so a block runs even when the caller let the
  // pop-up object go.
  std::shared_ptr<std::function<void()>> audioBlock_ = std::make_shared<std::function<void()>>();
  std::shared_ptr<std::function<void()>> socketBlock_ = std::make_shared<std::function<void()>>();
  std::shared_ptr<Reminder> reminder_;
  std::shared_ptr<ui::View> content_;
  std::shared_ptr<ui::Label> message_;
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::ImageView> audioImage_;
  std::shared_ptr<ui::ImageView> socketImage_;
  std::shared_ptr<ui::Button> audioButton_;
  std::shared_ptr<ui::Button> socketButton_;
};
