// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/MVPopupDemoView.h"

#include <cstdio>
#include <mutex>

#include "platform/Audio.h"
#include "platform/Bundle.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "ui/widgets/JSPopupView.h"

namespace {

// Shows a help pop-up with one or two looping picture demonstrations and, beside it, plays a
// spoken reminder. alertWithAudioDemoBlock drives it all: it stores the caller's blocks, starts
// the reminder unless the user default turns it off, builds the views and shows them last. A tap
// runs from a button straight to a shared block without needing this object, while the changed
// audio output is tied to the Reminder this object owns. Interface languages 0 and 1 get two
// columns with the socket; any other value, or -1 when there is no data manager, gets the audio
// column alone.
bool chineseInterface() {
  auto store = MVDataManager::sharedManager();
  const int32_t lang = store ? store->curLang() : -1;
  return lang == 0 || lang == 1;
}

std::vector<ui::Image> imagesNamed(const std::vector<std::string>& names) {
  std::vector<ui::Image> out;
  for (const auto& name : names) out.push_back(ui::Image::named(name));
  return out;
}

}  // namespace

// The spoken reminder and the audio session around it. Put back once: when
// the reminder ends, at once when it cannot play, or when the pop-up goes
// while it plays.
struct MVPopupDemoView::Reminder {
  std::unique_ptr<platform::SoundPlayer> player;
  std::shared_ptr<platform::AudioSession> session;
  bool restored = false;

  // Several paths can end here: the finished handler, a failed start and the destructor. The flag
  // is set before the session is touched, so a second or nested call does nothing. Without a
  // session nothing was changed, so there is nothing to put back.
  void restore() {
    if (restored || !session) return;
    restored = true;
    session->setCategory(platform::kAudioCategoryPlayAndRecord);
    session->setActive(true);
    const int error = session->overrideOutputAudioPort(platform::AudioOutputOverride::None);
    // A failure is logged and not tried again, as restored is set already.
    if (error != 0)
      std::fprintf(stderr, "error doing outputaudioportoverride - %s\n",
                   ("audio session error " + std::to_string(error)).c_str());
  }
};

// Frames 1 to 15, then 11 to 15 once more, so the last movement is seen twice in each round. That
// makes 20 names, about 0.15 seconds each over the 3 seconds build() gives them.
std::vector<std::string> MVPopupDemoView::audioFrameNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 15; ++i) names.push_back("Audio_GIF_" + std::to_string(i) + ".png");
  for (int i = 11; i <= 15; ++i) names.push_back("Audio_GIF_" + std::to_string(i) + ".png");
  return names;
}

std::vector<std::string> MVPopupDemoView::socketFrameNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 5; ++i) names.push_back("GIF_Socket_" + std::to_string(i) + ".png");
  return names;
}

// The factor is 1 - 20/160 = 0.875 on a phone and 1 - 60/160 = 0.625 on a tablet: a width of 320
// gives 280, a width of 768 gives 480.
double MVPopupDemoView::contentSide() {
  const auto profile = platform::deviceProfile();
  const double k = profile.idiom == platform::Idiom::Pad ? 60 : 20;
  return profile.width * (1 - k / 160);
}

std::shared_ptr<MVPopupDemoView> MVPopupDemoView::alertWithAudioDemoBlock(std::function<void()> audioDemo,
                                                                         std::function<void()> socketDemo) {
  auto demo = std::make_shared<MVPopupDemoView>();
  *demo->audioBlock_ = std::move(audioDemo);
  *demo->socketBlock_ = std::move(socketDemo);
  demo->closeVoice_ = platform::UserDefaults::standard().boolForKey(kCloseVoiceKey);
  // The reminder does not depend on the views, but show() does need build() first, since popup_ is
  // made there.
  if (!demo->closeVoice_) demo->playReminder();
  demo->build();
  demo->popup_->show();
  return demo;
}

// Stops the sound before the output is switched back, so that its rest is not heard through
// another port. The voice lasts as long as this object, not as long as the pop-up: dismiss()
// leaves it playing.
MVPopupDemoView::~MVPopupDemoView() {
  if (reminder_) {
    if (reminder_->player) reminder_->player->stop();
    reminder_->restore();
  }
}

void MVPopupDemoView::playReminder() {
  reminder_ = std::make_shared<Reminder>();
  auto audio = platform::audioPlatform();
  reminder_->session = audio ? audio->session() : nullptr;
  // From here on audio is known to be non-null, because the session came from it.
  if (!reminder_->session) return;
  reminder_->session->setCategory(platform::kAudioCategoryPlayAndRecord);
  reminder_->session->setActive(true);
  reminder_->session->overrideOutputAudioPort(platform::AudioOutputOverride::Speaker);
  auto path = platform::Bundle::main().pathForResource(kReminderName, kReminderType);
  reminder_->player = audio->makeSoundPlayer();
  if (!path || !reminder_->player) {
    reminder_->restore();
    return;
  }
  // The reminder owns the player and the player keeps the handler, so a strong pointer here would
  // be a cycle that frees neither.
  std::weak_ptr<Reminder> weak = reminder_;
  reminder_->player->setFinishedHandler([weak] {
    if (auto r = weak.lock()) r->restore();
  });
  // A sound that did not start may never report its end, so the output is put back here.
  if (!reminder_->player->play(*path)) reminder_->restore();
}

void MVPopupDemoView::build() {
  const double s = contentSide();
  const bool chinese = chineseInterface();
  content_ = ui::make<ui::View>(ui::Rect(0, 0, s, s));
  content_->setBackgroundColor(ui::Color::whiteColor());
  content_->setIdentifier("popupDemoContent");

  message_ = ui::make<ui::Label>(ui::Rect(0, 10, s, 54));
  message_->setTextColor(ui::Color::redColor());
  message_->setTextAlignment(ui::TextAlignment::Center);
  message_->setText(platform::localized("IPhone no infra-red remote controller, connect the infrared parts and try again"));
  // Three lines at most, a smaller size where a language writes it longer.
  ui::fitWordsInLines(*message_, ui::Font::system(15), 10, s, message_->frame().height(), 3);
  message_->setIdentifier("popupDemoMessage");
  content_->addSubview(message_);

  const double panelY = message_->frame().maxY() + 10;
  // Keeps 64 points free under the panel: 12 of gap, 30 of button and 22 of margin. With s = 280
  // and a label ending at 64, the panel starts at 74 and is 142 high, and the buttons span 228 to
  // 258.
  const double panelHeight = std::max(0.0, s - 64 - panelY);
  panel_ = ui::make<ui::View>(ui::Rect(0, panelY, s, panelHeight));
  panel_->setBackgroundColor(ui::Color::fromRGB255(239, 239, 244));
  content_->addSubview(panel_);

  auto demoImage = [](ui::Rect frame, const std::vector<std::string>& names, double seconds) {
    auto image = ui::make<ui::ImageView>(frame);
    image->setBackgroundColor(ui::Color::whiteColor());
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto frames = imagesNamed(names);
    // The first frame is also the still picture, for whenever the animation is not running.
    if (!frames.empty()) image->setImage(frames.front());
    image->setAnimationImages(std::move(frames));
    image->setAnimationDuration(seconds);
    image->setAnimationRepeatCount(0);
    image->startAnimating();
    return image;
  };
  const double half = s / 2;
  audioImage_ = demoImage(ui::Rect(0, 0, chinese ? half : s, panelHeight), audioFrameNames(), 3);
  audioImage_->setIdentifier("audioDemo");
  panel_->addSubview(audioImage_);

  const double buttonY = panel_->frame().maxY() + 12;
  auto demoButton = [this](ui::Rect frame, int tag) {
    auto button = std::make_shared<ui::Button>(frame, ui::Button::Type::Custom);
    button->setTitle(platform::localized("Demo"));
    button->setTitleColor(ui::Color::fromRGB255(255, 149, 0));
    button->setBorderColor(ui::Color::lightGrayColor());
    button->setBorderWidth(1);
    button->setCornerRadius(15);
    button->setTag(tag);
    // The pop-up and the blocks are held weakly and shared: a tap after the
    // caller let this object go still closes the pop-up and runs the block.
    std::weak_ptr<ui::JSPopupView> weakPopup = popup_;
    // The shared holder is captured, not the function in it, so a block replaced later through
    // setAudioBlock or setSocketBlock is the one a tap runs.
    auto block = tag == kAudioDemoTag ? audioBlock_ : socketBlock_;
    button->addTarget(ui::control_event::TouchDown, [weakPopup, block](ui::Control&) {
      if (auto popup = weakPopup.lock()) {
        popup->setEnableAnimate(false);
        popup->dismiss();
      }
      // Runs after the dismissal, so the block can bring up its own screen. The inner test matters
      // because calling an empty std::function throws.
      if (block && *block) (*block)();
    });
    content_->addSubview(button);
    return button;
  };
  // Must come before the first demoButton call, which copies popup_ into a weak pointer; made
  // later, the buttons would hold an empty one and could not close anything.
  popup_ = std::make_shared<ui::JSPopupView>();
  if (chinese) {
    // Each button is 0.3 of the side wide and centred in its half: with s = 280 they span 28 to
    // 112 and 168 to 252.
    audioButton_ = demoButton(ui::Rect(0.1 * s, buttonY, half - 0.2 * s, 30), kAudioDemoTag);
    // Starting one point right of the middle lets the grey panel show through as a dividing line
    // between the white images.
    socketImage_ = demoImage(ui::Rect(half + 1, 0, std::max(0.0, half - 1), panelHeight), socketFrameNames(), 1);
    socketImage_->setIdentifier("socketDemo");
    panel_->addSubview(socketImage_);
    socketButton_ = demoButton(ui::Rect(half + 0.1 * s, buttonY, half - 0.2 * s, 30), kSocketDemoTag);
  } else {
    audioButton_ = demoButton(ui::Rect(0.1 * s, buttonY, 0.8 * s, 30), kAudioDemoTag);
  }
  popup_->setCustomView(content_);
}

// Sends the same event as a finger would, so both ways share the target set in build().
void MVPopupDemoView::demoHandler(ui::Button& button) { button.sendActionsForControlEvents(ui::control_event::TouchDown); }

// Closes at once, without the slide-out, so a second call finds it closed.
void MVPopupDemoView::dismiss() {
  if (!isShown()) return;
  popup_->setEnableAnimate(false);
  popup_->dismiss();
}

// Being in a view tree is what counts as shown; popup_ is null until build() has run.
bool MVPopupDemoView::isShown() const { return popup_ && popup_->superview() != nullptr; }
