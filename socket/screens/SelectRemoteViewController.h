// SPDX-License-Identifier: GPL-3.0-or-later
// The two screens with which a timed task names an infrared signal: the
// remote picker lists the downloaded remotes; choosing one pushes the key
// picker, which lists that remote's keys, or, for the air-conditioner layout
// with a display, two rows for power on and power off. The choice goes back
// through the remote picker to its delegate; neither screen closes itself.
//
// Each delegate operation is optional: a caller implements the small
// interfaces it wants to answer, and is told only through those.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

// ---- what the caller of the remote picker may answer

class SelectRemoteViewControllerDelegate {
 public:
  virtual ~SelectRemoteViewControllerDelegate() = default;
};

// A key was chosen.
class SelectRemoteKeyDelegate : public virtual SelectRemoteViewControllerDelegate {
 public:
  virtual void didSelectRemote(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key) = 0;
};

// A power row of the two-row list was chosen (power 1 on, 0 off; the key is
// the remote's power key).
class SelectRemoteAirPowerDelegate : public virtual SelectRemoteViewControllerDelegate {
 public:
  virtual void didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote,
                                           const std::shared_ptr<MVIrKey>& key, int power) = 0;
};

// ---- what the key picker tells the remote picker

class SelectInfraredViewControllerDelegate {
 public:
  virtual ~SelectInfraredViewControllerDelegate() = default;
};

class SelectInfraredKeyDelegate : public virtual SelectInfraredViewControllerDelegate {
 public:
  virtual void didSelectedKey(const std::shared_ptr<MVIrKey>& key) = 0;
};

class SelectInfraredAirPowerDelegate : public virtual SelectInfraredViewControllerDelegate {
 public:
  virtual void didSelectedAirRemoteHasScreenKey(const std::shared_ptr<MVIrKey>& key, int power) = 0;
};

// The remote picker.
class SelectRemoteViewController : public ui::ViewController,
                                   public SelectInfraredKeyDelegate,
                                   public SelectInfraredAirPowerDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cell";

  SelectRemoteViewController();
  ~SelectRemoteViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // Held strongly until the picker is destroyed.
  void setDelegate(std::shared_ptr<SelectRemoteViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<SelectRemoteViewControllerDelegate>& delegate() const { return delegate_; }

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // The downloaded remotes, read once when the screen loads.
  const std::vector<std::shared_ptr<MVRemote>>& remoteList() const { return remoteList_; }
  const std::shared_ptr<MVRemote>& selectRemote() const { return selectRemote_; }

  // Pushes the key picker of the row's remote.
  void didSelectRow(int row);

  void didSelectedKey(const std::shared_ptr<MVIrKey>& key) override;
  void didSelectedAirRemoteHasScreenKey(const std::shared_ptr<MVIrKey>& key, int power) override;

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<SelectRemoteViewControllerDelegate> delegate_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<MVRemote>> remoteList_;
  std::shared_ptr<MVRemote> selectRemote_;
};

// The key picker.
class SelectInfraredViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "cell";

  SelectInfraredViewController();
  ~SelectInfraredViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void setRemote(std::shared_ptr<MVRemote> remote) { remote_ = std::move(remote); }
  const std::shared_ptr<MVRemote>& remote() const { return remote_; }
  // Held strongly.
  void setDelegate(std::shared_ptr<SelectInfraredViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<MVIrKey>>& keyList() const { return keyList_; }
  bool isAirRemoteHasScreen() const { return isAirRemoteHasScreen_; }

  // Reports the row's key (with power 1 for row 0, 0 for row 1 in the
  // two-row list) to the delegate, when it answers.
  void didSelectRow(int row);

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<MVRemote> remote_;
  std::shared_ptr<SelectInfraredViewControllerDelegate> delegate_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<MVIrKey>> keyList_;
  // The rows' names, read together as the remote's sheet reads them.
  std::vector<std::string> keyNames_;
  bool isAirRemoteHasScreen_ = false;
};
