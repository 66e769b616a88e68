// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/LeadViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/screens/ADViewController.h"
#include "app/screens/RemoteHomeViewController.h"
#include "platform/Analytics.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/FirstFrame.h"
#include "ui/kit/GradientView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"

namespace {

using Self = LeadViewController;

// The cast gives null both when the screen is gone and when the pointer is to another kind of
// controller, so the callbacks test the result before they use it. They hold the screen weakly
// because the screen owns the views that hold the callbacks; a strong pointer would close a cycle
// and keep both alive.
std::shared_ptr<Self> lock(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Self>(weak.lock());
}

const ui::Color kPageBlue = ui::Color::fromRGB255(138, 187, 254);
// The dots of the pages not shown: the grouped-table background.
const ui::Color kOtherDots = ui::Color::fromRGB255(239, 239, 244);

// The numbers run from 1 to `count`: "audio_%d.png" with 6 gives audio_1.png to audio_6.png.
// `format` must take exactly one int, and a name of more than 63 characters is cut to fit the
// buffer.
std::vector<ui::Image> frames(const char* format, int count) {
  std::vector<ui::Image> images;
  char name[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, format, i);
    images.push_back(ui::Image::named(name));
  }
  return images;
}

// The view is already animating when it is returned, so a caller only has to add it to a parent.
// Nothing in this class stops it again.
std::shared_ptr<ui::ImageView> animation(ui::Rect frame, std::vector<ui::Image> images, double seconds) {
  auto view = ui::make<ui::ImageView>(frame);
  view->setContentMode(ui::ContentMode::ScaleAspectFit);
  view->setAnimationImages(std::move(images));
  view->setAnimationDuration(seconds);
  view->setAnimationRepeatCount(0);
  view->startAnimating();
  return view;
}

bool isPlaceholder(const std::string& picture) { return !ui::AssetCatalog::shared().hasFile(picture); }

// The caption over a drawn page: white, centred, in as many lines as it
// needs; where a language writes it longer than `frame` holds, it grows down
// to `bottom`.
std::shared_ptr<ui::Label> caption(ui::Rect frame, double bottom, const std::string& text) {
  auto label = ui::make<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::boldSystem(19));
  label->setTextColor(ui::Color::whiteColor());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setNumberOfLines(0);
  label->setIdentifier("leadCaption");
  // The width is fixed and the text wraps within it, so only the height is of interest. It is
  // rounded up so that a fraction of a point does not cut the last line.
  const double needed = std::ceil(label->sizeThatFits(ui::Size(frame.width(), 0)).height);
  // The height is never less than the frame's and never reaches past `bottom`. The inner max keeps
  // the upper limit from falling below the lower one, which std::clamp does not allow. On a page
  // 600 high the frame starts at 360 and is 96 high, with `bottom` at 480: a text needing 110 gets
  // 110, one needing 150 gets 120.
  const double height = std::clamp(needed, frame.height(), std::max(frame.height(), bottom - frame.minY()));
  label->setFrame(ui::Rect(frame.minX(), frame.minY(), frame.width(), height));
  return label;
}

}  // namespace

LeadViewController::LeadViewController() = default;

// Page 3 is "Lead3.png" in Chinese and "Lead3_en.png" otherwise. Like the other name and caption
// methods it depends on chinese_, which is false until viewDidLoad() sets it, so before that the
// answers are those of the other languages.
std::string LeadViewController::pagePicture(int n) const {
  return "Lead" + std::to_string(n) + (chinese_ ? ".png" : "_en.png");
}

// The same picture as the final page of each set, page 5 or page 4, so the last view laid over
// that page shows what was already there.
std::string LeadViewController::lastPicture() const { return chinese_ ? "Lead5.png" : "Lead4_en.png"; }

std::string LeadViewController::enterPicture() const { return chinese_ ? "lead_enter.png" : "lead_enter_en.png"; }

const char* LeadViewController::pageCaption(int n) const {
  // Chinese: the remote, the dongle with a phone, the accessory, the socket,
  // the hub; other languages: the first three, then the last view.
  static constexpr const char* kCaptions[] = {
      platform::textKey("Control every appliance at home from your phone"),
      platform::textKey("Plug the dongle into your phone's audio jack"),
      platform::textKey("Some phones' audio jack is too weak for the dongle: the accessory works with every phone"),
      platform::textKey("The smart socket switches your appliances, also on a timer"),
      platform::textKey("The hub looks after your home and your family")};
  // A number outside 1 to 5 gives an empty key instead of reading past the table.
  if (n < 1 || n > 5) return "";
  if (!chinese_ && n == 4) return lastCaption();
  return kCaptions[n - 1];
}

// This method and pageCaption() call each other but cannot loop: pageCaption() comes here only for
// the other languages, and this one goes back only for Chinese, with 5, which is read straight
// from the table.
const char* LeadViewController::lastCaption() const {
  return chinese_ ? pageCaption(5) : platform::textKey("Try the audio accessory before you buy");
}

void LeadViewController::loadView() {
  // Only the blue root is made here. The pages wait for viewDidLoad(), because their number
  // depends on the language.
  auto root = ui::screenView(kPageBlue);
  setView(root);
}

void LeadViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const int32_t lang = MVDataManager::sharedManager()->curLang();
  // Data languages 0 and 1 are the Chinese ones. This flag and imageCount_ must both be set before
  // setUp(), which takes the page count, the picture names and the captions from them.
  chinese_ = lang == 0 || lang == 1;
  imageCount_ = chinese_ ? 5 : 4;
  // The callback captures nothing of this screen, so it does not matter whether the screen still
  // exists when it runs.
  ui::afterFirstFrame([] { RemoteHomeViewController::loadNoticesWhenDue(); });
  setUp();
}

void LeadViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Done at each appearance and not once at load, so that the bar is hidden again on coming back
  // from a demonstration page.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

std::shared_ptr<ui::Button> LeadViewController::overlayButton(ui::Rect frame, const std::string& picture,
                                                              const std::string& title,
                                                              void (LeadViewController::*action)()) {
  auto button = ui::make<ui::Button>(frame, ui::Button::Type::Custom);
  // `picture` is the one lying under the button, not one the button draws. It is used only to
  // decide whether the button has to make itself visible.
  if (isPlaceholder(picture)) {
    button->setTitle(title);
    button->setTitleColor(ui::Color::whiteColor());
    button->setBorderColor(ui::Color::whiteColor());
    button->setBorderWidth(1);
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The action is a member pointer called on the locked screen, so one helper serves all the
  // overlay buttons. It runs as the finger lands, not when it lifts.
  button->addTarget(ui::control_event::TouchDown, [weak, action](ui::Control&) {
    if (auto me = lock(weak)) ((*me).*action)();
  });
  return button;
}

void LeadViewController::setUp() {
  // The pages are sized from the device profile, while knowHandler() and showLastImageView() use
  // the bounds of the root view. Their offsets agree only while the two widths are equal.
  const auto profile = platform::deviceProfile();
  const double w = profile.width;
  const double h = profile.height;
  scrollView_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, h));
  std::shared_ptr<ui::ViewController> self = weakSelf().lock();
  // The delegate pointer shares the reference count the screen already has. A new shared_ptr made
  // from `this` would start a second count and destroy the screen twice. The screen must therefore
  // be owned by a shared_ptr before its view loads.
  scrollView_->setScrollDelegate(
      std::shared_ptr<ui::ScrollViewDelegate>(self, static_cast<ui::ScrollViewDelegate*>(this)));
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  // One screen width for each page: five pages at 320 make 1600. The content is lower than the
  // scroll view itself, so there is nothing to scroll vertically.
  scrollView_->setContentSize(ui::Size{w * static_cast<double>(imageCount_), h - 64});
  scrollView_->setIdentifier("leadPages");
  view()->addSubview(scrollView_);

  pageControl_ = ui::make<ui::PageControl>(ui::Rect(0, 0.8 * h, w, 0.05 * h));
  pageControl_->setSelected(false);
  pageControl_->setCurrentPageIndicatorTintColor(ui::Color::darkGrayColor());
  pageControl_->setPageIndicatorTintColor(kOtherDots);
  pageControl_->setNumberOfPages(static_cast<int>(imageCount_));
  pageControl_->setCurrentPage(0);
  // The dots only report the page and take no touches, so a tap on them cannot lead past the third
  // page. scrollViewDidEndDecelerating() and knowHandler() set them.
  pageControl_->setEnabled(false);
  view()->addSubview(pageControl_);

  // Page i starts at w * i, the same step by which the scroll callbacks divide the offset to find
  // the page.
  for (int i = 0; i < imageCount_; ++i) {
    const ui::Rect frame(w * i, 0, w, h);
    auto page = ui::make<ui::ImageView>(frame);
    page->setContentMode(ui::ContentMode::ScaleAspectFit);
    page->setImage(ui::Image::named(pagePicture(i + 1)));
    // The first two pages have a gradient behind a clear image view. The gradient has to be added
    // before the page, or it would cover the picture.
    if (i < 2) {
      const std::vector<ui::Color> colors =
          i == 0 ? std::vector<ui::Color>{ui::Color::fromRGB255(0, 135, 243), ui::Color::fromRGB255(165, 215, 255)}
                 : std::vector<ui::Color>{ui::Color::fromRGB255(30, 66, 133), ui::Color::fromRGB255(44, 131, 188)};
      scrollView_->addSubview(ui::make<ui::GradientView>(frame, colors));
      page->setBackgroundColor(ui::Color::clearColor());
    } else {
      page->setBackgroundColor(kPageBlue);
    }
    // Above the page dots.
    page->addSubview(
        caption(ui::Rect(0.08 * w, 0.6 * h, 0.84 * w, 0.16 * h), 0.8 * h, platform::localized(pageCaption(i + 1))));
    scrollView_->addSubview(page);
    pages_.push_back(page);
    // The third page. The animation is a child of the page and placed in the page's coordinates,
    // but the button is a child of the scroll view, so its x carries the two pages before it: at w
    // = 320 it starts at 704 and is 192 wide. It is added after the page so that it lies above it.
    if (i == 2) {
      audioAnimation_ = animation(ui::Rect(0.4 * w, 0.25 * h, 0.5 * w, 0.25 * h), frames("audio_%d.png", 6),
                                  kAudioAnimationSeconds);
      page->addSubview(audioAnimation_);
      knowButton_ = overlayButton(ui::Rect(2 * w + 0.2 * w, 0.86 * h, 0.6 * w, 0.1 * h), pagePicture(3),
                                  platform::localized("I know"), &Self::knowHandler);
      knowButton_->setIdentifier("knowButton");
      scrollView_->addSubview(knowButton_);
    }
    // Only the five-page set has the socket as its fourth page. In the other set socketAnimation_
    // stays null, and users of its getter must expect that.
    if (i == 3 && imageCount_ == 5) {
      socketAnimation_ = animation(ui::Rect(0.4 * w, 0.25 * h, 0.5 * w, 0.25 * h), frames("socket_%d.png", 6),
                                   kSocketAnimationSeconds);
      page->addSubview(socketAnimation_);
    }
  }
}

// Called as a drag is let go. With a width of 320, offset 700 is page index 2 and 60 points too
// far, so the view is sent back to 640. Offset 640.5 is less than a whole point over and is left
// alone, and offset 600 belongs to index 1, so swiping back stays possible.
void LeadViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  // A view without a width has no pages, and dividing by zero would give a value that cannot be
  // converted to an integer.
  if (width <= 0) return;
  const double x = scrollView.contentOffset().x;
  const auto page = static_cast<int64_t>(std::floor(x / width));
  // The third page is left forwards only through the acknowledgement.
  if (page == 2 && std::floor(x - 2 * width) >= 1) {
    scrollView.scrollRectToVisible(ui::Rect(2 * width, 0, width, scrollView.bounds().height()), true);
  }
}

void LeadViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  if (width <= 0) return;
  const auto page = static_cast<int>(std::floor(scrollView.contentOffset().x / width));
  pageControl_->setCurrentPage(page);
  // Index 4 exists only in the five-page set. In the four-page set knowHandler() puts up the last
  // view.
  if (page == 4) showLastImageView();
}

// Leads on from the third page by scrolling in code to index 3, and sets the dots itself without
// waiting for the scroll to end. In the four-page set index 3 is the end, so the last view comes
// up at once; in the five-page set the socket page follows, and the last view waits for index 4.
void LeadViewController::knowHandler() {
  platform::analytics()->event("IOS配件购买引导打点", "我知道了硬件限制", "guide_hardware_limit");
  const ui::Rect b = view()->bounds();
  scrollView_->scrollRectToVisible(ui::Rect(3 * b.width(), 0, b.width(), b.height()), true);
  pageControl_->setCurrentPage(3);
  if (imageCount_ == 4) showLastImageView();
}

void LeadViewController::showLastImageView() {
  // Both the scroll callback and the acknowledgement can ask for this view, and more than once. It
  // is built the first time only, so no second set of views is stacked on it.
  if (lastImageView_) return;
  const ui::Rect b = view()->bounds();
  const double w = b.width();
  const double h = b.height();
  std::weak_ptr<ui::ViewController> weak = weakSelf();

  lastImageView_ = ui::make<ui::ImageView>(b);
  lastImageView_->setBackgroundColor(kPageBlue);
  lastImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  lastImageView_->setImage(ui::Image::named(lastPicture()));
  // Needed for the swipe recogniser that is attached to this view below.
  lastImageView_->setUserInteractionEnabled(true);
  lastImageView_->setIdentifier("leadLastView");
  lastImageView_->addSubview(
      caption(ui::Rect(0.08 * w, 0.1 * h, 0.84 * w, 0.16 * h), 0.3 * h, platform::localized(lastCaption())));
  leftSwipeGestureRecognizer_ = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&g);
    if (auto me = lock(weak); me && swipe) me->handleSwipes(swipe->direction);
  });
  leftSwipeGestureRecognizer_->direction = ui::SwipeGestureRecognizer::Left;
  lastImageView_->addGestureRecognizer(leftSwipeGestureRecognizer_);
  // The order of adding is the order of stacking: this view covers the pages and the dots, and the
  // enter bar and the demo buttons, added after it, lie above it where they can be touched.
  view()->addSubview(lastImageView_);

  const double barH = 0.05 * h;
  enterBar_ = ui::make<ui::View>(ui::Rect(0, 0.9 * h, w, barH));
  enterBar_->setIdentifier("enterBar");
  // The picture is laid out 4 times as wide as high in Chinese and 8 times elsewhere: on a view
  // 600 high the bar is 30, and the picture 120 or 240 wide.
  const double pictureW = (chinese_ ? 4 : 8) * barH;
  enterImage_ = ui::make<ui::ImageView>(ui::Rect(0, 0, pictureW, barH));
  enterImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  enterImage_->setImage(ui::Image::named(enterPicture()));
  // One bar height left of the middle, because the arrow to its right is two bar heights wide;
  // together they come out centred. With w = 320 and barH = 30, a picture 120 wide spans 70 to 190
  // and the arrow 190 to 250, which leaves 70 at either side. The arrow reads the picture's right
  // edge, so it must be made after this.
  enterImage_->setCenter(ui::Point{w / 2 - barH, barH / 2});
  enterBar_->addSubview(enterImage_);
  arrowAnimation_ = animation(ui::Rect(enterImage_->frame().maxX(), 0, 2 * barH, barH),
                              frames("Right_GIF_%d.png", 10), kArrowAnimationSeconds);
  enterBar_->addSubview(arrowAnimation_);
  // A drawn enter picture carries no word: the bar says it from the table.
  if (isPlaceholder(enterPicture())) {
    auto word = ui::make<ui::Label>(enterImage_->bounds());
    word->setText(platform::localized("Enter"));
    // Half the bar's height, but not below 10: a bar of 30 gives 15, one of 16 gives 10 and not 8.
    word->setFont(ui::Font::boldSystem(std::max(10.0, barH * 0.5)));
    word->setTextColor(ui::Color::whiteColor());
    word->setTextAlignment(ui::TextAlignment::Center);
    word->setIdentifier("enterWord");
    enterImage_->addSubview(word);

    enterBar_->setBorderColor(ui::Color::whiteColor());
    enterBar_->setBorderWidth(1);
  }
  // The whole bar takes the tap, the arrow and the space around it included. It ends in the same
  // enterHandler() as the swipe to the left.
  enterBar_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto me = lock(weak)) me->enterHandler();
  }));
  view()->addSubview(enterBar_);

  const std::string last = lastPicture();
  // The demo buttons are children of the root view, not of lastImageView_. Other languages get
  // only the audio one, so socketDemoButton_ stays null there.
  if (chinese_) {
    // Centred, the socket's above the hub's drawing with room to spare,
    // the audio accessory's below it.
    socketDemoButton_ = overlayButton(ui::Rect(0.325 * w, 0.28 * h, 0.35 * w, 0.07 * h), last,
                                      platform::localized("Socket demo"), &Self::socketDemoHandler);
    socketDemoButton_->setIdentifier("socketDemoButton");
    view()->addSubview(socketDemoButton_);
    audioDemoButton_ = overlayButton(ui::Rect(0.325 * w, 0.73 * h, 0.35 * w, 0.07 * h), last,
                                     platform::localized("Audio demo"), &Self::audioDemoHandler);
  } else {
    audioDemoButton_ = overlayButton(ui::Rect(0.3 * w, 0.7 * h, 0.4 * w, 0.1 * h), last,
                                     platform::localized("Audio demo"), &Self::audioDemoHandler);
  }
  audioDemoButton_->setIdentifier("audioDemoButton");
  view()->addSubview(audioDemoButton_);
}

void LeadViewController::handleSwipes(int direction) {
  // The direction is tested here as well, so a call with any other direction does nothing.
  if (direction == ui::SwipeGestureRecognizer::Left) enterHandler();
}

void LeadViewController::enterHandler() {
  auto self = shared_from_this();  // the stack change below releases this screen
  auto home = ui::Storyboard::instantiate("remote", "remote_home");
  if (auto navigation = navigationControllerPtr()) {
    // The stack is replaced and not pushed onto, so there is no way back from the home screen to
    // the intro pages.
    navigation->setViewControllers({home}, true);
    return;
  }
  // Not inside a stack: the window's root stack takes the home screen, or a
  // new stack of the application's (its bar styled) holding it becomes the
  // root.
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  // The view's own window stands in when there is no key window. With neither there is nowhere to
  // put the home screen, and the call does nothing.
  if (!window) window = view()->window();
  if (!window) return;
  if (auto root = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController())) {
    root->setViewControllers({home}, true);
  } else {
    window->setRootViewController(AppDelegate::makeNavigationController(home));
  }
}

// The type is set before the push, so the page has it by the time it is shown. The socket button
// passes 2 and the audio button 0, the same numbers MVSmartViewController::demoHandler() gets from
// its rows. The event is recorded even when there is no navigation stack to push onto.
void LeadViewController::openDemo(int32_t type, const char* label, const char* eventId) {
  auto page = ui::make<ADViewController>();
  page->setType(type);
  platform::analytics()->event("体验点击", label, eventId);
  if (auto* navigation = navigationController()) navigation->push(page, true);
}

void LeadViewController::socketDemoHandler() { openDemo(2, "新用户引导页面“插座”", "demo_click_guide_socket"); }

void LeadViewController::audioDemoHandler() { openDemo(0, "新用户引导页面“音频配件”", "demo_click_guide_audio"); }
