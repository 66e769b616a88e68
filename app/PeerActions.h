// SPDX-License-Identifier: GPL-3.0-or-later
// Every change the application makes on a peer (the smart socket, the
// family service, the home hub, the set-top box), listed once as data: what
// is sent, how the page reads the peer again after a failure or no answer,
// what the page shows after a success, a failure and a late answer, and the
// words it says for each. The pages take their words from here
// (peer_actions::said), and the table test runs every row against its peer
// paused then resumed and stopped then restarted (the socket's rows also
// paused while the user goes back from their page or the panel).
//
// How an action joins
// -------------------
// 1. Add its member to PeerAction, after the last one, and move
//    kLastPeerAction to it.
// 2. Give it its row in peerAction(): the switch there has no default, and
//    the build turns a missing case into an error. The row says how its page
//    meets an answer that comes after the page gave up; there is no way to
//    leave one unheard, and where none can come, onLate says why.
// 3. Have its page say its words through said(action, Said::...), and give
//    it its scenario in the table test of its peer (the tests switch over
//    the actions the same way).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/Strings.h"

namespace peer_actions {

enum class Peer { Socket, Family, Hub, Box };

enum class PeerAction {
  // The socket.
  SocketThermostatSwitch,
  SocketThermostatTemperature,
  SocketSleepCurve,
  SocketTimerSave,       // the timer editor: a timer added or changed
  SocketDelayTimerSave,  // the delay timer editor
  SocketTimerDelete,
  SocketTimerSwitch,  // a timer's switch in the list
  SocketUsb,
  SocketRename,
  // The family service.
  FamilyGroupCard,  // my name in the group
  FamilyGroupNote,
  FamilyPortrait,
  FamilyJoin,
  FamilyLeave,
  // The home hub.
  HubMemo,
  HubTimerAdd,
  HubTimerEdit,
  // The set-top box.
  BoxSetUp,
  // The socket again, joined later.
  SocketRepeat,
  // The home hub again: a task's switch in the timer list.
  HubTimerSwitch,
};
inline constexpr PeerAction kLastPeerAction = PeerAction::HubTimerSwitch;
inline constexpr std::size_t kPeerActionCount = static_cast<std::size_t>(kLastPeerAction) + 1;

// How the page meets an answer that comes after it gave up on it.
enum class LateAnswer {
  // The peer is read again and what it holds shown on the page; when that
  // is the change, madeLate is said. The socket's reads (SocketReadBack)
  // run on after their page closes, and say madeLate on the screen then in
  // front (the panel, the home screen, any page); opened again, the page
  // reads the peer as it opens.
  ReadAndSaid,
  // No answer can come after the page gave up: the peer answers no such
  // order at all, or its reply travels on a connection the time-out has
  // closed. The row's onLate says what the page does instead.
  NeverLate,
};

// How the page meets the peer's answer that the user is no longer in what
// the action changes (the family service's "not a member" or "no such
// group"): at once, whatever the action, through the one road of its page.
enum class NotHeld {
  // The peer gives no such answer to the action.
  NotAsked,
  // The user's groups are read at once; when they no longer list the group,
  // the action is done (the user is out, as the action wanted): the page
  // closes as after its success. Still listed, the failure is said.
  Done,
  // The user's groups are read at once; when they no longer list the group,
  // the page says so (words.notHeld) and closes, without saying the change
  // failed and without reading the peer again later. Still listed, the
  // failure is said and the page goes on as after any failure.
  Closes,
};

// The steps, as the page takes them (for a reader; the tests check them).
struct Steps {
  const char* send;
  const char* readBack;   // after a failure or no answer
  const char* onSuccess;  // what the page shows
  const char* onFailure;
  const char* onLate;
};

// String-table keys; null where the page says nothing.
struct Words {
  const char* succeeded;
  const char* failed;
  const char* madeLate;
  const char* notHeld;  // the page closes: the group no longer holds the user
};

struct PeerActionRow {
  PeerAction action;
  Peer peer;
  const char* name;
  Steps steps;
  Words words;
  LateAnswer late;
  NotHeld notHeld;
};

// What the page says of a change: Failed for one that could not go out or
// that the peer refused; Unanswered for one that went out and got no answer
// (the peer may still make it: its late outcome, MadeLate, follows once,
// where the user is).
enum class Said { Succeeded, Failed, Unanswered, MadeLate, NotHeld };

// The words of every change of `peer` that went out and got no answer, in
// the current language; empty for a peer whose answers cannot come late.
std::string unansweredWords(Peer peer);

// The row of `action`; a value that is no member answers a row with an
// empty name.
const PeerActionRow& peerAction(PeerAction action);

// Every action, in the order of the enumeration.
inline std::array<PeerAction, kPeerActionCount> allPeerActions() {
  std::array<PeerAction, kPeerActionCount> all{};
  for (std::size_t i = 0; i < kPeerActionCount; ++i) all[i] = static_cast<PeerAction>(i);
  return all;
}

// The words of `action` for `outcome` in the current language; empty where
// the page says nothing.
inline std::string said(PeerAction action, Said outcome) {
  const PeerActionRow& row = peerAction(action);
  // One wording per peer: an action whose answer can come late says it.
  if (outcome == Said::Unanswered) return row.late == LateAnswer::ReadAndSaid ? unansweredWords(row.peer) : std::string();
  const Words& words = row.words;
  const char* key = outcome == Said::Succeeded ? words.succeeded
                    : outcome == Said::Failed  ? words.failed
                    : outcome == Said::NotHeld ? words.notHeld
                                               : words.madeLate;
  return key ? platform::localized(key) : std::string();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
inline const PeerActionRow& peerAction(PeerAction action) {
  using platform::textKey;
  using L = LateAnswer;
  using P = Peer;
  using A = PeerAction;
  using N = NotHeld;
  switch (action) {
    case A::SocketThermostatSwitch: {
      static const PeerActionRow row{
          action, P::Socket, "thermostat switch",
          {"the whole constant-temperature task, switched", "the task, when the socket is next heard from",
           "the switch as sent", "the task as the socket last showed it",
           "the task as read, the page open or not; the late words where the user is"},
          {textKey("恒温设置成功"), textKey("恒温设置失败"), textKey("插座稍后完成了恒温设置"), nullptr}, L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketThermostatTemperature: {
      static const PeerActionRow row{
          action, P::Socket, "thermostat temperature",
          {"the whole constant-temperature task, at the temperature picked (switched on when off)",
           "the task, when the socket is next heard from", "the temperature as sent",
           "the switch and temperature as the socket last showed them",
           "the task as read, the page open or not; the late words where the user is"},
          {textKey("恒温设置成功"), textKey("恒温设置失败"), textKey("插座稍后完成了恒温设置"), nullptr}, L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketSleepCurve: {
      static const PeerActionRow row{
          action, P::Socket, "sleep curve",
          {"the whole sleep curve, switched", "the curve, when the socket is next heard from", "the switch as sent",
           "the curve (switch, mode, temperature, length) as the socket last showed it",
           "the curve as read, the page open or not; the late words where the user is"},
          {textKey("睡眠曲线设置成功"), textKey("睡眠曲线设置失败"), textKey("插座稍后完成了睡眠曲线设置"), nullptr},
          L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketTimerSave: {
      static const PeerActionRow row{
          action, P::Socket, "timer saved",
          {"the socket's list read, the timer put into it, the list sent",
           "the list, when the socket is next heard from", "the list as sent, the editor closed",
           "the editor open on what was typed",
           "the list as read; the editor closed when the socket took it; the late words where the user is"},
          {textKey("定时任务设置成功"), textKey("定时任务设置失败"), textKey("插座稍后完成了定时任务设置"), nullptr},
          L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketDelayTimerSave: {
      static const PeerActionRow row{
          action, P::Socket, "delay timer saved",
          {"the socket's list read, the timer put into it, the list sent",
           "the list, when the socket is next heard from", "the list as sent, the editor closed",
           "the editor open on what was typed",
           "the list as read; the editor closed when the socket took it; the late words where the user is"},
          {textKey("延时定时任务设置成功"), textKey("延时定时任务设置失败"), textKey("插座稍后完成了定时任务设置"), nullptr},
          L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketTimerDelete: {
      static const PeerActionRow row{
          action, P::Socket, "timer deleted",
          {"the socket's list read, the timer taken out, the list sent",
           "the list, when the socket is next heard from", "the list as sent, the editor closed",
           "the editor open",
           "the list as read; the editor closed when the socket took it; the late words where the user is"},
          {textKey("定时任务删除成功"), textKey("定时任务删除失败"), textKey("插座稍后删除了定时任务"), nullptr},
          L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketTimerSwitch: {
      static const PeerActionRow row{
          action, P::Socket, "timer switch",
          {"the socket's list read, the timer switched in it, the list sent",
           "the list, when the socket is next heard from", "the list as sent", "the list as the socket last showed it",
           "the list as read, the list open or not; the late words where the user is"},
          // Taken, the switch says it.
          {nullptr, textKey("定时任务设置失败"), textKey("插座稍后完成了定时任务设置"), nullptr}, L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketUsb: {
      static const PeerActionRow row{
          action, P::Socket, "USB switch",
          {"the USB switch", "the switches, when the socket is next heard from", "the switch as sent",
           "the switch as the socket last showed it",
           "the switch as the socket's heartbeats show it; the late words where the user is, the panel open or not"},
          {nullptr, textKey("设置失败"), textKey("插座稍后完成了USB设置"), nullptr}, L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketRepeat: {
      static const PeerActionRow row{
          action, P::Socket, "repeater switch",
          {"the repeater switch", "the switches, when the socket is next heard from", "the switch as sent",
           "the switch as the socket last showed it",
           "the switch as the socket's heartbeats show it; the late words where the user is, the panel open or not"},
          {nullptr, textKey("设置失败"), textKey("插座稍后完成了中继设置"), nullptr}, L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::SocketRename: {
      static const PeerActionRow row{
          action, P::Socket, "socket renamed",
          {"the name to the socket, then to the socket cloud", "the socket's own name, when it is next heard from",
           "the name typed", "the name the socket and the cloud hold", "the name typed, once the cloud took it too"},
          {textKey("插座名称设置成功"), textKey("插座名称设置失败"), textKey("插座稍后完成了名称设置"), nullptr}, L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::FamilyGroupCard: {
      static const PeerActionRow row{
          action, P::Family, "my name in the group",
          {"the name to the family service", "the group, a while later (a few times)", "the name typed",
           "the name typed, kept in its field", "the group as read"},
          {textKey("修改群名片成功"), textKey("修改群名片失败"), textKey("家庭服务稍后完成了修改群名片"), textKey("您已不在这个家庭群组中")}, L::ReadAndSaid, N::Closes};
      return row;
    }
    case A::FamilyGroupNote: {
      static const PeerActionRow row{
          action, P::Family, "group note",
          {"the note to the family service", "the group, a while later (a few times)", "the note typed",
           "the note typed, kept in its field", "the group as read"},
          {textKey("修改群备注名称成功"), textKey("修改群备注名称失败"), textKey("家庭服务稍后完成了修改群备注名称"), textKey("您已不在这个家庭群组中")},
          L::ReadAndSaid, N::Closes};
      return row;
    }
    case A::FamilyPortrait: {
      static const PeerActionRow row{
          action, P::Family, "portrait",
          {"the picture to the object storage, then its address to the family service",
           "the group, a while later (a few times), after a change said to fail", "the new picture",
           "the portrait the group holds as the card last read it (the default picture without one)",
           "the portrait the group holds"},
          {textKey("头像修改成功"), textKey("修改头像失败"), textKey("家庭服务稍后完成了修改头像"), textKey("您已不在这个家庭群组中")}, L::ReadAndSaid, N::Closes};
      return row;
    }
    case A::FamilyJoin: {
      static const PeerActionRow row{
          action, P::Family, "join",
          {"the code looked up, the messaging group joined, the family group joined, the group loaded",
           "the group, a while later (a few times), after a join that got no answer", "the group's card",
           "the join page with the code typed", "the group's card, when the group holds the user"},
          {nullptr, textKey("获取群组信息失败"), textKey("家庭服务稍后完成了加入家庭"), nullptr}, L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::FamilyLeave: {
      static const PeerActionRow row{
          action, P::Family, "leave",
          {"the messaging group left, then the family group",
           "the user's groups, when the service holds no such membership or a while later after no answer",
           "the card closed, the group gone", "the card open",
           "the card closed, the group gone, when the user's groups no longer hold it"},
          {nullptr, textKey("退出家庭失败"), textKey("家庭服务稍后完成了退出家庭"), nullptr}, L::ReadAndSaid, N::Done};
      return row;
    }
    case A::HubMemo: {
      // The hub answers no memo order: whether the messaging service took
      // it is known when it is sent, and nothing comes later.
      static const PeerActionRow row{
          action, P::Hub, "hub memo",
          {"the memo kept on the phone, then sent to the hub over the messaging service", "",
           "the memo list (the memo kept)", "the memo list (the memo kept, not on the hub)",
           "nothing comes: what the messaging service did with the order is said at once, where the user is"},
          {textKey("备忘录已保存"), textKey("备忘录已保存，但未能发送到管家"), nullptr, nullptr}, L::NeverLate, N::NotAsked};
      return row;
    }
    case A::HubTimerAdd: {
      static const PeerActionRow row{
          action, P::Hub, "hub timer added",
          {"the timer order to the hub over the messaging service",
           "the hub's own reply to the order after its time-out; the timer list then asks the hub for its list",
           "the timer page, said", "the timer page open on what was chosen, after the order's time-out",
           "the timer page as sent, or the timer list as the hub lists it, where the user is"},
          {textKey("添加定时红外遥控任务成功！"), textKey("添加定时红外遥控任务失败！"),
           textKey("管家稍后添加了定时红外遥控任务"), nullptr},
          L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::HubTimerEdit: {
      static const PeerActionRow row{
          action, P::Hub, "hub timer changed",
          {"the timer order to the hub over the messaging service",
           "the hub's own reply to the order after its time-out; the timer list then asks the hub for its list",
           "the timer page, said", "the timer page open on what was chosen, after the order's time-out",
           "the timer page as sent, or the timer list as the hub lists it, where the user is"},
          {textKey("修改定时红外遥控任务成功！"), textKey("修改定时红外遥控任务失败！"),
           textKey("管家稍后修改了定时红外遥控任务"), nullptr},
          L::ReadAndSaid, N::NotAsked};
      return row;
    }
    case A::HubTimerSwitch: {
      static const PeerActionRow row{
          action, P::Hub, "hub timer switch",
          {"the task, switched, to the hub over the messaging service",
           "the hub's own reply to the order after its time-out; the timer list then asks the hub for its list",
           "the switch as sent", "the switch as sent, after the order's time-out",
           "the timer list as the hub lists it, where the user is"},
          // Taken, the switch says it.
          {nullptr, textKey("设置定时任务失败！"), textKey("管家稍后完成了定时任务设置"), nullptr}, L::ReadAndSaid,
          N::NotAsked};
      return row;
    }
    case A::BoxSetUp: {
      // The box replies on the set-up's own connection, which the time-out
      // closes: a reply that comes later finds no one to read it.
      static const PeerActionRow row{
          action, P::Box, "set-top box set up",
          {"the box's set-up over its link", "", "the box listed", "the box listed as failed, no box current",
           "nothing comes: the page stays on the failure; opening the box again sets it up anew"},
          {textKey("盒子初始化成功"), textKey("盒子初始化失败"), nullptr, nullptr}, L::NeverLate, N::NotAsked};
      return row;
    }
  }
  static const PeerActionRow none{action, Peer::Socket, "", {"", "", "", "", ""}, {nullptr, nullptr, nullptr, nullptr},
                                  LateAnswer::NeverLate, NotHeld::NotAsked};
  return none;
}

inline std::string unansweredWords(Peer peer) {
  using platform::textKey;
  const char* key = nullptr;
  switch (peer) {
    case Peer::Socket:
      key = textKey("插座没有应答，可能稍后仍会完成更改");
      break;
    case Peer::Family:
      key = textKey("家庭服务没有应答，可能稍后仍会完成更改");
      break;
    case Peer::Hub:
      key = textKey("管家没有应答，可能稍后仍会完成更改");
      break;
    case Peer::Box:
      // The box's reply cannot come late (its row's onLate).
      break;
  }
  return key ? platform::localized(key) : std::string();
}
#pragma GCC diagnostic pop

}  // namespace peer_actions
