// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's message list: the newest page of the store with the
// load-more marker, the older pages behind it, the rows' heights, time
// lines, sender names and portraits, and scrolling to the end.
#include "family/screens/ChatViewParts.h"

#include <algorithm>
#include <filesystem>
#include "family/ChatRules.h"
#include "family/MVIMDataManager.h"
#include "family/screens/ChatViewCell.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/WebImageCache.h"
#include "ui/kit/Window.h"

using chat_screen::kBackground;

namespace {

// Keeps only the file name of a stored path and puts it under the Documents folder of this run, so
// "/old/place/a.jpg" and "a.jpg" both become "a.jpg" in Documents. Doing it again to its own
// result changes nothing, which lets heightForRow rewrite the same message at each call.
std::string documentsPath(const std::string& path) {
  return (std::filesystem::path(platform::Paths::documents()) / std::filesystem::path(path).filename()).string();
}

}  // namespace

// Two uses in one: with a message it adds that one row at the end, without one it rebuilds the
// list from the store. A message of another session, or one that comes while no session is set, is
// dropped before anything changes.
void ChatViewController::refreshTableView(const std::shared_ptr<MVMessage>& message) {
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  if (message) {
    if (!session_ || message->_sessionId != session_->_sessionId) return;
    messageArray_.push_back(message);
    // The array has to grow before the table is told, since the new row's index is read from it:
    // with 5 entries before, the size is now 6 and row 5 is inserted.
    tableView_->insertRows({{0, static_cast<int>(messageArray_.size()) - 1}}, ui::TableViewRowAnimation::None);
  } else {
    // A rebuild also lets go of the older pages loaded so far; page_ goes back to 1 below to
    // match.
    messageArray_.clear();
    auto store = MVIMDataManager::sharedManager();
    const auto id = session_ ? session_->_sessionId : std::nullopt;
    auto loaded = store->loadMessageInSession(id);
    for (const auto& m : loaded)
      if (m && !m->_isRead && m->_messageState == 2 && !store->setMessageIsRead(m)) {
        // Silence is right: a read mark not kept shows the message unread
        // again at the next look, nothing of it is lost.
      }
    // A full page: older messages may wait behind the marker.
    if (static_cast<int>(loaded.size()) >= MVIMDataManager::kPageSize) messageArray_.push_back(nullptr);
    // Received messages the store refused stay in the chat for this run,
    // in their place by time.
    const size_t stored = loaded.size();
    // Only the messages that came from the store are searched, not those appended by this loop.
    // The iterators are taken anew for each message because push_back may move the vector's
    // storage.
    for (const auto& m : store->unkeptInSession(id)) {
      const bool shown = std::any_of(loaded.begin(), loaded.begin() + static_cast<std::ptrdiff_t>(stored),
                                     [&m](const auto& s) { return s && s->_messageId == m->_messageId; });
      if (!shown) loaded.push_back(m);
    }
    // Stable, so messages with equal times keep their order, stored ones before unkept ones. The
    // comparison reads through both pointers; the null marker is not among them, as it went
    // straight into messageArray_.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const auto& a, const auto& b) { return a->_timestamp < b->_timestamp; });
    messageArray_.insert(messageArray_.end(), loaded.begin(), loaded.end());
    // The newest page is in the list now, so loadMoreMessage asks for page 1 next.
    page_ = 1;
    tableView_->reloadData();
  }
  if (!messageArray_.empty()) {
    // The closure captures nothing of the controller, so it neither keeps the screen alive for the
    // 300 ms nor touches one that is gone.
    platform::mainQueue().after(300, [] {
      platform::NotificationCenter::defaultCenter().post(KNOTIFICATION_ScrollTable);
    });
  }
}

void ChatViewController::scrollTableView() {
  if (!tableView_) return;
  // The count comes from the table and not from messageArray_, so the row asked for is one the
  // table knows. An empty table is left alone.
  const int rows = tableView_->numberOfRowsInSection(0);
  if (rows > 0) tableView_->scrollToRow({0, rows - 1}, ui::TableView::ScrollPosition::Bottom, true);
}

void ChatViewController::scrollViewToBottom(bool animated) {
  if (!tableView_) return;
  // The content size is read right after, so pending layout has to be done first. With content
  // 1000 high in a table of 600 the offset becomes 400; content that fits is not moved.
  tableView_->layoutIfNeeded();
  const double content = tableView_->contentSize().height;
  const double height = tableView_->bounds().height();
  if (content > height) tableView_->setContentOffset({0, content - height}, animated);
}

// Puts the next older page between the marker and the messages, and keeps the rows in sight where
// they were. The code below relies on the marker being entry 0: the page goes in at begin() + 1,
// and the erase takes the first entry.
void ChatViewController::loadMoreMessage() {
  if (!hasLoadMoreMarker() || !session_) return;
  // The place is kept as a distance from the content's end, because the new rows come in above and
  // leave that distance unchanged. Content 2000 at offset 0 gives 2000; when the content has grown
  // to 3500, the offset becomes 1500 and the same row is on top.
  const double fromEnd = tableView_->contentSize().height - tableView_->contentOffset().y;
  auto older = MVIMDataManager::sharedManager()->loadMessageInSession(session_->_sessionId, page_);
  ++page_;
  messageArray_.insert(messageArray_.begin() + 1, older.begin(), older.end());
  // A short page is the last one, so the marker goes. When the history ends exactly on a full page
  // the marker stays once more, and the next call gets an empty page and removes it.
  if (static_cast<int>(older.size()) < MVIMDataManager::kPageSize) messageArray_.erase(messageArray_.begin());
  tableView_->reloadData();
  // std::clamp needs its upper bound not below its lower one, so content shorter than the table
  // gives 0 here and not a negative limit.
  const double maxOffset = std::max(0.0, tableView_->contentSize().height - tableView_->bounds().height());
  tableView_->setContentOffset({0, std::clamp(tableView_->contentSize().height - fromEnd, 0.0, maxOffset)}, false);
}

// Writes the name into the message itself, where the cell's bubbleViewWithData reads it. When no
// member matches, the message keeps the name it had. Outside a group the name is looked up for the
// session's other side, even for an own message, whose cell shows a fixed label instead.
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
    // A group chat ends here even without a match; the search through the other groups serves
    // one-to-one chats.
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

// More than a measurement: it also settles _isShowTime, the local path and the display name in the
// message. The cell's layout reads _isShowTime, so height and time line agree only if the height
// was worked out first.
double ChatViewController::heightForRow(int row) {
  if (row < 0 || row >= static_cast<int>(messageArray_.size())) return 0;
  const auto& message = messageArray_[static_cast<size_t>(row)];
  if (!message) return kMarkerRowHeight;
  const bool first = row == 0;
  const bool afterMarker = row > 0 && !messageArray_[static_cast<size_t>(row - 1)];
  // With no row before, or with the marker before, there is no time to compare and 0 is passed;
  // the two flags tell showsTime which case it is.
  const uint64_t previous =
      row > 0 && messageArray_[static_cast<size_t>(row - 1)] ? messageArray_[static_cast<size_t>(row - 1)]->_timestamp : 0;
  message->_isShowTime = chat::showsTime(first, afterMarker, message->_timestamp, previous);
  if (message->_messageType == 2 || message->_messageType == 4) {
    if (message->_localPath && !message->_localPath->empty()) message->_localPath = documentsPath(*message->_localPath);
    if (!message->_displayName || message->_displayName->empty()) {
      // The local path was moved to Documents just above and goes first; the remote path is the
      // fallback. Either way the last path component becomes the name, so "x/y/b.amr" shows as
      // "b.amr".
      const auto& source = message->_localPath && !message->_localPath->empty() ? message->_localPath
                                                                                   : message->_remotePath;
      message->_displayName = source && !source->empty()
                                  ? std::filesystem::path(*source).filename().string()
                                  : std::string("无名字");
    }
  }
  // A kind the switch does not know adds nothing, so its row is as high as its time header or 0,
  // matching the empty cell cellForRow gives it.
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
    // A reused marker cell already has its spinner, so it is found by tag, centred for the view's
    // present width and started again.
    if (auto* spinner = dynamic_cast<ui::ActivityIndicator*>(cell->viewWithTag(kMarkerSpinnerTag))) {
      spinner->setCenter(ui::Point{view()->bounds().width() / 2, kMarkerRowHeight / 2});
      spinner->startAnimating();
    }
    // Nothing is loaded here. Each time the marker's cell is asked for, a notification is posted a
    // second later, outside the table's own request for cells.
    platform::mainQueue().after(1000, [] {
      platform::NotificationCenter::defaultCenter().post(KNOTIFICATION_RefreshMoreData);
    });
    return cell;
  }
  // Has to come before bubbleViewWithData, which copies the name into the label.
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
  // The side is part of the id, as in "isreceiver_MessageTypeText_1", because a cell fixes its
  // side when made and builds different views for it. A queue shared by both sides would hand out
  // cells with the wrong layout.
  const std::string id =
      std::string(received ? "isreceiver" : "issender") + "_" + kind + "_" + std::to_string(type);
  auto cell = std::dynamic_pointer_cast<ChatViewCell>(tableView_->dequeueReusableCell(id));
  if (!cell) {
    if (type == 1) cell = ui::make<ChatViewTextCell>(!received, id);
    else if (type == 2) cell = ui::make<ChatViewVoiceCell>(!received, id);
    else cell = ui::make<ChatViewImageCell>(!received, id);
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    std::weak_ptr<ui::View> weakCell = cell;
    // Added only when the cell is made, so reuse does not pile up recognizers. The cell's bubble
    // holds this closure, and a strong pointer to the cell would keep both alive for good.
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak, weakCell](ui::GestureRecognizer& g) {
      // A long press reports further states after it begins; without this test one press would be
      // handled several times.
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

// Gives null for the marker and for the plain rows too, as their cells are not ChatViewCell.
std::shared_ptr<ChatViewCell> ChatViewController::cellAt(int row) const {
  return tableView_ ? std::dynamic_pointer_cast<ChatViewCell>(tableView_->cellForRowAtIndexPath({0, row})) : nullptr;
}

// Compares pointers and not ids, so another object for the same message is not found, and null
// matches the marker. The search runs from the newest end.
std::optional<int> ChatViewController::rowOf(const std::shared_ptr<MVMessage>& message) const {
  for (int i = static_cast<int>(messageArray_.size()) - 1; i >= 0; --i)
    if (messageArray_[static_cast<size_t>(i)] == message) return i;
  return std::nullopt;
}

// A message whose object is no longer in the list, for example after a rebuild, reloads nothing.
void ChatViewController::reloadRowOf(const std::shared_ptr<MVMessage>& message) {
  if (const auto row = rowOf(message)) tableView_->reloadRows({{0, *row}});
}
