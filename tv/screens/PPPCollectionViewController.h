// SPDX-License-Identifier: GPL-3.0-or-later
// The video catalogue of a set-top box ("ppp" of the storyboard "TV"):
// loading it makes the shown box the current one and checks the box's
// service version; the grid shows, for the chosen category, one section per
// tag with up to six programmes. A programme of one episode plays on the
// box, one of more opens its episodes; a section header opens the tag's
// whole list. The expanding category menu sits at the bottom right.
//
// Each tag's reply is put at that tag's section, the grid reloads once every
// tag has answered, and replies of an earlier load (before a category
// change) are dropped.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tv/MVCategory.h"
#include "tv/MVOttRemote.h"
#include "tv/MVPPProgram.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/BubbleMenuButton.h"
#include "ui/widgets/TabOperations.h"

class PPPCollectionViewController : public ui::ViewController,
                                    public ui::TabDidChangedHandler,
                                    public ui::ShowMenuHandler {
 public:
  static constexpr const char* kHeaderIdentifier = "HeaderView";
  static constexpr int kHeaderTitleTag = 101;
  static constexpr int kHeaderButtonTag = 102;
  static constexpr int kSectionSize = 6;
  static constexpr const char* kSelectedCategoryKey = "selectedCategory";
  static constexpr const char* kRequiredVersion = "1.0.7";
  using Programs = std::vector<std::shared_ptr<MVPPProgram>>;

  PPPCollectionViewController();
  ~PPPCollectionViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void didMoveToParentViewController(ui::ViewController* parent) override;

  void tabDidChanged() override;
  void showMenuHandler() override;

  // Makes the remote's box current and checks its service version.
  void openBox(const std::shared_ptr<MVOttRemote>& remote);
  // Loads the sections of the chosen category.
  void showPPPForecast();
  void changeCategoryAction(int64_t index);
  void detailAction(int section);
  void searchAction();
  void selectProgram(ui::IndexPath indexPath);

  const std::vector<std::shared_ptr<MVCategory>>& categorys();
  const std::vector<Programs>& showPPPForecasts() const { return sections_; }
  int64_t categoryIndex() const { return categoryIndex_; }
  int itemsPerLine() const { return itemsPerLine_; }
  std::shared_ptr<ui::BubbleMenuButton> menuButton() const { return menuButton_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  ui::Size itemSize() const;
  std::shared_ptr<MVPPProgram> programAt(ui::IndexPath indexPath) const;

 private:
  class Source;
  std::shared_ptr<MVCategory> chosenCategory();
  void createCategoryButtonArray();
  void titleTab(const std::string& title);
  ui::View* parentView();
  void hideSpinner();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::BubbleMenuButton> menuButton_;
  std::optional<std::vector<std::shared_ptr<MVCategory>>> categorys_;
  std::vector<Programs> sections_;
  int64_t categoryIndex_ = 0;
  int itemsPerLine_ = 3;
  std::optional<std::string> pendingTabTitle_;
  // The current load: its number, and the replies still awaited.
  uint64_t loadSerial_ = 0;
  std::vector<std::optional<Programs>> arriving_;
  size_t awaited_ = 0;
};
