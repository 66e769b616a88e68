// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/ChatViewController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "family/ChatRules.h"
#include "family/MVIMDataManager.h"
#include "family/screens/ChatViewCell.h"
#include "family/screens/TeamCardViewController.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Animator.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ImagePickerController.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/WebImageCache.h"
#include "ui/kit/Window.h"
#include "ui/widgets/CommonToolsImages.h"
#include "ui/widgets/DocumentPictures.h"
#include "ui/widgets/PictureOrientation.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

const ui::Color kBackground = ui::Color::fromWhite(0.93);
const ui::Color kBarBackground = ui::Color::fromWhite(0.98);
const ui::Color kPanelBackground = ui::Color::fromWhite(0.96);
int gRecordingCounter = 0;

std::string documentsPath(const std::string& path) {
  return (std::filesystem::path(platform::Paths::documents()) / std::filesystem::path(path).filename()).string();
}

bool fileExists(const std::optional<std::string>& path) {
  std::error_code ec;
  return path && !path->empty() && std::filesystem::is_regular_file(*path, ec);
}

}  // namespace

// ---------------------------------------------------------------- table glue

class ChatViewController::Source final : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(ChatViewController& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.messageArray_.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath ip) override { return owner_.cellForRow(ip.row); }
  double heightForRow(ui::TableView&, ui::IndexPath ip) override { return owner_.heightForRow(ip.row); }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { owner_.collapse(); }

 private:
  ChatViewController& owner_;
};

class ChatViewController::InputDelegate final : public ui::GrowingTextViewDelegate {
 public:
  explicit InputDelegate(ChatViewController& owner) : owner_(owner) {}
  void didBeginEditing(ui::GrowingTextView&) override {
    ui::MenuController::shared().setMenuItems({});
    owner_.inputFrame_->setImage(ui::Image::named("input_box_on"));
  }
  void didEndEditing(ui::GrowingTextView&) override { owner_.inputFrame_->setImage(ui::Image::named("input_box")); }
  bool shouldChangeText(ui::GrowingTextView& view, ui::TextRange, const std::string& replacement) override {
    if (replacement != "\n") return true;
    owner_.sendTextMessage();
    view.setText("");
    return false;
  }
  void willChangeHeight(ui::GrowingTextView& view, double height) override {
    owner_.growInput(height - view.frame().height());
  }

 private:
  ChatViewController& owner_;
};

class ChatViewController::PhotoSource final : public ui::PhotoBrowserDelegate {
 public:
  explicit PhotoSource(ChatViewController& owner) : owner_(owner) {}
  size_t numberOfPhotosInPhotoBrowser(ui::PhotoBrowser&) override { return owner_.photos_.size(); }
  std::optional<ui::Photo> photoAtIndex(ui::PhotoBrowser&, size_t index) override {
    if (index >= owner_.photos_.size()) return std::nullopt;
    return owner_.photos_[index];
  }

 private:
  ChatViewController& owner_;
};

class ChatViewController::PickerDelegate final : public ui::ImagePickerControllerDelegate {
 public:
  explicit PickerDelegate(ChatViewController& owner) : owner_(owner) {}
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerMediaInfo& info) override {
    picker.dismissViewController(true);
    std::string ext = std::filesystem::path(info.referenceURL).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".gif") {
      if (const auto path = saveToDocument(info.originalImage)) {
        owner_.sendMediaMessage(
            MVMessage::imageMessageWithPath(*path, std::filesystem::path(*path).filename().string()));
      }
    }
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  }
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
    picker.dismissViewController(true);
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  }

 private:
  ChatViewController& owner_;
};

// ---------------------------------------------------------------- set-up

ChatViewController::ChatViewController()
    : source_(std::make_shared<Source>(*this)),
      inputDelegate_(std::make_shared<InputDelegate>(*this)),
      photoSource_(std::make_shared<PhotoSource>(*this)),
      pickerDelegate_(std::make_shared<PickerDelegate>(*this)) {}

ChatViewController::~ChatViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  ui::MenuController::shared().hideMenu();
}

std::shared_ptr<ChatViewController> ChatViewController::self() {
  return std::static_pointer_cast<ChatViewController>(weakSelf().lock());
}

int ChatViewController::recordingCounter() { return gRecordingCounter; }
void ChatViewController::setRecordingCounterForTesting(int value) { gRecordingCounter = value; }

void ChatViewController::setName(std::optional<std::string> name) {
  name_ = std::move(name);
  setTitle(name_.value_or(""));
}

void ChatViewController::viewDidLoad() {
  setTitle(name_.value_or(""));
  messageArray_.clear();
  auto root = view();
  root->setBackgroundColor(kBackground);
  viewHeight_ = root->bounds().height();

  tableView_ = ui::make<ui::TableView>(ui::Rect(0, 0, root->bounds().width(), viewHeight_ - kBarHeight));
  tableView_->setIdentifier("chatTable");
  tableView_->setBackgroundColor(kBackground);
  tableView_->setSeparatorStyle(0);
  tableView_->setTableFooterView(ui::make<ui::View>());
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setScrollDelegate(source_);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
    if (self && g.state() == ui::GestureRecognizer::State::Ended) self->collapse();
  });
  tap->setCancelsTouchesInView(false);
  tableView_->addGestureRecognizer(tap);
  root->addSubview(tableView_);

  buildInputBar();
  buildRecordingViews();
  refreshTableView(nullptr);

  if (session_ && session_->_isGroup) {
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withImage(
        ui::Image::named("img_team_card.png"), [weak](ui::BarButtonItem&) {
          if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) self->openTeamCard();
        }));
  }
}

void ChatViewController::buildInputBar() {
  auto root = view();
  const double W = root->bounds().width();
  container_ = ui::make<ui::View>(ui::Rect(0, barTop(BarPosition::Collapsed), W, kContainerHeight));
  container_->setIdentifier("chatInputContainer");
  container_->setBackgroundColor(kBarBackground);
  root->addSubview(container_);

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto onTag = [weak](ui::Control& c) {
    if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) self->switchToolbarDisplay(c.tag());
  };
  voiceButton_ = ui::make<ui::Button>(ui::Rect(5, 5, 31, 31));
  voiceButton_->setIdentifier("chatVoiceSwitch");
  voiceButton_->setTag(kVoiceButtonTag);
  voiceButton_->addTarget(ui::control_event::TouchUpInside, onTag);
  container_->addSubview(voiceButton_);
  moreButton_ = ui::make<ui::Button>(ui::Rect(W - 36, 5, 31, 31));
  moreButton_->setIdentifier("chatMore");
  moreButton_->setTag(kMoreButtonTag);
  moreButton_->setImage(ui::Image::named("add_icon"));
  moreButton_->setImage(ui::Image::named("add_icon_on"), ui::control_state::Highlighted);
  moreButton_->addTarget(ui::control_event::TouchUpInside, onTag);
  container_->addSubview(moreButton_);
  setToolbarButtonImages();

  const double inputWidth = (W - 36 - 5) - 41;
  inputArea_ = ui::make<ui::View>(ui::Rect(41, 0, inputWidth, kBarHeight));
  inputArea_->setIdentifier("chatInputArea");
  inputFrame_ = ui::make<ui::ImageView>(ui::Rect(0, 5, inputWidth, 31));
  inputFrame_->setImage(ui::Image::named("input_box"));
  inputArea_->addSubview(inputFrame_);
  textInput_ = ui::make<ui::GrowingTextView>(ui::Rect(0, 7, inputWidth, 25));
  textInput_->setIdentifier("chatTextInput");
  textInput_->setBackgroundColor(kBarBackground);
  textInput_->setContentInset({5, 5, 3, 5});
  textInput_->setMinNumberOfLines(1);
  textInput_->setMaxNumberOfLines(4);
  textInput_->setReturnKeyType("send");
  textInput_->setFont(ui::Font::system(16));
  textInput_->setPlaceholder(platform::localized("添加文本"));
  textInput_->setDelegate(inputDelegate_);
  inputArea_->addSubview(textInput_);
  // The frame image follows the input's height.
  {
    ui::Rect f = inputFrame_->frame();
    f.size.height = textInput_->frame().height() + 6;
    inputFrame_->setFrame(f);
  }
  container_->addSubview(inputArea_);

  talkButton_ = ui::make<ui::Button>(ui::Rect(41, 5, inputWidth, 31));
  talkButton_->setIdentifier("chatTalk");
  talkButton_->setBackgroundImage(ui::Image::named("voice_record"));
  talkButton_->setTitle(platform::localized("按住 说话"));
  talkButton_->setTitleColor(ui::Color::darkGrayColor());
  talkButton_->setHidden(true);
  auto on = [weak](void (ChatViewController::*fn)()) {
    return [weak, fn](ui::Control&) {
      if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) ((*self).*fn)();
    };
  };
  talkButton_->addTarget(ui::control_event::TouchDown, on(&ChatViewController::recordButtonTouchDown));
  talkButton_->addTarget(ui::control_event::TouchUpInside, on(&ChatViewController::recordButtonTouchUpInside));
  talkButton_->addTarget(ui::control_event::TouchUpOutside, on(&ChatViewController::recordButtonTouchUpOutside));
  talkButton_->addTarget(ui::control_event::TouchDragOutside, on(&ChatViewController::recordDragOutside));
  talkButton_->addTarget(ui::control_event::TouchDragInside, on(&ChatViewController::recordDragInside));
  container_->addSubview(talkButton_);

  panel_ = ui::make<ui::View>(ui::Rect(0, kBarHeight, W, kPanelHeight));
  panel_->setIdentifier("chatPanel");
  panel_->setBackgroundColor(kPanelBackground);
  struct Entry {
    const char* image;
    const char* caption;  // names the button
    std::string title;
  };
  const std::vector<Entry> entries{{"dialogue_image_icon", "图片", platform::localized("图片")}};
  for (size_t i = 0; i < entries.size(); ++i) {
    const double x = 25 + 80.0 * static_cast<double>(i % 4);
    const double y = 10 + 70.0 * static_cast<double>(i / 4);
    auto button = ui::make<ui::Button>(ui::Rect(x, y, 50, 50));
    button->setIdentifier(std::string("chatPanel_") + entries[i].caption);
    button->setImage(ui::Image::named(entries[i].image));
    button->setImage(ui::Image::named(std::string(entries[i].image) + "_on"), ui::control_state::Highlighted);
    button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
      if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) self->pictureBtnTap();
    });
    panel_->addSubview(button);
    auto caption = ui::make<ui::Label>(ui::Rect(x - 5, y + 52, 60, 18));
    caption->setText(entries[i].title);
    caption->setFont(ui::Font::system(14));
    caption->setTextAlignment(ui::TextAlignment::Center);
    panel_->addSubview(caption);
  }
  container_->addSubview(panel_);
}

void ChatViewController::buildRecordingViews() {
  auto root = view();
  const ui::Image image = ui::Image::named("press_speak_icon_07");
  amplitudeView_ = ui::make<ui::ImageView>(image);
  amplitudeView_->setIdentifier("chatAmplitude");
  const ui::Size size = image.isNull() ? ui::Size{150, 150} : image.size();
  amplitudeView_->setFrame(ui::Rect(0, 0, size.width, size.height));
  amplitudeView_->setCenter(root->bounds().center());
  recordLabel_ = ui::make<ui::Label>(ui::Rect(0, size.height - 40, size.width, 30));
  recordLabel_->setBackgroundColor(ui::Color::clearColor());
  recordLabel_->setTextColor(ui::Color::whiteColor());
  recordLabel_->setTextAlignment(ui::TextAlignment::Center);
  recordLabel_->setFont(ui::Font::system(13));
  amplitudeView_->addSubview(recordLabel_);
  root->insertSubviewBelow(amplitudeView_, tableView_.get());
}

void ChatViewController::viewDidLayoutSubviews() {
  // The view takes its final height inside the navigation stack: the bar
  // keeps to its bottom edge.
  const double h = view()->bounds().height();
  if (std::abs(h - viewHeight_) < 0.5) return;
  viewHeight_ = h;
  const BarPosition where = isDisplayKeyborad_ ? BarPosition::Keyboard
                            : toolbarDisplay_ == kMoreButtonTag ? BarPosition::Panel
                                                                : BarPosition::Collapsed;
  ui::Animator::performWithoutAnimation([&] {
    ui::Rect f = container_->frame();
    f.origin.y = barTop(where);
    container_->setFrame(f);
    ui::Rect t = tableView_->frame();
    t.size.height = std::max(0.0, f.minY());
    tableView_->setFrame(t);
  });
  amplitudeView_->setCenter(view()->bounds().center());
}

// ---------------------------------------------------------------- appearing

void ChatViewController::viewWillAppear(bool) {
  MVYuntxIMHelper::sharedInstance()->setDelegate(self());
  if (!scrolledOnce_) {
    scrolledOnce_ = true;
    scrollViewToBottom(false);
  }
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  observe();
  routeAudio(true);
}

void ChatViewController::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto with = [weak](std::function<void(ChatViewController&, const platform::Notification&)> fn) {
    return [weak, fn = std::move(fn)](const platform::Notification& n) {
      if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) fn(*self, n);
    };
  };
  center.addObserver(this, ui::kKeyboardWillChangeFrameNotification,
                     with([](ChatViewController& s, const platform::Notification& n) { s.keyboardWillChangeFrame(n); }));
  center.addObserver(this, KNOTIFICATION_onRecordingAmplitude,
                     with([](ChatViewController& s, const platform::Notification& n) {
                       // Anything but a number is ignored.
                       if (auto level = n.objectAs<double>()) s.recordingAmplitude(*level);
                     }));
  center.addObserver(this, KNOTIFICATION_ScrollTable,
                     with([](ChatViewController& s, const platform::Notification&) { s.scrollTableView(); }));
  center.addObserver(this, KNOTIFICATION_RefreshMoreData,
                     with([](ChatViewController& s, const platform::Notification&) { s.loadMoreMessage(); }));
}

void ChatViewController::viewDidAppear(bool) {
  if (session_ && session_->_unreadCount >= 1) {
    const int rows = tableView_->numberOfRowsInSection(0);
    // Without rows there is nothing to scroll to.
    if (rows > 0) {
      const int row = std::max(0, rows - session_->_unreadCount);
      tableView_->scrollToRow({0, row}, ui::TableView::ScrollPosition::Bottom, true);
    }
  }
  if (session_) session_->_unreadCount = 0;
}

void ChatViewController::viewWillDisappear(bool) {
  platform::NotificationCenter::defaultCenter().removeObserver(this, ui::kKeyboardWillChangeFrameNotification);
  stopPlaying();
  routeAudio(false);
}

void ChatViewController::routeAudio(bool appearing) {
  auto session = platform::audioPlatform()->session();
  if (!session) return;
  session->setCategory(platform::kAudioCategoryPlayAndRecord);
  session->setActive(true);
  const int status = session->overrideOutputAudioPort(appearing ? platform::AudioOutputOverride::Speaker
                                                                 : platform::AudioOutputOverride::None);
  if (status != 0) std::fprintf(stderr, "error doing outputaudioportoverride - status %d\n", status);
}

// ---------------------------------------------------------------- the list

void ChatViewController::refreshTableView(const std::shared_ptr<MVMessage>& message) {
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  if (message) {
    if (!session_ || message->_sessionId != session_->_sessionId) return;
    messageArray_.push_back(message);
    tableView_->insertRows({{0, static_cast<int>(messageArray_.size()) - 1}}, ui::TableViewRowAnimation::None);
  } else {
    messageArray_.clear();
    auto store = MVIMDataManager::sharedManager();
    const auto id = session_ ? session_->_sessionId : std::nullopt;
    auto loaded = store->loadMessageInSession(id);
    for (const auto& m : loaded)
      if (m && !m->_isRead && m->_messageState == 2) store->setMessageIsRead(m);
    // A full page: older messages may wait behind the marker.
    if (static_cast<int>(loaded.size()) >= MVIMDataManager::kPageSize) messageArray_.push_back(nullptr);
    messageArray_.insert(messageArray_.end(), loaded.begin(), loaded.end());
    page_ = 1;
    tableView_->reloadData();
  }
  if (!messageArray_.empty()) {
    platform::mainQueue().after(300, [] {
      platform::NotificationCenter::defaultCenter().post(KNOTIFICATION_ScrollTable);
    });
  }
}

void ChatViewController::scrollTableView() {
  if (!tableView_) return;
  const int rows = tableView_->numberOfRowsInSection(0);
  if (rows > 0) tableView_->scrollToRow({0, rows - 1}, ui::TableView::ScrollPosition::Bottom, true);
}

void ChatViewController::scrollViewToBottom(bool animated) {
  if (!tableView_) return;
  tableView_->layoutIfNeeded();
  const double content = tableView_->contentSize().height;
  const double height = tableView_->bounds().height();
  if (content > height) tableView_->setContentOffset({0, content - height}, animated);
}

void ChatViewController::loadMoreMessage() {
  if (!hasLoadMoreMarker() || !session_) return;
  const double fromEnd = tableView_->contentSize().height - tableView_->contentOffset().y;
  auto older = MVIMDataManager::sharedManager()->loadMessageInSession(session_->_sessionId, page_);
  ++page_;
  messageArray_.insert(messageArray_.begin() + 1, older.begin(), older.end());
  if (static_cast<int>(older.size()) < MVIMDataManager::kPageSize) messageArray_.erase(messageArray_.begin());
  tableView_->reloadData();
  const double maxOffset = std::max(0.0, tableView_->contentSize().height - tableView_->bounds().height());
  tableView_->setContentOffset({0, std::clamp(tableView_->contentSize().height - fromEnd, 0.0, maxOffset)}, false);
}

void ChatViewController::nameSender(MVMessage& message) const {
  if (session_ && session_->_isGroup) {
    if (groupInfo_ && groupInfo_->_members) {
      for (const auto& m : *groupInfo_->_members) {
        if (m && m->_im_token == message._from) {
          message._groupSenderName = m->_name;
          break;
        }
      }
    }
    return;
  }
  auto groups = MVIMDataManager::sharedManager()->groups();
  if (!groups || !session_) return;
  for (const auto& g : *groups) {
    if (!g || g->_type != 1 || !g->_members) continue;
    for (const auto& m : *g->_members) {
      if (m && m->_im_token == session_->_other) {
        message._groupSenderName = m->_name;  // a later group wins
        break;
      }
    }
  }
}

double ChatViewController::heightForRow(int row) {
  if (row < 0 || row >= static_cast<int>(messageArray_.size())) return 0;
  const auto& message = messageArray_[static_cast<size_t>(row)];
  if (!message) return kMarkerRowHeight;
  const bool first = row == 0;
  const bool afterMarker = row > 0 && !messageArray_[static_cast<size_t>(row - 1)];
  const uint64_t previous =
      row > 0 && messageArray_[static_cast<size_t>(row - 1)] ? messageArray_[static_cast<size_t>(row - 1)]->_timestamp : 0;
  message->_isShowTime = chat::showsTime(first, afterMarker, message->_timestamp, previous);
  if (message->_messageType == 2 || message->_messageType == 4) {
    if (message->_localPath && !message->_localPath->empty()) message->_localPath = documentsPath(*message->_localPath);
    if (!message->_displayName || message->_displayName->empty()) {
      const auto& source = message->_localPath && !message->_localPath->empty() ? message->_localPath
                                                                                   : message->_remotePath;
      message->_displayName = source && !source->empty()
                                  ? std::filesystem::path(*source).filename().string()
                                  : std::string("无名字");
    }
  }
  double height = message->_isShowTime ? chat::kTimeHeaderHeight : 0;
  switch (message->_messageType) {
    case 1:
      height += ChatViewTextCell::getHightOfCellViewWith(message->_text);
      break;
    case 2:
      height += ChatViewVoiceCell::getHightOfCellViewWith(message->_text);
      break;
    case 4:
      height += ChatViewImageCell::getHightOfCellViewWith(message->_text);
      break;
    default:
      break;
  }
  return height;
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRow(int row) {
  const auto& message = messageArray_.at(static_cast<size_t>(row));
  if (!message) {
    auto cell = tableView_->dequeueReusableCell(kMarkerCellId);
    if (!cell) {
      cell = ui::make<ui::TableViewCell>(ui::TableViewCell::Style::Default, kMarkerCellId);
      cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
      cell->setBackgroundColor(kBackground);
      auto spinner = ui::make<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
      spinner->setTag(kMarkerSpinnerTag);
      spinner->setFrame(ui::Rect(0, 0, 20, 20));
      cell->contentView()->addSubview(spinner);
    }
    if (auto* spinner = dynamic_cast<ui::ActivityIndicator*>(cell->viewWithTag(kMarkerSpinnerTag))) {
      spinner->setCenter(ui::Point{view()->bounds().width() / 2, kMarkerRowHeight / 2});
      spinner->startAnimating();
    }
    platform::mainQueue().after(1000, [] {
      platform::NotificationCenter::defaultCenter().post(KNOTIFICATION_RefreshMoreData);
    });
    return cell;
  }
  nameSender(*message);
  const int type = message->_messageType;
  const bool received = message->_messageState == 2;
  if (type != 1 && type != 2 && type != 4) {
    // Kinds without a bubble here: an empty row.
    const std::string id = "plainMessageCell";
    auto cell = tableView_->dequeueReusableCell(id);
    if (!cell) {
      cell = ui::make<ui::TableViewCell>(ui::TableViewCell::Style::Default, id);
      cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
      cell->setBackgroundColor(kBackground);
    }
    return cell;
  }
  const char* kind = type == 1 ? "MessageTypeText" : type == 2 ? "MessageTypeVoice" : "MessageTypeImage";
  const std::string id =
      std::string(received ? "isreceiver" : "issender") + "_" + kind + "_" + std::to_string(type);
  auto cell = std::dynamic_pointer_cast<ChatViewCell>(tableView_->dequeueReusableCell(id));
  if (!cell) {
    if (type == 1) cell = ui::make<ChatViewTextCell>(!received, id);
    else if (type == 2) cell = ui::make<ChatViewVoiceCell>(!received, id);
    else cell = ui::make<ChatViewImageCell>(!received, id);
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    std::weak_ptr<ui::View> weakCell = cell;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak, weakCell](ui::GestureRecognizer& g) {
      if (g.state() != ui::GestureRecognizer::State::Began) return;
      auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
      auto c = std::dynamic_pointer_cast<ChatViewCell>(weakCell.lock());
      if (self && c) self->cellHandleLongPress(*c);
    });
    cell->bubbleView()->addGestureRecognizer(press);
  }
  cell->bubbleViewWithData(message);
  if (groupInfo_ && groupInfo_->_members) {
    for (const auto& m : *groupInfo_->_members) {
      if (m && m->_im_token == message->_from) {
        ui::WebImageCache::shared().setImage(cell->portraitImg(), m->_portrait_url.value_or(""),
                                             ui::Image::named(kDefaultHead));
        break;
      }
    }
  }
  return cell;
}

std::shared_ptr<ChatViewCell> ChatViewController::cellAt(int row) const {
  return tableView_ ? std::dynamic_pointer_cast<ChatViewCell>(tableView_->cellForRowAtIndexPath({0, row})) : nullptr;
}

std::optional<int> ChatViewController::rowOf(const std::shared_ptr<MVMessage>& message) const {
  for (int i = static_cast<int>(messageArray_.size()) - 1; i >= 0; --i)
    if (messageArray_[static_cast<size_t>(i)] == message) return i;
  return std::nullopt;
}

void ChatViewController::reloadRowOf(const std::shared_ptr<MVMessage>& message) {
  if (const auto row = rowOf(message)) tableView_->reloadRows({{0, *row}});
}

// ---------------------------------------------------------------- receiving

void ChatViewController::onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) {
  if (!message || !session_) return;
  // A group message the facade does not store (the control text) carries
  // no session id yet: its group is its receiver.
  const auto sessionId = message->_sessionId ? message->_sessionId
                         : message->_isGroup ? message->_to
                                             : std::nullopt;
  const bool accepted =
      session_->_isGroup ? sessionId == session_->_sessionId : message->_from == session_->_other;
  if (!accepted) return;
  if (message->_text == MVYuntxIMHelper::kGroupControlText) return refreshTableView(nullptr);
  refreshTableView(message);
}

void ChatViewController::onIMReceiveOfflineMessage(const std::shared_ptr<MVMessage>& message) {
  onIMReceiveMessage(message);
}

void ChatViewController::onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& notice) {
  if (!notice || notice->_type != 5) return;
  auto store = MVIMDataManager::sharedManager();
  store->deleteIMSession(notice->_groupId);
  if (auto list = store->groups()) {
    for (const auto& g : *list) {
      if (!g || g->_im_token != notice->_groupId) continue;
      const auto group = g;
      if (group->_type != 1) list->erase(std::remove(list->begin(), list->end(), group), list->end());
      if (group->_members) {
        for (const auto& m : *group->_members) {
          if (!m) continue;
          if (auto chat = store->loadIMSessionBetweenOtherUser(m->_im_token)) {
            if (session_ && chat->_sessionId == session_->_sessionId) isLeave_ = true;
            store->deleteIMSession(chat->_sessionId);
            break;
          }
        }
      }
      break;
    }
  }
  if (session_ && session_->_sessionId == notice->_groupId) isLeave_ = true;
}

// ---------------------------------------------------------------- events

void ChatViewController::dispatchCustomEvent(const std::string& name, const ui::CustomEventInfo& info) {
  auto messageIn = [&info]() -> std::shared_ptr<MVMessage> {
    auto it = info.find(KResponderMVMessageKey);
    if (it == info.end()) return nullptr;
    const auto* m = std::any_cast<std::shared_ptr<MVMessage>>(&it->second);
    return m ? *m : nullptr;
  };
  if (name == KResponderCustomChatViewVoiceCellBubbleViewEvent) {
    if (auto m = messageIn()) voiceCellBubbleViewTap(m);
  } else if (name == KResponderCustomChatViewImageCellBubbleViewEvent) {
    if (auto m = messageIn()) imageCellBubbleViewTap(m);
  } else if (name == KResponderCustomChatViewCellResendEvent) {
    auto it = info.find(KResponderCustomTableCellKey);
    if (it == info.end()) return;
    const auto* cell = std::any_cast<std::shared_ptr<ChatViewCell>>(&it->second);
    if (!cell || !*cell || !(*cell)->displayMessage()) return;
    resendMessage_ = (*cell)->displayMessage();
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    auto alert = ui::AlertView::create("", platform::localized("重发该消息？"), nullptr, platform::localized("取消"),
                                       {platform::localized("重发")});
    alert->setTag(kResendAlertTag);
    alert->setOnButton([weak](ui::AlertView& a, int index) {
      auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
      if (self && index != a.cancelButtonIndex()) self->resend();
    });
    alert->show();
  }
  // Everything else (text and portrait taps) ends here.
}

// ---------------------------------------------------------------- sending

void ChatViewController::toast(const std::string& text) { ui::showToast(text, view().get(), kToastSeconds); }

bool ChatViewController::blockedBecauseLeft() {
  if (!isLeave_) return false;
  closeKeyboard();
  toast(platform::localized("您已经不在该群组，不能继续发送消息"));
  return true;
}

void ChatViewController::sendTextMessage() {
  if (blockedBecauseLeft()) return;
  const std::string text = mvstring::trim(textInput_->text());
  if (text.empty()) {
    ui::AlertView::create("", platform::localized("不能发送空白消息"), nullptr, platform::localized("确定"), {})
        ->show();
    return;
  }
  sendMediaMessage(MVMessage::textMessageWithText(text));
}

void ChatViewController::sendMediaMessage(const std::shared_ptr<MVMessage>& message) {
  if (!message || !session_) return;
  if (blockedBecauseLeft()) return;
  message->_isGroup = session_->_isGroup;
  const auto to = session_->_isGroup ? session_->_sessionId : session_->_other;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto sent = MVYuntxIMHelper::sharedInstance()->sendMessage(
      message, to, [weak](int32_t, const std::shared_ptr<MVMessage>& delivered) {
        // Whatever the outcome, the row shows it: a late failure shows the
        // retry button at once.
        platform::mainQueue().async([weak, delivered] {
          auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
          if (!self || !delivered) return;
          auto& list = self->messageArray_;
          for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            auto& entry = list[static_cast<size_t>(i)];
            if (entry && (entry == delivered || (entry->_messageId && entry->_messageId == delivered->_messageId))) {
              entry = delivered;
              self->tableView_->reloadRows({{0, i}});
              break;
            }
          }
        });
      });
  refreshTableView(sent ? sent : message);
}

void ChatViewController::resend() {
  auto message = resendMessage_;
  if (!message) return;
  messageArray_.erase(std::remove(messageArray_.begin(), messageArray_.end(), message), messageArray_.end());
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto again = MVYuntxIMHelper::sharedInstance()->resendMessage(message, [weak](int32_t, const std::shared_ptr<MVMessage>&) {
    platform::mainQueue().async([weak] {
      auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
      if (self && self->resendMessage_) self->reloadRowOf(self->resendMessage_);
    });
  });
  messageArray_.push_back(again ? again : message);
  tableView_->reloadData();
}

void ChatViewController::openTeamCard() {
  auto card = ui::make<TeamCardViewController>();
  card->setGroupInfo(groupInfo_);
  if (auto* navigation = navigationController()) navigation->push(card, true);
}

// ---------------------------------------------------------------- copy and delete

void ChatViewController::cellHandleLongPress(ChatViewCell& cell) {
  const auto ip = tableView_->indexPathForCell(&cell);
  if (!ip || !cell.displayMessage()) return;
  longPressRow_ = ip->row;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto run = [weak](void (ChatViewController::*fn)()) {
    return [weak, fn] {
      if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) ((*self).*fn)();
    };
  };
  std::vector<ui::MenuItem> items;
  if (cell.displayMessage()->_messageType == 1)
    items.push_back({platform::localized("复制"), run(&ChatViewController::copyMenuAction)});
  items.push_back({platform::localized("删除"), run(&ChatViewController::deleteMenuAction)});
  auto& menu = ui::MenuController::shared();
  menu.setMenuItems(std::move(items));
  menu.showMenu(cell.bubbleView()->frame(), *cell.bubbleView()->superview());
}

void ChatViewController::copyMenuAction() {
  ui::MenuController::shared().setMenuItems({});
  const auto row = std::exchange(longPressRow_, std::nullopt);
  if (!row || *row < 0 || *row >= static_cast<int>(messageArray_.size())) return;
  const auto& message = messageArray_[static_cast<size_t>(*row)];
  if (message) platform::generalPasteboard()->setString(message->_text.value_or(""));
}

void ChatViewController::deleteMenuAction() {
  ui::MenuController::shared().setMenuItems({});
  const auto row = std::exchange(longPressRow_, std::nullopt);
  if (!row || *row < 0 || *row >= static_cast<int>(messageArray_.size())) return;
  const auto message = messageArray_[static_cast<size_t>(*row)];
  if (!message) return;
  stopPlaying();
  auto store = MVIMDataManager::sharedManager();
  if (*row == static_cast<int>(messageArray_.size()) - 1) store->deleteMessage(message);
  else store->deleteMessageById(message->_messageId);
  messageArray_.erase(messageArray_.begin() + *row);
  tableView_->deleteRows({{0, *row}}, ui::TableViewRowAnimation::Fade);
}

// ---------------------------------------------------------------- the input bar

double ChatViewController::barTop(BarPosition position) const {
  const double h = container_ ? container_->frame().height() : kContainerHeight;
  switch (position) {
    case BarPosition::Keyboard:
      return keyboardTop_ - h + kPanelHeight;
    case BarPosition::Panel:
      return viewHeight_ - h;
    case BarPosition::Collapsed:
    default:
      return viewHeight_ - h + kPanelHeight;
  }
}

void ChatViewController::moveBar(double top, double duration) {
  ui::Animator::animate(duration, 0, ui::AnimationCurve::EaseIn, [this, top] {
    ui::Rect f = container_->frame();
    f.origin.y = top;
    container_->setFrame(f);
    ui::Rect t = tableView_->frame();
    t.size.height = std::max(0.0, top);
    tableView_->setFrame(t);
  });
  if (isScrollToButtom_) {
    if (tableView_->numberOfRowsInSection(0) > 0) scrollViewToBottom(true);
  } else {
    isScrollToButtom_ = true;
  }
}

void ChatViewController::keyboardWillChangeFrame(const platform::Notification& n) {
  const auto begin = n.get<ui::Rect>(ui::kKeyboardFrameBeginUserInfoKey);
  const auto end = n.get<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
  const double duration = n.get<double>(ui::kKeyboardAnimationDurationUserInfoKey).value_or(0.25);
  auto* window = view()->window();
  if (!begin || !end || !window) return;
  const double screen = window->bounds().height();
  keyboardTop_ = view()->convertRectFrom(*end, nullptr).minY();
  if (std::abs(begin->minY() - screen) < 0.5) {
    toolbarDisplay_ = 0;
    isDisplayKeyborad_ = true;
    moveBar(barTop(BarPosition::Keyboard), duration);
  } else if (std::abs(end->minY() - screen) < 0.5) {
    isDisplayKeyborad_ = false;
    moveBar(barTop(toolbarDisplay_ == kMoreButtonTag ? BarPosition::Panel : BarPosition::Collapsed), duration);
  } else {
    moveBar(barTop(BarPosition::Keyboard), duration);
  }
  setToolbarButtonImages();
}

void ChatViewController::closeKeyboard() {
  if (textInput_ && textInput_->isFirstResponder()) textInput_->resignFirstResponder();
}

void ChatViewController::setToolbarButtonImages() {
  const bool voice = toolbarDisplay_ == kVoiceButtonTag;
  voiceButton_->setImage(ui::Image::named(voice ? "keyboard_icon" : "voice_icon"));
  voiceButton_->setImage(ui::Image::named(voice ? "keyboard_icon_on" : "voice_icon_on"), ui::control_state::Highlighted);
}

void ChatViewController::switchToolbarDisplay(int tag) {
  if (toolbarDisplay_ == kVoiceButtonTag) {
    ui::Rect f = container_->frame();
    f.size.height = oldInputHeight_;
    container_->setFrame(f);
    inputArea_->setHidden(false);
    talkButton_->setHidden(true);
  }
  if (tag == toolbarDisplay_) {
    toolbarDisplay_ = 0;
    setToolbarButtonImages();
    textInput_->becomeFirstResponder();
    return;
  }
  BarPosition target = BarPosition::Collapsed;
  if (tag == kMoreButtonTag) {
    target = BarPosition::Panel;
  } else {
    oldInputHeight_ = container_->frame().height();
    ui::Rect f = container_->frame();
    f.size.height = kContainerHeight;
    container_->setFrame(f);
    inputArea_->setHidden(true);
    talkButton_->setHidden(false);
  }
  toolbarDisplay_ = tag;
  setToolbarButtonImages();
  if (isDisplayKeyborad_ || textInput_->isFirstResponder()) closeKeyboard();
  else moveBar(barTop(target), 0.25);
}

void ChatViewController::collapse() {
  ui::MenuController::shared().hideMenu();
  isScrollToButtom_ = false;
  if (isDisplayKeyborad_ || textInput_->isFirstResponder()) closeKeyboard();
  else moveBar(barTop(BarPosition::Collapsed), 0.25);
}

void ChatViewController::endOperation() {
  if (toolbarDisplay_ == kVoiceButtonTag) return;
  toolbarDisplay_ = 0;
  setToolbarButtonImages();
  if (isDisplayKeyborad_ || textInput_->isFirstResponder()) closeKeyboard();
  else moveBar(barTop(BarPosition::Collapsed), 0.25);
}

void ChatViewController::growInput(double d) {
  if (std::abs(d) < 0.01) return;
  ui::Animator::animate(0.1, 0, ui::AnimationCurve::EaseInOut, [this, d] {
    ui::Rect f = container_->frame();
    f.origin.y -= d;
    f.size.height += d;
    container_->setFrame(f);
    ui::Rect a = inputArea_->frame();
    a.size.height += d;
    inputArea_->setFrame(a);
    ui::Rect frame = inputFrame_->frame();
    frame.size.height += d;
    inputFrame_->setFrame(frame);
    ui::Rect p = panel_->frame();
    p.origin.y += d;
    panel_->setFrame(p);
    ui::Rect t = tableView_->frame();
    t.size.height = std::max(0.0, t.height() - d);
    tableView_->setFrame(t);
  });
  scrollTableView();
}

// ---------------------------------------------------------------- voice

void ChatViewController::stopPlaying() {
  if (!playVoiceMessage_) return;
  MVYuntxIMHelper::sharedInstance()->stopPlayVoiceMessage();
  auto stopped = std::exchange(playVoiceMessage_, nullptr);
  stopped->_isPlay = false;
  reloadRowOf(stopped);
}

void ChatViewController::recordButtonTouchDown() {
  stopPlaying();
  gRecordingCounter = chat::nextVoiceCounter(gRecordingCounter);
  const std::string file = chat::voiceFileName(platform::currentClock()->now(), gRecordingCounter);
  const std::string path = (std::filesystem::path(platform::Paths::documents()) / file).string();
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
        self->view()->insertSubviewBelow(self->amplitudeView_, self->tableView_.get());
        // The recording reached its time limit by itself: it is sent.
        if (code == 2) self->sendMediaMessage(message);
      });
  recordLabel_->setText(platform::localized("手指上划,取消发送"));
  view()->bringSubviewToFront(amplitudeView_.get());
}

void ChatViewController::recordDragOutside() { recordLabel_->setText(platform::localized("松开手指,取消发送")); }

void ChatViewController::recordDragInside() { recordLabel_->setText(platform::localized("手指上划,取消发送")); }

void ChatViewController::recordButtonTouchUpInside() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVYuntxIMHelper::sharedInstance()->stopVoiceRecording(
      recordVoiceMessage_, [weak](int32_t code, const std::shared_ptr<MVMessage>& message) {
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        if (!self) return;
        self->view()->insertSubviewBelow(self->amplitudeView_, self->tableView_.get());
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
  if (const auto image = chat::amplitudeImage(amplitude)) amplitudeView_->setImage(ui::Image::named(*image));
}

void ChatViewController::voiceCellBubbleViewTap(const std::shared_ptr<MVMessage>& message) {
  if (!message) return;
  if (fileExists(message->_localPath)) return playVoiceMessage(message);
  if (message->_messageState != 2 || !message->_remotePath || message->_remotePath->empty()) return;
  auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  hud->setMode(ui::ProgressHUD::Mode::Text);
  hud->setLabelText(platform::localized("正在获取文件"));
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  std::weak_ptr<ui::ProgressHUD> weakHud = hud;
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
    if (self->playVoiceMessage_ == m) self->playVoiceMessage_.reset();
  });
  reloadRowOf(message);
}

// ---------------------------------------------------------------- pictures

std::vector<std::string> ChatViewController::getImageMessageLocalPath() const {
  return chat::imagePaths(messageArray_, platform::Paths::documents());
}

size_t ChatViewController::getImageMessageIndex(const std::shared_ptr<MVMessage>& message) const {
  return chat::imageIndex(getImageMessageLocalPath(), message ? message->_localPath : std::nullopt);
}

void ChatViewController::imageCellBubbleViewTap(const std::shared_ptr<MVMessage>& message) {
  if (!message || message->_messageType <= 1) return;
  if (fileExists(message->_localPath)) {
    return showPhotoBrowser(getImageMessageLocalPath(), getImageMessageIndex(message));
  }
  const bool opened = platform::UserDefaults::standard().boolForKey(message->_messageId.value_or(""));
  if (message->_messageState != 2 || !message->_remotePath || message->_remotePath->empty() || opened) return;
  auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  hud->setLabelText(platform::localized("正在获取文件"));
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  std::weak_ptr<ui::ProgressHUD> weakHud = hud;
  MVYuntxIMHelper::sharedInstance()->downloadMediaMessage(
      message, [weak, weakHud, message](int32_t code, const std::shared_ptr<MVMessage>&) {
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        if (!self) return;
        if (auto h = weakHud.lock()) h->hide(true);
        if (code != 0) return self->toast(platform::localized("获取文件失败"));
        const std::string path = message->_localPath.value_or("");
        auto endsWith = [&path](const std::string& tail) {
          return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith(".jpg") || endsWith(".png"))
          self->showPhotoBrowser(self->getImageMessageLocalPath(), self->getImageMessageIndex(message));
      });
}

void ChatViewController::showPhotoBrowser(const std::vector<std::string>& paths, size_t index) {
  if (!paths.empty()) {
    photos_.clear();
    for (const auto& p : paths) {
      if (ui::WebImageCache::isWebAddress(p)) photos_.push_back(ui::Photo::withUrl(p));
      else photos_.push_back(ui::Photo::withPath(p));
    }
  }
  auto browser = ui::make<ui::PhotoBrowser>(photoSource_);
  browser->displayActionButton = true;
  browser->displayNavArrows = false;
  browser->displaySelectionButtons = false;
  browser->enableGrid = false;
  browser->startOnGrid = false;
  browser->alwaysShowControls = false;
  browser->zoomPhotosToFill = true;
  browser->enableSwipeToDismiss = false;
  browser->longPressSavesPhoto = false;
  browser->setCurrentPhotoIndex(index);
  auto* navigation = navigationController();
  if (!navigation) return;
  navigation->push(browser, true);
  // The browser closes itself after a while: back to the chat, when the chat
  // is still on the stack but no longer on top.
  auto self = this->self();
  platform::mainQueue().after(kPhotoBrowserReturnMs, [self] {
    auto nav = self->navigationControllerPtr();
    if (!nav || nav->topViewController() == self) return;
    const auto& stack = nav->viewControllers();
    if (std::find(stack.begin(), stack.end(), self) == stack.end()) return;
    nav->popTo(self.get(), true);
  });
}

void ChatViewController::pictureBtnTap() { popTypeOfImagePicker(0); }

void ChatViewController::popTypeOfImagePicker(int source) {
  endOperation();
  auto picker = ui::make<ui::ImagePickerController>();
  picker->setSourceType(static_cast<ui::ImagePickerController::SourceType>(source));
  picker->setMediaTypes({ui::ImagePickerController::kMediaTypeImage});
  picker->setDelegate(pickerDelegate_);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::Default);
  presentViewController(picker, true);
}

std::optional<std::string> ChatViewController::saveToDocument(const ui::Image& picture) {
  const ui::Image upright = ui::fixOrientation(picture);
  const ui::Size size = upright.size();
  if (upright.isNull() || !(size.height > 0) || !(size.width > 0)) return std::nullopt;
  const std::string path = ui::newDocumentPicturePath();
  const double ratio = size.width / size.height;
  const ui::Image large = CommonToolsImages::compressImage(upright, {960 * ratio, 960});
  if (!CommonToolsImages::writeJpeg(large, path, 0.5)) return std::nullopt;
  const ui::Image small = CommonToolsImages::compressImage(upright, {90 * ratio, 90});
  CommonToolsImages::writeJpeg(small, path + ".jpg_thum", 0.5);
  return path;
}
