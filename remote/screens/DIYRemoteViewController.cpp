// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DIYRemoteViewController.h"

#include <algorithm>

#include "app/SharedHelpers.h"
#include "irengine/MVLocalIrDb.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/PluralText.h"
#include "platform/ProjectConstants.h"
#include "platform/Strings.h"
#include "remote/screens/DiyMainCell.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/LearningImageNames.h"
#include "store/MVDataManager.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Outcome = remote::DIYLearningModel::Outcome;

// Runs the screen on which a remote's keys are learned from received infrared signals.
// DIYLearningModel holds the keys, the chosen key and the last signal; DIYLearnCycle drives the
// waiting and calls back here to show popups. A received signal goes to the model, then the user
// picks a key and perhaps a state or temperature, and apply() shows the outcome and redraws the
// table. Done hands the keys to the finishing screen. The model must be entered in viewDidLoad()
// before the cycle and the subviews are made, since both use it.
const ui::Color kBackground = ui::Color::fromRGB255(236, 240, 241);
const ui::Color kButtonColor = ui::Color::fromRGB255(52, 152, 219);
// The column headers: 17 points, one line down to 13, else two lines down to 11.
constexpr double kHeaderSize = 17;
constexpr double kHeaderOneLineSize = 13;
constexpr double kHeaderMinimumSize = 11;
constexpr double kHeaderPadding = 2;
constexpr double kWaitLabelSize = 15;
constexpr double kProtocolSize = 13;
constexpr double kTestSize = 15;
constexpr double kShopLinkSize = 15;
// The strip at the bottom of the waiting popup: the pictures end this far above the lower edge and
// the label fills the rest.
constexpr double kWaitImageBottom = 25;
// Height of the captions under both halves of the received-signal popup, taken off the height of
// the pictures above them.
constexpr double kCaptionHeight = 20;
// Said when a wait for a signal ends without one.
constexpr const char* kNoSignalText = "No infrared signal was received. Press \"Start Learning\" to try again.";
constexpr double kNoSignalToastSeconds = 3;

std::string tr(const std::string& key) { return platform::localized(key); }

// The first "%d" or "%@" of a format filled with `value`.
std::string fill(const std::string& format, const std::string& value) {
  // "%d" is searched for through the whole format before "%@" is tried, and only one marker is
  // replaced. Both are two characters long, hence at + 2: "%@..." is found at 0 and gives the
  // value followed by "...". A format with neither marker comes back unchanged.
  for (const char* marker : {"%d", "%@"}) {
    const auto at = format.find(marker);
    if (at != std::string::npos) return format.substr(0, at) + value + format.substr(at + 2);
  }
  return format;
}

std::shared_ptr<ui::Button> bottomButton(const std::string& title, const char* identifier) {
  auto b = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  b->setTitle(title);
  b->setTitleColor(ui::Color::whiteColor());
  b->setBackgroundColor(kButtonColor);
  b->setIdentifier(identifier);
  return b;
}

}  // namespace

// The table of learned keys: one section per key, its key row and, when
// open, one row per code.
class DIYRemoteViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Keeps a plain reference to the controller that creates it, so it must not be called once that
  // controller is gone. It holds no data of its own: counts and selection go straight to the
  // learning model, and the cells are built by the controller.
  explicit Source(DIYRemoteViewController& owner) : owner_(owner) {}
  int numberOfSections(ui::TableView&) override { return owner_.learning_->numberOfSections(); }
  int numberOfRows(ui::TableView&, int section) override { return owner_.learning_->numberOfRows(section); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
    return owner_.cellForRow(table, indexPath);
  }
  void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override {
    // The model decides whether the tap changed what is listed; the table is reloaded only then,
    // as the number of rows in a section may differ afterwards.
    if (owner_.learning_->selectRow(indexPath.section, indexPath.row)) table.reloadData();
  }

 private:
  DIYRemoteViewController& owner_;
};

// Passing *this to Source is fine during construction because Source only stores the reference.
// Whatever needs self() has to wait until a shared pointer owns the controller, which is why the
// learn cycle is made in viewDidLoad().
DIYRemoteViewController::DIYRemoteViewController()
    : learning_(std::make_shared<remote::DIYLearningModel>()), source_(std::make_shared<Source>(*this)) {}

DIYRemoteViewController::~DIYRemoteViewController() {
  // The key picker is created on first use, so there may be none to close.
  if (keySelectHelper_) keySelectHelper_->dismiss();
}

// Relies on shared_from_this(), so the controller must already be owned by a shared pointer; it
// can't be used in the constructor or the destructor.
std::shared_ptr<DIYRemoteViewController> DIYRemoteViewController::self() {
  return std::static_pointer_cast<DIYRemoteViewController>(shared_from_this());
}

// The learning model's remote comes first; template_ answers only while the learning model has
// none, for instance before viewDidLoad() has entered it.
std::shared_ptr<MVRemoteModel> DIYRemoteViewController::model() const {
  return learning_->model() ? learning_->model() : template_;
}

// The side margins are given for a screen 320 wide and grow with the real width, so the body keeps
// a fixed share of it: 87.5 % on a phone, 62.5 % on a pad. A phone 320 wide gives 320 - 40 = 280;
// a pad 768 wide gives 768 - 288 = 480.
double DIYRemoteViewController::popupBodyWidth() {
  const double s = platform::deviceProfile().width;
  const double m = app::isPad() ? 60 : 20;
  return s - 2 * s * m / 320;
}

// Languages 0 and 1 get the Chinese shop address; every other number, negative ones included, gets
// the international one.
std::string DIYRemoteViewController::shopUrl(int32_t lang) {
  return std::string(lang == 0 || lang == 1 ? project::kAccessoryShopUrlChina
                                            : project::kAccessoryShopUrlInternational);
}

// ------------------------------------------------------------------ entry and lifetime

void DIYRemoteViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(kBackground);
}

void DIYRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Learning your remote"));
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  // isNewRemote_ and template_ must be set before the view loads, as they are read here to choose
  // how the learning model starts. initSubViews() then takes the machine type and the remote's
  // name from the model, so this step can't move below it.
  if (isNewRemote_) {
    learning_->enterNewRemote(template_);
  } else {
    learning_->enterEdit();
  }
  // The cycle gets this screen as a weak pointer: the screen owns the cycle, and a strong pointer
  // back would keep both alive for good. The model is shared between the two.
  cycle_ = std::make_shared<remote::DIYLearnCycle>(std::weak_ptr<remote::DIYLearnCycleView>(self()), learning_);
  initSubViews();
}

// Builds the views once, without frames; the closing call of viewDidLayoutSubviews() places them.
// The picture and the name are read here only, so a later change of the remote does not show in
// them.
void DIYRemoteViewController::initSubViews() {
  auto store = MVDataManager::sharedManager();
  machineImageView_ = ui::make<ui::ImageView>();
  machineImageView_->setImage(ui::Image::named(store->getMachineImageByType(learning_->machineType())));
  machineImageView_->setIdentifier("machineImage");
  view()->addSubview(machineImageView_);
  modelNameLabel_ = ui::make<ui::Label>();
  modelNameLabel_->setText(learning_->model() ? learning_->model()->localeName() : std::string());
  view()->addSubview(modelNameLabel_);

  headerView_ = ui::make<ui::View>();
  for (const char* title : {platform::textKey("Key"), platform::textKey("Note"), platform::textKey("Signal Count"),
                            platform::textKey("Signal Quality")}) {
    auto label = ui::make<ui::Label>();
    label->setText(tr(title));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBorderWidth(1);
    label->setBorderColor(ui::Color::lightGrayColor());
    label->setBackgroundColor(kBackground);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(kHeaderMinimumSize);
    label->setCutsAtTailByDesign(true);
    headerView_->addSubview(label);
    // The order in which the labels are added is the order of the columns, since the layout places
    // label i at i quarters of the width.
    headerLabels_.push_back(label);
  }
  view()->addSubview(headerView_);

  tableView_ = ui::make<ui::TableView>();
  tableView_->setRowHeight(kRowHeight);
  tableView_->setTableFooterView(ui::make<ui::View>());
  tableView_->registerCell(DiyMainCell::kReuseIdentifier, [] { return ui::make<DiyMainCell>(); });
  tableView_->registerCell(DiyDetailCell::kReuseIdentifier, [] { return ui::make<DiyDetailCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  view()->addSubview(tableView_);

  // The buttons are held by the controller and hold these handlers, so the handlers capture a weak
  // pointer; a strong one would form a cycle. If the controller is gone when a press arrives,
  // nothing happens.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  doneButton_ = bottomButton(platform::localized("Done"), "done");
  doneButton_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock())) s->finishDIYAction();
  });
  view()->addSubview(doneButton_);
  startDiyBtn_ = bottomButton(platform::localized("Start Learning"), "startLearning");
  startDiyBtn_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock())) s->startDIYAction();
  });
  view()->addSubview(startDiyBtn_);
  viewDidLayoutSubviews();
}

// The kit puts the view under the navigation bar and draws no status strip,
// so the picture sits 10 from the view's top.
void DIYRemoteViewController::viewDidLayoutSubviews() {
  // Layout may be asked for before initSubViews() has run; a missing table means the views framed
  // below have not been made yet.
  if (!tableView_) return;
  const ui::Rect b = view()->bounds();
  const double w = b.width();
  machineImageView_->setFrame(ui::Rect(kMargin, kMargin, kPictureSide, kPictureSide));
  const double nameLeft = kMargin + kPictureSide + kMargin;
  modelNameLabel_->setFrame(ui::Rect(nameLeft, kMargin, std::max(0.0, w - nameLeft - kMargin), kPictureSide));
  const double headerTop = kMargin + kPictureSide + kMargin;
  headerView_->setFrame(ui::Rect(0, headerTop, w, kHeaderHeight));
  for (size_t i = 0; i < headerLabels_.size(); ++i) {
    headerLabels_[i]->setFrame(ui::Rect(w / 4 * static_cast<double>(i), 0, w / 4, kHeaderHeight));
    // A header one line holds only at a small size takes two lines.
    const ui::Font font = ui::Font::system(kHeaderSize);
    // Each column is a quarter of the view, less the padding on both sides: a view 320 wide leaves
    // 80 - 4 = 76 for the words. The two-line attempt is made only when the one-line attempt
    // reports that the words don't fit.
    const double width = std::max(0.0, w / 4 - 2 * kHeaderPadding);
    if (!ui::fitWordsInLines(*headerLabels_[i], font, kHeaderOneLineSize, width, kHeaderHeight, 1))
      ui::fitWordsInLines(*headerLabels_[i], font, kHeaderMinimumSize, width, kHeaderHeight, 2);
  }
  const double tableTop = headerTop + kHeaderHeight;
  // The table takes what is left between the headers and the band kept for the buttons; on a very
  // low view the height stops at 0 instead of turning negative.
  tableView_->setFrame(ui::Rect(0, tableTop, w, std::max(0.0, b.height() - kBottomBand - tableTop)));
  // Three margins are taken off: left, between the buttons and right. With a margin of 10 and a
  // width of 320 each button is 145 wide, the first starting at 10 and the second at 165, which
  // leaves 10 on the right.
  const double buttonWidth = std::max(0.0, (w - 3 * kMargin) / 2);
  const double buttonTop = b.height() - kMargin - kButtonHeight;
  doneButton_->setFrame(ui::Rect(kMargin, buttonTop, buttonWidth, kButtonHeight));
  startDiyBtn_->setFrame(ui::Rect(2 * kMargin + buttonWidth, buttonTop, buttonWidth, kButtonHeight));
}

void DIYRemoteViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::Application::sharedApplication().setIdleTimerDisabled(true);
  // Keeps the display awake for kIdleTimerMs at most after the screen appears. The delayed task
  // captures nothing, so it may run after this controller is gone; leaving the screen turns the
  // idle timer back on as well.
  platform::mainQueue().after(kIdleTimerMs, [] { ui::Application::sharedApplication().setIdleTimerDisabled(false); });
  if (cycle_) cycle_->screenAppeared();
  if (held_) {
    // Back from the finishing screen: the keys are listed as handed on, so
    // that a Done stores every one of them again.
    learning_->reappear(std::move(held_->learned), std::move(held_->layout));
    // The lists were moved out above, so held_ is emptied at once; otherwise a later appearance
    // would put back the moved-from lists.
    held_.reset();
    if (tableView_) tableView_->reloadData();
  }
}

// Every list is emptied, also when the finishing screen is pushed on top
// (it keeps the list it was handed; the lists come back with this screen),
// and a running learn is stopped. Left
// for good (back, Escape) the edited remote gets its codes back: only the
// finishing screen's Done keeps what was changed here.
void DIYRemoteViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The order matters: the snapshot is restored, or the lists are copied into held_, before
  // learning_->disappear() empties them. Only a screen that stays in the navigation stack fills
  // held_, and viewWillAppear() takes it from there. A model without a snapshot has nothing to
  // restore.
  if (isMovingFromParentViewController()) {
    if (learning_->editSnapshot()) learning_->editSnapshot()->restore();
    held_.reset();
  } else {
    held_ = Held{learning_->diyKeys(), learning_->layoutKeys()};
  }
  ui::Application::sharedApplication().setIdleTimerDisabled(false);
  learning_->disappear();
  if (cycle_) cycle_->stop();
  if (tableView_) tableView_->reloadData();
}

// ------------------------------------------------------------------ learning

void DIYRemoteViewController::startDIYAction() {
  if (cycle_) cycle_->start();
}

// Shows the animated pictures with a label below and a single Cancel button. On a phone 320 wide
// the body is 280 by 168, so with a margin of 10 the pictures get 133 in height, from 10 to 143,
// and the label the last 25.
void DIYRemoteViewController::showWaitingPopup() {
  const double w = popupBodyWidth();
  const double h = w * (app::isPad() ? 0.5 : 0.6);
  auto body = ui::make<ui::View>(ui::Rect(0, 0, w, h));
  auto frames = ui::make<ui::ImageView>(
      ui::Rect(kMargin, kMargin, std::max(0.0, w - 2 * kMargin), std::max(0.0, h - kMargin - kWaitImageBottom)));
  namespace img = remote::learning_images;
  frames->setAnimationImages(
      {ui::Image::named(img::kWaitFrame1), ui::Image::named(img::kWaitFrame2), ui::Image::named(img::kWaitFrame3)});
  frames->setAnimationDuration(kWaitAnimationSeconds);
  frames->setAnimationRepeatCount(0);
  frames->setContentMode(ui::ContentMode::ScaleAspectFit);
  frames->setIdentifier("waitFrames");
  frames->startAnimating();
  body->addSubview(frames);
  auto label = ui::make<ui::Label>(ui::Rect(0, h - kWaitImageBottom, w, kWaitImageBottom));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::system(kWaitLabelSize));
  label->setText(fill("%@...", platform::localized("Waiting for signal")));
  label->setIdentifier("waitLabel");
  body->addSubview(label);

  auto popup = ui::make<ui::JSPopupView>();
  popup->setCustomTitle(platform::localized("Receive infrared signals"));
  popup->setButtonTitles(std::vector<std::string>{platform::localized("Cancel")});
  popup->setCustomView(body);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Cancel is the only button, so the index isn't looked at; the press is passed to the cycle,
  // which has to end its wait.
  popup->setBtnClickedHandler([weak](ui::JSPopupView&, long) {
    if (auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock()); s && s->cycle_)
      s->cycle_->cancelByUser();
  });
  // Kept so that dismissPopupWithoutAnimation() can close it later. The received-signal popup is
  // stored in the same field, so that method acts on whichever of the two was shown last; the
  // popup about the missing emitter has its own field and stays untouched.
  popupView_ = popup;
  popup->show();
}

void DIYRemoteViewController::dismissPopupWithoutAnimation() {
  if (!popupView_) return;
  popupView_->setEnableAnimate(false);
  popupView_->dismiss();
}

void DIYRemoteViewController::showLearnTimedOut() {
  ui::showToast(tr(kNoSignalText), view().get(), kNoSignalToastSeconds);
}

// Stacks a text and a link to the accessory shop. The text is measured first because its height,
// which depends on the translation, decides where the link starts.
void DIYRemoteViewController::showNoEmitterPopup() {
  const double w = popupBodyWidth();
  const double h = w * (app::isPad() ? 0.3 : 0.6);
  auto body = ui::make<ui::View>(ui::Rect(0, 0, w, h));
  const double inner = std::max(0.0, w - 2 * kMargin);
  auto label = ui::make<ui::Label>();
  label->setNumberOfLines(0);
  label->setText(platform::localized(
      "Sorry, Morvek failed to reach the learning interface of the mobile, please buy WexoRemote accessory to learn."));
  label->setIdentifier("noEmitterText");
  const double labelHeight = label->sizeThatFits(ui::Size{inner, h}).height;
  label->setFrame(ui::Rect(kMargin, kMargin, inner, labelHeight));
  body->addSubview(label);

  auto link = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  const std::string url = shopUrl(MVDataManager::sharedManager()->curLang());
  link->setTitle(url);
  link->setTitleColor(ui::Color::blueColor());
  link->titleLabel()->setFont(ui::Font::system(kShopLinkSize));
  link->titleLabel()->setNumberOfLines(0);
  link->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  link->setIdentifier("shopLink");
  const ui::Font linkFont = ui::Font::system(kShopLinkSize);
  const double lineHeight = linkFont.lineHeight();
  // The address may wrap, so the link is as high as its wrapped lines, and at least one line high
  // even if wrapping yields none.
  const double linkHeight =
      std::max(1.0, static_cast<double>(ui::wrapText(url, linkFont, inner).size())) * lineHeight;
  link->setFrame(ui::Rect(kMargin, kMargin + labelHeight + kMargin, inner, linkHeight));
  // The title's frame, fitted font and drawn lines are read just below and are settled only by a
  // layout pass, so it is forced here.
  link->layoutIfNeeded();
  // Underlined: a line in the link's colour under each line its title draws.
  const auto title = link->titleLabel();
  const auto lines = title->drawnLines();
  const ui::Font drawn = title->fittedFont();
  const ui::Rect tf = title->frame();
  // The lines are centred in the title's height, so half of the unused height lies above the first
  // one: two lines of 18 in a title 40 high start 2 below its top. Each underline then sits 1
  // below the baseline of its line, which is the line's top plus the ascender.
  const double top = tf.minY() + (tf.height() - static_cast<double>(lines.size()) * drawn.lineHeight()) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An underline is as wide as its own line of text, but not wider than the title, and is
    // centred like the text.
    const double width = std::min(ui::textWidth(lines[i], drawn), tf.width());
    auto underline = ui::make<ui::View>(ui::Rect(tf.minX() + (tf.width() - width) / 2,
                                                 top + static_cast<double>(i) * drawn.lineHeight() + drawn.ascender() + 1,
                                                 width, 1));
    underline->setBackgroundColor(ui::Color::blueColor());
    // The underlines lie on top of the link and must not take the touches meant for it.
    underline->setUserInteractionEnabled(false);
    underline->setIdentifier("shopLinkUnderline");
    link->addSubview(underline);
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  link->addTarget(ui::control_event::TouchDown, [weak](ui::Control& c) {
    auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock());
    auto* b = dynamic_cast<ui::Button*>(&c);
    if (s && b) s->openBuyUrl(*b);
  });
  body->addSubview(link);
  shopButton_ = link;

  auto popup = ui::make<ui::JSPopupView>();
  popup->setCustomTitle(platform::localized("Prompt"));
  popup->setButtonTitles(std::vector<std::string>{platform::localized("OK")});
  popup->setCustomView(body);
  noEmitterPopup_ = popup;
  popup->show();
}

// The address is read from the button's normal title, so that title has to stay the bare address,
// without added words.
void DIYRemoteViewController::openBuyUrl(ui::Button& button) {
  ui::openInBrowser(button.titleForState(ui::control_state::Normal));
}

void DIYRemoteViewController::showReceivedSignal(const std::shared_ptr<MVIrData>& data) {
  // The signal is given to the model before the popup is built, because the buttons don't carry
  // it: the test reads it back from the model, and attaching it to a key goes through the model
  // too.
  learning_->receive(data);
  const double w = popupBodyWidth();
  const double h = w * 0.3;
  const double half = w / 2;
  const double pictureHeight = std::max(0.0, h - kCaptionHeight);
  auto body = ui::make<ui::View>(ui::Rect(0, 0, w, h));

  auto quality = ui::make<ui::ImageView>(ui::Rect(0, 0, half, pictureHeight));
  quality->setContentMode(ui::ContentMode::ScaleAspectFit);
  namespace img = remote::learning_images;
  // Quality 0 shows the good picture, 1 the warning and any other value the error picture. Without
  // data the value is taken as 2, so the error picture appears.
  const int q = data ? data->_quality : 2;
  quality->setImage(ui::Image::named(q == 0 ? img::kReceivedOk : q == 1 ? img::kReceivedWarning : img::kReceivedError));
  quality->setIdentifier("receivedQuality");
  body->addSubview(quality);

  auto irDb = MVLocalIrDb::getIrDb();
  // With no database or no data the name stays empty, and the caption shows just its fixed words.
  const std::string name = irDb && data ? irDb->getIRPName(data->_data, learning_->machineType()) : std::string();
  auto protocol = ui::make<ui::Label>(ui::Rect(0, pictureHeight, half, kCaptionHeight));
  protocol->setTextAlignment(ui::TextAlignment::Center);
  protocol->setTextColor(ui::Color::lightGrayColor());
  protocol->setFont(ui::Font::system(kProtocolSize));
  protocol->setText(platform::format(platform::localized("Protocol:%@"), {name}));
  protocol->setIdentifier("protocolLabel");
  body->addSubview(protocol);

  // The test button is the largest square that fits the right half, centred across it. With a body
  // 280 wide the half is 140 and the picture 84 - 20 = 64 high, so the square is 64 wide and
  // starts at 140 + 38 = 178.
  const double side = std::min(pictureHeight, half);
  auto test = ui::make<ui::Button>(ui::Rect(half + (half - side) / 2, 0, side, side), ui::Button::Type::Custom);
  test->setImage(ui::Image::named(img::kTestOn));
  test->setImage(ui::Image::named(img::kTestOff), ui::control_state::Highlighted);
  test->setIdentifier("testSignal");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  test->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock())) s->btnTestHandler();
  });
  body->addSubview(test);
  testButton_ = test;
  auto testLabel = ui::make<ui::Label>(ui::Rect(half, pictureHeight, half, kCaptionHeight));
  testLabel->setTextAlignment(ui::TextAlignment::Center);
  testLabel->setFont(ui::Font::system(kTestSize));
  testLabel->setText(platform::localized("Test"));
  body->addSubview(testLabel);

  auto popup = ui::make<ui::JSPopupView>();
  popup->setCustomTitle(platform::localized("Infrared signal detected"));
  popup->setButtonTitles(std::vector<std::string>{platform::localized("Config signal"), platform::localized("Cancel")});
  popup->setCustomView(body);
  popup->setBtnClickedHandler([weak](ui::JSPopupView&, long index) {
    // Button 0 is the first title in the list above, which goes on to choosing a key; the order of
    // the titles must match this test.
    if (index != 0) return;
    if (auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock())) s->showConfigSiginalDialog();
  });
  popupView_ = popup;
  popup->show();
}

void DIYRemoteViewController::btnTestHandler() {
  if (!learning_->lastInfrared()) return;
  MVDataManager::sharedManager()->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{learning_->lastInfrared()});
}

// ------------------------------------------------------------------ choosing the key

void DIYRemoteViewController::showConfigSiginalDialog() {
  // The machine's keys are loaded only when the model has no list, while the shown keys are
  // updated at every opening, as learning changes them. The picker itself is made once and reused,
  // so its delegate and handler are set only the first time.
  if (!learning_->allKeyList()) learning_->loadMachineKeys();
  learning_->updateDIYShowKeys();
  if (!keySelectHelper_) {
    keySelectHelper_ = std::make_unique<RemoteIrKeySelectHelper>();
    keySelectHelper_->tableView()->setDelegate(self());
    keySelectHelper_->tableView()->setHighlightKeyWithId(true);
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    keySelectHelper_->popupView()->setBtnClickedHandler([weak](ui::JSPopupView&, long index) {
      auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock());
      if (!s) return;
      // Button 0 attaches the signal to the chosen key and shows the outcome; any other button
      // drops the choice, so that it isn't carried over to the next opening.
      if (index == 0) {
        s->apply(s->learning_->addKeyInfrared());
      } else {
        s->learning_->setConfigSelectedKey(nullptr);
      }
    });
  }
  keySelectHelper_->showKeyList(learning_->allKeyList().value_or(remote::DIYLearningModel::KeyList{}));
}

void DIYRemoteViewController::keyTableViewDidSelectKey(const std::shared_ptr<MVIrKey>& key, ui::IndexPath) {
  // The choice is stored first, even when it is null, because the name prompt, the state list and
  // the temperature wheel that may follow all act on the model's chosen key. A custom key asks for
  // a name and then still passes the state check below.
  learning_->setConfigSelectedKey(key);
  if (!key) return;
  if (key->isCustomKey()) {
    auto prompt = ui::AlertView::create(platform::localized("Enter the key name"), "", self(),
                                        platform::localized("Cancel"), {platform::localized("OK")});
    prompt->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
    if (auto field = prompt->textFieldAtIndex(0)) field->setReturnKeyType(ui::TextField::ReturnKey::Done);
    prompt->setTag(remote::DIYLearningModel::kTagName);
    prompt->show();
  }
  if (!learning_->opensStatePicker(key->_keyType)) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  std::vector<std::string> rows;
  // Only the shown text is translated. The list picker reports an index and the model takes that
  // index, so the rows must stay in the order stateRows() gave them.
  for (const auto& row : learning_->stateRows(key->_keyType)) rows.push_back(tr(row));
  if (!rows.empty()) {
    ui::HQActionSheetStringPicker::showWithTitle(
        std::nullopt, rows, 0, platform::localized("OK"), platform::localized("Cancel"),
        [weak](ui::HQActionSheetStringPicker&, long index, std::optional<std::string>) {
          auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock());
          if (!s) return;
          s->apply(s->learning_->addStateRecord(index));
          if (s->keySelectHelper_) s->keySelectHelper_->dismiss();
        },
        nullptr);
    return;
  }
  // A temperature key: the wheel opens from the chosen row, on the rows
  // picked last, once the key picker is closed.
  ui::ViewPtr origin = keySelectHelper_ ? keySelectHelper_->tableView()->selectedCell() : nullptr;
  if (keySelectHelper_) keySelectHelper_->dismiss();
  // The two start rows follow the wheel's columns: temperature first, then its kind. The picker
  // methods further down use the same numbering, 0 and 1.
  ui::HQActionSheetCustomPicker::showPickerWithTitle(
      std::nullopt, self(), std::vector<long>{learning_->temperaturesIndex(), learning_->temperatureTypeIndex()},
      platform::localized("OK"), platform::localized("Cancel"), origin);
}

// Answers every question this screen asks, told apart by the tag set when the question was shown.
// The name prompt passes its text on, empty if there is no field, and reloads nothing; the others
// reload the table only when the model reports a change.
void DIYRemoteViewController::alertView(ui::AlertView& alert, int buttonIndex) {
  if (alert.tag() == remote::DIYLearningModel::kTagName) {
    auto field = alert.textFieldAtIndex(0);
    learning_->answerNamePrompt(buttonIndex, field ? field->text() : std::string());
    return;
  }
  if (learning_->answer(alert.tag(), buttonIndex) && tableView_) tableView_->reloadData();
}

// Turns the result of attaching a signal into a toast, a question or nothing. afterAttach() runs
// in every case, also after a question, whose answer comes back through alertView().
void DIYRemoteViewController::apply(Outcome outcome) {
  switch (outcome) {
    case Outcome::Replaced:
      ui::showToast(platform::localized("The learned signal has been replaced"), view().get(), kToastSeconds);
      break;
    case Outcome::AskReplaceOrAdd:
    case Outcome::AskReplaceAll: {
      const bool one = outcome == Outcome::AskReplaceOrAdd;
      auto question = ui::AlertView::create(
          platform::localized("Prompt"),
          one ? platform::localized("The key already contains the signal")
              : platform::localized("Replace existing key?")

              ,
          self(), "",
          one ? std::vector<std::string>{platform::localized("Replace"), platform::localized("Add")}
              : std::vector<std::string>{platform::localized("OK"), platform::localized("Cancel")});
      // The tag must match the buttons offered, because the model reads the button index according
      // to it.
      question->setTag(one ? remote::DIYLearningModel::kTagReplaceOrAdd : remote::DIYLearningModel::kTagReplaceAll);
      question->show();
      break;
    }
    default:
      break;
  }
  afterAttach();
}

void DIYRemoteViewController::afterAttach() {
  // The start button changes its words once the model moves on to a next key. The title is
  // compared first, so it isn't set again after each further key.
  if (learning_->learningNextKey() && startDiyBtn_) {
    const std::string next = platform::localized("Learning next key");
    if (startDiyBtn_->currentTitle() != next) startDiyBtn_->setTitle(next);
  }
  if (tableView_) tableView_->reloadData();
}

// ---- the temperature wheel

int DIYRemoteViewController::numberOfComponents(ui::PickerView&) { return 2; }

int DIYRemoteViewController::numberOfRows(ui::PickerView&, int component) {
  // Column 0 lists the temperatures and column 1 their kinds; any other column has no rows.
  if (component == 0) return static_cast<int>(learning_->temperatures().size());
  if (component == 1) return static_cast<int>(learning_->temperatureType().size());
  return 0;
}

double DIYRemoteViewController::widthForComponent(ui::PickerView&, int component) {
  return component == 0 ? kTemperatureColumnWidth : component == 1 ? kKindColumnWidth : 0;
}

std::string DIYRemoteViewController::titleForRow(ui::PickerView&, int row, int component) {
  const auto& rows = component == 0 ? learning_->temperatures() : learning_->temperatureType();
  // A column other than 0 picks the kinds list above, so this check must stay ahead of the read:
  // it turns away unknown columns as well as rows outside the list. Kinds are translated,
  // temperatures are shown as stored.
  if ((component != 0 && component != 1) || row < 0 || row >= static_cast<int>(rows.size())) return {};
  return component == 1 ? tr(rows[static_cast<size_t>(row)]) : rows[static_cast<size_t>(row)];
}

void DIYRemoteViewController::didSelectRow(ui::PickerView&, int row, int component) {
  learning_->pickTemperatureRow(row, component);
}

// Picked rows already reached the model through didSelectRow(), and untouched columns keep the
// model's own start rows, so nothing has to be read from the picker.
void DIYRemoteViewController::actionSheetPickerDidSucceed(ui::HQActionSheetCustomPicker&, const ui::ViewPtr&) {
  apply(learning_->addTemperatureRecord());
}

// ------------------------------------------------------------------ the table

ui::TableViewCellPtr DIYRemoteViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
  // A section is an index into the learned keys. Row 0 is the key itself and the rows after it are
  // its codes; a section outside the list gives no cell.
  const auto& keys = learning_->diyKeys();
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(keys.size())) return nullptr;
  const auto& key = keys[static_cast<size_t>(indexPath.section)];
  const auto codes = remote::DIYLearningModel::codesOf(key);
  if (indexPath.row == 0) {
    auto cell = std::dynamic_pointer_cast<DiyMainCell>(table.dequeueReusableCell(DiyMainCell::kReuseIdentifier));
    if (!cell) return nullptr;
    auto store = MVDataManager::sharedManager();
    cell->keyImageBtn()->setBackgroundImage(ui::Image::named(store->getKeyImage(key->_keyType)));
    // Names are worked out for the whole list at once and kept until the list differs, so that
    // scrolling doesn't repeat the work for each row.
    if (!keyNames_.holds(keys)) keyNames_ = mvkeynames::RemoteKeyNames(keys);
    const std::string name = keyNames_.nameOf(key);
    // A custom key carries its name on the button, other keys only in the note. Cells are reused,
    // so the empty text has to be set too, or the name of an earlier key would remain; the count
    // label below works the same way.
    cell->setKeyTitle(key->isCustomKey() ? name : std::string());
    cell->setNote(name);
    cell->siginalCountLabel()->setText(codes.empty() ? platform::localized("0-codes") : std::string());
    cell->withDetail(indexPath.section == learning_->openSectionIndex());
    cell->setQualityImage(remote::DIYLearningModel::worstQuality(key));
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<DiyDetailCell>(table.dequeueReusableCell(DiyDetailCell::kReuseIdentifier));
  if (!cell) return nullptr;
  // The key row comes first, so row 1 shows codes[0] and row 3 shows codes[2].
  const size_t n = static_cast<size_t>(indexPath.row - 1);
  if (n < codes.size() && codes[n]) {
    const auto& code = codes[n];
    // A code without a value counts as length 0.
    const size_t length = code->_infraredValue ? code->_infraredValue->size() : 0;
    cell->siginalLengthLabel()->setText(platform::format(platform::localized("%1$@ length %2$@"),
                                                         {code->functionDescription(), std::to_string(length)}));
    cell->setSiginalImage(code->_quality);
  }
  cell->setDelegate(self());
  return cell;
}

// The cell reports only itself, so its place is looked up in the table; a cell no longer in the
// table is ignored. The row is passed on as the table counts it, key row included, and only the
// section concerned is redrawn when the model confirms the removal.
void DIYRemoteViewController::diyDetailCellSiginalDidRemove(DiyDetailCell& cell) {
  if (!tableView_) return;
  const auto indexPath = tableView_->indexPathForCell(&cell);
  if (!indexPath) return;
  if (learning_->removeCode(indexPath->section, indexPath->row)) tableView_->reloadSections({indexPath->section});
}

// ------------------------------------------------------------------ finishing

void DIYRemoteViewController::finishDIYAction() {
  // The pending choice is cleared before the check, so it is gone even when the toast below keeps
  // the user on this screen.
  learning_->clearChosenKeyAndList();
  if (learning_->diyKeys().empty()) {
    ui::showToast(platform::localized("At least learning one key"), view().get(), kToastSeconds);
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::JSPopupView::showWithTitle(
      platform::localized("Prompt"),
      platform::pluralText(platform::textKey("Finished %d group signals"), learning_->finishCount()),
      std::vector<std::string>{platform::localized("Cancel"), platform::localized("OK")},
      [weak](ui::JSPopupView&, long index) {
        // Cancel comes first here, so OK is index 1, unlike the popups above where button 0 is the
        // one that acts.
        if (index != 1) return;
        if (auto s = std::dynamic_pointer_cast<DIYRemoteViewController>(weak.lock())) s->pushFinished();
      });
}

void DIYRemoteViewController::pushFinished() {
  auto next = ui::Storyboard::instantiate("remote", "finishDiy");
  if (auto finished = std::dynamic_pointer_cast<FinishedViewController>(next)) {
    // Everything is handed over before the push, which brings the finishing screen into view and
    // makes this one empty its lists. The snapshot goes along with the keys and the new-remote
    // flag.
    finished->setDiyKeys(learning_->handOffKeys());
    finished->setRemoteKeyChanged(learning_->checkKeyIrChanged());
    finished->setMachineType(learning_->machineType());
    finished->setIsNewRemote(isNewRemote_);
    finished->setModel(learning_->model());
    finished->setEditSnapshot(learning_->editSnapshot());
  }
  if (auto* navigation = navigationController()) navigation->push(next, true);
}
