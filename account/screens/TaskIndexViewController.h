// SPDX-License-Identifier: GPL-3.0-or-later
// The gold-coin task page ("TaskIndexViewController" of the storyboard
// "more"): four task rows (first-use gift, sign-up, sharing to Moments, the
// offer wall), the balance in the navigation bar, and one card per
// exchangeable product with its exchange, demonstration and buy buttons.
// Tasks nobody can be credited for yet go to the pending list.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVNoticeMessage.h"
#include "account/MVTask.h"
#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/CHYPorgressImageView.h"
#include "ui/widgets/JSPopupView.h"

class TaskIndexViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = platform::textKey("遥控配件兑换");
  static constexpr const char* kDone = platform::textKey("已完成");
  static constexpr const char* kLoginFirst = platform::textKey("请先登录或注册");
  static constexpr const char* kCollectFailed = platform::textKey("领取金币失败，请重试");
  static constexpr const char* kProductsFailed = platform::textKey("获取可兑换商品列表失败");
  static constexpr const char* kShareText = "AI、VR是什么鬼，这才是黑科技，直接接管家电";
  // Every row's action button and its marker.
  static constexpr int kActionTag = 101;
  static constexpr int kMarkerTag = 102;
  // A card's buttons: the base plus the product's position.
  static constexpr int kConvertTag = 100;
  static constexpr int kDemoTag = 200;
  static constexpr int kBuyTag = 300;
  static constexpr double kRowHeight = 54;
  static constexpr double kCardHeight = 255;
  static constexpr int32_t kSignUpCoins = 300;
  static constexpr int32_t kShareCoins = 1000;

  TaskIndexViewController();
  ~TaskIndexViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Marks the rows of the pending tasks, shows their coins, then asks the
  // service for the completed tasks.
  void checkFinishedTask();
  // The balance: the store's, the label's and each card's progress.
  void setGold(int32_t coins);
  void initWithProductView(const std::vector<std::shared_ptr<MVTaskProduct>>& products);
  // Appends the task to the pending list; none is ignored.
  static void saveNotSubmitTask(const std::shared_ptr<MVTask>& task);

  void firstTaskAction();
  void registerTaskAction();
  void sharedTaskAction();
  void downloadTaskAction();
  // The sign-up screen opened from this page has signed the user up.
  void didRegisterUserFinished();
  void convertAction(int tag);
  void demoAction(int tag);
  void buyAction(int tag);

  std::shared_ptr<ui::Label> goldLabel() const { return goldLabel_; }
  ui::ViewPtr firstTaskView() const { return rows_[0]; }
  ui::ViewPtr registerTaskView() const { return rows_[1]; }
  ui::ViewPtr sharedTaskView() const { return rows_[2]; }
  ui::ViewPtr downloadTaskView() const { return rows_[3]; }
  double registerTaskViewHeight() const { return registerHeight_; }
  // Whether the row's action button shows the done state.
  static bool isDone(const ui::View& row);
  ui::ViewPtr productView() const { return productView_; }
  const std::vector<std::shared_ptr<MVTaskProduct>>& productList() const { return productList_; }
  const std::vector<std::shared_ptr<MVTask>>& completedTasks() const { return completedTasks_; }
  // Whether a request of the page has not been answered yet.
  bool isLoading() const { return loading_ > 0; }
  std::shared_ptr<ui::ImageView> productImage(size_t index) const;
  std::shared_ptr<ui::CHYPorgressImageView> progressImage(size_t index) const;
  std::shared_ptr<MVNoticeMessage> message() const { return message_; }
  std::shared_ptr<ui::JSPopupView> popup() const { return popup_; }

 private:
  class RegisterDelegate;
  struct Card {
    ui::ViewPtr view;
    std::shared_ptr<ui::ImageView> image;
    std::shared_ptr<ui::CHYPorgressImageView> progress;
  };

  ui::ViewPtr makeRow(const char* icon, const char* brief, const char* action, void (TaskIndexViewController::*run)());
  void markDone(const ui::ViewPtr& row, bool removeMarker);
  void setRegisterRowShown(bool shown);
  void fetchGold(int64_t userId);
  void mapUserId();
  void loadProducts();
  void showToast(const std::string& text, double seconds);
  void logTask(const char* label, const char* eventId);
  std::shared_ptr<MVTaskProduct> productAt(int index) const;

  std::shared_ptr<RegisterDelegate> registerDelegate_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> goldLabel_;
  ui::ViewPtr rows_[4];
  double registerHeight_ = kRowHeight;
  ui::ViewPtr productView_;
  std::vector<Card> cards_;
  std::vector<std::shared_ptr<MVTaskProduct>> productList_;
  std::vector<std::shared_ptr<MVTask>> completedTasks_;
  std::shared_ptr<MVNoticeMessage> message_;
  std::shared_ptr<ui::JSPopupView> popup_;
  int loading_ = 0;
};
