// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/TaskIndexViewController.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "account/AfterLogin.h"
#include "account/BuyLinks.h"
#include "account/MVUser.h"
#include "account/NotSubmitTaskList.h"
#include "account/screens/AccountForm.h"
#include "account/screens/AccountImageNames.h"
#include "account/screens/ConvertViewController.h"
#include "account/screens/RegisterViewController.h"
#include "account/screens/TaskWebViewController.h"
#include "app/screens/ADViewController.h"
#include "family/MVFamilyClient.h"
#include "net/MVDoVavClient.h"
#include "net/MVDoVavSdk.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/PluralText.h"
#include "platform/ProjectConstants.h"
#include "platform/ShareService.h"
#include "ui/kit/BrowserPage.h"
#include "ui/widgets/ShareOutcome.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = TaskIndexViewController;
namespace form = account::form;
namespace images = account::images;

// Runs the page where tasks earn coins and coins count towards products. Task rows call an action
// each; coins earned here go through setGold, which stores the total and redraws the label and the
// cards, and finished rows go grey through markDone. On loading, tasks kept on the device are
// shown first, then the service's answers for tasks, coins and products come in, in no fixed
// order. cards_ and productList_ share one index, which is also added to a tag base to tell the
// buttons apart. Requests hold the page weakly and check it when they answer.
constexpr int32_t kSocketProduct = 2;
constexpr int32_t kSuccess = 10000;
constexpr double kRowGap = 1;
constexpr double kProductsGap = 10;
constexpr const char* kTaskEvent = "做任务";

const ui::Color kGroupedBackground = ui::Color::fromRGB255(239, 239, 244);
const ui::Color kOrange = ui::Color::fromRGB255(255, 140, 0);
const ui::Color kBlue = ui::Color::fromRGB255(52, 152, 219);

// Null when the page has gone and also when the pointer leads to another kind of screen.
std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

std::shared_ptr<MVUser> currentUser() { return MVDataManager::sharedManager()->getCurrentUser(); }
// 0 means either that nobody is logged in or that the user has no service number yet (see
// mapUserId). Callers that need a number treat both alike.
int64_t currentUserId() {
  auto user = currentUser();
  return user ? user->_user_id : 0;
}
// The coin count lives in the data manager: setGold writes it there and this reads it back.
int32_t balance() { return MVDataManager::sharedManager()->curUserGold(); }

// The task ids used here are 1 for the gift, 2 for the sign-up and 3 for sharing;
// checkFinishedTask compares the same numbers to find the row to mark.
std::shared_ptr<MVTask> newTask(int64_t userId, uint64_t taskId, std::string brief, int32_t gold) {
  auto task = std::make_shared<MVTask>();
  task->_user_id = userId;
  task->_task_id = taskId;
  task->_brief = std::move(brief);
  task->_gold = gold;
  task->_time = platform::currentClock()->now();
  return task;
}

// The colour serves both title and border. The tag is a base plus the card's index, and
// viewDidLayoutSubviews finds the button by it.
std::shared_ptr<ui::Button> cardButton(const std::string& title, const ui::Color& colour, int tag) {
  auto button = ui::make<ui::Button>(ui::Rect(), ui::Button::Type::Custom);
  button->setTitle(title);
  button->setTitleColor(colour);
  button->titleLabel()->setFont(ui::Font::system(12));
  button->setBorderWidth(1);
  button->setBorderColor(colour);
  button->setCornerRadius(5);
  button->setTag(tag);
  return button;
}

}  // namespace

// The sign-up screen keeps its delegate: this one holds the page weakly.
class TaskIndexViewController::RegisterDelegate : public RegisterViewControllerDelegate {
 public:
  // A step of its own because the delegate is made in the page's constructor, when no shared
  // pointer to the page exists yet from which a weak one could come. viewDidLoad calls it.
  void attach(std::weak_ptr<ui::ViewController> weak) { weak_ = std::move(weak); }
  void didRegisterUserFinished() override {
    if (auto self = lockScreen(weak_)) self->didRegisterUserFinished();
  }

 private:
  std::weak_ptr<ui::ViewController> weak_;
};

TaskIndexViewController::TaskIndexViewController() : registerDelegate_(std::make_shared<RegisterDelegate>()) {}

TaskIndexViewController::~TaskIndexViewController() = default;

// Builds a row whose parts are found again by tag: 2 for the label, kActionTag for the button and
// kMarkerTag for the dot. Layout, isDone and markDone rely on these tags. `run` is the member
// function that a tap calls on the page.
ui::ViewPtr Screen::makeRow(const char* icon, const char* brief, const char* action, void (Screen::*run)()) {
  auto row = ui::make<ui::View>();
  row->setBackgroundColor(ui::Color::whiteColor());
  // The children keep their height when the row is laid out with height 0, so clipping holds them
  // inside it.
  row->setClipsToBounds(true);
  auto image = ui::make<ui::ImageView>(ui::Rect(12, 10, 34, 34));
  image->setImage(ui::Image::named(icon));
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  image->setTag(1);
  row->addSubview(image);
  auto label = ui::make<ui::Label>();
  label->setText(platform::localized(brief));
  label->setFont(ui::Font::system(14));
  label->setNumberOfLines(3);  // two, or the row's third where a language writes the task longer
  label->setTag(2);
  row->addSubview(label);
  auto button = ui::make<ui::Button>(ui::Rect(), ui::Button::Type::Custom);
  button->setTitle(platform::localized(action));
  button->setTitleColor(ui::Color::whiteColor());
  button->titleLabel()->setFont(ui::Font::system(13));
  button->setBackgroundColor(kOrange);
  button->setCornerRadius(5);
  button->setTag(kActionTag);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  button->addTarget(ui::control_event::TouchUpInside, [weak, run](ui::Control&) {
    if (auto self = lockScreen(weak)) ((*self).*run)();
  });
  row->addSubview(button);
  auto marker = ui::make<ui::View>();
  marker->setBackgroundColor(ui::Color::redColor());
  marker->setCornerRadius(4);
  marker->setTag(kMarkerTag);
  // The dot covers a corner of the button: it spans w - 16 to w - 8 while the button ends at w -
  // 12, and they also share 4 points of height. A touch there has to reach the button.
  marker->setUserInteractionEnabled(false);
  row->addSubview(marker);
  return row;
}

void Screen::loadView() {
  auto root = ui::screenView(kGroupedBackground);
  scrollView_ = ui::make<ui::ScrollView>();
  scrollView_->setIdentifier("scrollView");
  scrollView_->setAlwaysBounceVertical(true);
  root->addSubview(scrollView_);
  // The index is fixed: 0 gift, 1 sign-up, 2 share, 3 download. The actions and checkFinishedTask
  // address the rows by number, and the layout treats row 1 specially.
  rows_[0] = makeRow(images::kTaskGift, platform::textKey("首次任务大礼包"), platform::textKey("领取"),
                     &Screen::firstTaskAction);
  rows_[1] = makeRow(images::kTaskRegister, platform::textKey("注册送300金币"), platform::textKey("去注册"),
                     &Screen::registerTaskAction);
  rows_[2] = makeRow(images::kTaskShare, platform::textKey("分享app到朋友圈送1000金币"), platform::textKey("去分享"),
                     &Screen::sharedTaskAction);
  rows_[3] = makeRow(images::kTaskDownload, platform::textKey("下载应用赚金币"), platform::textKey("去下载"),
                     &Screen::downloadTaskAction);
  const char* ids[] = {"firstTaskView", "registerTaskView", "sharedTaskView", "downloadTaskView"};
  for (int i = 0; i < 4; ++i) {
    rows_[i]->setIdentifier(ids[i]);
    scrollView_->addSubview(rows_[i]);
  }
  productView_ = ui::make<ui::View>();
  productView_->setIdentifier("productView");
  productView_->setBackgroundColor(kGroupedBackground);
  scrollView_->addSubview(productView_);
  setView(root);
}

void Screen::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  registerDelegate_->attach(weakSelf());
  setTitle(platform::localized(kTitle));
  goldLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, 100, 30));
  goldLabel_->setIdentifier("goldLabel");
  goldLabel_->setFont(ui::Font::system(12));
  goldLabel_->setTextAlignment(ui::TextAlignment::Right);
  goldLabel_->setTextColor(kOrange);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(goldLabel_));

  // Comes after the label is built, because the local part of this call ends in setGold, which
  // writes the label.
  checkFinishedTask();
  // A logged-in user with number 0 still has to be given one. mapUserId reads the user without a
  // test, so this condition is its precondition.
  if (auto user = currentUser(); user && user->_user_id == 0) mapUserId();
  loadProducts();
}

void Screen::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  form::showSpinner(*this);
  // Asked at each showing, so coins gained or spent on another screen turn up on return.
  fetchGold(currentUserId());
}

void Screen::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect area = view()->bounds();
  const double w = area.size.width;
  scrollView_->setFrame(area);
  // The rows' action buttons are 72 points wide, or as wide as the widest
  // title in a language that writes them longer (up to a third of the row);
  // the task's words yield the room.
  double action = 72;
  for (const auto& row : rows_)
    if (auto* button = dynamic_cast<ui::Button*>(row->viewWithTag(kActionTag)))
      if (const double title = button->sizeThatFits({}).width; title > 72) action = std::max(action, title + 12);
  // On a page 320 points wide a title of 80 asks for 92 and gets it, while one of 100 asks for 112
  // and is cut to 320 / 3, about 106.7. The inner max keeps the limit from dropping under 72 on
  // pages narrower than 216.
  action = std::min(action, std::max(72.0, w / 3));
  double y = 0;
  for (int i = 0; i < 4; ++i) {
    // Only the sign-up row can vanish. With height 0 it is hidden and adds neither height nor gap
    // to y, so the rows below close up.
    const double h = i == 1 ? registerHeight_ : kRowHeight;
    auto& row = rows_[i];
    row->setFrame(ui::Rect(0, y, w, h));
    row->setHidden(h == 0);
    // Leaves 12 points before the button: on a 320-point page with a 72-point button the label is
    // 168 wide and ends at 224, and the button starts at 236.
    if (auto* label = row->viewWithTag(2)) label->setFrame(ui::Rect(56, 0, w - 56 - action - 24, kRowHeight));
    if (auto* button = row->viewWithTag(kActionTag)) button->setFrame(ui::Rect(w - 12 - action, 12, action, 30));
    if (auto* marker = row->viewWithTag(kMarkerTag)) marker->setFrame(ui::Rect(w - 16, 8, 8, 8));
    y += h + (h > 0 ? kRowGap : 0);
  }
  y += kProductsGap;
  const size_t n = cards_.size();
  // Gets its full height even without cards, because the failure text is shown in this view.
  productView_->setFrame(ui::Rect(0, y, w, kCardHeight));
  LoadFailureView::fitTo(*productView_);
  // n is unsigned and also the divisor: without cards n - 1 would wrap round and the width would
  // be divided by zero.
  if (n > 0) {
    // The cards share the width with 1-point lines between them: two cards on 321 points are (321
    // - 1) / 2 = 160 wide, and the second starts at 161.
    const double cw = (w - static_cast<double>(n - 1)) / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
      auto& card = cards_[i];
      card.view->setFrame(ui::Rect(static_cast<double>(i) * (cw + 1), 0, cw, kCardHeight));
      if (auto* b = card.view->viewWithTag(kConvertTag + static_cast<int>(i))) b->setFrame(ui::Rect(cw - 60, 10, 50, 32));
      // Centred at 70% of the card: in a 160-point card it is 112 wide and starts at 24. Both
      // images take this one frame, so the progress image covers the plain one exactly.
      const ui::Rect picture((cw - cw * 0.7) / 2, 62, cw * 0.7, 136);
      card.image->setFrame(picture);
      card.progress->setFrame(picture);
      // The 30 is three gaps of 10: left, middle and right. In a 160-point card a unit is about
      // 43.3; the demo button takes one and the buy button two, which ends at 150.
      const double unit = (cw - 30) / 3;
      if (auto* b = card.view->viewWithTag(kDemoTag + static_cast<int>(i))) b->setFrame(ui::Rect(10, 206, unit, 32));
      if (auto* b = card.view->viewWithTag(kBuyTag + static_cast<int>(i)))
        b->setFrame(ui::Rect(10 + unit + 10, 206, unit * 2, 32));
    }
  }
  scrollView_->setContentSize(ui::Size{w, y + kCardHeight + kProductsGap});
}

// A row's state is read from its button: done means disabled and light grey, the pair that
// markDone sets, so change both methods together. The const_cast is there because viewWithTag is
// called on a non-const view.
bool Screen::isDone(const ui::View& row) {
  auto* view = const_cast<ui::View&>(row).viewWithTag(kActionTag);
  auto* button = dynamic_cast<ui::Button*>(view);
  return button && !button->isEnabled() && button->backgroundColor() == ui::Color::lightGrayColor();
}

// May run twice for the same row, once for a task on the device and once for the service's answer:
// the second call sets the same state, and a dot already removed is passed over.
void Screen::markDone(const ui::ViewPtr& row, bool removeMarker) {
  if (auto* button = dynamic_cast<ui::Button*>(row->viewWithTag(kActionTag))) {
    button->setBackgroundColor(ui::Color::lightGrayColor());
    button->setTitle(platform::localized(kDone));
    button->setEnabled(false);
  }
  if (removeMarker)
    if (auto* marker = row->viewWithTag(kMarkerTag)) marker->removeFromSuperview();
}

// Changes only the height; the next layout does the hiding. Before the view is loaded the value
// simply waits for the first layout.
void Screen::setRegisterRowShown(bool shown) {
  registerHeight_ = shown ? kRowHeight : 0;
  if (isViewLoaded()) view()->setNeedsLayout();
}

// Works from two sources: tasks kept on the device are marked and counted at once, then the
// service's list of completed tasks adds its marks when it arrives.
void Screen::checkFinishedTask() {
  int32_t pending = 0;
  for (const auto& task : NotSubmitTaskList::tasks()) {
    if (task->_task_id == 1) markDone(rows_[0], true);
    if (task->_task_id == 2) markDone(rows_[1], true);
    pending += task->_gold;
  }
  // Provisional until fetchGold answers: with a gift of 120 and a sign-up of 300 waiting, the page
  // shows 420.
  setGold(pending);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Requests that raise loading_ lower it again in their answer, before the code is looked at, so
  // a failed one is counted out too.
  ++loading_;
  MVDoVavClient::sharedClient().getUserCompletedTask(
      currentUserId(), [weak](int32_t code, const MVDoVavClient::List<MVTask>& tasks) {
        auto self = lockScreen(weak);
        if (!self) return;
        --self->loading_;
        // On a failure the marks made from the device's list and the height of the sign-up row
        // stay as they are.
        if (code != kSuccess || !tasks) return;
        self->completedTasks_ = *tasks;
        bool signedUp = false;
        for (const auto& task : *tasks) {
          if (!task) continue;
          if (task->_task_id == 1) self->markDone(self->rows_[0], false);
          if (task->_task_id == 2) {
            self->markDone(self->rows_[1], false);
            signedUp = true;
          }
          if (task->_task_id == 3) self->markDone(self->rows_[2], false);
        }
        // The row stays for a finished sign-up, then greyed, and for a visitor who is not logged
        // in. A logged-in user whose list lacks task 2 does not see it.
        self->setRegisterRowShown(signedUp || !currentUser());
      });
}

// Takes the new total, not a change, so callers add to balance() first. Before the products have
// arrived the loop has no cards to update.
void Screen::setGold(int32_t coins) {
  MVDataManager::sharedManager()->setCurUserGold(coins);
  if (goldLabel_) {
    goldLabel_->setText(platform::pluralText(platform::textKey("已有%d金币"), coins));
  }
  for (size_t i = 0; i < cards_.size() && i < productList_.size(); ++i) {
    const auto& product = productList_[i];
    const bool socket = product->_id == kSocketProduct;
    // 80 coins towards a price of 200 give 0.4; 500 coins give 2.5, which is cut to 1 below. A
    // price of 0 must not be divided by, so there a single coin already counts as full.
    const float progress = product->_gold > 0 ? static_cast<float>(coins) / static_cast<float>(product->_gold)
                                              : (coins > 0 ? 1.0F : 0.0F);
    cards_[i].progress->setProgress(std::min(progress, 1.0F));
    // The picture underneath changes only between no coins and some; how far the user has come is
    // shown by the progress image.
    const char* name = coins != 0 ? (socket ? images::kSocketCoins : images::kAudioCoins)
                                  : (socket ? images::kSocketEmpty : images::kAudioEmpty);
    cards_[i].image->setImage(ui::Image::named(name));
  }
}

void Screen::fetchGold(int64_t userId) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ++loading_;
  MVDoVavClient::sharedClient().getUserTaskGold(userId, [weak](int32_t code, int32_t gold) {
    auto self = lockScreen(weak);
    if (!self) return;
    --self->loading_;
    // The service's total replaces the number shown, whatever was counted on the device. A failed
    // request counts as 0 coins.
    self->setGold(code == kSuccess ? gold : 0);
    form::hideSpinner(*self);
  });
}

void Screen::mapUserId() {
  auto user = currentUser();
  form::showSpinner(*this);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ++loading_;
  MVFamilyClient::sharedClient().getNewUserIdByOldId(user->_id, [weak](int32_t, uint64_t userId) {
    // Done before the page is locked: the number belongs to the user and is stored even if the
    // page has gone.
    AfterLogin::storeUserId(userId);
    // Nobody to register a push token for while the service has no number.
    if (userId != 0) {
      MVDoVavClient::sharedClient().setUmengPushToken(static_cast<int64_t>(userId), MVDoVavSdk::getDeviceId(),
                                                      [](int32_t) {});
    }
    if (auto self = lockScreen(weak)) {
      --self->loading_;
      // Put up again because the answer to the request from viewWillAppear may have hidden it
      // meanwhile; fetchGold takes it down.
      form::showSpinner(*self);
      // Asked with the new number, since the earlier request may have gone out with 0.
      self->fetchGold(static_cast<int64_t>(userId));
    }
  });
}

void Screen::loadProducts() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ++loading_;
  MVDoVavClient::sharedClient().getTaskProductList(
      [weak](int32_t code, const MVDoVavClient::List<MVTaskProduct>& products) {
        auto self = lockScreen(weak);
        if (!self) return;
        --self->loading_;
        // A success code without a list is handled as a failure.
        if (code != kSuccess || !products) {
          self->showToast(platform::localized(kProductsFailed), 2);
          // The empty place of the products keeps saying why.
          LoadFailureView::show(*self->productView_, platform::localized(kProductsFailed));
          return;
        }
        LoadFailureView::hide(*self->productView_);
        std::vector<std::shared_ptr<MVTaskProduct>> list;
        // Null records are dropped here because initWithProductView and setGold read the products
        // without a test.
        for (const auto& product : *products)
          if (product) list.push_back(product);
        self->initWithProductView(list);
        // New cards start with progress 0 and no plain picture. Setting the unchanged balance
        // again fills in both.
        self->setGold(balance());
      });
}

void Screen::initWithProductView(const std::vector<std::shared_ptr<MVTaskProduct>>& products) {
  productList_ = products;
  // Clearing cards_ alone would leave the old cards on the page, as productView_ holds them too.
  for (auto& card : cards_) card.view->removeFromSuperview();
  cards_.clear();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  for (size_t i = 0; i < productList_.size(); ++i) {
    const bool socket = productList_[i]->_id == kSocketProduct;
    // The button blocks keep the index, not the product; the action looks the product up through
    // productAt when tapped.
    const int at = static_cast<int>(i);
    Card card;
    card.view = ui::make<ui::View>();
    card.view->setBackgroundColor(ui::Color::whiteColor());
    card.view->setIdentifier("card" + std::to_string(i));
    auto convert = cardButton(platform::localized("兑换"), kBlue, kConvertTag + at);
    convert->addTarget(ui::control_event::TouchUpInside, [weak, at](ui::Control&) {
      if (auto self = lockScreen(weak)) self->convertAction(kConvertTag + at);
    });
    card.view->addSubview(convert);
    card.image = ui::make<ui::ImageView>();
    card.image->setContentMode(ui::ContentMode::ScaleAspectFit);
    card.view->addSubview(card.image);
    card.progress = ui::make<ui::CHYPorgressImageView>(ui::Image::named(socket ? images::kSocketFull : images::kAudioFull));
    card.progress->setVerticalProgress(true);
    card.progress->setHasGrayscaleBackground(false);
    card.progress->setProgress(0);
    // Added after card.image, so it lies on top of it.
    card.view->addSubview(card.progress);
    auto demo = cardButton(platform::localized("体验"), kOrange, kDemoTag + at);
    demo->addTarget(ui::control_event::TouchUpInside, [weak, at](ui::Control&) {
      if (auto self = lockScreen(weak)) self->demoAction(kDemoTag + at);
    });
    card.view->addSubview(demo);
    auto buy = cardButton(platform::localized("土豪任性购买"), kBlue, kBuyTag + at);
    buy->addTarget(ui::control_event::TouchUpInside, [weak, at](ui::Control&) {
      if (auto self = lockScreen(weak)) self->buyAction(kBuyTag + at);
    });
    card.view->addSubview(buy);
    productView_->addSubview(card.view);
    cards_.push_back(std::move(card));
  }
  // The new views have no frames until the next layout.
  view()->setNeedsLayout();
}

std::shared_ptr<ui::ImageView> Screen::productImage(size_t index) const {
  return index < cards_.size() ? cards_[index].image : nullptr;
}

std::shared_ptr<ui::CHYPorgressImageView> Screen::progressImage(size_t index) const {
  return index < cards_.size() ? cards_[index].progress : nullptr;
}

// Tells the actions when a tag has no product behind it. The negative test comes first, because -1
// cast to size_t would be a huge number.
std::shared_ptr<MVTaskProduct> Screen::productAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= productList_.size()) return nullptr;
  return productList_[static_cast<size_t>(index)];
}

// checkFinishedTask reads the same list, so a task appended here is marked and counted when the
// page next loads.
void Screen::saveNotSubmitTask(const std::shared_ptr<MVTask>& task) {
  if (task) NotSubmitTaskList::append(*task);
}

void Screen::showToast(const std::string& text, double seconds) {
  if (isViewLoaded()) ui::showToast(text, view().get(), seconds);
}

void Screen::logTask(const char* label, const char* eventId) {
  platform::analytics()->event(kTaskEvent, label, eventId);
}

// Works in two steps: the service first says how many coins the gift holds, then the gift is
// recorded, either on the device or with the service.
void Screen::firstTaskAction() {
  logTask("点击领取大礼包", "task_mainpage_doing_big_gift_click");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVDoVavClient::sharedClient().getTaskFirstGold(MVDoVavSdk::getDeviceId(), [weak](int32_t code, int32_t gold,
                                                                                     int32_t average) {
    auto self = lockScreen(weak);
    if (!self) return;
    // A refused or failed request gives no gift: nothing is recorded, so the
    // row stays active and a new tap asks again.
    if (code != kSuccess) return self->showToast(platform::localized(kCollectFailed), 2);
    char text[128];
    // The format is the translated text, so each translation has to keep two %d in this order,
    // gift before average. Text beyond 127 bytes is cut off.
    std::snprintf(text, sizeof text, platform::localized("获得随机奖励+%d\n今日玩家均值%d").c_str(), gold, average);
    self->showToast(text, 4);
    auto task = newTask(currentUserId(), 1, "首次任务大礼包", gold);
    self->setGold(balance() + gold);
    // Without a service number there is nobody to record the gift for, so it joins the unsent
    // tasks and the row is done at once. With a number the row waits for the answer of
    // completeTask.
    if (task->_user_id == 0) {
      saveNotSubmitTask(task);
      self->markDone(self->rows_[0], false);
      return;
    }
    form::showSpinner(*self);
    // Captures `weak`, not `self`, so waiting for this second answer does not keep the page alive.
    MVDoVavClient::sharedClient().completeTask(task, [weak](int32_t done) {
      auto self = lockScreen(weak);
      if (!self) return;
      form::hideSpinner(*self);
      if (done == kSuccess) {
        self->markDone(self->rows_[0], false);
      } else {
        self->showToast(platform::localized(kCollectFailed), 2);
      }
    });
  });
}

void Screen::registerTaskAction() {
  logTask("点击注册任务", "task_mainpage_doing_register_click");
  auto screen = std::dynamic_pointer_cast<RegisterViewController>(ui::Storyboard::instantiate("more", "register"));
  if (!screen) return;
  // With a delegate set, the sign-up screen logs the new account in and reports to
  // didRegisterUserFinished instead of leaving by itself.
  screen->setDelgate(registerDelegate_);
  if (auto* navigation = navigationController()) navigation->push(screen, true);
}

void Screen::didRegisterUserFinished() {
  if (auto* navigation = navigationController()) navigation->popTo(this, true);
  // Made with user number 0 and put on the unsent list. The sign-up flow sends that list under the
  // new number after telling its delegate, so the task has to be appended within this call.
  auto task = newTask(0, 2, "注册送金币", kSignUpCoins);
  setGold(balance() + kSignUpCoins);
  saveNotSubmitTask(task);
  markDone(rows_[1], false);
}

void Screen::sharedTaskAction() {
  // Sharing is recorded directly with the service and has no route through the unsent list, so it
  // needs a number.
  if (currentUserId() == 0) return showToast(platform::localized(kLoginFirst), 2);
  logTask("点击分享任务", "task_mainpage_doing_share_click");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::shareService()->postToMoments(kShareText, images::kSharedLogo, std::string(project::kShareLandingPage),
                                           [weak](int responseCode) {
                                             auto self = lockScreen(weak);
                                             if (!self) return;
                                             // 0: no sharing platform here. A cancel or a failure the
                                             // platform itself showed needs no more words.
                                             if (responseCode == 0) return ui::sayNothingShared(self->view().get());
                                             // 200 is the one code that goes on to the reward.
                                             if (responseCode != 200) return;
                                             self->logTask("完成分享任务", "task_mainpage_doing_share_done");
                                             auto task = newTask(currentUserId(), 3, "分享app到朋友圈", kShareCoins);
                                             MVDoVavClient::sharedClient().completeTask(task, [weak](int32_t code) {
                                               auto self = lockScreen(weak);
                                               if (!self) return;
                                               if (code != kSuccess)
                                                 return self->showToast(platform::localized(kCollectFailed), 2);
                                               // Coins and the grey row wait for the service to
                                               // accept the task; nothing is added before that.
                                               self->setGold(balance() + kShareCoins);
                                               self->markDone(self->rows_[2], false);
                                             });
                                           });
}

// Counts no coins itself: on return viewWillAppear asks for the balance.
void Screen::downloadTaskAction() {
  if (currentUserId() == 0) return showToast(platform::localized(kLoginFirst), 2);
  logTask("点击下载任务", "task_mainpage_doing_appdownload_click");
  auto screen = ui::Storyboard::make("TaskWebViewController");
  if (auto* navigation = navigationController()) navigation->push(screen, true);
}

void Screen::convertAction(int tag) {
  if (!currentUser()) return showToast(platform::localized(kLoginFirst), 2);
  auto product = productAt(tag - kConvertTag);
  if (!product) return;
  // With 380 coins and a price of 500 the toast names the missing 120; a balance equal to the
  // price goes through.
  if (balance() < product->_gold) {
    return showToast(
        platform::pluralText(platform::textKey("还差%d金币才可以兑换，请继续努力！"), product->_gold - balance()), 2);
  }
  auto screen = std::dynamic_pointer_cast<ConvertViewController>(
      ui::Storyboard::instantiate("more", "ConvertViewController"));
  if (!screen) return;
  screen->setProduct(product);
  if (auto* navigation = navigationController()) navigation->push(screen, true);
  // Logged only past the checks, so a tap refused for lack of login or coins is not counted.
  const bool socket = product->_id == kSocketProduct;
  platform::analytics()->event("兑换", socket ? "点击兑换智能插座" : "点击兑换音频配件",
                               socket ? "exchange_socket_click" : "exchange_audio_click");
}

void Screen::demoAction(int tag) {
  auto product = productAt(tag - kDemoTag);
  if (!product) return;
  // Any product that is not the socket is handled as the audio accessory, here and in buyAction,
  // with page type 2 for the socket and 0 for the rest.
  const bool socket = product->_id == kSocketProduct;
  auto page = std::make_shared<ADViewController>();
  page->setType(socket ? 2 : 0);
  if (auto* navigation = navigationController()) navigation->push(page, true);
  platform::analytics()->event("体验点击", socket ? "做任务送配件页面：插座体验按钮" : "做任务送配件页面：音频体验按钮",
                               socket ? "demo_click_task_mainpage_socket" : "demo_click_task_mainpage_audio");
}

void Screen::buyAction(int tag) {
  auto product = productAt(tag - kBuyTag);
  if (!product) return;
  const bool socket = product->_id == kSocketProduct;
  const int32_t type = socket ? 2 : 0;
  message_ = BuyLinks::pageMessage(type, nullptr);
  // Set again, so the type is right whatever record pageMessage returned.
  message_->_type = type;
  const std::string name = socket ? "智能插座土豪买" : "音频配件土豪买";
  // The event id is this prefix plus the shop's part: a socket opened in the browser shop gives
  // task_mainpage_rich_buy_socket_aliexpress.
  const std::string prefix = std::string("task_mainpage_rich_buy_") + (socket ? "socket_" : "audio_");
  auto log = [&](const char* label, const char* what) { platform::analytics()->event(name, label, prefix + what); };
  switch (BuyLinks::openShop(*message_, MVDataManager::sharedManager()->curLang(), ui::openInBrowser)) {
    case BuyLinks::Opened::AliExpress:
      log("速卖通", "aliexpress");
      break;
    case BuyLinks::Opened::JdApp:
      log("京东app", "app_jd");
      break;
    case BuyLinks::Opened::TaobaoApp:
      log("淘宝app", "app_taobao");
      break;
    case BuyLinks::Opened::None:
      // No shop was opened and nothing has been logged, so the user gets a chooser, which receives
      // the event name and prefix along with the message.
      popup_ = ADViewController::showShopChooser(*message_, name, prefix);
      break;
  }
}
