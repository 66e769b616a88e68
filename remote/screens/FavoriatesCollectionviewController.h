// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites of a remote ("Favoriate" of the storyboard "remote"): a grid
// of the remote's favourite channels and macro keys with an add tile last.
// Touching a favourite sends its codes one after the other, each copied key
// press as that key sends it; with no emitter connected it shows the emitter
// help as a key does. In edit mode it
// deletes the favourite at once. The add tile opens the add-favourite screen.
//
// `macroKeys` is the key layout engine's own list and `remote` the remote the
// remote screen shows, so what is added or deleted here is at once on the
// remote screen. When an adding screen had to make the remote the user's own
// copy it sets `remoteRefreshed`; leaving the grid then asks the home screen
// to show the remote again under its new id.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "model/KeyNames.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ViewController.h"

class FavoriatesCollectionviewController : public ui::ViewController {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;

  // The cell prototype and the tags of its parts.
  static constexpr const char* kCellIdentifier = "favoriates_cell";
  static constexpr int kImageTag = 901;
  static constexpr int kTopLabelTag = 902;
  static constexpr int kNameLabelTag = 903;
  static constexpr int kDeleteMarkTag = 904;
  static constexpr const char* kShowRemoteNotification = "showRemoteNotification";
  // How long after the finger leaves a tile its border returns to grey.
  static constexpr int64_t kUnhighlightDelayMs = 3;

  FavoriatesCollectionviewController();
  ~FavoriatesCollectionviewController() override;

  // The layout's own list: keys added here show on the remote screen.
  void setMacroKeys(std::shared_ptr<KeyList> macroKeys);
  const std::shared_ptr<KeyList>& macroKeys() const { return macroKeys_; }
  void setRemote(std::shared_ptr<MVRemote> remote);
  const std::shared_ptr<MVRemote>& remote() const { return remote_; }

  // What a touch does when no emitter can send: the remote screen's emitter
  // help, shown over `toastOn`. Without one a short toast says nothing was sent.
  void setNoEmitterHelp(std::function<void(ui::View* toastOn)> help) { noEmitterHelp_ = std::move(help); }

  bool canEdit() const { return canEdit_; }
  bool remoteRefreshed() const { return remoteRefreshed_; }
  void setRemoteRefreshed(bool refreshed) { remoteRefreshed_ = refreshed; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void setEditing(bool editing, bool animated) override;

  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  // The flow layout for a view `width` points wide: spacing g = width × 4 /
  // 320, n = 4 columns on a pad (else 3), items (width − 16 − n × g) / n wide
  // and 133 / 95 as high, insets of 8.
  static ui::FlowLayout flowLayout(double width);

  // A favourite stored by an adding screen: appended to the engine's list
  // and to the remote's keys; the grid reloads.
  void appendFavorite(const std::shared_ptr<MVIrKey>& key);
  // Touching item `item`: send, delete (edit mode) or add (the add tile).
  void didSelectItem(int item);
  // "Return": the notification when the remote was copied, then back.
  void btnCancelAction();

 private:
  class Source;
  friend class Source;
  void deleteFavorite(int item);
  void openAddScreen();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<KeyList> macroKeys_;
  std::shared_ptr<MVRemote> remote_;
  // The tiles' names, read together; read again when the favourites change.
  mvkeynames::RemoteKeyNames keyNames_;
  bool canEdit_ = false;
  bool remoteRefreshed_ = false;
  std::function<void(ui::View*)> noEmitterHelp_;
};
