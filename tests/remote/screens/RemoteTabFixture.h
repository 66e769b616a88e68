// SPDX-License-Identifier: GPL-3.0-or-later
// A remote's tab as the drawer's list opens it, driven as a user drives it:
// its "⋮" menu, its pad keys, and the "…" sheet and number pad opened and
// scrolled key by key. Shared by the tests that walk a remote's screens.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "remote/screens/KeyButton.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/PopupView.h"

namespace remote_tab_test {

class RemoteTabFixture : public ui::test::AppHarness {
 public:
  using Menu = RemoteShowViewController;
  // The layout's own keys: the favourites, the number pad and the "…" sheet.
  static constexpr int32_t kFavouritesTag = 2001;
  static constexpr int32_t kNumberPadTag = 2002;
  static constexpr int32_t kSheetTag = 2003;

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // Answers the alerts left, and takes every screen off the window.
  void closeScreens() {
    for (int i = 0; i < 5 && frontAlert(); ++i) {
      answerAlert(0);
      settle();
    }
    window().setRootViewController(nullptr);
    nav_.reset();
    tab_.reset();
    dropScreens();
    loop().runUntilIdle();
  }
  // The screens a deriving fixture keeps, let go with the window's.
  virtual void dropScreens() {}

  // The remote tab on stored remote `id`, as a tap on its row of the
  // drawer's list opens it (the list and the tab show the same remote).
  void openListedTab(const std::string& id) {
    std::shared_ptr<MVRemote> remote;
    for (const auto& item : store()->remoteList())
      if (item && item->getId() == id) remote = std::dynamic_pointer_cast<MVRemote>(item);
    ASSERT_TRUE(remote);
    tab_ = ui::make<Menu>();
    nav_ = ui::make<ui::NavigationController>(tab_);
    setRoot(nav_);
    settle();
    store()->setCurRemote(remote);
    tab_->showRemote(remote);
    settle();
  }
  // Item `key` of the tab's "⋮" menu chosen; false when it offers none.
  bool choose(const std::string& key) {
    tab_->showMenuHandler();
    settle();
    auto menu = frontPopupMenu();
    if (!menu) return false;
    const auto& items = menu->items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].key == key) {
        const bool chosen = choosePopupMenuItem(static_cast<int>(i));
        settle();
        return chosen;
      }
    return false;
  }
  std::vector<remote::KeyButton*> padKeys() {
    std::vector<remote::KeyButton*> keys;
    ui::test::detail::walk(*tab_->layoutViewController()->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<remote::KeyButton*>(&v)) keys.push_back(b);
    });
    return keys;
  }
  remote::KeyButton* padKey(int32_t tag) {
    for (auto* key : padKeys())
      if (key->tag() == tag) return key;
    return nullptr;
  }
  void back() {
    ASSERT_TRUE(nav_->navigationBar()->backButton());
    tap(*nav_->navigationBar()->backButton());
    settle();
  }
  // Opens the number pad or the "…" sheet (`tag`) and hands each of its
  // keys to `each`, scrolled to first as a user scrolls to a key further
  // down; closes it again. False when the pad offers no such opener.
  template <typename Each>
  bool forEachPopupKey(int32_t tag, Each each) {
    auto* opener = padKey(tag);
    if (!opener || !opener->isEnabled()) return false;
    tap(*opener);
    settle();
    auto* layout = tab_->layoutViewController()->layout().get();
    auto popup = tag == kNumberPadTag ? layout->popupViewNums() : layout->popupViewCustoms();
    EXPECT_TRUE(popup) << "not opened";
    if (!popup) return false;
    auto collection = popup->collectionView();
    const auto content = popup->content();
    for (size_t item = 0; item < content.size(); ++item) {
      auto* key = dynamic_cast<remote::KeyButton*>(content[item].get());
      if (!key) continue;
      // The grid holds the keys on show only: the key's place in it is
      // scrolled to first.
      if (collection && !canTap(*key)) {
        const ui::Rect at = collection->frameForItem(ui::IndexPath::forItem(static_cast<int>(item), 0));
        scrollTo(*collection, collection->clampOffset({0, at.y() - 10}));
        settle();
      }
      each(*key);
    }
    layout->dismissPopupView();
    settle();
    return true;
  }

  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<Menu> tab_;
};

}  // namespace remote_tab_test
