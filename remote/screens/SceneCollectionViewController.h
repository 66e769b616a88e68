// SPDX-License-Identifier: GPL-3.0-or-later
// The scene grid ("Scene" of the storyboard "remote"): every scene as a tile
// with its picture, name and number of remotes, most recently used first,
// then a tile that opens the add-scene screen. A tap makes a scene current
// and closes the grid; a long press offers Delete and Rename.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "model/MVScene.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ViewController.h"

class SceneCollectionViewController : public ui::ViewController {
 public:
  // The tile prototypes and the tags of a scene tile's subviews.
  static constexpr const char* kSceneCellIdentifier = "scene_list_cell";
  static constexpr const char* kAddCellIdentifier = "scene_list_add_cell";
  static constexpr int kImageTag = 601;
  static constexpr int kNameTag = 602;
  static constexpr int kCountTag = 603;
  // Posted whenever the current scene changes here.
  static constexpr const char* kChangeSceneNotification = "changeScene";
  // Gaps between tiles and around the grid.
  static constexpr double kSpacing = 10;

  SceneCollectionViewController();
  ~SceneCollectionViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  const std::vector<std::shared_ptr<MVScene>>& sceneList() const { return sceneList_; }
  // The side of a square tile: three columns on a pad, two on a phone.
  double itemSide() const;
  // The tile last long-pressed.
  const std::optional<ui::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }

  // Acts when the press ends: on a scene tile, the Delete / Rename sheet.
  void longPressAction(ui::GestureRecognizer& recognizer);
  // Pops the grid, animated.
  void btnCancel();

 private:
  class Source;
  void selectScene(ui::IndexPath ip);
  void deleteScene(const std::shared_ptr<MVScene>& scene);
  void askNewName(const std::shared_ptr<MVScene>& scene);
  std::shared_ptr<MVScene> sceneAt(int item) const;

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
  std::vector<std::shared_ptr<MVScene>> sceneList_;
  std::optional<ui::IndexPath> selectedIndexPath_;
};
