// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/RemotePictureViewController.h"

#include <algorithm>

#include "app/SharedHelpers.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "hub/MVManager.h"
#include "net/MVNetUtil.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Painter.h"
#include "ui/kit/WebImageCache.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Sends the hub an order for a photo, waits for the answer and shows the picture that comes back.
// When an order has gone out, its command id is kept and a wait view with moving dots covers the
// page. The answer arrives through the message listener, is tied to a stored record by its command
// id, and opens the picture page. The list page reads the stored records again each time it
// appears, and both leaving and deleting a picture end on that list. Callbacks hold the pages
// weakly, so a late answer does nothing once its page is gone.
constexpr double kToastSeconds = 2;
constexpr const char* kUploadImage = "img_remote_upload_image.png";

// Gives nullopt for a null message, for one without user data and for one whose user data has no
// command id. Used for the order just sent and for incoming messages alike, so both sides of a
// request are read the same way.
std::optional<std::string> commandIdOf(const std::shared_ptr<MVMessage>& message) {
  if (!message || !message->_messageUserData) return std::nullopt;
  return message->_messageUserData->_commandId;
}

// An absent address and an empty one count the same: no picture has come yet.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// ---------------------------------------------------------------- the dots

void RemotePicturePageDots::setCurrentPage(int page) {
  current_ = page;
  setNeedsDisplay();
}

// Centres the row of dots in the bounds. Five dots of 7 with four gaps of 9 take 71 points, so in
// a view 128 wide the first starts at 28.5 and the next at 44.5.
void RemotePicturePageDots::draw(ui::Painter& painter, const ui::Rect&) {
  const ui::Rect b = bounds();
  const double dot = 7;
  const double gap = 9;
  const double total = kPages * dot + (kPages - 1) * gap;
  double x = (b.width() - total) / 2;
  for (int page = 0; page < kPages; ++page, x += dot + gap) {
    painter.fillEllipse(ui::Rect(x, (b.height() - dot) / 2, dot, dot),
                        page == current_ ? ui::Color::blueColor() : ui::Color::lightGrayColor());
  }
}

// ---------------------------------------------------------------- the photo page

class RemotePictureViewController::Listener : public MVYuntxIMHelperDelegate {
 public:
  // Stands between the message helper and the page. It holds the page weakly, so being kept by the
  // helper cannot keep the page alive; the cast is needed because weakSelf() gives the base
  // controller type.
  explicit Listener(std::weak_ptr<ui::ViewController> owner) : owner_(std::move(owner)) {}
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) override {
    if (auto page = std::dynamic_pointer_cast<RemotePictureViewController>(owner_.lock())) {
      page->onIMReceiveMessage(message);
    }
  }

 private:
  std::weak_ptr<ui::ViewController> owner_;
};

RemotePictureViewController::RemotePictureViewController() = default;

// The repeating tick holds the page weakly, so a running timer does not prevent this destructor
// from being reached, and the timer is ended here.
RemotePictureViewController::~RemotePictureViewController() { stopTimer(); }

void RemotePictureViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  pictureButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  pictureButton_->setImage(ui::Image::named("img_remote_picture.png"));
  pictureButton_->setIdentifier("pictureButton");
  root->addSubview(pictureButton_);
  pictureLabel_ = ui::make<ui::Label>(ui::Rect{});
  pictureLabel_->setText(platform::localized("点击拍照"));
  pictureLabel_->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(pictureLabel_);
  setView(root);
}

void RemotePictureViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("远程拍照"));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  // A hub given through setManager before the page loads is kept. The result may be null when the
  // current remote is not an MVManager, which getRemotePictureAction allows for.
  if (!manager_) manager_ = std::dynamic_pointer_cast<MVManager>(MVDataManager::sharedManager()->curRemote());
  listener_ = std::make_shared<Listener>(weakSelf());
  MVYuntxIMHelper::sharedInstance()->setDelegate(listener_);
  // The page owns the button and the button owns this closure; a strong reference here would form
  // a cycle and the page would never be freed.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  pictureButton_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<RemotePictureViewController>(weak.lock())) {
      self->getRemotePictureAction();
    }
  });
}

void RemotePictureViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withImage(ui::Image::named("img_menu.png"), [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<RemotePictureViewController>(weak.lock())) {
          self->showRemotePictureList();
        }
      }));
}

void RemotePictureViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  const double screen = platform::deviceProfile().width;
  // On a screen and page 320 wide the button is 128 square at x 96, y 32 (96 - 64), and the words
  // under it start at y 170. The lower bound of 0 keeps the button on the page where 0.3 of the
  // screen width is under 64.
  const double side = 0.4 * b.width();
  // The original layout counts from the screen's top, 64 points above.
  pictureButton_->setFrame(ui::Rect(0.3 * screen, std::max(0.0, 0.3 * screen - 64), side, side));
  pictureLabel_->setFrame(ui::Rect(0, pictureButton_->frame().maxY() + 10, b.width(), 21));
  if (waitReceiveView_) waitReceiveView_->setFrame(b);
}

void RemotePictureViewController::getRemotePictureAction() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The remote that is current at the time of the tap comes first, since it may have changed after
  // the page loaded; manager_ is the fallback. With neither, the order is sent with no owner.
  auto hub = std::dynamic_pointer_cast<MVManager>(MVDataManager::sharedManager()->curRemote());
  if (!hub) hub = manager_;
  MVYuntxIMHelper::sharedInstance()->sendRemotePictureOrder(
      hub ? hub->_owner : std::nullopt, [weak](int32_t code, const std::shared_ptr<MVMessage>& sent) {
        // The answer to the sending comes later, when the page may be gone. Code 0 means the order
        // was sent, not that a photo has come; only then does the waiting start. Any other code
        // leaves the page as it was, with a toast.
        auto self = std::dynamic_pointer_cast<RemotePictureViewController>(weak.lock());
        if (!self) return;
        if (code != 0) return self->toast(platform::localized("发送远程拍照请求失败！"));
        self->waitReceiveRemotePictureAction(commandIdOf(sent));
      });
}

// Starts the waiting for one request: marks it unanswered, covers the page with a new wait view,
// and starts the dots and the time-out. It needs the page's view to exist, as the wait view is
// sized from it.
void RemotePictureViewController::waitReceiveRemotePictureAction(const std::optional<std::string>& commandId) {
  receive_ = false;
  pendingCommandId_ = commandId;
  // A second request may start while the first still waits; its view is taken off so that two do
  // not lie on each other.
  if (waitReceiveView_) waitReceiveView_->removeFromSuperview();
  const ui::Rect b = view()->bounds();
  const double screen = platform::deviceProfile().width;
  auto wait = ui::make<ui::View>(b);
  wait->setBackgroundColor(ui::Color::whiteColor());
  wait->setIdentifier("waitReceiveView");
  // Where the page is as wide as the screen, the parts fill the width exactly: margins of 0.15,
  // pictures of 0.15 and dots of 0.4. At 320 the upload picture spans 48 to 96, the dots 96 to 224
  // and the phone 224 to 272.
  const double side = 0.15 * b.width();
  auto upload = ui::make<ui::ImageView>(ui::Rect(0.15 * screen, 100, side, side));
  upload->setImage(ui::Image::named(kUploadImage));
  upload->setContentMode(ui::ContentMode::ScaleAspectFit);
  wait->addSubview(upload);
  pageControl_ = ui::make<RemotePicturePageDots>(ui::Rect(upload->frame().maxX(), 100, 0.4 * b.width(), side));
  wait->addSubview(pageControl_);
  auto mobile = ui::make<ui::ImageView>(ui::Rect(b.width() - 0.15 * screen - side, 100, side, side));
  mobile->setImage(ui::Image::named("img_remote_mobile.png"));
  mobile->setContentMode(ui::ContentMode::ScaleAspectFit);
  wait->addSubview(mobile);
  auto label = ui::make<ui::Label>(ui::Rect(0, pageControl_->frame().maxY() + 30, b.width(), 21));
  label->setText(platform::localized("等待照片回传中"));
  label->setTextAlignment(ui::TextAlignment::Center);
  wait->addSubview(label);
  waitReceiveView_ = wait;
  view()->addSubview(wait);

  // An earlier request's timer is ended before timer_ is overwritten, so that two timers do not
  // move the dots at double pace.
  stopTimer();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  timer_ = platform::Timer::schedule(platform::mainQueue(), kTickMs, true, [weak] {
    if (auto self = std::dynamic_pointer_cast<RemotePictureViewController>(weak.lock())) self->updatePageCongrol();
  });
  // This delayed call is not cancelled when an answer comes or a new request starts, so it checks
  // on waking whether it still applies. With request A sent at 0 s and B at 15 s, A's call at 20 s
  // finds B's id pending and stays quiet; B's own call comes at 35 s.
  platform::mainQueue().after(kReplyTimeoutMs, [weak, commandId] {
    auto self = std::dynamic_pointer_cast<RemotePictureViewController>(weak.lock());
    // Only this request's own time-out reports, while it is unanswered.
    if (!self || self->receive_ || self->pendingCommandId_ != commandId) return;
    self->toast(platform::localized("请求超时，请重试！"));
    if (self->waitReceiveView_) {
      self->waitReceiveView_->removeFromSuperview();
      self->waitReceiveView_.reset();
    }
  });
}

void RemotePictureViewController::updatePageCongrol() {
  // There are no dots until the first request builds them. The remainder brings the last dot, 4,
  // back to 0.
  if (!pageControl_) return;
  pageControl_->setCurrentPage((pageControl_->currentPage() + 1) % RemotePicturePageDots::kPages);
}

void RemotePictureViewController::onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) {
  const auto id = commandIdOf(message);
  if (!id) return;  // a chat message
  // Set before the record is looked up, so the time-out stays quiet even when no stored record
  // belongs to the answer.
  receive_ = true;
  remotePic_ = MVIMDataManager::sharedManager()->getRemotePic(id);
  if (remotePic_) {
    // Reading the message is sound here: an id was found, so the message is not null. The address
    // is set on the record before saving, so the picture page can show it even if the save fails.
    remotePic_->_remoteUrl = message->_remotePath;
    if (!MVIMDataManager::sharedManager()->saveRemotePic(remotePic_)) {
      // Silence is right: the hub's answer is shown now; the hub gives it again
      // when asked, and the window's notice says the data folder.
    }
  }
  stopTimer();
  showReceiveResultView();
}

// Takes the wait view off first, so coming back from the picture finds the photo page ready for
// another request. remotePic_ may be null, when no record had the id; the picture page then shows
// the placeholder.
void RemotePictureViewController::showReceiveResultView() {
  if (waitReceiveView_) {
    waitReceiveView_->removeFromSuperview();
    waitReceiveView_.reset();
  }
  auto page = ui::make<ShowRemotePicViewController>();
  page->setRemotePic(remotePic_);
  if (auto* navigation = navigationController()) navigation->push(page, true);
}

void RemotePictureViewController::showRemotePictureList() {
  stopTimer();
  if (auto* navigation = navigationController()) navigation->push(ui::make<RemotePicListViewController>(), true);
}

// May be called at any time, also with no timer running; the reset makes isTicking() false.
void RemotePictureViewController::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void RemotePictureViewController::toast(const std::string& text) {
  ui::showToast(text, view().get(), kToastSeconds);
}

// ---------------------------------------------------------------- the list

RemotePictureListCell::RemotePictureListCell() {
  // The subviews are created once per cell and have no size yet; layoutSubviews gives them their
  // frames.
  auto content = contentView();
  uploadImageView_ = ui::make<ui::ImageView>(ui::Rect{});
  uploadImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  uploadImageView_->setClipsToBounds(true);
  content->addSubview(uploadImageView_);
  timeLabel_ = ui::make<ui::Label>(ui::Rect{});
  timeLabel_->setFont(ui::Font::system(14));
  timeLabel_->setNumberOfLines(2);  // the words before the date on a line of their own where they must
  content->addSubview(timeLabel_);
  stateLabel_ = ui::make<ui::Label>(ui::Rect{});
  stateLabel_->setFont(ui::Font::system(14));
  stateLabel_->setTextColor(ui::Color::grayColor());
  stateLabel_->setTextAlignment(ui::TextAlignment::Right);
  content->addSubview(stateLabel_);
}

void RemotePictureListCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect b = contentView()->bounds();
  uploadImageView_->setFrame(ui::Rect(10, 7, 50, 50));
  // The state takes at least 70 points and as much as its words need, up
  // to half the room beside the picture.
  const double room = std::max(70.0, (b.width() - 80) / 2);
  // The lower bound of 70 on room also keeps std::clamp valid, which needs its low limit not above
  // its high one. In a cell 320 wide room is 120; an empty state still takes 70 points, from x
  // 240, and leaves the time label 170.
  const double state = std::clamp(stateLabel_->sizeThatFits(ui::Size(room, b.height())).width + 4, 70.0, room);
  stateLabel_->setFrame(ui::Rect(std::max(0.0, b.width() - 10 - state), 0, state, b.height()));
  timeLabel_->setFrame(ui::Rect(70, 0, std::max(0.0, stateLabel_->frame().x() - 70), b.height()));
}

class RemotePicListViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Holds the list page by plain reference: the page makes and owns this source, so the source
  // must not be used after the page is destroyed.
  explicit Source(RemotePicListViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.remotePicList_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<RemotePictureListCell>(
        table.dequeueReusableCell(RemotePictureListCell::kReuseIdentifier));
    if (!cell) return nullptr;
    // Rows index remotePicList_ directly, so the table has to be reloaded whenever that list is
    // replaced; at() throws on a row past its end.
    const auto& pic = owner_.remotePicList_.at(static_cast<size_t>(ip.row));
    cell->timeLabel()->setText(platform::format(
        platform::localized("拍摄时间为:%@"), {app::dayStringFromDate(MVNetUtil::dateFromUnixTimestamp(pic->_serverTime))}));
    const auto placeholder = ui::Image::named(kUploadImage);
    // Cells are reused, so both branches set the state text as well as the picture; otherwise a
    // row could keep those of the request it showed before.
    if (!hasText(pic->_remoteUrl)) {
      cell->stateLabel()->setText(platform::localized("未接收"));
      cell->uploadImageView()->setImage(placeholder);
    } else {
      cell->stateLabel()->setText("");
      ui::WebImageCache::shared().setImage(cell->uploadImageView(), *pic->_remoteUrl, placeholder);
    }
    // The width of the state label depends on its words, which have just changed, so the frames
    // must be worked out again.
    cell->setNeedsLayout();
    return cell;
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, true);
    auto page = ui::make<ShowRemotePicViewController>();
    // The record is handed over before the push, while the new page has no image view; it is only
    // stored then and loaded in viewDidLoad.
    page->setRemotePic(owner_.remotePicList_.at(static_cast<size_t>(ip.row)));
    if (auto* navigation = owner_.navigationController()) navigation->push(page, true);
  }

 private:
  RemotePicListViewController& owner_;
};

RemotePicListViewController::RemotePicListViewController() { source_ = std::make_shared<Source>(*this); }

RemotePicListViewController::~RemotePicListViewController() = default;

void RemotePicListViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setIdentifier("remotePicTable");
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  setView(root);
}

void RemotePicListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("远程拍照接收列表"));
  tableView_->registerCell(RemotePictureListCell::kReuseIdentifier,
                           [] { return std::make_shared<RemotePictureListCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
}

void RemotePicListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Read at each appearance rather than once at load, so a picture deleted on the page above is
  // gone on return. The reload must follow at once, as the rows are counted from this list.
  remotePicList_ = MVIMDataManager::sharedManager()->loadRemotePic(MVDataManager::getCurUserImToken());
  tableView_->reloadData();
}

void RemotePicListViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  tableView_->setFrame(view()->bounds());
}

// ---------------------------------------------------------------- one picture

ShowRemotePicViewController::ShowRemotePicViewController() = default;

void ShowRemotePicViewController::setRemotePic(std::shared_ptr<MVManagerRemotePic> pic) {
  remotePic_ = std::move(pic);
  // Before loadView there is no image view to fill, and viewDidLoad loads the picture later. Once
  // the page is loaded, a new record shows at once.
  if (imageView_) loadPicture();
}

void ShowRemotePicViewController::loadView() {
  auto root = ui::screenView(ui::Color::blackColor());
  imageView_ = ui::make<ui::ImageView>(ui::Rect{});
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  imageView_->setIdentifier("remotePicImage");
  root->addSubview(imageView_);
  deleteButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  deleteButton_->setTitle(platform::localized("删除"));
  deleteButton_->setTitleColor(ui::Color::whiteColor());
  deleteButton_->setBackgroundColor(ui::Color::redColor());
  deleteButton_->setCornerRadius(5);
  deleteButton_->setIdentifier("deleteButton");
  root->addSubview(deleteButton_);
  setView(root);
}

void ShowRemotePicViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // One weak lookup shared by both buttons. The pointer it returns also keeps the page alive while
  // its handler runs, which matters because both handlers can take the page off the stack.
  auto self = [weak] { return std::dynamic_pointer_cast<ShowRemotePicViewController>(weak.lock()); };
  deleteButton_->addTarget(ui::control_event::TouchDown, [self](ui::Control&) {
    if (auto page = self()) page->removeRemotePic();
  });
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withImage(ui::Image::named("img_icon_back.png"), [self](ui::BarButtonItem&) {
        if (auto page = self()) page->backAction();
      }));
  loadPicture();
}

void ShowRemotePicViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  // Keeps 64 points at the bottom for the button: 10 above it, 44 of height and 10 below. In a
  // page 568 high the picture takes 504 and the button starts at 514.
  imageView_->setFrame(ui::Rect(0, 0, b.width(), std::max(0.0, b.height() - 64)));
  deleteButton_->setFrame(ui::Rect(10, imageView_->frame().maxY() + 10, std::max(0.0, b.width() - 20), 44));
}

void ShowRemotePicViewController::loadPicture() {
  const auto placeholder = ui::Image::named(kUploadImage);
  if (remotePic_ && hasText(remotePic_->_remoteUrl)) {
    ui::WebImageCache::shared().setImage(imageView_, *remotePic_->_remoteUrl, placeholder);
  } else {
    imageView_->setImage(placeholder);
  }
}

// With no record there is nothing to delete and the page just goes back. A failed removal shows
// the store's own fault text and stays.
void ShowRemotePicViewController::removeRemotePic() {
  auto store = MVIMDataManager::sharedManager();
  // Refused, the picture stays on its page, as the next start shows it.
  if (remotePic_ && !store->removeRemotePic(remotePic_)) {
    ui::showToast(store->lastWriteFaultText(), view().get(), kToastSeconds);
    return;
  }
  backAction();
}

// Ends on the list whichever way the page was reached. Opened from the list, it pops to that same
// list; opened by an answer, the stack has no list yet, so one is put in this page's place.
void ShowRemotePicViewController::backAction() {
  auto* navigation = navigationController();
  if (!navigation) return;
  auto stack = navigation->viewControllers();
  for (const auto& screen : stack) {
    if (std::dynamic_pointer_cast<RemotePicListViewController>(screen)) {
      navigation->popTo(screen.get(), true);
      return;
    }
  }
  // The loop changes the stack taken above, by reference, and the navigation sees it only through
  // setViewControllers. A stack of photo page and picture page becomes photo page and list, so
  // going back from the list leads to the photo page.
  for (auto& screen : stack) {
    if (screen.get() == this) screen = ui::make<RemotePicListViewController>();
  }
  navigation->setViewControllers(stack, true);
}
