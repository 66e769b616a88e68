// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/SessionViewController.h"

#include <algorithm>
#include <utility>

#include "family/FamilyGroups.h"
#include "family/MVFamilyIdentity.h"
#include "family/screens/ChatViewController.h"
#include "platform/Strings.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Timer.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// The "MessageCell" prototype: the picture (102), the title (103) and the
// unread mark (104), a small red dot; 54 points high with a disclosure
// indicator.
class MessageCell : public ui::TableViewCell {
 public:
  // The subviews start with empty frames because the cell's size is not known here; layoutSubviews
  // places them. The tags let a view be found by number as well as through the accessors below.
  MessageCell() : ui::TableViewCell(Style::Default, SessionViewController::kCellIdentifier) {
    picture_ = std::make_shared<ui::ImageView>(ui::Rect{});
    picture_->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture_->setTag(SessionViewController::kPictureTag);
    contentView()->addSubview(picture_);
    title_ = std::make_shared<ui::Label>(ui::Rect{});
    title_->setFont(ui::Font::system(16));
    title_->setTag(SessionViewController::kTitleTag);
    contentView()->addSubview(title_);
    unread_ = std::make_shared<ui::View>(ui::Rect{});
    unread_->setBackgroundColor(ui::Color::redColor());
    // Half the side of the 10-point square that layoutSubviews gives the mark, which rounds it
    // into a full circle.
    unread_->setCornerRadius(5);
    unread_->setTag(SessionViewController::kUnreadTag);
    contentView()->addSubview(unread_);
    setAccessoryType(Accessory::DisclosureIndicator);
  }

  std::shared_ptr<ui::ImageView> picture() const { return picture_; }
  std::shared_ptr<ui::Label> title() const { return title_; }
  ui::ViewPtr unread() const { return unread_; }

  // Places everything from the content view's current size. At a height of 54 the picture sits at
  // y = (54 - 40) / 2 = 7 and the mark at y = 5. The mark spans x 44 to 54, across the picture's
  // right edge at 50, so it has to be added after the picture to be drawn over it.
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double h = contentView()->bounds().height();
    const double w = contentView()->bounds().width();
    picture_->setFrame(ui::Rect(10, (h - 40) / 2, 40, 40));
    unread_->setFrame(ui::Rect(44, (h - 40) / 2 - 2, 10, 10));
    // The title starts at 60 and leaves 10 points on the right, hence w - 70; the lower bound
    // keeps the width from going negative in a cell narrower than 70.
    title_->setFrame(ui::Rect(60, 0, std::max(0.0, w - 70), h));
  }

 private:
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Label> title_;
  ui::ViewPtr unread_;
};

ui::Color barTextColor() { return ui::Color::rgba(0.46, 0.40, 0.40); }

// The first group whose messaging group is `groupId`.
std::shared_ptr<MVFamilyGroupInfo> groupWithImToken(const MVIMDataManager::GroupList* groups,
                                                    const std::optional<std::string>& groupId) {
  if (!groups) return nullptr;
  // Both sides are optionals, and two unset optionals compare equal: an id that is not set matches
  // a group whose token is not set either.
  for (const auto& g : *groups)
    if (g && g->_im_token == groupId) return g;
  return nullptr;
}

// The first member of `group` with the messaging account `account`.
std::shared_ptr<MVFamilyMemberInfo> memberWithImToken(const MVFamilyGroupInfo& group,
                                                      const std::optional<std::string>& account) {
  // A null member list means the members are not known, which is not the same as a group with no
  // members; both find nobody here.
  if (!group._members) return nullptr;
  for (const auto& m : *group._members)
    if (m && m->_im_token == account) return m;
  return nullptr;
}

}  // namespace

// Feeds the table straight from the page's private state, which a nested class may read. It keeps
// no copy, so a change to sessionList_ or groups_ shows only after a reloadData, and the row count
// must not go stale in between. The page owns this object and is held by plain reference, so no
// call may reach it once the page is gone.
class SessionViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(SessionViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override {
    // An empty list still has one row, the "no messages" one. The methods that take a row
    // therefore test for the empty list first: at(0) on it would throw.
    return owner_.sessionList_.empty() ? 1 : static_cast<int>(owner_.sessionList_.size());
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    if (owner_.sessionList_.empty()) return emptyCell(table);
    auto cell = std::dynamic_pointer_cast<MessageCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<MessageCell>();
    const auto& session = owner_.sessionList_.at(static_cast<size_t>(ip.row));
    // A private chat sets an empty image on purpose: a reused cell may still hold the group
    // picture.
    cell->picture()->setImage(session->_isGroup ? ui::Image::named("img_family_team.png") : ui::Image());
    cell->unread()->setHidden(session->_unreadCount == 0);
    // A session that matches nobody shows no title rather than the title a
    // reused cell had.
    std::string title;
    const auto* groups = owner_.groups_.get();
    if (session->_isGroup) {
      if (auto group = groupWithImToken(groups, session->_sessionId)) {
        // A group chat is titled with the user's own alias for the group, kept in the user's
        // member entry, not with the group's name. Without such an entry the title stays empty.
        if (auto me = memberWithImToken(*group, MVFamilyIdentity::current().imToken))
          title = me->_family_alias.value_or("");
      }
    } else if (groups) {
      for (const auto& group : *groups) {
        if (!group || group->_type != 1) continue;
        // The loop does not stop at a match, so for somebody who is in several family groups the
        // name from the last of them is shown.
        if (auto other = memberWithImToken(*group, session->_other)) title = other->_name.value_or("");
      }
    }
    cell->title()->setText(title);
    return cell;
  }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    if (owner_.sessionList_.empty()) {
      // The empty row is not a choice: it stays unselected.
      table.deselectRow(ip, false);
      return;
    }
    table.deselectRow(ip, true);
    owner_.openSession(owner_.sessionList_.at(static_cast<size_t>(ip.row)));
  }

 private:
  ui::TableViewCellPtr emptyCell(ui::TableView& table) {
    if (!owner_.separatorsOff_) {
      owner_.separatorsOff_ = true;
      table.setSeparatorStyle(0);
    }
    auto cell = table.dequeueReusableCell(kEmptyCellIdentifier);
    // The label is added only when the cell is created; adding it on reuse would stack one label
    // on another.
    if (!cell) {
      cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kEmptyCellIdentifier);
      cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
      // Within the row: the row cuts what lies below it.
      auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, owner_.view()->bounds().width(), kRowHeight));
      label->setTextColor(ui::Color::darkGrayColor());
      label->setTextAlignment(ui::TextAlignment::Center);
      label->setText(platform::localized("暂无聊天消息"));
      cell->contentView()->addSubview(label);
    }
    return cell;
  }

  SessionViewController& owner_;
};

SessionViewController::SessionViewController() { source_ = std::make_shared<Source>(*this); }

// The timer's callback holds the page weakly and would do nothing by then; cancelling spares the
// run a pointless wake-up.
SessionViewController::~SessionViewController() { loginTimeout_.cancel(); }

void SessionViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setIdentifier("sessionTable");
  root->addSubview(tableView_);
  setView(root);
}

void SessionViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  tableView_->registerCell(kCellIdentifier, [] { return std::make_shared<MessageCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  // The bar says "connecting" before any login is asked for. loginIM sets no state when it starts,
  // so a repeated login keeps the earlier bar until its answer or its timeout.
  updateLoginStates(kConnecting);
}

void SessionViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // Claimed on each appearance because other pages, such as the group card, make themselves the
  // delegate when they appear. Events may have gone to them meanwhile, so the sessions are read
  // again right after.
  auto self = std::dynamic_pointer_cast<SessionViewController>(weakSelf().lock());
  MVYuntxIMHelper::sharedInstance()->setDelegate(self);
  reloadSessions();
  sayUnkept();
}

void SessionViewController::sayUnkept() {
  // Received while no chat of theirs was open (here, or on a page above):
  // said where the messages show.
  if (auto why = MVIMDataManager::sharedManager()->takeUnsaidRefusal())
    ui::showToast(*why, view().get(), kToastSeconds);
}

void SessionViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (tableView_) tableView_->setFrame(view()->bounds());
}

void SessionViewController::loginIM() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const int attempt = ++loginAttempt_;
  // Gives the page only while it is alive and this attempt is still the newest. With two calls,
  // the first holds 1 and the second raises loginAttempt_ to 2, so the first one's answer finds 1
  // != 2 and is dropped.
  auto latest = [weak, attempt]() -> std::shared_ptr<SessionViewController> {
    auto self = std::dynamic_pointer_cast<SessionViewController>(weak.lock());
    return self && self->loginAttempt_ == attempt ? self : nullptr;
  };
  loginTimeout_.cancel();
  // The timeout leaves loginAttempt_ alone, which is why an answer that comes after it still
  // passes the check in latest and replaces the failure bar.
  loginTimeout_ = ui::runAfter(kLoginTimeoutSeconds, [latest] {
    if (auto self = latest()) self->updateLoginStates(kFailed);
  });
  const auto me = MVFamilyIdentity::current();
  MVYuntxIMHelper::sharedInstance()->login(me.imToken, std::string(), [latest](int32_t code) {
    auto self = latest();
    if (!self) return;
    // Stopped before the outcome is shown, or the timer would later put the failure bar over a
    // login that succeeded.
    self->loginTimeout_.cancel();
    self->updateLoginStates(code == 0 ? kConnected : kFailed);
  });
}

void SessionViewController::setGroups(std::shared_ptr<MVIMDataManager::GroupList> groups) {
  groups_ = std::move(groups);
  if (groupsUnreachable_) {
    // Cleared before the two calls below, since both read it. A plain reloadData would not do
    // here: the rows dropped while the groups were unreachable are gone from sessionList_ and have
    // to be loaded from the store again.
    groupsUnreachable_ = false;
    updateLoginStates(loginState_);
    reloadSessions();
    return;
  }
  if (tableView_) tableView_->reloadData();
}

void SessionViewController::showGroupsUnreachable() {
  groupsUnreachable_ = true;
  // Passes the login's own state back unchanged; the flag set above turns it into the failure bar.
  updateLoginStates(loginState_);
  reloadSessions();
}

void SessionViewController::loadGroups() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // A count rather than a flag, so that when two loads overlap the first answer does not end the
  // waiting of the second.
  ++loadingGroups_;
  familygroups::refresh([weak](bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& list) {
    auto self = std::dynamic_pointer_cast<SessionViewController>(weak.lock());
    if (!self) return;
    --self->loadingGroups_;
    if (listed) self->setGroups(list);
    else self->showGroupsUnreachable();
  });
}

void SessionViewController::updateLoginStates(int state) {
  // Makes sure the view is loaded: this can be called before the page was ever shown, and
  // tableView_ exists only after loadView.
  view();
  // Stored before the flag overrides it, so the login's real outcome survives. A login that
  // succeeded while the groups are unreachable is kept as 2 and shown as 1; when setGroups passes
  // the 2 back, the bar goes away.
  loginState_ = state;
  if (groupsUnreachable_) state = kFailed;
  if (state == kConnected) {
    tableView_->setTableHeaderView(nullptr);
    linkView_.reset();
    return;
  }
  tableView_->setTableHeaderView(nullptr);
  // As wide as the list; its words take the rest of the bar after the
  // picture, in two lines where a language writes them longer.
  const double width = std::max(320.0, view()->bounds().width());
  auto bar = ui::make<ui::View>(ui::Rect(0, 0, width, 45));
  bar->setIdentifier("linkview");
  bar->setBackgroundColor(ui::Color::rgba(1.0, 0.87, 0.87));
  auto label = [](ui::Rect frame, const std::string& text) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clearColor());
    l->setFont(ui::Font::system(14));
    l->setNumberOfLines(2);
    l->setTextColor(barTextColor());
    l->setText(text);
    return l;
  };
  if (state == kConnecting) {
    // Both texts end 10 points before the bar's right edge: at a width of 320 this one runs from
    // 15 to 310, the failure text from 50 to 310.
    bar->addSubview(label(ui::Rect(15, 0, width - 25, 45), platform::localized("连接中...")));
  } else if (state == kFailed) {
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(10, 8, 30, 30));
    picture->setImage(ui::Image::named("messageSendFailed"));
    bar->addSubview(picture);
    bar->addSubview(label(ui::Rect(50, 0, width - 60, 45), platform::localized("无法连接到服务器")));
  }
  linkView_ = bar;
  tableView_->setTableHeaderView(bar);
}

// Rebuilds the list from the store each time, in a fixed order: load, add the unkept chats, sort,
// filter, then redraw. Nothing here changes the store, so a row filtered out comes back with the
// next load that no longer filters.
void SessionViewController::reloadSessions() {
  auto store = MVIMDataManager::sharedManager();
  sessionList_ = store->loadIMSession();
  // Chats whose received messages the store refused, kept no row of: listed
  // for this run, in their place by time.
  const auto unkept = store->unkeptSessions();
  if (!unkept.empty()) {
    sessionList_.insert(sessionList_.end(), unkept.begin(), unkept.end());
    // Newest first: stored chats of times 30 and 10 with an unkept one of 20 come out as 30, 20,
    // 10. The sort is stable, so at equal times a stored chat stays ahead of an unkept one, and
    // null entries count as time 0. Without unkept chats the store's order is left as it is.
    std::stable_sort(sessionList_.begin(), sessionList_.end(), [](const auto& a, const auto& b) {
      return (a ? a->_updateTime : 0) > (b ? b->_updateTime : 0);
    });
  }
  if (groupsUnreachable_) {
    const auto* groups = groups_.get();
    // Kept: a chat the groups still at hand name (a group's, or a member's
    // of a family group).
    auto named = [groups](const MVIMSession& session) {
      if (session._isGroup) return groupWithImToken(groups, session._sessionId) != nullptr;
      if (!groups) return false;
      for (const auto& group : *groups)
        if (group && group->_type == 1 && memberWithImToken(*group, session._other)) return true;
      return false;
    };
    // With no group list at hand nothing is named, so every chat goes and the table falls back to
    // its "no messages" row.
    std::erase_if(sessionList_, [&named](const std::shared_ptr<MVIMSession>& session) {
      return !session || !named(*session);
    });
  }
  // The groups can arrive before the view is loaded, when there is no table yet; the list is then
  // ready for the first draw.
  if (tableView_) tableView_->reloadData();
}

void SessionViewController::openSession(const std::shared_ptr<MVIMSession>& session) {
  auto chat = ui::make<ChatViewController>();
  chat->setSession(session);
  const auto* groups = groups_.get();
  if (session->_isGroup) {
    // When no known group matches, the chat still opens, with the session alone. The name passed
    // on is the user's alias, the same one the row shows as its title.
    if (auto group = groupWithImToken(groups, session->_sessionId)) {
      chat->setGroupInfo(group);
      if (auto me = memberWithImToken(*group, MVFamilyIdentity::current().imToken)) chat->setName(me->_family_alias);
    }
  } else if (groups) {
    for (const auto& group : *groups) {
      if (!group || group->_type != 1) continue;
      chat->setGroupInfo(group);
      if (auto other = memberWithImToken(*group, session->_other)) chat->setName(other->_name);
    }
  }
  if (auto* navigation = navigationController()) navigation->push(chat, true);
  // Redraws from the list already held; the store is read again when the page next appears.
  tableView_->reloadData();
}

// The message itself is not looked at: the rows come from what the store holds, and a refusal by
// the store is said once the list is up to date.
void SessionViewController::onIMReceiveMessage(const std::shared_ptr<MVMessage>&) {
  reloadSessions();
  sayUnkept();
}

void SessionViewController::onIMReceiveOfflineMessage(const std::shared_ptr<MVMessage>&) {
  reloadSessions();
  sayUnkept();
}

void SessionViewController::onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& notice) {
  // Notices of other types change nothing here, not even the rows.
  if (!notice || notice->_type != 5) return;
  auto store = MVIMDataManager::sharedManager();
  const auto groupId = notice->_groupId;
  if (!store->deleteIMSession(groupId)) {
    // Silence is right: the conversation of a group that is gone stays
    // listed while the store takes no change, as the window's notice of the
    // data folder says.
  }
  auto list = store->groups();
  // The shared pointer is held by value, so the group outlives its removal from the list in the
  // next step and its members can still be walked.
  if (auto group = groupWithImToken(list.get(), groupId)) {
    // A group of type 1 stays in the list and loses only the user's entry below; the group card
    // then finds a known member list without the user and treats the group as left.
    if (group->_type != 1) familygroups::drop(list, group);
    if (group->_members) {
      const auto me = MVFamilyIdentity::current().imToken;
      // Walk a copy: the user's own entry leaves the list on the way.
      const auto members = *group->_members;
      for (const auto& member : members) {
        if (!member) continue;
        if (member->_im_token == me) {
          auto& live = *group->_members;
          live.erase(std::remove(live.begin(), live.end(), member), live.end());
        } else if (auto chat = store->loadIMSessionBetweenOtherUser(member->_im_token)) {
          // Goes on through all members, so the private chat with each of them is removed, whereas
          // the group card's deleteFirstPrivateChat stops after the first one it finds.
          if (!store->deleteIMSession(chat->_sessionId)) {
            // Silence is right: as for the group's own conversation above.
          }
        }
      }
    }
  }
  // Comes last, since the rows are read from the store and must reflect all the deletions above.
  reloadSessions();
}
