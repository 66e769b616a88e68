// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/ChatViewController.h"

#include <algorithm>
#include <utility>

#include "family/FamilyGroups.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVIMDataManager.h"
#include "family/screens/ChatViewCell.h"
#include "family/screens/ChatViewParts.h"
#include "family/screens/FamilyOrders.h"
#include "family/screens/TeamCardViewController.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/Pasteboard.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Animator.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ToastTurns.h"
#include "ui/kit/Window.h"
#include "ui/widgets/SharedViewHelpers.h"

// The chat's other jobs have files of their own beside this one: the message
// list (ChatMessageList), the input bar (ChatInputBar), voice messages
// (ChatVoice) and pictures (ChatPictures).

using chat_screen::kBackground;

// ---------------------------------------------------------------- set-up

ChatViewController::ChatViewController()
    : source_(std::make_shared<Source>(*this)),
      inputDelegate_(std::make_shared<InputDelegate>(*this)),
      photoSource_(std::make_shared<PhotoSource>(*this)),
      pickerDelegate_(std::make_shared<PickerDelegate>(*this)) {}

// The notification centre and the menu are shared and outlive the chat. Observers are keyed by the
// raw pointer, so the entries have to go before this address can belong to another object, and a
// menu still open would offer actions for a chat that is gone.
ChatViewController::~ChatViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  ui::MenuController::shared().hideMenu();
}

// Yields null once the last owner has let go of the screen. The static cast holds because
// weakSelf() refers to this very object, which is a ChatViewController; the callbacks below rely
// on the same cast.
std::shared_ptr<ChatViewController> ChatViewController::self() {
  return std::static_pointer_cast<ChatViewController>(weakSelf().lock());
}

// May be called before the view exists: the name is kept and viewDidLoad sets the title from it
// again. Without a name the title is empty.
void ChatViewController::setName(std::optional<std::string> name) {
  name_ = std::move(name);
  setTitle(name_.value_or(""));
}

void ChatViewController::viewDidLoad() {
  setTitle(name_.value_or(""));
  messageArray_.clear();
  auto root = view();
  root->setBackgroundColor(kBackground);
  // Remembered so that viewDidLayoutSubviews can tell a real change of height from a repeated
  // layout pass. The height at this point may not yet be the final one.
  viewHeight_ = root->bounds().height();

  tableView_ = ui::make<ui::TableView>(ui::Rect(0, 0, root->bounds().width(), viewHeight_ - kBarHeight));
  tableView_->setIdentifier("chatTable");
  tableView_->setBackgroundColor(kBackground);
  tableView_->setSeparatorStyle(0);
  tableView_->setTableFooterView(ui::make<ui::View>());
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setScrollDelegate(source_);
  // The handlers made here are held by views that the screen itself owns. A strong reference in
  // them would form a cycle and the screen would never be destroyed, so each one locks a weak
  // reference when it runs.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
    if (self && g.state() == ui::GestureRecognizer::State::Ended) self->collapse();
  });
  // Lets a touch go on to the rows as well. Otherwise the recognizer that collapses the input bar
  // would swallow taps meant for bubbles, portraits and the retry button.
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

// The group object handed to the screen wins; otherwise the shared list is searched by session id.
// The result is null for a one-to-one chat and for a group the list does not have, so callers test
// it.
std::shared_ptr<MVFamilyGroupInfo> ChatViewController::familyGroup() const {
  if (!session_ || !session_->_isGroup) return nullptr;
  if (groupInfo_) return groupInfo_;
  return familygroups::withImToken(MVIMDataManager::sharedManager()->groups(), session_->_sessionId);
}

// True when the session id equals the messaging token of one of the stored managers. The session
// id is checked first, as two absent values would compare equal. heldIn and heldNow take such a
// chat as held without looking at the family groups.
bool ChatViewController::ofHub() const {
  if (!session_ || !session_->_sessionId) return false;
  for (const auto& hub : MVDataManager::sharedManager()->getMVManagerList())
    if (hub && hub->_im_token == session_->_sessionId) return true;
  return false;
}

// Judges membership from the given list and answers Yes or No, not Unknown. One-to-one chats and
// hub chats are Yes before the list is read, even when isLeave_ is set. A group absent from the
// list is No.
ChatViewController::Held ChatViewController::heldIn(const std::shared_ptr<MVIMDataManager::GroupList>& groups) const {
  if (!session_ || !session_->_isGroup || ofHub()) return Held::Yes;
  if (isLeave_) return Held::No;
  const auto group = familygroups::withImToken(groups, session_->_sessionId);
  if (!group) return Held::No;
  const auto me = MVFamilyIdentity::current();
  // A No needs proof: the member list must be there, the user's own id must be known (not 0) and
  // that id must be missing from the list. A group whose members have not been loaded therefore
  // counts as held.
  if (group->_members && me.memberId != 0 && !group->member(me.memberId)) return Held::No;
  return Held::Yes;
}

ChatViewController::Held ChatViewController::heldNow() const {
  if (!session_ || !session_->_isGroup || ofHub()) return Held::Yes;
  const auto groups = MVIMDataManager::sharedManager()->groups();
  // Without a list the answer is Unknown, which makes whenHeld fetch one. The exception is
  // isLeave_: heldIn then returns No before it touches the list, so the null list does no harm.
  return groups || isLeave_ ? heldIn(groups) : Held::Unknown;
}

void ChatViewController::foundLeft() {
  if (isLeave_) return;
  // Set before anything else, so that a second finding, or a call that comes back here through
  // membershipGone, returns at the top and the words are shown once.
  isLeave_ = true;
  if (auto group = familyGroup()) familyorders::membershipGone(group);
  closeKeyboard();
  ui::showToastToRead(familyorders::notHeldWords(), view().get(), kToastSeconds);
}

// Runs send if the user may write to this chat and refused if not, either before returning or
// later, after a fetch of the group list. One of the two runs, except when the screen is gone by
// the time the fetch ends: then neither does. refused may be empty; send may not.
void ChatViewController::whenHeld(std::function<void()> send, std::function<void()> refused) {
  if (blockedBecauseLeft()) {
    if (refused) refused();
    return;
  }
  switch (heldNow()) {
    case Held::Yes:
      return send();
    case Held::No:
      foundLeft();
      if (refused) refused();
      return;
    case Held::Unknown:
      break;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  familygroups::refresh([weak, send = std::move(send), refused = std::move(refused)](
                            bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& groups) {
    auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
    // Callers that keep state for the outcome must allow for this exit, which calls neither
    // function.
    if (!self) return;
    // Not reached: the messaging service decides, as it always did.
    if (!listed || self->heldIn(groups) == Held::Yes) return send();
    // If isLeave_ was set while the list was being fetched, heldIn has answered No and foundLeft
    // returns without a second toast. refused still runs, so the caller learns of it either way.
    self->foundLeft();
    if (refused) refused();
  });
}

// Called on each appearance and after the service refuses a message as from a non-member. It works
// in three steps: the group object at hand, then the shared list, then a fresh list. A failed
// fetch changes nothing.
void ChatViewController::confirmMembership() {
  if (!session_ || !session_->_isGroup || isLeave_ || ofHub()) return;
  // Already found out (by the card opened from here, which said so).
  const auto me = MVFamilyIdentity::current();
  if (auto group = familyGroup(); group && group->_members && me.memberId != 0 && !group->member(me.memberId)) {
    // Only the flag is set here, without foundLeft and its toast. The next attempt to send is
    // still stopped, by blockedBecauseLeft.
    isLeave_ = true;
    return;
  }
  // Yes does not end the check: the list in memory may be out of date, so both Yes and Unknown go
  // on to the refresh below.
  if (heldNow() == Held::No) return foundLeft();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  familygroups::refresh([weak](bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& groups) {
    auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
    if (self && listed && !self->isLeave_ && self->heldIn(groups) == Held::No) self->foundLeft();
  });
}

void ChatViewController::viewDidLayoutSubviews() {
  // The view takes its final height inside the navigation stack: the bar
  // keeps to its bottom edge.
  const double h = view()->bounds().height();
  // Differences under half a point are taken as rounding: going from 600 to 600.3 moves nothing,
  // going from 600 to 556 places the bar and the table anew.
  if (std::abs(h - viewHeight_) < 0.5) return;
  viewHeight_ = h;
  // An open keyboard takes precedence over the panel of the more button; with neither, the bar
  // rests at its collapsed place. Choosing from the present state keeps an open keyboard or panel
  // open through a resize.
  const BarPosition where = isDisplayKeyborad_ ? BarPosition::Keyboard
                            : toolbarDisplay_ == kMoreButtonTag ? BarPosition::Panel
                                                                : BarPosition::Collapsed;
  ui::Animator::performWithoutAnimation([&] {
    ui::Rect f = container_->frame();
    f.origin.y = barTop(where);
    container_->setFrame(f);
    ui::Rect t = tableView_->frame();
    // The table ends where the bar begins, so the bar covers no message. With the bar's top at 590
    // the table is 590 high; a bar pushed above the top edge gives 0 rather than a negative
    // height.
    t.size.height = std::max(0.0, f.minY());
    tableView_->setFrame(t);
  });
  amplitudeView_->setCenter(view()->bounds().center());
}

// ---------------------------------------------------------------- appearing

void ChatViewController::viewWillAppear(bool) {
  MVYuntxIMHelper::sharedInstance()->setDelegate(self());
  // Only the first appearance jumps to the newest message. Coming back from the team card or
  // another screen leaves the list where the user had scrolled it.
  if (!scrolledOnce_) {
    scrolledOnce_ = true;
    scrollViewToBottom(false);
  }
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  observe();
  routeAudio(true);
  // A message of this chat the store refused while the chat was not in
  // front: said here, where it shows.
  sayUnkept();
  confirmMembership();
  // What the user types on the desktop keyboard as the chat first shows goes
  // into its text. An on-screen keyboard is not raised over the messages
  // unasked: a tap on the field brings it.
  if (textInput_ && !inputArea_->isHidden() && ui::Keyboard::shared().onScreenHeight() <= 0)
    focusOnFirstShowing(*textInput_);
}

void ChatViewController::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Appearing can happen many times in one life of the screen. Dropping the earlier registrations
  // first keeps each notification down to one handler call.
  center.removeObserver(this);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Wraps a handler so that it runs only while the screen is alive. The centre then holds no
  // strong reference, and the screen can be destroyed while still registered.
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
  // A change the run followed found the group no longer holds the user:
  // nothing more is sent to it (the words are said where the user is).
  center.addObserver(this, familyorders::kGoneNotification,
                     with([](ChatViewController& s, const platform::Notification& n) {
                       // The notification carries a family group id, not a session id, so the
                       // chat's session is first turned into its group. One about another group,
                       // or without a number in it, is ignored.
                       const auto group = s.familyGroup();
                       const auto familyId = n.objectAs<int64_t>();
                       if (group && familyId && *familyId == group->_id) s.isLeave_ = true;
                     }));
}

void ChatViewController::viewDidAppear(bool) {
  if (session_ && session_->_unreadCount >= 1) {
    const int rows = tableView_->numberOfRowsInSection(0);
    // Without rows there is nothing to scroll to.
    if (rows > 0) {
      // Brings the first unread row into view: of 20 rows with 3 unread, the unread ones are 17,
      // 18 and 19, and row 17 is asked for. If more are unread than there are rows, the maximum
      // holds it at row 0.
      const int row = std::max(0, rows - session_->_unreadCount);
      tableView_->scrollToRow({0, row}, ui::TableView::ScrollPosition::Bottom, true);
    }
  }
  // Cleared only after the scroll above has used the count; the next appearance then does not
  // scroll back to rows already seen.
  if (session_) session_->_unreadCount = 0;
}

// Only the keyboard observer is dropped, so that typing on another screen does not move this bar.
// The rest stay registered, and a loss of the group announced while another screen is in front
// still sets isLeave_. observe() adds the keyboard one again.
void ChatViewController::viewWillDisappear(bool) {
  platform::NotificationCenter::defaultCenter().removeObserver(this, ui::kKeyboardWillChangeFrameNotification);
  stopPlaying();
  routeAudio(false);
}

// ---------------------------------------------------------------- receiving

void ChatViewController::onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) {
  if (!message || !session_) return;
  // A group message the facade does not store (the control text) carries
  // no session id yet: its group is its receiver.
  const auto sessionId = message->_sessionId ? message->_sessionId
                         : message->_isGroup ? message->_to
                                             : std::nullopt;
  // A group message belongs here by its session id, a one-to-one message by its sender. In a group
  // the sender says nothing about which chat is meant, as the same person may write in several.
  const bool accepted =
      session_->_isGroup ? sessionId == session_->_sessionId : message->_from == session_->_other;
  if (!accepted) return;
  // The control text is for the program, not the reader: the list is refreshed without handing it
  // the message.
  if (message->_text == MVYuntxIMHelper::kGroupControlText) return refreshTableView(nullptr);
  refreshTableView(message);
  sayUnkept();
}

void ChatViewController::sayUnkept() {
  if (!session_) return;
  if (auto why = MVIMDataManager::sharedManager()->takeUnsaidRefusal(session_->_sessionId)) toast(*why);
}

void ChatViewController::onIMReceiveOfflineMessage(const std::shared_ptr<MVMessage>& message) {
  onIMReceiveMessage(message);
}

void ChatViewController::onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& notice) {
  if (!notice || notice->_type != 5) return;
  auto store = MVIMDataManager::sharedManager();
  if (!store->deleteIMSession(notice->_groupId)) {
    // Silence is right: the conversation of a group that is gone stays
    // listed while the store takes no change, as the window's notice of the
    // data folder says.
  }
  if (auto list = store->groups()) {
    for (const auto& g : *list) {
      if (!g || g->_im_token != notice->_groupId) continue;
      // g refers to an entry of the list that drop is about to work on. This copy keeps the group
      // alive for the member loop below, and the break at the end leaves the outer loop before it
      // steps through a changed list.
      const auto group = g;
      if (group->_type != 1) familygroups::drop(list, group);
      if (group->_members) {
        for (const auto& m : *group->_members) {
          if (!m) continue;
          if (auto chat = store->loadIMSessionBetweenOtherUser(m->_im_token)) {
            if (session_ && chat->_sessionId == session_->_sessionId) isLeave_ = true;
            if (!store->deleteIMSession(chat->_sessionId)) {
              // Silence is right: as for the group's own conversation above.
            }
            break;
          }
        }
      }
      break;
    }
  }
  // Outside the list loop on purpose: the open chat is closed to sending even when the group list
  // is missing or does not hold this group.
  if (session_ && session_->_sessionId == notice->_groupId) isLeave_ = true;
}

// ---------------------------------------------------------------- events

void ChatViewController::dispatchCustomEvent(const std::string& name, const ui::CustomEventInfo& info) {
  // Gives null when the key is absent or the value is of another type; the pointer form of
  // any_cast reports a mismatch without throwing. Such an event is then dropped.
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
    // any_cast matches the exact type, not a derived one. The sender has to store a
    // shared_ptr<ChatViewCell>; a shared_ptr<ChatViewTextCell> would come out as null and the tap
    // would do nothing.
    const auto* cell = std::any_cast<std::shared_ptr<ChatViewCell>>(&it->second);
    if (!cell || !*cell || !(*cell)->displayMessage()) return;
    // The message is kept, not the cell or its row: while the alert is open the table may reuse
    // the cell for another message, and new messages may arrive.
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

// The indicator is returned because the caller decides when the fetch is over. Hiding it also
// takes it out of the view, so there is no separate removal to do.
std::shared_ptr<ui::ProgressHUD> ChatViewController::sayFetching(ui::ProgressHUD::Mode mode) {
  auto hud = ui::make<ui::ProgressHUD>(view()->bounds());
  hud->setMode(mode);
  hud->setLabelText(platform::localized("正在获取文件"));
  hud->setRemoveFromSuperViewOnHide(true);
  ui::toast_turns::show(hud, *view(), 0, ui::toast_turns::Words::Held);
  return hud;
}

// The common gate before sending: it both tests and tells. Callers just stop on true and must not
// show words of their own.
bool ChatViewController::blockedBecauseLeft() {
  if (!isLeave_) return false;
  closeKeyboard();
  toast(platform::localized("您已经不在该群组，不能继续发送消息"));
  return true;
}

// False means the user is known to be out of the group. True covers a blank text, answered with an
// alert, and a text handed on, which can still be refused later when membership has to be fetched
// first; sendMediaMessage then puts it back in the field.
bool ChatViewController::sendTextMessage() {
  if (blockedBecauseLeft()) return false;
  const std::string text = mvstring::trim(textInput_->text());
  if (text.empty()) {
    ui::AlertView::create("", platform::localized("不能发送空白消息"), nullptr, platform::localized("确定"), {})
        ->show();
    return true;
  }
  // whenHeld would find this too, but only through its callback. Asking here lets the caller get
  // false at once, before a message is made.
  if (heldNow() == Held::No) {
    foundLeft();
    return false;
  }
  sendMediaMessage(MVMessage::textMessageWithText(text));
  return true;
}

void ChatViewController::sendMediaMessage(const std::shared_ptr<MVMessage>& message) {
  if (!message || !session_) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  whenHeld(
      [weak, message] {
        if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) self->deliver(message);
      },
      [weak, message] {
        // A text the service said could not go comes back to the field,
        // unless the user has typed something else meanwhile.
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        // Only type 1 carries text that can go back to the field. For the other types a refusal
        // ends here.
        if (!self || message->_messageType != 1 || !self->textInput_) return;
        if (mvstring::trim(self->textInput_->text()).empty()) self->textInput_->setText(message->_text.value_or(""));
      });
}

// Reached through whenHeld, so membership is already settled. A group is addressed by its session
// id and a single person by _other, the same pair by which onIMReceiveMessage recognises incoming
// messages.
void ChatViewController::deliver(const std::shared_ptr<MVMessage>& message) {
  message->_isGroup = session_->_isGroup;
  const auto to = session_->_isGroup ? session_->_sessionId : session_->_other;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto sent = MVYuntxIMHelper::sharedInstance()->sendMessage(
      message, to, [weak](int32_t code, const std::shared_ptr<MVMessage>& delivered) {
        // Whatever the outcome, the row shows it: a late failure shows the
        // retry button at once.
        platform::mainQueue().async([weak, delivered, code] {
          // Runs on the main queue because it touches views. Being queued, it also comes after
          // refreshTableView below, so the row is there to be found even if the outcome is
          // reported from within sendMessage.
          auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
          if (!self || !delivered) return;
          // Refused as from a non-member: whether the family group still
          // holds the user is read now, and said.
          if (code == MVYuntxIMHelper::kSendNotAMember) self->confirmMembership();
          auto& list = self->messageArray_;
          // Searched from the end, where a message just sent usually is. The outcome may arrive in
          // a different object, so an equal id counts too, but only a present one: two messages
          // without ids would otherwise match and the wrong row be replaced.
          for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            auto& entry = list[static_cast<size_t>(i)];
            if (entry && (entry == delivered || (entry->_messageId && entry->_messageId == delivered->_messageId))) {
              entry = delivered;
              self->tableView_->reloadRows({{0, i}});
              break;
            }
          }
          self->sayUnkept();
        });
      });
  // The helper may hand back another object for the message, and that one is shown. When it
  // returns nothing, the original is shown, so what the user sent does not vanish.
  refreshTableView(sent ? sent : message);
  // A message the store would not keep stays in the chat for this run.
  sayUnkept();
}

void ChatViewController::resend() {
  auto message = resendMessage_;
  if (!message) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  whenHeld(
      [weak, message] {
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        // The group list may have been fetched in between, and the user may have picked another
        // message to resend meanwhile. Only the message chosen last goes out.
        if (self && self->resendMessage_ == message) self->resendNow();
      },
      nullptr);
}

void ChatViewController::resendNow() {
  auto message = resendMessage_;
  if (!message) return;
  // The old row goes and the message is added at the end: resending A in A, B, C leaves B, C, A.
  // Without the removal it would be listed twice. As rows shift, the whole table is reloaded
  // below.
  messageArray_.erase(std::remove(messageArray_.begin(), messageArray_.end(), message), messageArray_.end());
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto again = MVYuntxIMHelper::sharedInstance()->resendMessage(message, [weak](int32_t, const std::shared_ptr<MVMessage>&) {
    platform::mainQueue().async([weak] {
      auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
      if (!self) return;
      if (self->resendMessage_) self->reloadRowOf(self->resendMessage_);
      self->sayUnkept();
    });
  });
  messageArray_.push_back(again ? again : message);
  tableView_->reloadData();
  sayUnkept();
}

void ChatViewController::openTeamCard() {
  auto card = ui::make<TeamCardViewController>();
  // groupInfo_ can be null when the chat was opened without a group object. The session id set
  // next still tells the card which group is meant.
  card->setGroupInfo(groupInfo_);
  if (session_ && session_->_isGroup) card->setGroupImToken(session_->_sessionId);
  if (auto* navigation = navigationController()) navigation->push(card, true);
}

// ---------------------------------------------------------------- copy and delete

void ChatViewController::cellHandleLongPress(ChatViewCell& cell) {
  const auto ip = tableView_->indexPathForCell(&cell);
  if (!ip || !cell.displayMessage()) return;
  // The row is kept for the menu action, which runs later. Both actions take it with exchange, so
  // it serves once, and check it against the list, which may have changed while the menu was open.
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
  // The bubble's frame is in the coordinates of its superview, so that view has to be passed along
  // for the menu to point at the bubble.
  menu.showMenu(cell.bubbleView()->frame(), *cell.bubbleView()->superview());
}

void ChatViewController::copyMenuAction() {
  ui::MenuController::shared().setMenuItems({});
  const auto row = std::exchange(longPressRow_, std::nullopt);
  if (!row || *row < 0 || *row >= static_cast<int>(messageArray_.size())) return;
  const auto& message = messageArray_[static_cast<size_t>(*row)];
  // Copies the stored text, not the label's; a message without text puts an empty string on the
  // pasteboard.
  if (message) platform::generalPasteboard()->setString(message->_text.value_or(""));
}

void ChatViewController::deleteMenuAction() {
  ui::MenuController::shared().setMenuItems({});
  const auto row = std::exchange(longPressRow_, std::nullopt);
  if (!row || *row < 0 || *row >= static_cast<int>(messageArray_.size())) return;
  const auto message = messageArray_[static_cast<size_t>(*row)];
  if (!message) return;
  // Playback ends before the message is removed, as the voice being played may be the one deleted.
  // It stays stopped even if the store then refuses.
  stopPlaying();
  auto store = MVIMDataManager::sharedManager();
  // The last row takes a different store call from the others: of 5 messages, row 4 goes through
  // deleteMessage with the whole message and row 2 through deleteMessageById.
  const bool deleted = *row == static_cast<int>(messageArray_.size()) - 1 ? store->deleteMessage(message)
                                                                         : store->deleteMessageById(message->_messageId);
  // Refused, the message stays, as the next start shows it.
  if (!deleted) return toast(store->lastWriteFaultText());
  // The store comes first, then the list, then the table. Table rows are indexes into
  // messageArray_, so the list must already be one shorter when the table animates the row away,
  // or the two would disagree on the row count.
  messageArray_.erase(messageArray_.begin() + *row);
  tableView_->deleteRows({{0, *row}}, ui::TableViewRowAnimation::Fade);
}
