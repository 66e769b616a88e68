// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's voice messages: recording while the talk button is held
// (with the amplitude picture), sending or cancelling it, and playing a
// voice message through the speaker while the chat shows.
#include "family/screens/ChatViewParts.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include "family/ChatRules.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/SharedViewHelpers.h"

using chat_screen::fileExists;

namespace {

// Holding the talk button records one voice message, and letting go sends it or drops it. Touch
// down stops playback, picks an unused file name and starts recording into recordVoiceMessage_,
// which both touch-up handlers pass back to stop it. The amplitude picture stays in the view tree
// throughout: in front of the list it shows, below the list it is hidden. Playback is tracked
// twice, in playVoiceMessage_ and in the message's _isPlay, and both must change together. The
// helper's callbacks hold the chat weakly and do nothing once it is gone.
int gRecordingCounter = 0;

// The recording's hint under the amplitude picture: on one line, or on two
// in a smaller size where its words need them.
void setRecordHint(ui::Label& label, const std::string& text) {
  // The fitting call is given no text of its own, so the label must have the new words before it
  // runs.
  label.setText(text);
  // Leaves 8 points spare in the width: a label 150 wide fits its words into 142.
  const double width = label.bounds().width() - 8;
  if (!ui::fitWordsInLines(label, ui::Font::system(13), 11, width, label.bounds().height(), 1))
    ui::fitWordsInLines(label, ui::Font::system(13), 9, width, label.bounds().height(), 2);
}

}  // namespace

int ChatViewController::recordingCounter() { return gRecordingCounter; }
void ChatViewController::setRecordingCounterForTesting(int value) { gRecordingCounter = value; }

// Builds the picture and its hint once and leaves them hidden under the list, so tableView_ must
// already be in the view.
void ChatViewController::buildRecordingViews() {
  auto root = view();
  const ui::Image image = ui::Image::named("press_speak_icon_07");
  amplitudeView_ = ui::make<ui::ImageView>(image);
  amplitudeView_->setIdentifier("chatAmplitude");
  // Without the picture file the view still gets 150 by 150 points, so the hint has room.
  const ui::Size size = image.isNull() ? ui::Size{150, 150} : image.size();
  amplitudeView_->setFrame(ui::Rect(0, 0, size.width, size.height));
  amplitudeView_->setCenter(root->bounds().center());
  // The hint ends 6 points above the picture's lower edge: with a height of 150 it runs from 106
  // to 144.
  recordLabel_ = ui::make<ui::Label>(ui::Rect(0, size.height - 44, size.width, 38));
  recordLabel_->setBackgroundColor(ui::Color::clearColor());
  recordLabel_->setTextColor(ui::Color::whiteColor());
  recordLabel_->setTextAlignment(ui::TextAlignment::Center);
  recordLabel_->setFont(ui::Font::system(13));
  amplitudeView_->addSubview(recordLabel_);
  root->insertSubviewBelow(amplitudeView_, tableView_.get());
}

// Appearing and disappearing both set the category and activate the session; only the output port
// differs. A refused override is logged and the chat goes on.
void ChatViewController::routeAudio(bool appearing) {
  auto session = platform::audioPlatform()->session();
  if (!session) return;
  session->setCategory(platform::kAudioCategoryPlayAndRecord);
  session->setActive(true);
  const int status = session->overrideOutputAudioPort(appearing ? platform::AudioOutputOverride::Speaker
                                                                 : platform::AudioOutputOverride::None);
  if (status != 0) std::fprintf(stderr, "error doing outputaudioportoverride - status %d\n", status);
}

// Clears the member and the flag before the row is reloaded, so that the row is drawn from the
// stopped state. With nothing playing it returns without calling the helper.
void ChatViewController::stopPlaying() {
  if (!playVoiceMessage_) return;
  MVYuntxIMHelper::sharedInstance()->stopPlayVoiceMessage();
  auto stopped = std::exchange(playVoiceMessage_, nullptr);
  stopped->_isPlay = false;
  reloadRowOf(stopped);
}

void ChatViewController::recordButtonTouchDown() {
  stopPlaying();
  // The counter starts again in every run: a name a kept recording has (an
  // earlier run within the same second) is passed over.
  const Date now = platform::currentClock()->now();
  std::string file;
  std::string path;
  std::error_code ec;
  // The counter runs from 1 to 1000, so 1000 tries go through each number once. If every name is
  // taken, the last one tried is used.
  for (int tries = 0; tries < 1000; ++tries) {
    gRecordingCounter = chat::nextVoiceCounter(gRecordingCounter);
    file = chat::voiceFileName(now, gRecordingCounter);
    path = (std::filesystem::path(platform::Paths::documents()) / file).string();
    if (!std::filesystem::exists(path, ec)) break;
  }
  recordVoiceMessage_ = MVMessage::voiceMessageWithPath(path, file);
  if (auto session = platform::audioPlatform()->session()) {
    session->setCategory(platform::kAudioCategoryPlayAndRecord);
    session->setActive(true);
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVYuntxIMHelper::sharedInstance()->startVoiceRecording(
      recordVoiceMessage_, [weak](int32_t code, const std::shared_ptr<MVMessage>& message) {
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        if (!self) return;
        // Whatever the code, the recording is over and the picture goes back under the list.
        self->view()->insertSubviewBelow(self->amplitudeView_, self->tableView_.get());
        // The recording reached its time limit by itself: it is sent.
        if (code == 2) self->sendMediaMessage(message);
      });
  setRecordHint(*recordLabel_, platform::localized("手指上划,取消发送"));
  view()->bringSubviewToFront(amplitudeView_.get());
}

// Changes only the words; the recording goes on until the finger lifts, and sliding back inside
// restores the first hint.
void ChatViewController::recordDragOutside() {
  setRecordHint(*recordLabel_, platform::localized("松开手指,取消发送"));
}

void ChatViewController::recordDragInside() { setRecordHint(*recordLabel_, platform::localized("手指上划,取消发送")); }

void ChatViewController::recordButtonTouchUpInside() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVYuntxIMHelper::sharedInstance()->stopVoiceRecording(
      recordVoiceMessage_, [weak](int32_t code, const std::shared_ptr<MVMessage>& message) {
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        if (!self) return;
        self->view()->insertSubviewBelow(self->amplitudeView_, self->tableView_.get());
        // Only code 0 sends. Code 2 shows a toast here, while the callback given at the start
        // sends on that code. A code without a case ends without words.
        switch (code) {
          case 0:
            self->sendMediaMessage(message);
            break;
          case 2:
            self->toast(platform::localized("录音时间超时"));
            break;
          case 3:
            self->toast(platform::localized("录音时间过太短"));
            break;
          case -1:
            self->toast(platform::localized("录音失败"));
            break;
          default:
            break;
        }
      });
}

// Stops the recording like a lift inside but ignores the code and the message, so nothing is sent.
void ChatViewController::recordButtonTouchUpOutside() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVYuntxIMHelper::sharedInstance()->stopVoiceRecording(recordVoiceMessage_,
                                                        [weak](int32_t, const std::shared_ptr<MVMessage>&) {
                                                          auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
                                                          if (!self) return;
                                                          self->view()->insertSubviewBelow(self->amplitudeView_,
                                                                                           self->tableView_.get());
                                                        });
}

void ChatViewController::recordingAmplitude(double amplitude) {
  // An amplitude that has no picture of its own leaves the last one showing.
  if (const auto image = chat::amplitudeImage(amplitude)) amplitudeView_->setImage(ui::Image::named(*image));
}

// Plays a voice message whose file is on disk. Otherwise it fetches the file, provided the state
// is 2 and there is a remote path. A finished download does not start playback; that takes another
// tap.
void ChatViewController::voiceCellBubbleViewTap(const std::shared_ptr<MVMessage>& message) {
  if (!message) return;
  if (fileExists(message->_localPath)) return playVoiceMessage(message);
  if (message->_messageState != 2 || !message->_remotePath || message->_remotePath->empty()) return;
  std::weak_ptr<ui::ProgressHUD> weakHud = sayFetching(ui::ProgressHUD::Mode::Text);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVYuntxIMHelper::sharedInstance()->downloadMediaMessage(
      message, [weak, weakHud](int32_t code, const std::shared_ptr<MVMessage>&) {
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        if (!self) return;
        if (auto h = weakHud.lock()) h->hide(true);
        if (code != 0) self->toast(platform::localized("获取文件失败"));
      });
}

void ChatViewController::playVoiceMessage(const std::shared_ptr<MVMessage>& message) {
  if (!message) return;
  // The flag is flipped before stopPlaying, which resets it on the message now playing. Tapping
  // that message therefore leaves it false and ends at the next check. Tapping another sets its
  // flag to true, stops the old one and goes on. In the reverse order, a tap on the playing
  // message would start it again.
  message->_isPlay = !message->_isPlay;
  stopPlaying();
  if (!message->_isPlay) return;
  playVoiceMessage_ = message;
  if (auto session = platform::audioPlatform()->session()) session->setCategory(platform::kAudioCategoryPlayAndRecord);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  std::weak_ptr<MVMessage> played = message;
  MVYuntxIMHelper::sharedInstance()->playVoiceMessage(message, [weak, played](int32_t) {
    auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
    auto m = played.lock();
    if (!self || !m) return;
    self->reloadRowOf(m);
    // Another message may have started by now; its entry must stay, so only this message's own is
    // cleared.
    if (self->playVoiceMessage_ == m) self->playVoiceMessage_.reset();
  });
  reloadRowOf(message);
}
