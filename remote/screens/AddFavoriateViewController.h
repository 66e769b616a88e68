// SPDX-License-Identifier: GPL-3.0-or-later
// Adds a favourite channel to a remote ("add_favoriate" of the storyboard
// "remote"): a channel number of at most three digits and a name. Done
// stores a key that sends the codes of the channel's digit keys one after
// the other and appends it to the favourites grid. The "Macro key" button
// leads on to the macro-key screen (segue "macro_key").
#pragma once

#include <memory>

#include "model/MVRemote.h"
#include "ui/kit/Control.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class FavoriatesCollectionviewController;

class AddFavoriateViewController : public ui::ViewController {
 public:
  // The view tag of the channel-number field.
  static constexpr int kChannelFieldTag = 512;
  static constexpr int kMaxChannelLength = 3;
  static constexpr const char* kMacroKeySegue = "macro_key";

  AddFavoriateViewController();
  ~AddFavoriateViewController() override;

  void setRemote(const std::shared_ptr<MVRemote>& remote) { remote_ = remote; }
  std::shared_ptr<MVRemote> remote() const { return remote_.lock(); }
  void setParent(const std::shared_ptr<FavoriatesCollectionviewController>& parent) { parent_ = parent; }
  std::shared_ptr<FavoriatesCollectionviewController> parent() const { return parent_.lock(); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

  std::shared_ptr<ui::TextField> channelNumTextfield() const { return channelField_; }
  std::shared_ptr<ui::TextField> customName() const { return nameField_; }
  std::shared_ptr<ui::Button> macroKeyButton() const { return macroButton_; }

  // Whether the channel field may take `replacement` for `range`: at most
  // three characters (UTF-16 units) after the change, digits only.
  bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& replacement) const;
  // Stores the favourite and returns to the grid; toasts for blank fields
  // and for a favourite the store could not keep.
  void btnDoneAction();

 private:
  class FieldDelegate;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::weak_ptr<MVRemote> remote_;
  std::weak_ptr<FavoriatesCollectionviewController> parent_;
  std::shared_ptr<ui::Label> channelLabel_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::TextField> channelField_;
  std::shared_ptr<ui::TextField> nameField_;
  std::shared_ptr<ui::Button> macroButton_;
};
