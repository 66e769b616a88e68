// SPDX-License-Identifier: GPL-3.0-or-later
// Remote photos: the page that asks the hub for a photo and waits for it
// (at most 20 s, a dot moving every second), the list of the user's photo
// requests, and the page that shows one picture and deletes it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/MVManagerData.h"
#include "platform/MainQueue.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

// Three pages share MVManagerRemotePic records by pointer: the photo page fills in the one its
// answer belongs to, the list holds those loaded from the store, and the picture page shows or
// deletes the one it was given. A record set on the picture page is the same object the giver
// holds, not a copy. The photo page also keeps the state of the request in hand, which the message
// listener, the tick and the time-out all read or change.
class MVManager;
class MVMessage;

// Five dots, one of them current.
class RemotePicturePageDots : public ui::View {
 public:
  // Both the drawing and the wrap-around of the tick use this count, so they stay in step when it
  // changes.
  static constexpr int kPages = 5;
  explicit RemotePicturePageDots(ui::Rect frame = {}) : ui::View(frame) {}
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  void draw(ui::Painter& painter, const ui::Rect& rect) override;

 private:
  int current_ = 0;
};

class RemotePictureViewController : public ui::ViewController {
 public:
  // Counted from the moment the order was reported sent, not from the tap. At one tick a second
  // the dots go round about four times before it runs out.
  static constexpr int64_t kReplyTimeoutMs = 20000;
  static constexpr int64_t kTickMs = 1000;

  RemotePictureViewController();
  ~RemotePictureViewController() override;

  // The hub; without one the page takes the data manager's current remote.
  void setManager(std::shared_ptr<MVManager> manager) { manager_ = std::move(manager); }
  const std::shared_ptr<MVManager>& manager() const { return manager_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void getRemotePictureAction();
  // Called once the order has been sent; `commandId` is that order's id and marks which time-out
  // may still report.
  void waitReceiveRemotePictureAction(const std::optional<std::string>& commandId);
  void updatePageCongrol();
  // Messages without a command id are ignored; one with an id ends the waiting and opens the
  // picture page.
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message);
  void showReceiveResultView();
  void showRemotePictureList();

  std::shared_ptr<ui::Button> pictureButton() const { return pictureButton_; }
  // Null except while a request waits, as both the answer and the time-out clear it.
  std::shared_ptr<ui::View> waitReceiveView() const { return waitReceiveView_; }
  std::shared_ptr<RemotePicturePageDots> pageControl() const { return pageControl_; }
  bool isTicking() const { return timer_ && timer_->isValid(); }
  bool receive() const { return receive_; }
  std::shared_ptr<MVManagerRemotePic> remotePic() const { return remotePic_; }

 private:
  class Listener;
  void stopTimer();
  void toast(const std::string& text);

  std::shared_ptr<Listener> listener_;
  std::shared_ptr<MVManager> manager_;
  // True while no request is open, hence true at the start; it turns false when the waiting begins
  // and true again with an answer.
  bool receive_ = true;
  // The id of the latest request. It is not cleared by an answer, so receive_ must be read along
  // with it.
  std::optional<std::string> pendingCommandId_;
  std::shared_ptr<ui::Button> pictureButton_;
  std::shared_ptr<ui::Label> pictureLabel_;
  std::shared_ptr<ui::View> waitReceiveView_;
  // Outlives the wait view it was placed in, as it is replaced only by the next request.
  std::shared_ptr<RemotePicturePageDots> pageControl_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<MVManagerRemotePic> remotePic_;
};

// One request: its picture (or the upload picture), the state and the day.
class RemotePictureListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "RemotePictureListCell";
  RemotePictureListCell();

  std::shared_ptr<ui::ImageView> uploadImageView() const { return uploadImageView_; }
  std::shared_ptr<ui::Label> stateLabel() const { return stateLabel_; }
  std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> uploadImageView_;
  std::shared_ptr<ui::Label> stateLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
};

class RemotePicListViewController : public ui::ViewController {
 public:
  // Fits the cell's picture: 50 points high with 7 above and 7 below.
  static constexpr double kRowHeight = 64;

  RemotePicListViewController();
  ~RemotePicListViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<MVManagerRemotePic>>& remotePicList() const { return remotePicList_; }

 private:
  class Source;
  // Shared because the table takes it as both data source and delegate; it refers back to this
  // page without owning it.
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<MVManagerRemotePic>> remotePicList_;
};

class ShowRemotePicViewController : public ui::ViewController {
 public:
  ShowRemotePicViewController();

  // May be called before or after the view is loaded, and with null, which shows the placeholder.
  void setRemotePic(std::shared_ptr<MVManagerRemotePic> pic);
  const std::shared_ptr<MVManagerRemotePic>& remotePic() const { return remotePic_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void removeRemotePic();
  // Leads to the list page, even when the picture was not opened from there.
  void backAction();

  std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_; }

 private:
  // Needs imageView_, so it is called only once loadView has run.
  void loadPicture();

  std::shared_ptr<MVManagerRemotePic> remotePic_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Button> deleteButton_;
};
