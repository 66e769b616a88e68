// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/ShellScreens.h"

#include <memory>
#include <string>

#include "account/screens/AdviseViewController.h"
#include "account/screens/AreaViewController.h"
#include "account/screens/BoxHelperViewController.h"
#include "account/screens/CityViewController.h"
#include "account/screens/ConvertViewController.h"
#include "account/screens/FaqViewController.h"
#include "account/screens/LocationViewController.h"
#include "account/screens/LoginViewController.h"
#include "account/screens/MapViewController.h"
#include "account/screens/NoticeMessageView.h"
#include "account/screens/ProvinceViewController.h"
#include "account/screens/RegisterViewController.h"
#include "account/screens/TaskIndexViewController.h"
#include "account/screens/TaskWebViewController.h"
#include "account/screens/UserInfoViewController.h"
#include "app/screens/ADViewController.h"
#include "app/screens/LeadViewController.h"
#include "app/screens/MVSmartViewController.h"
#include "app/screens/MoreTableViewController.h"
#include "app/screens/RemoteHomeViewController.h"
#include "app/screens/ScanCodeViewController.h"
#include "app/screens/SeniorSetTableViewController.h"
#include "emitters/screens/DeviceListViewController.h"
#include "emitters/screens/ScanPindleViewController.h"
#include "emitters/screens/SelectStandardRemoteViewController.h"
#include "emitters/screens/ShowSDRemoteMapViewController.h"
#include "emitters/screens/StandardRemoteViewController.h"
#include "family/screens/ChatViewController.h"
#include "family/screens/FamilyManagerViewController.h"
#include "family/screens/JoinFamilyViewController.h"
#include "family/screens/SessionViewController.h"
#include "family/screens/TeamCardViewController.h"
#include "finding/screens/AddAudioViewController.h"
#include "finding/screens/AddRemoteViewController.h"
#include "finding/screens/BrandListTableViewController.h"
#include "finding/screens/DeviceTypeViewController.h"
#include "finding/screens/LocationOperatorViewController.h"
#include "finding/screens/MatchViewController.h"
#include "finding/screens/OperatorViewController.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "finding/screens/SyncViewController.h"
#include "hub/screens/AddMvManagerViewController.h"
#include "hub/screens/AddTimerRemoteViewController.h"
#include "hub/screens/HealthCenterViewController.h"
#include "hub/screens/MVManagerViewController.h"
#include "hub/screens/MemoViewControllers.h"
#include "hub/screens/RemotePictureViewController.h"
#include "hub/screens/TimerRemoteListViewController.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/AddMacroKeySignalViewController.h"
#include "remote/screens/AddMacroKeyViewController.h"
#include "remote/screens/AddSceneViewController.h"
#include "remote/screens/AirConditionViewController.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/DIYViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteListViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "remote/screens/SceneCollectionViewController.h"
#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/SocketConfigViewController.h"
#include "socket/screens/SocketViewController.h"
#include "tv/screens/BoxKeyboardRemoteViewController.h"
#include "tv/screens/BoxMouseRemoteViewController.h"
#include "tv/screens/BoxRemoteViewController.h"
#include "tv/screens/ChannelConfigTableViewController.h"
#include "tv/screens/PPPCollectionViewController.h"
#include "tv/screens/PPPDetailViewController.h"
#include "tv/screens/ScanBoxViewController.h"
#include "tv/screens/SearchViewController.h"
#include "tv/screens/StationCollectionViewController.h"
#include "tv/screens/TVListViewController.h"
#include "ui/kit/Storyboard.h"

namespace {

// Turns a screen class into a callable the registry can keep. Registering a screen constructs
// nothing: ui::make<T> runs when the callable is invoked, once per call. The arguments are taken
// by value and copied into the closure, because it outlives the call that registers it. A pointer
// passed here would therefore have to stay valid for as long as the registration does, and a
// move-only argument would not compile.
template <class T, class... Args>
ui::Storyboard::Factory factory(Args... args) {
  // The explicit return type converts what ui::make<T> gives to the common base pointer, so
  // factories of unrelated screens share one signature. The lambda is not mutable, so the captured
  // arguments stay unchanged and a repeated call passes the same values again.
  return [args...]() -> ui::ViewControllerPtr { return ui::make<T>(args...); };
}

}  // namespace

// Fills the registry in one pass, so it has to run before the first screen is looked up; a name
// asked for earlier would not find its class here. The keys are plain string literals which the
// compiler cannot check against their users: a changed key has to be changed wherever the screen
// is opened too. The storyboard and identifier pairs are distinct, and so are the class names; a
// new entry should keep that.
void registerShellScreens() {
  // The home screen's banner: the notice cache picks, the banner shows.
  installNoticeMessageSeam();

  // Scenes by storyboard and identifier.
  ui::Storyboard::registerScene("remote", "remote_home", factory<RemoteHomeViewController>());
  // The identifier belongs to the storyboard and need not resemble the class name, so find a
  // screen's users by searching for the identifier as well as for the class.
  ui::Storyboard::registerScene("remote", "remote_list", factory<RemoteListViewController>());
  ui::Storyboard::registerScene("remote", "mv_smart", factory<MVSmartViewController>());
  // LayoutViewController is declared in namespace remote, unlike the other screens in this list,
  // which are named without a qualifier.
  ui::Storyboard::registerScene("remote", "layout", factory<remote::LayoutViewController>());
  ui::Storyboard::registerScene("remote", "air", factory<AirConditionViewController>());
  // The spelling and the capital letter are part of the key. The next scene uses add_favoriate in
  // lower case, so neither identifier can be derived from the other.
  ui::Storyboard::registerScene("remote", "Favoriate", factory<FavoriatesCollectionviewController>());
  ui::Storyboard::registerScene("remote", "add_favoriate", factory<AddFavoriateViewController>());
  // A segue has a three-part key: the storyboard, the scene it starts from and the segue's own
  // identifier. That last part is a constant of AddFavoriateViewController, so the source screen
  // and this registration can share one definition. The second part must stay equal to the
  // identifier of the scene registered just above.
  ui::Storyboard::registerSegue("remote", "add_favoriate", AddFavoriateViewController::kMacroKeySegue,
                                factory<AddMacroKeyViewController>());
  // This is the scene of AddMacroKeySignalViewController, a different class from the segue's
  // target above. AddMacroKeyViewController has no scene identifier in this list.
  ui::Storyboard::registerScene("remote", "add_macro_key_signal", factory<AddMacroKeySignalViewController>());
  ui::Storyboard::registerScene("remote", "diy", factory<DIYViewController>());
  ui::Storyboard::registerScene("remote", "finishDiy", factory<FinishedViewController>());
  // The storyboard name does not follow the source folder: this screen and the next come from the
  // finding headers, yet are looked up in the remote storyboard.
  ui::Storyboard::registerScene("remote", "Match", factory<MatchViewController>());
  ui::Storyboard::registerScene("remote", "search_remote", factory<SearchRemoteViewController>());
  ui::Storyboard::registerScene("remote", "Scene", factory<SceneCollectionViewController>());
  // The live-TV guide of a set-top-box or IPTV remote and its channel configuration.
  ui::Storyboard::registerScene("TV", "stationCollection", factory<StationCollectionViewController>());
  ui::Storyboard::registerScene("TV", "channelConfig", factory<ChannelConfigTableViewController>());
  // The video catalogue of a set-top box: the grid, a tag's list, a
  // programme's episodes and the video search.
  ui::Storyboard::registerScene("TV", "ppp", factory<PPPCollectionViewController>());
  // Despite its identifier, stationDetail opens PPPDetailViewController, which belongs to the
  // video catalogue and not to the live-TV guide registered before it.
  ui::Storyboard::registerScene("TV", "stationDetail", factory<PPPDetailViewController>());
  ui::Storyboard::registerScene("TV", "tvlist", factory<TVListViewController>());
  // Identifiers are scoped by their storyboard. This search is the video search of TV, while the
  // search for remotes is search_remote in the remote storyboard.
  ui::Storyboard::registerScene("TV", "search", factory<SearchViewController>());
  // The set-top box: its remote tab with the two remotes, box scanning and
  // its help page.
  ui::Storyboard::registerScene("box", "boxRemote", factory<BoxRemoteViewController>());
  ui::Storyboard::registerScene("box", "keyboard", factory<BoxKeyboardRemoteViewController>());
  ui::Storyboard::registerScene("box", "mouse", factory<BoxMouseRemoteViewController>());
  // Three scanning screens are registered under similar names: this one for boxes,
  // ScanCodeViewController for QR codes and ScanPindleViewController among the accessory screens.
  // They are separate classes and do not stand in for one another.
  ui::Storyboard::registerScene("box", "scan", factory<ScanBoxViewController>());
  ui::Storyboard::registerScene("box", "boxHelper", factory<BoxHelperViewController>());
  // The settings menu and its advanced settings.
  ui::Storyboard::registerScene("more", "more", factory<MoreTableViewController>());
  ui::Storyboard::registerScene("more", "senior_config", factory<SeniorSetTableViewController>());
  // Configuration sync with the cloud.
  ui::Storyboard::registerScene("more", "sync", factory<SyncViewController>());

  // Classes by name.
  ui::Storyboard::registerClass("LeadViewController", factory<LeadViewController>());
  // Registrations by class carry one key and no storyboard. In this list that key always equals
  // the class name, but it is a literal, so renaming a class in the code leaves the old key
  // behind.
  ui::Storyboard::registerClass("ADViewController", factory<ADViewController>());
  // The QR scan dispatcher (home screen, settings, socket screen).
  ui::Storyboard::registerClass("ScanCodeViewController", factory<ScanCodeViewController>());
  ui::Storyboard::registerClass("RemoteShowViewController", factory<RemoteShowViewController>());
  ui::Storyboard::registerClass("AddSceneViewController", factory<AddSceneViewController>());
  ui::Storyboard::registerClass("SocketViewController", factory<SocketViewController>());
  ui::Storyboard::registerClass("SocketConfigViewController", factory<SocketConfigViewController>());
  // A scene among the class registrations: it is looked up as addTimerTask in the box storyboard,
  // not by its class name, although the class comes from the socket screens.
  // AddTimerRemoteViewController below is another class, for the hub.
  ui::Storyboard::registerScene("box", "addTimerTask", factory<AddTimerTaskViewController>());
  // The home hub: its page and adding one (from the "Morvek Smart" page).
  ui::Storyboard::registerClass("MVManagerViewController", factory<MVManagerViewController>());
  ui::Storyboard::registerClass("AddMvManagerViewController", factory<AddMvManagerViewController>());
  ui::Storyboard::registerClass("TimerRemoteListViewController", factory<TimerRemoteListViewController>());
  ui::Storyboard::registerClass("AddTimerRemoteViewController", factory<AddTimerRemoteViewController>());
  ui::Storyboard::registerClass("RemotePictureViewController", factory<RemotePictureViewController>());
  // This class and ShowRemotePicViewController have no header of their own name among the
  // includes; they arrive through another included header. Check for that before removing an
  // include that looks unrelated.
  ui::Storyboard::registerClass("RemotePicListViewController", factory<RemotePicListViewController>());
  ui::Storyboard::registerClass("ShowRemotePicViewController", factory<ShowRemotePicViewController>());
  ui::Storyboard::registerClass("MemoListViewController", factory<MemoListViewController>());
  ui::Storyboard::registerClass("AddMemoViewController", factory<AddMemoViewController>());
  // The two repeat screens are likewise declared in a header that does not bear their name.
  ui::Storyboard::registerClass("RepeatViewController", factory<RepeatViewController>());
  ui::Storyboard::registerClass("CustomRepeatViewController", factory<CustomRepeatViewController>());
  // The health centre: no button of the hub page leads to it.
  ui::Storyboard::registerClass("HealthCenterViewController", factory<HealthCenterViewController>());
  // Not the class behind the diy scene, which is DIYViewController; the two are reached through
  // different keys.
  ui::Storyboard::registerClass("DIYRemoteViewController", factory<DIYRemoteViewController>());
  // The second way to this screen, beside the segue from add_favoriate. If its constructor comes
  // to need arguments, both registrations have to supply them.
  ui::Storyboard::registerClass("AddMacroKeyViewController", factory<AddMacroKeyViewController>());
  // Family life: the family tab (from the settings menu), its session list
  // (also pushed on its own), joining, the group card and the chat.
  ui::Storyboard::registerClass("FamilyManagerViewController", factory<FamilyManagerViewController>());
  ui::Storyboard::registerClass("SessionViewController", factory<SessionViewController>());
  ui::Storyboard::registerClass("JoinFamilyViewController", factory<JoinFamilyViewController>());
  ui::Storyboard::registerClass("TeamCardViewController", factory<TeamCardViewController>());
  ui::Storyboard::registerClass("ChatViewController", factory<ChatViewController>());

  // Adding a remote: the container of the three ways, the appliance-type
  // grid and the audio accessory step.
  ui::Storyboard::registerScene("remote", "add_remote", factory<AddRemoteViewController>());
  // deviceTypeList is the grid of appliance types; device_list, registered near the end, is the
  // list of emitters. Both are in the remote storyboard, so mixing up the identifiers opens the
  // wrong screen without an error.
  ui::Storyboard::registerScene("remote", "deviceTypeList", factory<DeviceTypeViewController>());
  ui::Storyboard::registerClass("AddAudioViewController", factory<AddAudioViewController>());

  // The brand list and the TV-operator road of the finding screens.
  ui::Storyboard::registerScene("remote", "BrandTableList", factory<BrandListTableViewController>());
  ui::Storyboard::registerScene("remote", "operator_list", factory<OperatorViewController>());
  ui::Storyboard::registerClass("LocationOperatorViewController", factory<LocationOperatorViewController>());

  // The account: login, sign-up and profile; the map screens and the region pickers.
  ui::Storyboard::registerScene("more", "login", factory<LoginViewController>());
  // The same class as login, in a second opening mode. This is the one factory here with an
  // argument: NeedsLogin is copied into the closure and handed to the constructor each time
  // login_needed is built, while login leaves the constructor to its default.
  ui::Storyboard::registerScene("more", "login_needed", factory<LoginViewController>(LoginViewController::Opening::NeedsLogin));
  ui::Storyboard::registerScene("more", "register", factory<RegisterViewController>());
  ui::Storyboard::registerScene("more", "userinfo", factory<UserInfoViewController>());
  // Feedback, opened from the settings menu for a logged-in user.
  ui::Storyboard::registerScene("more", "feedback", factory<AdviseViewController>());
  // The exchange of gold coins for an accessory.
  ui::Storyboard::registerScene("more", "ConvertViewController", factory<ConvertViewController>());
  // Like the scene before it, this one uses its class name as identifier but is still a scene: a
  // lookup needs the storyboard more as well, and the class registrations do not contain it.
  ui::Storyboard::registerScene("more", "TaskIndexViewController", factory<TaskIndexViewController>());
  // The offer wall of the gold-coin tasks.
  ui::Storyboard::registerClass("TaskWebViewController", factory<TaskWebViewController>());
  // The frequently-asked-questions page, from the settings menu.
  ui::Storyboard::registerClass("FaqViewController", factory<FaqViewController>());
  ui::Storyboard::registerClass("LocationViewController", factory<LocationViewController>());
  ui::Storyboard::registerClass("MapViewController", factory<MapViewController>());
  // The region pickers are three separate classes, for province, city and area, each registered
  // under its own name so that it can be opened by itself.
  ui::Storyboard::registerClass("ProvinceViewController", factory<ProvinceViewController>());
  ui::Storyboard::registerClass("CityViewController", factory<CityViewController>());
  ui::Storyboard::registerClass("AreaViewController", factory<AreaViewController>());

  // The emitter list, the accessory screens and the accessory's key map,
  // pushed by the accessory's location picker before a download.
  ui::Storyboard::registerClass("ShowSDRemoteMapViewController", factory<ShowSDRemoteMapViewController>());
  ui::Storyboard::registerClass("SelectStandardRemoteViewController", factory<SelectStandardRemoteViewController>());
  ui::Storyboard::registerClass("ScanPindleViewController", factory<ScanPindleViewController>());
  // The emitter list is the one screen of this group registered as a scene; its neighbours are
  // found by class name.
  ui::Storyboard::registerScene("remote", "device_list", factory<DeviceListViewController>());
  ui::Storyboard::registerClass("StandardRemoteViewController", factory<StandardRemoteViewController>());
}
