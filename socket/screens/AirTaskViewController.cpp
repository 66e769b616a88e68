// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/AirTaskViewController.h"

#include <algorithm>
#include <cmath>

#include "socket/screens/SocketAirChoice.h"
#include "socket/screens/SocketReadBack.h"
#include "store/MVAirRemoteStateManager.h"
#include "ui/widgets/SharedViewHelpers.h"
#include "ui/kit/Font.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"

namespace {

std::shared_ptr<AirTaskViewController> screenOf(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<AirTaskViewController>(weak.lock());
}

// The socket took a task built for its bound remote: the remote's own state
// is what the task left it in, and kept.
void adoptSettledState(const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                       const std::shared_ptr<MVAirRemoteState>& settled) {
  if (!socket || !settled) return;
  auto manager = MVAirRemoteStateManager::sharedManager();
  const auto shared = manager->getAirRemoteState(socket->_id);
  if (!shared) return;
  const auto remoteId = shared->_remote_id;
  *shared = *settled;
  shared->_remote_id = remoteId;
  // Announced at the write: every screen showing the state draws it now.
  if (!manager->synchronize()) {
    // Silence is right: the socket holds the task whatever the settings
    // keep; the refusal passed the settings store's refusal path, said in
    // the window as the data folder's.
  }
}

}  // namespace

AirTaskViewController::AirTaskViewController() = default;

AirTaskViewController::~AirTaskViewController() = default;

void AirTaskViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::revealNavigationBar(*this, animated);
}

void AirTaskViewController::addAirTaskRows(std::initializer_list<std::string> captions) {
  socket_screens::addCaptions(*view(), captions, captions_);
  socket_screens::addAirRow(*view(), airButton_, airLabel_, [weak = weakSelf()] {
    if (auto self = screenOf(weak)) self->selectAirAction();
  });
}

void AirTaskViewController::addTaskSwitch() {
  switchImageView_ = socket_screens::addSwitch(*view(), [weak = weakSelf()] {
    if (auto self = screenOf(weak)) self->switchTask();
  });
}

void AirTaskViewController::showBoundRemote() {
  const auto remote = boundRemote();
  socket_screens::setAirLabelText(*airLabel_, remote ? remote->localeName() : std::string());
  socket_screens::showSwitch(*switchImageView_, false);
}

void AirTaskViewController::layoutAirTaskRows(double captionWidth) {
  const double width = view()->bounds().width();
  // Wide enough for the longest caption of the language shown, up to the
  // middle of the row where the values start.
  for (const auto& caption : captions_)
    captionWidth = std::max(captionWidth, std::ceil(caption->sizeThatFits(ui::Size{width, kRowHeight}).width));
  captionWidth = std::min(captionWidth, std::max(0.0, width / 2 - kMargin));
  for (size_t i = 0; i < captions_.size(); ++i) {
    captions_[i]->setNumberOfLines(1);
    captions_[i]->setFrame(ui::Rect(kMargin, 10 + i * kRowHeight, captionWidth, kRowHeight));
  }
  socket_screens::layoutAirRow(*airButton_, *airLabel_, width, 10, kRowHeight, kMargin, valuesStart(0));
  switchImageView_->setFrame(ui::Rect(width - kMargin - 52, 10 + 3 * kRowHeight + (kRowHeight - 32) / 2, 52, 32));
  captionBefore(3, switchImageView_->frame().minX());
}

namespace {
constexpr double kCaptionGap = 8;
}  // namespace

double AirTaskViewController::valuesStart(size_t row) const {
  if (row >= captions_.size()) return kMargin;
  // Past the caption's text as drawn (the column is as wide as the widest).
  const auto& caption = *captions_[row];
  double drawn = 0;
  for (const std::string& line : caption.drawnLines())
    drawn = std::max(drawn, std::ceil(ui::textWidth(line, caption.fittedFont())));
  return caption.frame().minX() + std::min(drawn, caption.frame().width()) + kCaptionGap;
}

double AirTaskViewController::captionBefore(size_t row, double limit) {
  if (row >= captions_.size()) return kMargin;
  auto& caption = *captions_[row];
  const ui::Rect frame = caption.frame();
  // The caption's room runs to where its row's values start: wider than the
  // column where its text needs it, narrower where the values need it, and
  // then on two lines (no narrower than its widest word).
  const double room = std::max(0.0, limit - kCaptionGap - frame.minX());
  const double need = std::ceil(ui::textWidth(caption.text(), caption.font()));
  double width = std::min(room, std::max(frame.width(), need));
  const double smallest = caption.font().pointSize * caption.minimumScaleFactor();
  if (ui::textWidth(caption.text(), ui::Font::system(smallest)) > width) {
    width = std::max(width, std::min(ui::widestWordWidth(caption.text(), caption.font()), frame.width()));
    caption.setNumberOfLines(2);
  }
  caption.setFrame(ui::Rect(frame.minX(), frame.minY(), width, frame.height()));
  return valuesStart(row);
}

std::shared_ptr<MVRemote> AirTaskViewController::boundRemote() const { return socket_screens::boundRemote(socket_); }

std::shared_ptr<MVAirRemoteState> AirTaskViewController::boundRemoteState() const {
  return MVAirRemoteStateManager::sharedManager()->getAirRemoteState(socket_ ? socket_->_id : std::nullopt);
}

void AirTaskViewController::switchTask() {
  enable_ = !enable_;
  sendTask();
}

void AirTaskViewController::taskChanged() {
  enable_ = true;  // a change made while the task is off switches it on
  sendTask();
}

void AirTaskViewController::selectAirAction() {
  socket_screens::chooseAirRemoteAndResend(*this, socket_, airLabel_, [](ui::ViewController& screen) {
    static_cast<AirTaskViewController&>(screen).taskChanged();
  });
}

void AirTaskViewController::readTask() {
  if (!socket_screens::serviceFor(socket_)) return;
  auto spinner = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  const uint64_t ticket = pending_->changes.readIssued();
  fetchTask()(socket_, [weak = weakSelf(), spinner, ticket, pending = pending_](std::optional<HeldAirTask> held) {
    if (spinner) spinner->hide(true);
    auto self = screenOf(weak);
    if (!self) return;
    if (!held) {
      const std::string words = self->readFailedWords();
      if (!words.empty()) ui::showToast(words, self->view().get(), kToastSeconds);
      return;
    }
    // A change sent since (or out then) has the last word.
    if (pending->changes.current(ticket)) held->show(*self);
  });
}

std::shared_ptr<socket_screens::SocketReadBack> AirTaskViewController::makeReadBack(
    const std::shared_ptr<MVWiFiSocketOutlet>& socket, peer_actions::PeerAction action, FetchAirTask fetch,
    const std::shared_ptr<Pending>& pending, std::weak_ptr<ui::ViewController> page) {
  using Answer = socket_screens::SocketReadBack::Answer;
  return socket_screens::SocketReadBack::make(
      socket, [socket, fetch = std::move(fetch), pending, page](std::function<void(Answer)> read) {
        const uint64_t ticket = pending->changes.readIssued();
        fetch(socket, [socket, pending, page, ticket, read = std::move(read)](std::optional<HeldAirTask> held) {
          if (!held) return read(Answer::Unanswered);
          // Issued before a newer change, or while one was out: that
          // change's answer decides what the page shows.
          if (!pending->changes.current(ticket)) return read(Answer::Superseded);
          if (auto shown = screenOf(page)) held->show(*shown);
          if (!pending->unconfirmed) return read(Answer::Settled);
          // The task as the socket holds it now; the change sent may still
          // reach it after this read (an order waiting for the socket to
          // come back): the next heartbeat is read again.
          if (*pending->unconfirmed != held->shown) return read(Answer::NotYet);
          // The socket took the change after all: said, as its success,
          // wherever the user now is.
          socket_screens::sayInFront(*socket, pending->madeLate);
          adoptSettledState(socket, pending->settled);
          pending->unconfirmed.reset();
          pending->settled.reset();
          read(Answer::Settled);
        });
      },
      action);
}

void AirTaskViewController::sendWithLoading(
    double cycleSeconds, peer_actions::PeerAction action, std::shared_ptr<MVAirRemoteState> settled,
    std::function<void(MVWiFiSocketOutletService&, MVWiFiSocketOutletService::CodeCallback)> send) {
  using peer_actions::Said;
  const std::string succeeded = peer_actions::said(action, Said::Succeeded);
  const std::string madeLate = peer_actions::said(action, Said::MadeLate);
  socket_screens::startSwitchLoading(*switchImageView_, cycleSeconds);
  const uint64_t change = pending_->changes.sent();
  auto done = [weak = weakSelf(), socket = socket_, fetch = fetchTask(), pending = pending_, change, succeeded,
               madeLate, sent = shownTask(), settled = std::move(settled), action](int32_t code) {
    const std::string failed = socket_screens::failedWords(action, code);
    // A newer change was sent meanwhile: it sent the whole task again, and
    // its answer decides.
    if (!pending->changes.answered(change)) return;
    auto self = screenOf(weak);
    if (self) {
      if (code != 0 && self->held_) {
        // What the socket holds as last heard: the failed change is not
        // shown as made, nor the task as switched the other way.
        self->held_();
        ui::showToast(failed, self->view().get(), kToastSeconds);
        socket_screens::showSwitch(*self->switchImageView_, self->enable_);
      } else {
        socket_screens::showSendResult(*self->view(), *self->switchImageView_, self->enable_, code, succeeded, failed,
                                       kToastSeconds);
      }
    } else {
      // The page was closed before the answer: said where the user now is.
      socket_screens::sayInFront(*socket, code == 0 ? succeeded : failed);
    }
    auto readBack = pending->readBack.lock();
    if (code == 0) {
      if (self) self->holdShown();
      adoptSettledState(socket, settled);
      pending->unconfirmed.reset();
      pending->settled.reset();
      if (readBack) readBack->disarm();
      return;
    }
    pending->unconfirmed = sent;
    pending->madeLate = madeLate;
    pending->settled = settled;
    // The socket may hold the task all the same (a late answer) or another
    // one: read when it is next heard from, the page open or not.
    if (!readBack) {
      readBack = makeReadBack(socket, action, fetch, pending, weak);
      pending->readBack = readBack;
    }
    if (self) self->readBack_ = readBack;
    readBack->arm(code);
  };
  auto service = socket_screens::serviceFor(socket_);
  if (!service) {
    done(-1);
    return;
  }
  send(*service, done);
}
