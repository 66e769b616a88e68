// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a timed infrared task to the hub, or changing one: a time, a repeat
// rule (once, every day, every week on chosen days) and a signal picked
// from a downloaded remote's keys. Saving sends the order; the page shows
// the hub's answer, or a failure after 20 s; a reply after that is said
// as the hub's late answer. The Trash button sends the
// delete order for the task being changed (on a new task it does nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PeerActions.h"
#include "hub/MVManagerData.h"
#include "model/MVInfrared.h"
#include "ui/kit/Control.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/HQTagsControl.h"

class MVManager;
class MVMessage;
class MVRemote;
class MVIrKey;

class AddTimerRemoteViewController : public ui::ViewController {
 public:
  static constexpr int64_t kReplyTimeoutMs = 20000;

  AddTimerRemoteViewController();
  ~AddTimerRemoteViewController() override;

  void setEditTimerRemote(std::shared_ptr<MVManagerTimerRemote> task) { editTimerRemote_ = std::move(task); }
  const std::shared_ptr<MVManagerTimerRemote>& editTimerRemote() const { return editTimerRemote_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void infraredTimeAction();
  void repeatChanged(int index);
  void selectInfraredAction();
  void didSelectRemote(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key);
  void didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                                   int power);
  // The time picker's answer.
  void setInfraredTime(Date date);
  void saveTimeAction();
  void removeTimerRemote();
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message);
  // A timer order to the hub of the group `hubGroupId` whose wait for the
  // hub's reply ran out: a reply that still comes for it is the hub saying
  // it did it after all. The open timer page or list says it (the list reads
  // the hub again first); with neither open, it is said on the screen in
  // front, whatever the user went on to. Each order is awaited under its own
  // command id; the hub's deletion ends them all.
  static void awaitLateTimerReply(int64_t hubGroupId, const std::string& commandId, peer_actions::PeerAction action);
  // A reply to a timer order that had timed out (the order is then no
  // longer awaited): the action it finished. Nothing for any other reply,
  // or a second one.
  static std::optional<peer_actions::PeerAction> takeLateTimerReply(const std::string& commandId);

  std::shared_ptr<ui::Button> infraredTimeBtn() const { return infraredTimeBtn_; }
  std::shared_ptr<ui::SegmentedControl> repeatSegment() const { return repeatSegment_; }
  std::shared_ptr<ui::Button> selectInfraredBtn() const { return selectInfraredBtn_; }
  std::shared_ptr<ui::Button> saveBtn() const { return saveBtn_; }
  std::shared_ptr<ui::HQTagsControl> tagsControl() const { return tagsControl_; }
  const std::vector<long>& weeks() const { return weeks_; }
  std::shared_ptr<MVMessage> orderMessage() const { return orderMessage_; }
  bool receive() const { return receive_; }

 private:
  class Listener;
  void showTags(bool shown);
  void toast(const std::string& text);

  std::shared_ptr<Listener> listener_;
  std::shared_ptr<MVManagerTimerRemote> editTimerRemote_;
  std::shared_ptr<ui::Button> infraredTimeBtn_;
  std::shared_ptr<ui::SegmentedControl> repeatSegment_;
  std::shared_ptr<ui::Button> selectInfraredBtn_;
  std::shared_ptr<ui::Button> saveBtn_;
  std::shared_ptr<ui::HQTagsControl> tagsControl_;
  std::shared_ptr<MVInfrared> infrared_;
  std::optional<std::string> infraredDesc_;
  std::optional<Date> infraredTime_;
  std::vector<long> weeks_;
  bool weeksChosen_ = false;
  std::shared_ptr<MVMessage> orderMessage_;
  bool receive_ = true;
  std::shared_ptr<MVManager> manager_;
};
