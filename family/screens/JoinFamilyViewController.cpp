// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/JoinFamilyViewController.h"

#include <algorithm>

#include "app/PeerActions.h"
#include "app/SharedHelpers.h"
#include "family/FamilyGroups.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVIMDataManager.h"
#include "family/screens/FamilyOrders.h"
#include "family/screens/TeamCardViewController.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

constexpr double kToastSeconds = 2;

}  // namespace

JoinFamilyViewController::JoinFamilyViewController() = default;

JoinFamilyViewController::~JoinFamilyViewController() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void JoinFamilyViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());

  scanButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  scanButton_->setImage(ui::Image::named("img_family_scan.png"));
  scanButton_->setIdentifier("scanButton");
  root->addSubview(scanButton_);

  codeTextField_ = ui::make<ui::TextField>(ui::Rect{});
  codeTextField_->setBorderStyle(ui::TextField::BorderStyle::Line);
  codeTextField_->setIdentifier("codeTextField");
  // Sent as typed; what no code is typed with is refused with the notice.
  codeTextField_->setTextContentType(ui::TextField::ContentType::OneTimeCode);
  root->addSubview(codeTextField_);

  submitButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  submitButton_->setTitle(platform::localized("确定"));
  submitButton_->setTitleColor(ui::Color::blackColor());
  submitButton_->setBorderColor(ui::Color::blackColor());
  submitButton_->setBorderWidth(1);
  submitButton_->setIdentifier("submitButton");
  root->addSubview(submitButton_);
  // The answers about the code are said clear of the code and its button.
  codeTextField_->setKeepsNoticesClear(true);
  submitButton_->setKeepsNoticesClear(true);
  setView(root);
}

void JoinFamilyViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("加入家庭"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<JoinFamilyViewController>(weak.lock()); };
  scanButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto me = self()) me->scanCodeAction();
  });
  // A join the run followed was made: the card of its group opens here while
  // this screen is still on that code.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, familyorders::kJoinedNotification, [self](const platform::Notification& n) {
        auto me = self();
        const auto group = n.objectAs<std::shared_ptr<MVFamilyGroupInfo>>();
        if (!me || !group || !*group || me->unanswered_ == 0 || (*group)->_id != me->unanswered_) return;
        auto* navigation = me->navigationController();
        if (!navigation || navigation->topViewController().get() != me.get()) return;
        me->unanswered_ = 0;
        me->showCard(*group);
      });
  submitButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto me = self()) me->codeSubmitAction();
  });
  // Return in the code field submits it, as the button does.
  codeTextField_->addTarget(ui::control_event::EditingDidEndOnExit, [self](ui::Control&) {
    if (auto me = self()) me->codeSubmitAction();
  });
  // A tap anywhere puts the keyboard away.
  auto tap = std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) {
    if (auto me = self()) me->codeTextField_->resignFirstResponder();
  });
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
}

void JoinFamilyViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Ready for typing at once: the first field has the focus as the form
  // first shows, once the screen it came from has let go of the keyboard.
  focusOnFirstShowing(*codeTextField_);
}

void JoinFamilyViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  const double side = b.width() * 0.4;
  scanButton_->setFrame(ui::Rect((b.width() - side) / 2, 108 - kTopBars, side, side));
  const double rowY = scanButton_->frame().maxY() + 50;
  const double buttonX = b.width() - 20 - 80;
  submitButton_->setFrame(ui::Rect(buttonX, rowY, 80, 44));
  codeTextField_->setFrame(ui::Rect(20, rowY, std::max(0.0, buttonX - 1 - 20), 44));
  scan_.layout(b);
}

void JoinFamilyViewController::scanCodeAction() {
  codeTextField_->resignFirstResponder();
  initCamera();
}

void JoinFamilyViewController::initCamera() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  scan_.open(*view(), [weak](std::vector<ui::QrSymbol> symbols) {
    if (auto self = std::dynamic_pointer_cast<JoinFamilyViewController>(weak.lock())) self->didReadSymbols(symbols);
  });
}

void JoinFamilyViewController::didReadSymbols(const std::vector<ui::QrSymbol>& symbols) {
  if (!scan_.reader() || symbols.empty()) return;
  const auto& first = symbols.front();
  if (first.text && app::isDigitsOnly(*first.text)) peekGroupAction(first.text);
  else toast(platform::localized("获取群组信息失败，请重新尝试"));
  scan_.close();
}

void JoinFamilyViewController::codeSubmitAction() {
  // The keyboard goes, so it does not stay over the card that may follow.
  codeTextField_->resignFirstResponder();
  const std::string text = codeTextField_->text();
  if (text.empty()) return toast(platform::localized("请输入验证码"));
  peekGroupAction(text);
}

void JoinFamilyViewController::peekGroupAction(const std::optional<std::string>& code) {
  unanswered_ = 0;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<JoinFamilyViewController>(weak.lock()); };
  MVFamilyClient::sharedClient().peekGroup(code, [self](int32_t result, const std::shared_ptr<MVFamilyGroupBriefInfo>& brief) {
    auto me = self();
    if (!me) return;
    if (result != MVFamilyClient::kSuccess || !brief) {
      me->hideProgress();
      me->toast(result == MVFamilyClient::kInvalidCode ? platform::localized("验证码无效")
                                                       : platform::localized("获取群组信息失败，请重新尝试"));
      return;
    }
    // A group of the cached list: whether the user is still in it is the
    // service's to say (the user may have left it from another copy, or been
    // taken out), so the page waits for a fresh read of the user's groups;
    // the card opens on the group as the service lists it now, and a group
    // it no longer lists is joined.
    if (!familygroups::holds(MVIMDataManager::sharedManager()->groups(), brief->_family_id))
      return me->joinWithIds(brief);
    familygroups::refresh([self, brief](bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& list) {
      auto again = self();
      if (!again) return;
      if (!listed) {
        again->hideProgress();
        return again->toast(platform::localized("获取群组信息失败，请重新尝试"));
      }
      if (list) {
        for (const auto& group : *list) {
          if (group && group->_id == brief->_family_id) {
            again->hideProgress();
            again->showCard(group);
            return;
          }
        }
      }
      again->joinWithIds(brief);
    });
  });
}

void JoinFamilyViewController::joinWithIds(const std::shared_ptr<MVFamilyGroupBriefInfo>& brief) {
  const MVFamilyIdentity identity = MVFamilyIdentity::current();
  if (identity.memberId != 0 && identity.imToken && !identity.imToken->empty()) return join(brief);
  // A login forgets the member account of an earlier session: the account
  // is set up on the service (signed up again where the service lost it)
  // before it joins.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVFamilyIdentity::setUpAndLogIn([weak, brief](int32_t) {
    auto me = std::dynamic_pointer_cast<JoinFamilyViewController>(weak.lock());
    if (!me) return;
    if (MVFamilyIdentity::current().memberId == 0) {
      me->hideProgress();
      return me->toast(platform::localized("获取群组信息失败"));
    }
    me->join(brief);
  });
}

void JoinFamilyViewController::join(const std::shared_ptr<MVFamilyGroupBriefInfo>& brief) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<JoinFamilyViewController>(weak.lock()); };
  const MVFamilyIdentity identity = MVFamilyIdentity::current();
  {
    MVFamilyGroupJoinParam param;
    param._member_id = identity.memberId;
    param._family_id = brief->_family_id;
    param._member_name = identity.nickName;
    param._groupId = brief->_im_token;
    const int64_t familyId = brief->_family_id;
    MVFamilyIdentity::joinGroup(param, [self, familyId](int32_t joined) {
      auto me = self();
      if (!me) return;
      if (joined != MVFamilyClient::kSuccess) {
        me->hideProgress();
        // The code was just found, so "no such group" or "not a member"
        // here means the service no longer knows the account kept on this
        // side, and setting it up again did not make it known.
        const bool unknownAccount = joined == MVFamilyClient::kNoSuchGroup || joined == MVFamilyClient::kNotAMember;
        using peer_actions::PeerAction;
        me->toast(unknownAccount ? platform::localized("家庭服务已不认识您的账号，请重新登录后再加入")
                                 : familyorders::failedWords(PeerAction::FamilyJoin, joined));
        // No answer: the service may still take it.
        if (joined == MVFamilyClient::kUnanswered) {
          me->unanswered_ = familyId;
          familyorders::holdJoin(familyId);
        }
        return;
      }
      MVFamilyClient::sharedClient().loadGroup(
          familyId, [self](int32_t loaded, const std::shared_ptr<MVFamilyGroupInfo>& group) {
            auto me = self();
            if (!me) return;
            me->hideProgress();
            // A success without a group cannot be listed or shown: it counts
            // as a failed load.
            if (loaded != MVFamilyClient::kSuccess || !group)
              return me->toast(peer_actions::said(peer_actions::PeerAction::FamilyJoin, peer_actions::Said::Failed));
            MVIMDataManager::sharedManager()->editGroups(
                [&group](MVIMDataManager::GroupList& cached) { cached.push_back(group); });
            me->showCard(group);
          });
    });
  }
}

std::shared_ptr<ui::ViewController> JoinFamilyViewController::showCard(
    const std::shared_ptr<MVFamilyGroupInfo>& group) {
  auto card = ui::make<TeamCardViewController>();
  card->setGroupInfo(group);
  auto* navigation = navigationController();
  if (!navigation) return nullptr;
  auto stack = navigation->viewControllers();
  if (!stack.empty()) stack.back() = card;
  else stack.push_back(card);
  navigation->setViewControllers(stack, true);
  return card;
}

void JoinFamilyViewController::toast(const std::string& text) {
  ui::showToast(text, view().get(), kToastSeconds);
}

void JoinFamilyViewController::hideProgress() { ui::ProgressHUD::hideAllHUDsForView(view().get(), true); }
