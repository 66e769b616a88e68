// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/MatchViewController.h"

#include <algorithm>
#include <vector>

#include "app/SharedHelpers.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "finding/FoundRemoteAdder.h"
#include "finding/screens/ConnectRequestTitle.h"
#include "finding/screens/ModelNameAlert.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "model/KeyNames.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "remote/screens/KeyButton.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Font.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// The bar's back arrow, and the gap the title keeps from each of the bar's
// items.
constexpr double kBackArrowWidth = 44;
constexpr double kBarItemGap = 8;
// The plain title and the connect request share this height, and the fitted font is measured
// against it too.
constexpr double kTitleViewHeight = ConnectRequestTitle::kHeight;
constexpr double kTitlePointSize = 17;
// The bar's titles shrink no further either.
constexpr double kSmallestTitlePointSize = 10;
// The connect request keeps a readable size in the narrower title.
constexpr double kConnectRequestPointSize = 15;
constexpr double kKeyLabelHeight = 30;
constexpr double kSlideSeconds = 0.5;
// The spring waits this long before it moves. A first key is in place after 1 + 0.6 = 1.6 seconds;
// one that replaces another needs the 0.5 second slide before that, 2.1 in all.
constexpr double kSpringDelay = 1;
constexpr double kSpringSeconds = 0.6;
constexpr double kSpringDamping = 0.5;
constexpr double kAnswerButtonHeight = 44;
constexpr double kMargin = 20;

// Null once the screen is gone, so each callback tests the result before using it. While held, the
// pointer keeps the screen alive.
std::shared_ptr<MatchViewController> lockMatch(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<MatchViewController>(weak.lock());
}

// Takes the text's key, not its translation, as the lookup is done here. The button starts with an
// empty frame that viewDidLayoutSubviews fills, and gets its action in viewDidLoad. A long
// translation may shrink the title to 0.6 of 17 points, about 10.
std::shared_ptr<ui::Button> makeAnswerButton(const std::string& key, const ui::Color& color,
                                             const std::string& identifier) {
  auto button = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setTitle(platform::localized(key));
  button->setTitleColor(ui::Color::whiteColor());
  button->titleLabel()->setFont(ui::Font::boldSystem(17));
  button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  button->titleLabel()->setMinimumScaleFactor(0.6);
  button->setBackgroundColor(color);
  button->setCornerRadius(6);
  button->setIdentifier(identifier);
  return button;
}

}  // namespace

// The session exists as long as the screen does, so calls that forward to it need no null test.
// Taps go from the screen to the session; the session answers through the MatchSessionListener
// methods, which only draw, ask or navigate.
MatchViewController::MatchViewController() : session_(MatchSession::create()) {}

MatchViewController::~MatchViewController() = default;

void MatchViewController::didMake() {
  ui::ViewController::didMake();
  // shared_from_this needs an owner that doesn't exist yet while the constructor runs, so the
  // session learns of its listener here. Both casts share ownership with the screen's other
  // pointers.
  auto self = std::dynamic_pointer_cast<MatchViewController>(shared_from_this());
  session_->setListener(std::static_pointer_cast<MatchSessionListener>(self));
}

void MatchViewController::setNotAudioRemote(std::shared_ptr<MVRemote> remote) {
  // Works before the view is loaded, since the value goes straight to the session.
  session_->setNotAudioRemote(std::move(remote));
}

double MatchViewController::keyButtonSide() const { return app::isPad() ? 90 : 60; }

// 240 points, less where the bar's items would be covered: the title stays
// centred, so it keeps the room of the wider item, the download button with
// a gap on each side of it, on both sides.
double MatchViewController::titleViewWidth() const {
  // Measures the translated word, so a longer translation narrows the title. The limit of 10000
  // keeps the word on one line.
  const double download = ui::textWidthForFont(ui::Font::system(17), platform::localized("Download"), 10000,
                                               kTitleViewHeight);
  const double room = std::max(kBackArrowWidth, download) + 2 * kBarItemGap;
  // On a 320-point display with a "Download" 75 points wide, the room is 75 + 16 = 91 on each
  // side, which leaves 320 - 182 = 138 for the title. The outer max keeps the title from getting
  // narrower than the help button.
  return std::max(ConnectRequestTitle::kHelpButtonWidth,
                  std::min(ConnectRequestTitle::kWidth, platform::deviceProfile().width - 2 * room));
}

// The search gives no value when even the smallest size doesn't fit; the smallest size is then
// used all the same.
ui::Font MatchViewController::fittedTitleFont(const std::string& text, double width) {
  // Two lines at most, each ending where the language lets a line end.
  return ui::fontForWordsInLines(text, ui::Font::boldSystem(kTitlePointSize), kSmallestTitlePointSize, width,
                                 kTitleViewHeight, 2)
      .value_or(ui::Font::boldSystem(kSmallestTitlePointSize));
}

// Distance from the key's centre to the centre of its name. On a phone the key reaches 30 points
// down and the label 15 up, which leaves a gap of 5; on a pad 100 - 45 - 15 leaves 40. A change to
// the key's side or to the label height has to keep this positive.
double MatchViewController::labelDrop() const { return app::isPad() ? 100 : 50; }

void MatchViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());

  testImageView_ = ui::make<ui::ImageView>(ui::Rect{});
  testImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  testImageView_->setIdentifier("matchTestImage");
  root->addSubview(testImageView_);

  containerView_ = ui::make<ui::View>(ui::Rect{});
  // Keys are parked just beyond the left and right edges; clipping keeps them from being drawn
  // outside the container.
  containerView_->setClipsToBounds(true);
  containerView_->setIdentifier("matchContainer");
  root->addSubview(containerView_);

  btnUsefull_ = makeAnswerButton(platform::textKey("Works"), ui::Color::fromRGB255(76, 175, 80), "matchWorks");
  btnUseless_ =
      makeAnswerButton(platform::textKey("Doesn't work"), ui::Color::fromRGB255(229, 57, 53), "matchNotWorks");
  root->addSubview(btnUsefull_);
  root->addSubview(btnUseless_);
  setView(root);
}

void MatchViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weakSelf();

  // The key button and its name start off screen.
  const double side = keyButtonSide();
  btnTestButton_ = ui::make<remote::KeyButton>(ui::Rect(0, 0, side, side));
  auto title = btnTestButton_->titleLabel();
  title->setAdjustsFontSizeToFitWidth(true);
  // The factor is relative to the font, so dividing makes 8 points the floor whatever the size: a
  // 16-point font gets 0.5.
  title->setMinimumScaleFactor(8.0 / title->font().pointSize);
  title->setHasWrittenMinimum(true);
  title->setCutsAtTailByDesign(true);
  title->setTextAlignment(ui::TextAlignment::Center);
  // A centre left of 0 is also what showKey takes as the sign that no key is on show yet, so the
  // starting x has to stay negative.
  btnTestButton_->setCenter({-10, -10});
  btnTestButton_->setIdentifier("matchKeyButton");
  // The screen owns the button, so the handler holds the screen weakly; a strong pointer would
  // keep both alive for good. The other handlers here follow the same rule.
  btnTestButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockMatch(weak)) self->btnTestHandler();
  });
  containerView_->addSubview(btnTestButton_);

  btnTitleLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, platform::deviceProfile().width, kKeyLabelHeight));
  btnTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
  btnTitleLabel_->setCenter({-10, -10});
  btnTitleLabel_->setIdentifier("matchKeyName");
  containerView_->addSubview(btnTitleLabel_);

  btnUsefull_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockMatch(weak)) self->btnUsefullHandler();
  });
  btnUseless_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockMatch(weak)) self->btnUselessHandler();
  });
  // No key has been tried yet, so there is nothing to answer. This call also reaches
  // updateDownloadItem, which skips the item because it is made only below.
  setAnswerButtonsEnabled(false);

  downloadItem_ = ui::BarButtonItem::withTitle(platform::localized("Download"), [weak](ui::BarButtonItem&) {
    if (auto self = lockMatch(weak)) self->btnDownloadAction();
  });
  navigationItem().setRightBarButtonItem(downloadItem_);
  // The first update that finds the item in place; it sets the item's state from the session.
  updateDownloadItem();
  // Without a usable emitter the empty value selects the red connect request in place of the
  // session's title.
  updateTitle(FoundRemoteAdder::usableEmitter() ? std::optional<std::string>(session_->titleText()) : std::nullopt);
}

void MatchViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  const ui::Rect b = view()->bounds();
  // In a view of 320 by 480 the picture is 96 square and ends at 116, the container runs from 136
  // to 396, and the two buttons are 130 wide at x 20 and x 170.
  const double imageSide = std::min(120.0, b.height() / 5);
  testImageView_->setFrame(ui::Rect((b.width() - imageSide) / 2, kMargin, imageSide, imageSide));
  const double buttonsTop = b.height() - kAnswerButtonHeight - 2 * kMargin;
  const double containerTop = testImageView_->frame().maxY() + kMargin;
  // In a very low view the buttons' top lies above the container's: at height 100 they are 16 and
  // 60. The max turns the negative height into 0.
  containerView_->setFrame(ui::Rect(0, containerTop, b.width(), std::max(0.0, buttonsTop - containerTop)));
  const double buttonWidth = std::max(0.0, (b.width() - 3 * kMargin) / 2);
  btnUseless_->setFrame(ui::Rect(kMargin, buttonsTop, buttonWidth, kAnswerButtonHeight));
  btnUsefull_->setFrame(ui::Rect(2 * kMargin + buttonWidth, buttonsTop, buttonWidth, kAnswerButtonHeight));
}

// ---------------------------------------------------------------- lifecycle

void MatchViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::revealNavigationBar(*this, animated);
  // The display stays lit while the user tries keys, for two minutes at most.
  ui::Application::sharedApplication().setIdleTimerDisabled(true);
  // The closure holds nothing of the screen, so the display may sleep again even if the screen is
  // gone by then. A screen left earlier switches this back in viewDidDisappear.
  app::runOnMainAfterDelay([] { ui::Application::sharedApplication().setIdleTimerDisabled(false); },
                           kIdleTimerSeconds);
}

// Every appearance starts the match anew, also the return from a page
// pushed over this one.
void MatchViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  session_->start();
}

void MatchViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  setSpinnerVisible(false);
}

void MatchViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // Ends what viewDidAppear started, so each appearance has its own run of the match.
  session_->stop();
  ui::Application::sharedApplication().setIdleTimerDisabled(false);
}

// ---------------------------------------------------------------- actions

void MatchViewController::btnTestHandler() { session_->keyPressed(); }

void MatchViewController::btnUsefullHandler() {
  // The session has to take the answer first, since the item's state is read from the session's
  // lastOKRemote.
  session_->keyWorked();
  updateDownloadItem();
}

void MatchViewController::btnUselessHandler() {
  session_->keyFailed();
  updateDownloadItem();
}

void MatchViewController::updateDownloadItem() {
  // "Download" asks about a remote whose key was confirmed as working; with
  // none yet it is drawn disabled (a press would do nothing).
  if (downloadItem_) downloadItem_->setEnabled(session_->lastOKRemote() != nullptr);
}

void MatchViewController::btnDownloadAction() { session_->downloadPressed(); }

void MatchViewController::audioHelpHandler() { demoView_ = showAccessoryDemos(weakSelf()); }

// ---------------------------------------------------------------- drawing

void MatchViewController::setScreenTitle(const std::string& text) { setTitle(text); }

// Switches between the two forms of the title. titleLabel_ and helpButton_ are set only while the
// connect request is on show; the plain label is handed to the navigation item and kept in no
// field.
void MatchViewController::updateTitle(const std::optional<std::string>& text) {
  if (text) {
    titleLabel_.reset();
    helpButton_.reset();
    auto label = ui::make<ui::Label>(ui::Rect(0, 0, titleViewWidth(), kTitleViewHeight));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::whiteColor());
    // A long brand and type take a second line, then a smaller font (as the
    // bar's own titles do) until the whole title fits the two lines with no
    // word broken; only below the smallest size does it end in an ellipsis.
    label->setFont(fittedTitleFont(*text, titleViewWidth()));
    // The same count that fittedTitleFont measures with; the two have to change together, or the
    // chosen size no longer matches the lines drawn.
    label->setNumberOfLines(2);
    label->setText(*text);
    label->setIdentifier("matchTitle");
    navigationItem().setTitleView(label);
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The help button's action holds the screen weakly, since the screen keeps that button in
  // helpButton_.
  auto request = ConnectRequestTitle::make(
      titleViewWidth(),
      [weak] {
        if (auto self = lockMatch(weak)) self->audioHelpHandler();
      },
      kConnectRequestPointSize);
  titleLabel_ = request.label;
  helpButton_ = request.helpButton;
  navigationItem().setTitleView(request.view);
}

void MatchViewController::setAnswerButtonsEnabled(bool enabled) {
  // The session may call before loadView has made the buttons, so an empty pointer is passed over.
  for (const auto& button : {btnUsefull_, btnUseless_}) {
    if (!button) continue;
    button->setEnabled(enabled);
    button->setAlpha(enabled ? 1 : 0.5);
  }
  updateDownloadItem();
}

void MatchViewController::showKey(const std::shared_ptr<MVIrKey>& key, bool animated) {
  // A call without a key, or before viewDidLoad, returns before the count goes up, so a slide
  // under way still ends with its own key.
  if (!btnTestButton_ || !key) return;
  // The answers would otherwise be taken for the new key, which hasn't been tried yet.
  setAnswerButtonsEnabled(false);
  // If key A starts its slide as number 4 and key B is asked for meanwhile as number 5, the end of
  // A's slide compares 4 with 5 and leaves the button alone.
  const int generation = ++keyGeneration_;
  // The first key comes in from the right; a later one first pushes the
  // former key out to the left.
  if (!animated || btnTestButton_->center().x < 0) {
    // With `animated` false only the slide out is left out; the new key still springs in.
    placeKeyOffRight(key);
    springKeyIn();
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto button = btnTestButton_;
  auto label = btnTitleLabel_;
  // Half the key's width left of the edge: a 60-point key is centred at -30, so its right side
  // ends at 0, just out of view.
  const double out = -button->bounds().width() / 2;
  // The first block captures by reference and so has to run before animate returns. The completion
  // runs after this method has ended, hence its own copies of the key and number and its weak hold
  // on the screen.
  ui::Animator::animate(
      kSlideSeconds, 0, ui::AnimationCurve::EaseIn,
      [&] {
        button->setCenter({out, button->center().y});
        label->setCenter({out, label->center().y});
      },
      [weak, key, generation](bool) {
        auto self = lockMatch(weak);
        if (!self || generation != self->keyGeneration_) return;
        self->placeKeyOffRight(key);
        self->springKeyIn();
      });
}

void MatchViewController::placeKeyOffRight(const std::shared_ptr<MVIrKey>& key) {
  // As the candidate's other screens name it, read with its fellow keys.
  const auto names = mvkeynames::RemoteKeyNames::of(session_->curRemote());
  btnTestButton_->configButtonWithKey(key, names);
  const ui::Rect c = containerView_->bounds();
  // In a container 320 wide a 60-point key is centred at 350, so its left side touches the right
  // edge from outside.
  const double x = c.width() + btnTestButton_->bounds().width() / 2;
  const double y = c.height() / 2;
  // The key may have just left on the left side; its jump to the right has to happen unseen and
  // not as a slide across the container.
  ui::Animator::performWithoutAnimation([&] {
    btnTestButton_->setCenter({x, y});
    btnTitleLabel_->setText(names.nameOf(key));
    btnTitleLabel_->setCenter({x, y + labelDrop()});
  });
}

void MatchViewController::springKeyIn() {
  auto button = btnTestButton_;
  auto label = btnTitleLabel_;
  const double middle = containerView_->bounds().width() / 2;
  // Only x changes. The height comes from placeKeyOffRight, which therefore has to run first, and
  // the key and its name move in one block so that they stay together.
  ui::Animator::animateSpring(kSpringSeconds, kSpringDelay, kSpringDamping, 0, [&] {
    button->setCenter({middle, button->center().y});
    label->setCenter({middle, label->center().y});
  });
}

void MatchViewController::showSending() {
  if (!testImageView_) return;
  // A press during the former flash ends that one, so each press shows a flash of its own.
  testImageView_->stopAnimating();
  // One run goes from the sending picture back to the view's own still picture; the repeat count
  // of 1 below keeps it from looping.
  std::vector<ui::Image> frames{ui::Image::named(kSendingImage), testImageView_->image()};
  testImageView_->setAnimationImages(std::move(frames));
  testImageView_->setAnimationDuration(kSendingSeconds);
  testImageView_->setAnimationRepeatCount(1);
  testImageView_->startAnimating();
}

void MatchViewController::setSpinnerVisible(bool visible) {
  // A request made before the view exists is dropped, not kept for later.
  if (!isViewLoaded()) return;
  // A text message or a spinner already fading out doesn't count as one on show, so a show right
  // after a hide still brings a new spinner.
  if (visible) {
    // One spinner at a time.
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(view().get()))
      if (hud->mode() != ui::ProgressHUD::Mode::Text && !hud->isHiding()) return;
    ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    return;
  }
  // Only the spinners: a message on show stays its time.
  ui::ProgressHUD::hideSpinnersForView(view().get(), true);
}

// ---------------------------------------------------------------- moving on

void MatchViewController::handOverToSearch(const std::string& text) {
  auto* navigation = navigationController();
  if (!navigation) return;
  // A screen that wasn't made from a storyboard has no name to pass on and falls back to "remote".
  const std::string storyboard = storyboardName().empty() ? std::string("remote") : storyboardName();
  auto search = ui::Storyboard::instantiate(storyboard, "search_remote");
  if (auto searchScreen = std::dynamic_pointer_cast<SearchRemoteViewController>(search))
    searchScreen->setSearchStr(text);
  std::vector<ui::ViewControllerPtr> stack = navigation->viewControllers();
  if (stack.empty()) {
    stack.push_back(search);
  } else {
    // The top entry is replaced without a search for this screen, so the screen has to be on top
    // when this is called. A stack of root, brands and match becomes root, brands and search.
    stack.back() = search;
  }
  // The stack may have been the last owner of this screen, so no member is used after this call.
  navigation->setViewControllers(std::move(stack), false);
}

void MatchViewController::askAllKeysWork() {
  auto alert = ui::AlertController::create("", platform::localized("All keys work?"));
  // "No" has no handler: the alert just closes and the session isn't told.
  alert->addAction(ui::AlertAction::create(platform::localized("No"), ui::AlertAction::Style::Cancel));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  alert->addAction(
      ui::AlertAction::create(platform::localized("Yes"), ui::AlertAction::Style::Default, [weak](ui::AlertAction&) {
        auto self = lockMatch(weak);
        if (!self) return;
        // The question goes and the spinner is in before the download
        // starts: the built-in code database answers inside the request,
        // holding the window until the remote is there. A screen left in
        // the meantime downloads nothing.
        self->setSpinnerVisible(true);
        app::runOnMainAfterDelay(
            [weak] {
              // Locked anew because the screen may go away during the delay; holding the outer
              // `self` instead would keep a closed screen alive until then.
              auto self = lockMatch(weak);
              if (self && self->isAppeared()) self->session_->allKeysWorkAnswered(true);
            },
            ui::ProgressHUD::kFadeDuration);
      }));
  alert->present(this, true);
}

// The field offers "001", the name stored for one left empty.
void MatchViewController::askModelName(const std::string& /*offered*/) {
  // The name goes straight to the session, so the closure needs no hold on the screen. It is weak,
  // and a name entered after the session has gone is dropped.
  std::weak_ptr<MatchSession> weak = session_;
  finding::presentModelNameAlert(this, [weak](const std::string& text) {
    if (auto session = weak.lock()) session->modelNameEntered(text);
  });
}

void MatchViewController::showToast(const std::string& text, double seconds) {
  // Without a loaded view there is nothing to show the message over, so it is dropped.
  if (isViewLoaded()) ui::showToast(text, view().get(), seconds);
}

void MatchViewController::returnToRoot() {
  // A screen outside a navigation stack has no root to return to and stays as it is.
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
}
