// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/TeamCardViewController.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>

#include "account/screens/MapViewController.h"
#include "app/PeerActions.h"
#include "family/FamilyGroups.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVIMDataManager.h"
#include "family/screens/ChatViewController.h"
#include "family/screens/FamilyManagerViewController.h"
#include "family/screens/FamilyOrders.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/WebImageCache.h"
#include "ui/widgets/CommonToolsImages.h"
#include "ui/widgets/DocumentPictures.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/PictureOrientation.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using peer_actions::PeerAction;
using peer_actions::Said;
using peer_actions::said;

constexpr double kToastSeconds = 2;

ui::Color buttonBlue() { return ui::Color::fromRGB255(52, 152, 219); }

std::shared_ptr<ui::Button> blueButton(const std::string& title) {
  auto button = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setTitle(title);
  button->setTitleColor(ui::Color::whiteColor());
  button->setBackgroundColor(buttonBlue());
  button->setCornerRadius(5);
  return button;
}

}  // namespace

// The two fields' delegate: the return key commits the field that returned.
class TeamCardViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  explicit FieldDelegate(TeamCardViewController& owner) : owner_(owner) {}
  bool textFieldShouldReturn(ui::TextField& field) override {
    if (&field == owner_.nameTextField_.get()) owner_.commitEditNameAction();
    else if (&field == owner_.remarkTextField_.get()) owner_.commitEditRemarkAction();
    return true;
  }

 private:
  TeamCardViewController& owner_;
};

TeamCardViewController::TeamCardViewController() { fieldDelegate_ = std::make_shared<FieldDelegate>(*this); }

TeamCardViewController::~TeamCardViewController() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void TeamCardViewController::setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group) { group_ = std::move(group); }

void TeamCardViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void TeamCardViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("群名片"));
  setUp();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  leaveItem_ = ui::BarButtonItem::withTitle(platform::localized("退出家庭"), [weak](ui::BarButtonItem&) {
    if (auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock())) self->leaveTeamAction();
  });
  navigationItem().setRightBarButtonItem(leaveItem_);
  // A portrait the service took late shows here when the card is open.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, familyorders::kMadeNotification, [weak](const platform::Notification& n) {
        if (auto card = showingGroupOf(weak, n)) card->showHeldPortrait();
      });
  // A leave the run followed was made: the card closes as after a leave.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, familyorders::kLeftNotification, [weak](const platform::Notification& n) {
        auto card = showingGroupOf(weak, n);
        if (!card || card->isLeave_) return;
        if (auto closed = n.get<std::shared_ptr<bool>>("said"); closed && *closed) **closed = true;
        card->left(card->group_);
      });
  // A change the run followed found the group no longer holds the user: the
  // card closes and says so.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, familyorders::kGoneNotification, [weak](const platform::Notification& n) {
        auto card = showingGroupOf(weak, n);
        if (!card || card->isLeave_) return;
        if (auto said = n.get<std::shared_ptr<bool>>("said"); said && *said) **said = true;
        card->notHeld(PeerAction::FamilyGroupCard);
      });
  if (!group_ && groupImToken_) {
    // Opened from a chat whose group was not known then: the cached groups
    // may know it by now, else the family service is asked.
    group_ = familygroups::withImToken(MVIMDataManager::sharedManager()->groups(), groupImToken_);
    if (!group_) loadGroup();
  }
  fillCard();
  // Opened from a chat on a group it knows: the group may no longer hold the
  // user (left from another copy, taken out), which is said at once, as the
  // record shows it or as a fresh read of the user's groups finds it.
  if (groupImToken_ && group_) {
    if (isLeave_) ui::showToastToRead(familyorders::notHeldWords(), ui::stackHost(*this), kToastSeconds);
    else confirmMembership();
  }
}

std::shared_ptr<TeamCardViewController> TeamCardViewController::showingGroupOf(
    const std::weak_ptr<ui::ViewController>& weak, const platform::Notification& n) {
  auto card = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
  const auto familyId = n.objectAs<int64_t>();
  if (!card || !card->group_ || !familyId || *familyId != card->group_->_id) return nullptr;
  return card;
}

void TeamCardViewController::confirmMembership() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto group = group_;
  familygroups::refresh([weak, group](bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& list) {
    auto card = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
    if (!card || !listed || card->group_ != group || familygroups::holds(list, group->_id)) return;
    card->notHeld(PeerAction::FamilyGroupCard);
  });
}

void TeamCardViewController::fillCard() {
  const auto me = MVFamilyIdentity::current();
  bool member = false;
  if (group_ && group_->_members) {
    for (const auto& m : *group_->_members) member = member || (m && m->_im_token == me.imToken);
  }
  // Left only when the member list is known and lacks the user: a group
  // whose members the family service could not list (it cannot be reached)
  // is not taken for one the user has left.
  isLeave_ = group_ && group_->_members && !member;
  // A card without a group has nothing to leave.
  leaveItem_->setEnabled(group_ != nullptr);
  const ui::Image placeholder = ui::Image::named(kDefaultHead);
  if (auto mine = myMember()) {
    nameTextField_->setText(mine->_name.value_or(""));
    remarkTextField_->setText(mine->_family_alias.value_or(""));
    // The member's portrait once it loads; the default picture until then,
    // and for good when the address gives nothing.
    ui::WebImageCache::shared().setImage(headImageView_, mine->_portrait_url.value_or(""), placeholder);
  } else {
    nameTextField_->setText(me.nickName.value_or(""));
    remarkTextField_->setText(group_ ? group_->_name.value_or("") : std::string());
    headImageView_->setImage(placeholder);
  }
}

void TeamCardViewController::loadGroup() {
  loadingGroup_ = true;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  familygroups::refresh([weak](bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& list) {
    auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
    if (!self) return;
    self->loadingGroup_ = false;
    if (!listed) {
      // Nothing to show but that: the card stays without a group.
      LoadFailureView::show(*self->view(), platform::localized("无法连接到服务器"));
      return;
    }
    self->group_ = familygroups::withImToken(list, self->groupImToken_);
    self->fillCard();
    // The service lists no such group of the user's: the user is not in it
    // (any more), and the chat button says so.
    if (!self->group_) self->isLeave_ = true;
  });
}

void TeamCardViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::revealNavigationBar(*this, animated);
  MVYuntxIMHelper::sharedInstance()->setDelegate(std::dynamic_pointer_cast<TeamCardViewController>(weakSelf().lock()));
}

void TeamCardViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutCard();
  LoadFailureView::fitTo(*view());
}

void TeamCardViewController::setUp() {
  auto root = view();
  scrollView_ = ui::make<ui::ScrollView>(root->bounds());
  scrollView_->setBackgroundColor(ui::Color::whiteColor());
  scrollView_->setIdentifier("cardScroll");
  root->addSubview(scrollView_);
  content_ = ui::make<ui::View>(ui::Rect{});
  scrollView_->addSubview(content_);

  headImageView_ = ui::make<ui::ImageView>(ui::Rect{});
  headImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  headImageView_->setClipsToBounds(true);
  headImageView_->setIdentifier("headImageView");
  headImageView_->setUserInteractionEnabled(true);
  content_->addSubview(headImageView_);
  {
    std::weak_ptr<ui::ViewController> weakCard = weakSelf();
    headImageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weakCard](ui::GestureRecognizer&) {
      if (auto me = std::dynamic_pointer_cast<TeamCardViewController>(weakCard.lock())) me->editPortrait();
    }));
  }

  for (int i = 0; i < 4; ++i) {
    auto line = ui::make<ui::View>(ui::Rect{});
    line->setBackgroundColor(ui::Color::lightGrayColor());
    content_->addSubview(line);
    lines_.push_back(line);
  }
  for (const std::string& text :
       {platform::localized("我的群名片:"), platform::localized("群备注名称:"), platform::localized("设备定位")}) {
    auto label = std::make_shared<ui::Label>(ui::Rect{});
    label->setText(text);
    label->setFont(ui::Font::system(14));
    label->setNumberOfLines(2);  // a caption wider than its column takes a second line
    content_->addSubview(label);
    labels_.push_back(label);
  }
  auto field = [this](const char* identifier) {
    auto f = ui::make<ui::TextField>(ui::Rect{});
    f->setReturnKeyType(ui::TextField::ReturnKey::Done);
    f->setDelegate(fieldDelegate_);
    f->setEnabled(false);
    f->setIdentifier(identifier);
    content_->addSubview(f);
    return f;
  };
  nameTextField_ = field("nameTextField");
  remarkTextField_ = field("remarkTextField");

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<TeamCardViewController>(weak.lock()); };
  editNameBtn_ = blueButton(platform::localized("编辑"));
  editNameBtn_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto me = self()) me->editingName_ ? me->commitEditNameAction() : me->editNameAction();
  });
  content_->addSubview(editNameBtn_);
  editRemarkBtn_ = blueButton(platform::localized("编辑"));
  editRemarkBtn_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto me = self()) me->editingRemark_ ? me->commitEditRemarkAction() : me->editRemarkAction();
  });
  content_->addSubview(editRemarkBtn_);

  locationButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  locationButton_->setImage(ui::Image::named("location.png"));
  locationButton_->setIdentifier("locationButton");
  locationButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto me = self()) me->locationAction();
  });
  content_->addSubview(locationButton_);

  chatButton_ = blueButton(platform::localized("发送消息"));
  chatButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto me = self()) me->chatAction();
  });
  content_->addSubview(chatButton_);
  layoutCard();
}

void TeamCardViewController::layoutCard() {
  if (!scrollView_) return;
  const ui::Rect b = view()->bounds();
  scrollView_->setFrame(b);
  const double w = b.width();
  const double side = w * 0.4;
  headImageView_->setFrame(ui::Rect((w - side) / 2, 20, side, side));
  headImageView_->setCornerRadius(platform::deviceProfile().width * 0.2);
  double y = headImageView_->frame().maxY() + 20;
  // The captions are 90 points wide (a longer one takes a second line), or
  // as wide as the widest word in a language that writes words longer (up to
  // a third of the card); the edit buttons 50, or as wide as "Edit" and
  // "Done" there; the fields take the room between.
  double widestWord = 0;
  for (const auto& view : labels_) {
    auto label = std::dynamic_pointer_cast<ui::Label>(view);
    if (label) widestWord = std::max(widestWord, ui::widestWordWidth(label->text(), label->font()));
  }
  const double caption = widestWord <= 90 ? 90.0 : std::min(widestWord + 4, std::max(90.0, w / 3));
  double buttonWidth = 50;
  for (const char* title : {"编辑", "完成"}) {
    const double needs = std::ceil(ui::textWidth(platform::localized(title), editNameBtn_->titleLabel()->font()));
    if (needs > 50) buttonWidth = std::max(buttonWidth, needs + 8);
  }
  buttonWidth = std::min(buttonWidth, std::max(50.0, w / 4));
  const double fieldX = 10 + caption + 10;
  auto row = [&](size_t index, const std::shared_ptr<ui::TextField>& field, const std::shared_ptr<ui::Button>& button) {
    lines_[index]->setFrame(ui::Rect(0, y, w, 1));
    y += 1;
    labels_[index]->setFrame(ui::Rect(10, y, caption, 54));
    if (field) field->setFrame(ui::Rect(fieldX, y + 10, std::max(0.0, w - 20 - buttonWidth - fieldX), 34));
    if (button) button->setFrame(ui::Rect(w - 10 - buttonWidth, y + 10, buttonWidth, 34));
    y += 54;
  };
  row(0, nameTextField_, editNameBtn_);
  row(1, remarkTextField_, editRemarkBtn_);
  row(2, nullptr, nullptr);
  locationButton_->setFrame(ui::Rect(w - 10 - 34, labels_[2]->frame().y() + 10, 34, 34));
  lines_[3]->setFrame(ui::Rect(0, y, w, 1));
  y += 1;
  chatButton_->setFrame(ui::Rect(w * 0.1, y + 50, w * 0.8, 44));
  const double bottom = chatButton_->frame().maxY() + 20;
  content_->setFrame(ui::Rect(0, 0, w, bottom));
  scrollView_->setContentSize({w, bottom});
}

std::shared_ptr<MVFamilyMemberInfo> TeamCardViewController::myMember() const {
  if (!group_ || !group_->_members) return nullptr;
  const int64_t memberId = MVFamilyIdentity::current().memberId;
  for (const auto& m : *group_->_members)
    if (m && m->_member_id == memberId) return m;
  return nullptr;
}

void TeamCardViewController::setEditing(ui::Button& button, ui::TextField& field, bool editing) {
  button.setTitle(editing ? platform::localized("完成") : platform::localized("编辑"));
  field.setEnabled(editing);
  field.setBorderStyle(editing ? ui::TextField::BorderStyle::RoundedRect : ui::TextField::BorderStyle::None);
  if (editing) field.becomeFirstResponder();
  else field.resignFirstResponder();
}

void TeamCardViewController::editNameAction() {
  editingName_ = true;
  setEditing(*editNameBtn_, *nameTextField_, true);
}

void TeamCardViewController::editRemarkAction() {
  editingRemark_ = true;
  setEditing(*editRemarkBtn_, *remarkTextField_, true);
}

void TeamCardViewController::commitEditNameAction() {
  editingName_ = false;
  setEditing(*editNameBtn_, *nameTextField_, false);
  showProgress();
  const std::string text = nameTextField_->text();
  const int sent = ++changesSent_;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto group = group_;
  MVFamilyClient::sharedClient().modifyGroupMemberName(
      MVFamilyIdentity::current().memberId, group_ ? group_->_id : 0, text, [weak, text, sent, group](int32_t code) {
        auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
        // The card was left before the answer came: the run takes it.
        if (!self) return familyorders::answeredAfterLeaving(PeerAction::FamilyGroupCard, group, text, code);
        self->hideProgress();
        if (code == MVFamilyClient::kSuccess) {
          // The record holds what the service holds, as for the note: a
          // card opened again with it (from the chat) shows the new name.
          if (auto mine = self->myMember()) mine->_name = text;
          if (self->group_) familyorders::confirmed(PeerAction::FamilyGroupCard, self->group_->_id);
          self->sendModifyNameMessage();
          self->toast(said(PeerAction::FamilyGroupCard, Said::Succeeded));
        } else {
          self->refused(PeerAction::FamilyGroupCard, code,
                        self->failedThenReadBack(PeerAction::FamilyGroupCard, text, code, sent));
        }
      });
}

void TeamCardViewController::commitEditRemarkAction() {
  editingRemark_ = false;
  setEditing(*editRemarkBtn_, *remarkTextField_, false);
  showProgress();
  const std::string text = remarkTextField_->text();
  const int sent = ++changesSent_;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto group = group_;
  MVFamilyClient::sharedClient().modifyGroupAlias(
      MVFamilyIdentity::current().memberId, group_ ? group_->_id : 0, text, [weak, text, sent, group](int32_t code) {
        auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
        // The card was left before the answer came: the run takes it.
        if (!self) return familyorders::answeredAfterLeaving(PeerAction::FamilyGroupNote, group, text, code);
        self->hideProgress();
        if (code != MVFamilyClient::kSuccess) {
          return self->refused(PeerAction::FamilyGroupNote, code,
                               self->failedThenReadBack(PeerAction::FamilyGroupNote, text, code, sent));
        }
        const auto me = MVFamilyIdentity::current().imToken;
        if (self->group_ && self->group_->_members) {
          for (auto& m : *self->group_->_members)
            if (m && m->_im_token == me) m->_family_alias = text;
        }
        if (self->group_) familyorders::confirmed(PeerAction::FamilyGroupNote, self->group_->_id);
        self->toast(said(PeerAction::FamilyGroupNote, Said::Succeeded));
      });
}

std::function<void()> TeamCardViewController::failedThenReadBack(PeerAction action, std::string held, int32_t code,
                                                                std::optional<int> sent) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  return [weak, action, held = std::move(held), code, sent] {
    auto card = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
    if (!card) return;
    card->toast(familyorders::failedWords(action, code));
    // Unless the user sent another change since, the run follows this one
    // until the service is heard from, the card open or not.
    if (!sent || *sent == card->changesSent_) familyorders::holdChange(action, card->group_, held, code);
  };
}

void TeamCardViewController::sendModifyNameMessage() {
  auto message = MVMessage::textMessageWithText(MVYuntxIMHelper::kGroupControlText);
  message->_isGroup = true;
  MVYuntxIMHelper::sharedInstance()->sendMessage(message, group_ ? group_->_im_token : std::nullopt, nullptr);
}

void TeamCardViewController::locationAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::make<MapViewController>(), true);
}

void TeamCardViewController::chatAction() {
  if (isLeave_) return toast(platform::localized("您已经退出该群组"));
  auto chat = ui::make<ChatViewController>();
  std::shared_ptr<MVIMSession> session;
  const auto groupId = group_ ? group_->_im_token : groupImToken_;
  for (const auto& s : MVIMDataManager::sharedManager()->loadIMSession())
    if (s && s->_sessionId == groupId) session = s;
  if (!session) {
    session = std::make_shared<MVIMSession>();
    session->_sessionId = groupId;
    session->_isGroup = true;
  }
  chat->setSession(session);
  chat->setGroupInfo(group_);
  if (auto mine = myMember()) chat->setName(mine->_family_alias);
  if (auto* navigation = navigationController()) navigation->push(chat, true);
}

void TeamCardViewController::deleteFirstPrivateChat(const MVFamilyGroupInfo& group) {
  if (!group._members) return;
  auto store = MVIMDataManager::sharedManager();
  for (const auto& m : *group._members) {
    if (!m) continue;
    if (auto chat = store->loadIMSessionBetweenOtherUser(m->_im_token)) {
      if (!store->deleteIMSession(chat->_sessionId)) {
        // Silence is right: the conversation of a group that is gone stays
        // listed while the store takes no change, as the window's notice of the
        // data folder says.
      }
      return;
    }
  }
}

void TeamCardViewController::leaveTeamAction() {
  if (isLeave_) return toast(platform::localized("您已经退出该群组"));
  if (!group_) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto group = group_;
  MVYuntxIMHelper::sharedInstance()->quitGroup(group->_im_token, [weak, group](int32_t left) {
    if (left != 0) {
      // The family service's group is kept: the user is still a member there.
      if (auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock()))
        self->toast(said(PeerAction::FamilyLeave, Said::Failed));
      return;
    }
    if (!weak.lock()) return;
    MVFamilyClient::sharedClient().quitGroup(MVFamilyIdentity::current().memberId, group->_id, [weak, group](int32_t code) {
      auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
      if (!self) return;
      if (code == MVFamilyClient::kSuccess) return self->left(group);
      self->refused(PeerAction::FamilyLeave, code, [weak, group, code] {
        auto card = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
        if (!card) return;
        card->toast(familyorders::failedWords(PeerAction::FamilyLeave, code));
        // No answer: the service may still take it, and the run follows it.
        if (code == MVFamilyClient::kUnanswered) familyorders::holdLeave(group);
      });
    });
  });
}

void TeamCardViewController::left(const std::shared_ptr<MVFamilyGroupInfo>& group) {
  forgetGroup(group);
  // The user is no longer in the group: a card opened again on this
  // record (from a chat still on the stack) says so instead of leaving again.
  isLeave_ = true;
  close(group->_im_token);
}

void TeamCardViewController::forgetGroup(const std::shared_ptr<MVFamilyGroupInfo>& group) {
  if (!group) return;
  auto store = MVIMDataManager::sharedManager();
  if (!store->deleteIMSession(group->_im_token)) {
    // Silence is right: the conversation of a group that is gone stays
    // listed while the store takes no change, as the window's notice of the
    // data folder says.
  }
  deleteFirstPrivateChat(*group);
  familyorders::membershipGone(group);
}

void TeamCardViewController::dropMembership(const std::shared_ptr<MVFamilyGroupInfo>& group) {
  familyorders::membershipGone(group);
  // The user is no longer in the group: a card opened again on this
  // record (from a chat still on the stack) says so instead of leaving again.
  isLeave_ = true;
}

void TeamCardViewController::refused(PeerAction action, int32_t code, std::function<void()> failed) {
  using peer_actions::NotHeld;
  const NotHeld road = peer_actions::peerAction(action).notHeld;
  const bool membership = code == MVFamilyClient::kNotAMember || code == MVFamilyClient::kNoSuchGroup;
  if (!membership || road == NotHeld::NotAsked || !group_) {
    if (failed) failed();
    return;
  }
  // The service holds no such membership (a service that lost its groups, a
  // member removed, a group deleted, a leave from another copy): the user's
  // groups as it lists them decide, now.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto group = group_;
  familygroups::refresh([weak, group, action, road, failed](bool listed,
                                                           const std::shared_ptr<MVIMDataManager::GroupList>& list) {
    auto card = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
    if (!card) return;
    if (!listed || familygroups::holds(list, group->_id)) {
      if (failed) failed();
      return;
    }
    if (road == NotHeld::Done) return card->left(group);
    card->notHeld(action);
  });
}

void TeamCardViewController::notHeld(PeerAction action) {
  if (!group_ || isLeave_) return;
  // A read after an earlier failure has nothing more to find.
  ++changesSent_;
  dropMembership(group_);
  // Said on the stack the card closes on (the page below may reload its
  // view's notes away).
  ui::View* host = ui::stackHost(*this);
  close(std::nullopt);
  ui::showToastToRead(said(action, Said::NotHeld), host, kToastSeconds);
}

void TeamCardViewController::close(const std::optional<std::string>& leftChat) {
  auto* navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    if (std::dynamic_pointer_cast<FamilyManagerViewController>(screen)) {
      navigation->popTo(screen.get(), true);
      return;
    }
  }
  // No family page on the stack (the card was opened from a chat of the
  // hub's page): off the card, and off the chat of a group just left, so
  // that nothing more is typed into a group the user is no longer in; the
  // chats page below lists the chats again without it.
  const auto& stack = navigation->viewControllers();
  size_t below = stack.size();
  for (size_t i = 1; i < stack.size(); ++i) {
    if (stack[i].get() == this) {
      below = i - 1;
      break;
    }
  }
  if (below == stack.size()) return;
  if (leftChat) {
    for (size_t i = below + 1; i-- > 1;) {
      auto chat = std::dynamic_pointer_cast<ChatViewController>(stack[i]);
      if (chat && chat->session() && chat->session()->_isGroup && chat->session()->_sessionId == leftChat) {
        below = i - 1;
        break;
      }
    }
  }
  navigation->popTo(stack[below].get(), true);
}

void TeamCardViewController::onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& notice) {
  if (!notice || notice->_type != 5) return;
  auto store = MVIMDataManager::sharedManager();
  if (!store->deleteIMSession(notice->_groupId)) {
    // Silence is right: the conversation of a group that is gone stays
    // listed while the store takes no change, as the window's notice of the
    // data folder says.
  }
  if (group_ && notice->_groupId == group_->_im_token) isLeave_ = true;
  auto list = store->groups();
  if (!list) return;
  for (const auto& g : *list) {
    if (!g || g->_im_token != notice->_groupId) continue;
    const auto group = g;
    deleteFirstPrivateChat(*group);
    if (group->_type != 1) familygroups::drop(list, group);
    return;
  }
}

// ---------------------------------------------------------------- the picture road

void TeamCardViewController::editPortrait() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto sheet = ui::ActionSheet::create("", nullptr, platform::localized("取消"), "",
                                       {platform::localized("拍照"), platform::localized("从相册中选取")});
  sheet->setOnButton([weak](ui::ActionSheet&, int index) {
    if (auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock()))
      self->actionSheetClickedButtonAtIndex(index);
  });
  sheet->showInView(view().get());
}

void TeamCardViewController::actionSheetClickedButtonAtIndex(int index) {
  using Source = ui::ImagePickerController::SourceType;
  if (index == 0 && isCameraAvailable() && doesCameraSupportTakingPhotos()) presentPicker(Source::Camera);
  else if (index == 1 && isPhotoLibraryAvailable()) presentPicker(Source::PhotoLibrary);
}

void TeamCardViewController::presentPicker(ui::ImagePickerController::SourceType source) {
  auto picker = ui::make<ui::ImagePickerController>();
  picker->setSourceType(source);
  if (source == ui::ImagePickerController::SourceType::Camera && isFrontCameraAvailable())
    picker->setCameraDevice(ui::ImagePickerController::CameraDevice::Front);
  picker->setMediaTypes({ui::ImagePickerController::kMediaTypeImage});
  picker->setDelegate(std::dynamic_pointer_cast<TeamCardViewController>(weakSelf().lock()));
  presentViewController(picker, true);
}

void TeamCardViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                                const ui::ImagePickerMediaInfo& info) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const ui::Image original = info.originalImage;
  picker.dismissViewController(true, [weak, original] {
    auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
    if (!self) return;
    const ui::Image reduced = imageByScalingToMaxSize(original);
    if (reduced.isNull()) return;
    const double width = self->view()->bounds().width();
    auto cropper = ui::make<ui::ImageCropperController>(reduced, ui::Rect(0, 100, width, width), kCropperScaleLimit);
    cropper->setDelegate(self);
    self->presentViewController(cropper, true);
  });
}

void TeamCardViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void TeamCardViewController::imageCropperDidFinish(ui::ImageCropperController& cropper, const ui::Image& cropped) {
  headImageView_->setImage(cropped);
  const std::string path = saveToDocument(ui::fixOrientation(cropped));
  showProgress();
  uploadPortrait(path);
  cropper.dismissViewController(true);
}

void TeamCardViewController::imageCropperDidCancel(ui::ImageCropperController& cropper) {
  cropper.dismissViewController(true);
}

void TeamCardViewController::uploadPortrait(const std::string& path) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto group = group_;
  // The client hands both answers to the main queue.
  MVFamilyClient::sharedClient().saveUserPhoto(
      path, [weak, group](int32_t code, const std::optional<std::string>& url) {
        auto self = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
        if (!self) return;
        if (code != MVFamilyClient::kSuccess || !url) {
          // The bucket has no new picture, nor does the group: the card
          // shows the one the group holds.
          self->hideProgress();
          self->showHeldPortrait();
          return self->toast(platform::localized("上传头像失败"));
        }
        MVFamilyClient::sharedClient().modifyGroupMemberPortrait(
            group ? group->_id : 0, MVFamilyIdentity::current().memberId, url, [weak, url](int32_t result) {
              auto card = std::dynamic_pointer_cast<TeamCardViewController>(weak.lock());
              if (!card) return;
              card->hideProgress();
              if (result == MVFamilyClient::kSuccess) {
                // The group holds the picture shown: the record takes its
                // address, as for the note, and the picture is kept under it,
                // so that it shows again without being fetched back.
                if (auto mine = card->myMember()) mine->_portrait_url = url;
                if (card->group_) familyorders::confirmed(PeerAction::FamilyPortrait, card->group_->_id);
                ui::WebImageCache::shared().keep(*url, card->headImageView_->image());
                card->sendModifyNameMessage();
                card->toast(said(PeerAction::FamilyPortrait, Said::Succeeded));
              } else {
                // The upload went through, but the group keeps no new
                // portrait: the card shows the one the group holds, until
                // the group read a while later shows what it holds then (the
                // new one, said, when the service took it late).
                card->showHeldPortrait();
                card->refused(PeerAction::FamilyPortrait, result,
                              card->failedThenReadBack(PeerAction::FamilyPortrait, *url, result));
              }
            });
      });
}

void TeamCardViewController::showHeldPortrait() {
  const auto mine = myMember();
  ui::WebImageCache::shared().setImage(headImageView_, mine ? mine->_portrait_url.value_or("") : std::string(),
                                       ui::Image::named(kDefaultHead));
}

std::string TeamCardViewController::saveToDocument(const ui::Image& image) {
  const std::string path = ui::newDocumentPicturePath();
  if (!CommonToolsImages::writeJpeg(image, path, kSavedJpegQuality)) std::cerr << "could not save " << path << "\n";
  return path;
}

ui::Image TeamCardViewController::imageByScalingToMaxSize(const ui::Image& image) {
  const ui::Size size = image.size();
  if (size.width < kOriginalMaxWidth) return image;
  const ui::Size target = size.width > size.height
                              ? ui::Size{size.width * (kOriginalMaxWidth / size.height), kOriginalMaxWidth}
                              : ui::Size{kOriginalMaxWidth, size.height * (kOriginalMaxWidth / size.width)};
  ui::Image scaled = imageByScalingAndCroppingForSourceImage(image, target);
  if (scaled.isNull()) std::cerr << "could not scale image\n";
  return scaled;
}

ui::Image TeamCardViewController::imageByScalingAndCroppingForSourceImage(const ui::Image& image, ui::Size size) {
  // Scaled to cover the size, centred, at scale 1.
  return CommonToolsImages::compressImage(image, size);
}

bool TeamCardViewController::isCameraAvailable() {
  return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SourceType::Camera);
}

bool TeamCardViewController::isFrontCameraAvailable() {
  return ui::ImagePickerController::isCameraDeviceAvailable(ui::ImagePickerController::CameraDevice::Front);
}

bool TeamCardViewController::isPhotoLibraryAvailable() {
  return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SourceType::PhotoLibrary);
}

bool TeamCardViewController::doesCameraSupportTakingPhotos() {
  return cameraSupportsMedia(ui::ImagePickerController::kMediaTypeImage,
                             ui::ImagePickerController::SourceType::Camera);
}

bool TeamCardViewController::cameraSupportsMedia(const std::string& mediaType,
                                                 ui::ImagePickerController::SourceType source) {
  if (mediaType.empty()) return false;
  const auto types = ui::ImagePickerController::availableMediaTypesForSourceType(source);
  return std::find(types.begin(), types.end(), mediaType) != types.end();
}

void TeamCardViewController::toast(const std::string& text) {
  ui::showToast(text, view().get(), kToastSeconds);
}

void TeamCardViewController::showProgress() { ui::ProgressHUD::showHUDAddedTo(view().get(), true); }

void TeamCardViewController::hideProgress() { ui::ProgressHUD::hideAllHUDsForView(view().get(), true); }
