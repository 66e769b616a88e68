// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/ShellScreens.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "app/screens/LeadViewController.h"
#include "app/screens/MVSmartViewController.h"
#include "app/screens/RemoteHomeViewController.h"
#include "finding/screens/BrandListTableViewController.h"
#include "finding/screens/LocationOperatorViewController.h"
#include "finding/screens/MatchViewController.h"
#include "finding/screens/OperatorViewController.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "finding/screens/SyncViewController.h"
#include "hub/screens/MVManagerViewController.h"
#include "model/MVBrand.h"
#include "platform/DeviceProfile.h"
#include "remote/screens/AddSceneViewController.h"
#include "remote/screens/AirConditionViewController.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteListViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "remote/screens/SceneCollectionViewController.h"
#include "socket/screens/SocketViewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/Control.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/TabOperations.h"

namespace {

// A tab whose screen is not built yet that answers the menu button (the
// programme guide's and the video catalogue's tabs also answer page changes);
// each call is recorded on the placeholder.
class MenuTabPlaceholder : public ui::PlaceholderViewController, public ui::ShowMenuHandler {
 public:
  using ui::PlaceholderViewController::PlaceholderViewController;
  void showMenuHandler() override { record("showMenuHandler"); }
};

class MenuAndPageTabPlaceholder : public MenuTabPlaceholder, public ui::TabDidChangedHandler {
 public:
  using MenuTabPlaceholder::MenuTabPlaceholder;
  void tabDidChanged() override { record("tabDidChanged"); }
};

// The add-remote screen until it is built: its ways on are the maker's
// smart devices, the remote search and a TV match over all brands, so that
// those screens can be reached.
class AddRemotePlaceholder : public ui::PlaceholderViewController {
 public:
  AddRemotePlaceholder() : ui::PlaceholderViewController("add_remote", "remote") {}

  void loadView() override {
    ui::PlaceholderViewController::loadView();
    const auto profile = platform::deviceProfile();
    addButton("Smart devices", "smartDevicesButton", profile.height - 180, [](ui::NavigationController& navigation) {
      navigation.push(ui::Storyboard::instantiate("remote", "mv_smart"), true);
    });
    addButton("Search remote", "searchRemoteButton", profile.height - 240, [](ui::NavigationController& navigation) {
      navigation.push(ui::Storyboard::instantiate("remote", "search_remote"), true);
    });
    addButton("Match a TV", "matchTvButton", profile.height - 300, [](ui::NavigationController& navigation) {
      chooseAllBrandsOf(kTv);
      navigation.push(ui::Storyboard::instantiate("remote", "Match"), true);
    });
  }

 private:
  static constexpr int32_t kTv = 1;

  // What the brand list's "All" row writes into the store.
  static void chooseAllBrandsOf(int32_t machineType) {
    auto store = MVDataManager::sharedManager();
    if (!store) return;
    store->setMachineType(machineType);
    store->brandName = std::string("All");
    std::vector<std::string> numbers;
    for (const auto& brand : store->getBrandList(machineType))
      if (brand && brand->_brand_number && !brand->_brand_number->empty()) numbers.push_back(*brand->_brand_number);
    store->brandNumbers = std::move(numbers);
    store->brandMatchType = 0;
  }

  void addButton(const std::string& title, const std::string& identifier, double y,
                 std::function<void(ui::NavigationController&)> go) {
    const auto profile = platform::deviceProfile();
    auto button = ui::make<ui::Button>(ui::Rect(profile.width / 2 - 90, y, 180, 44), ui::Button::Type::System);
    button->setTitle(title);
    button->setTitleColor(ui::Color::whiteColor());
    button->setBackgroundColor(ui::Color::fromRGB255(0, 122, 255));
    button->setCornerRadius(6);
    button->setIdentifier(identifier);
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    button->addTarget(ui::control_event::TouchUpInside, [weak, go](ui::Control&) {
      auto self = weak.lock();
      if (!self) return;
      if (auto* navigation = self->navigationController()) go(*navigation);
    });
    view()->addSubview(button);
  }
};

template <class T, class... Args>
ui::Storyboard::Factory factory(Args... args) {
  return [args...]() -> ui::ViewControllerPtr { return ui::make<T>(args...); };
}

}  // namespace

void registerShellScreens() {
  // Scenes by storyboard and identifier.
  ui::Storyboard::registerScene("remote", "remote_home", factory<RemoteHomeViewController>());
  ui::Storyboard::registerScene("remote", "remote_list", factory<RemoteListViewController>());
  ui::Storyboard::registerScene("remote", "add_remote", factory<AddRemotePlaceholder>());
  ui::Storyboard::registerScene("remote", "mv_smart", factory<MVSmartViewController>());
  ui::Storyboard::registerScene("remote", "layout", factory<remote::LayoutViewController>());
  ui::Storyboard::registerScene("remote", "air", factory<AirConditionViewController>());
  ui::Storyboard::registerScene("remote", "Favoriate", factory<FavoriatesCollectionviewController>());
  ui::Storyboard::registerScene("remote", "Match", factory<MatchViewController>());
  ui::Storyboard::registerScene("remote", "search_remote", factory<SearchRemoteViewController>());
  ui::Storyboard::registerScene("remote", "Scene", factory<SceneCollectionViewController>());
  ui::Storyboard::registerScene("TV", "stationCollection",
                                factory<MenuAndPageTabPlaceholder>(std::string("stationCollection"), std::string("TV")));
  ui::Storyboard::registerScene("TV", "ppp", factory<MenuAndPageTabPlaceholder>(std::string("ppp"), std::string("TV")));
  ui::Storyboard::registerScene("box", "boxRemote",
                                factory<MenuTabPlaceholder>(std::string("boxRemote"), std::string("box")));
  // Configuration sync with the cloud.
  ui::Storyboard::registerScene("more", "sync", factory<SyncViewController>());

  // Classes by name.
  ui::Storyboard::registerClass("LeadViewController", factory<LeadViewController>());
  ui::Storyboard::registerClass("ADViewController", factory<ADViewController>());
  ui::Storyboard::registerClass("RemoteShowViewController", factory<RemoteShowViewController>());
  ui::Storyboard::registerClass("AddSceneViewController", factory<AddSceneViewController>());
  ui::Storyboard::registerClass("SocketViewController", factory<SocketViewController>());
  ui::Storyboard::registerClass("MVManagerViewController", factory<MVManagerViewController>());
  ui::Storyboard::registerClass("DIYRemoteViewController", factory<DIYRemoteViewController>());

  // The brand list and the TV-operator road of the finding screens.
  ui::Storyboard::registerScene("remote", "BrandTableList", factory<BrandListTableViewController>());
  ui::Storyboard::registerScene("remote", "operator_list", factory<OperatorViewController>());
  ui::Storyboard::registerClass("LocationOperatorViewController", factory<LocationOperatorViewController>());
}
