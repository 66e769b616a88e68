// SPDX-License-Identifier: GPL-3.0-or-later
// The key-map screen: the step between choosing a storage location on the
// Bluetooth accessory and downloading a remote into it. It shows a picture of
// the accessory on which every physical key carries the name of the remote
// key it will send, red crosses on the keys that stay free, and lets the user
// put a remote key that found no place onto a free key through the bottom-
// sheet picker. Done builds the final compact remote with those choices,
// hands it to the delegate (which downloads it) and closes the screen.
//
// The choices live only here and in the compact remote handed over; going
// back without Done drops them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/KeyMapDrawing.h"
#include "emitters/MVLiteRemote.h"
#include "emitters/PindleKeyMapUtil.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Painter.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/ViewController.h"

class MVRemote;
class MVIrKey;

class ShowSDRemoteMapViewControllerDelegate {
 public:
  virtual ~ShowSDRemoteMapViewControllerDelegate() = default;
  // The compact remote to download (null when the remote yields none).
  virtual void keyReflectionFinished(std::shared_ptr<MVLiteRemote> /*remote*/) {}
};

class ShowSDRemoteMapViewController : public ui::ViewController {
 public:
  static constexpr double kPickerRowHeight = 42;

  ShowSDRemoteMapViewController();
  ~ShowSDRemoteMapViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- set by the opener, before the screen loads
  void setRemote(std::shared_ptr<MVRemote> remote) {
    remote_ = std::move(remote);
    keyNames_ = mvkeynames::RemoteKeyNames::of(remote_);
  }
  std::shared_ptr<MVRemote> remote() const { return remote_; }
  std::shared_ptr<ShowSDRemoteMapViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ShowSDRemoteMapViewControllerDelegate>& d) { delegate_ = d; }
  // Takes the compact remote made from `remote` (null: the remote yields
  // none): the map it shows, its machine type and storage location, and the
  // keys of `remote` that no location shows.
  void showLiteRemote(std::shared_ptr<MVLiteRemote> liteRemote);

  // ---- state
  std::shared_ptr<MVLiteRemote> liteRemote() const { return liteRemote_; }
  int32_t machineType() const { return machineType_; }
  int32_t storeLocation() const { return storeLocation_; }
  const std::optional<PindleKeyMapUtil::LocationMap>& locationKeyMap() const { return locationKeyMap_; }
  const std::vector<int32_t>& allKeyPos() const { return allKeyPos_; }
  const std::vector<std::shared_ptr<MVIrKey>>& missKeys() const { return missKeys_; }
  // Tap areas of the keys drawn free, in points of the picture; never removed.
  const std::map<int32_t, KeyMapDrawing::Rect>& missKeyPoints() const { return missKeyPoints_; }
  const std::optional<PindleKeyMapUtil::CustomMap>& customKeyLocMap() const { return customKeyLocMap_; }
  int32_t keyLocation() const { return keyLocation_; }
  int64_t selectIndex() const { return selectIndex_; }
  unsigned cols() const { return cols_; }
  unsigned rows() const { return rows_; }
  double unit() const { return unit_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }

  // ---- the picture
  // The display list of the picture as it stands now; records the tap areas
  // of the free keys and resolves a storage location of 0.
  KeyMapDrawing makeDrawing();
  // A fresh picture (makeDrawing, rendered).
  ui::Image generateImage();
  // One pass of the painter over the list, into an image of the list's size
  // in points at scale 1.
  static ui::Image render(const KeyMapDrawing& drawing);
  // Where a label's text goes in a picture `width` points wide: on its side
  // of the text point, kTextGap points clear of its leader line (a label's
  // own "-" or "+" never runs into the line), kept inside the picture, broken at spaces into more
  // lines where its side is too narrow for one, and in a smaller font where
  // a word is still too wide. Empty lines for a text or direction drawn
  // without words.
  struct LabelText {
    ui::Font font;
    std::vector<std::string> lines;
    ui::Rect box;
    ui::TextAlignment alignment = ui::TextAlignment::Center;
  };
  static constexpr double kTextGap = 3;
  static LabelText placeLabelText(const KeyMapDrawing::Label& label, double unit, double width);

  // ---- actions
  // A tap on the picture: over a free key's area, the picker of the
  // unplaced keys (or, with none left, a toast).
  void selectKeyAction(ui::GestureRecognizer& tap);
  // Done: hands the compact remote with the user's placements to the
  // delegate and closes the screen.
  void doneHandler();

 private:
  class PickerSource;
  friend class PickerSource;
  // The picker's done: the chosen key goes to the tapped location.
  void applyPickerChoice();
  void redraw();

  std::shared_ptr<PickerSource> pickerSource_;
  std::shared_ptr<MVRemote> remote_;
  std::weak_ptr<ShowSDRemoteMapViewControllerDelegate> delegate_;
  std::shared_ptr<MVLiteRemote> liteRemote_;
  int32_t machineType_ = 0;
  int32_t storeLocation_ = 0;
  std::optional<PindleKeyMapUtil::LocationMap> locationKeyMap_;
  std::vector<int32_t> allKeyPos_;
  std::vector<std::shared_ptr<MVIrKey>> missKeys_;
  // The remote's keys' names, read together: the picture's labels and the
  // missing-key picker name each key as the remote's other screens do.
  mvkeynames::RemoteKeyNames keyNames_;
  std::map<int32_t, KeyMapDrawing::Rect> missKeyPoints_;
  std::optional<PindleKeyMapUtil::CustomMap> customKeyLocMap_;
  int32_t keyLocation_ = 0;
  int64_t selectIndex_ = 0;
  unsigned cols_ = KeyMapDrawing::kCols;
  unsigned rows_ = KeyMapDrawing::kRows;
  double unit_ = 0;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
