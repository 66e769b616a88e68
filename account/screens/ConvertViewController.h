// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange of gold coins for an accessory ("ConvertViewController" of
// the storyboard "more", pushed by the task page with the product set): the
// product, the receiver's name, phone, region, street address and postcode;
// the address is saved on the reward service, then the product exchanged.
//
// The region comes from the map picker (its place fills the region and the
// street address) or from the region pickers (region only). The street
// address sent is the address field's text.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/MVTask.h"
#include "account/screens/LocationViewController.h"
#include "account/screens/ProvinceViewController.h"
#include "platform/MapService.h"
#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class ConvertViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = platform::textKey("兑换信息");
  static constexpr const char* kAddressFailed = platform::textKey("提交地址信息失败");
  static constexpr const char* kNotEnoughGold = platform::textKey("金币不够兑换");
  static constexpr const char* kExchangeFailed = platform::textKey("兑换失败");
  static constexpr const char* kSuccessMessage =
      platform::textKey("提交兑换成功，发货信息会发送短信到%@的手机上，请注意查收");
  static constexpr const char* kOk = platform::textKey("确定");
  static constexpr int32_t kNotEnoughGoldCode = 10901;
  static constexpr double kToastSeconds = 2;

  ConvertViewController();
  ~ConvertViewController() override;

  void setProduct(std::shared_ptr<MVTaskProduct> product) { product_ = std::move(product); }
  std::shared_ptr<MVTaskProduct> product() const { return product_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- what the user does
  void checkConvertEnable();
  void convertAction();
  void locationAction();
  void areaAction();
  void didSelectedLocation(const platform::MapPlace& place);
  void didSelectedProvince(const std::shared_ptr<MVTaskProvince>& province, const std::shared_ptr<MVTaskCity>& city,
                           const std::shared_ptr<MVTaskArea>& area);

  std::shared_ptr<ui::TextField> nameField() const { return nameField_; }
  std::shared_ptr<ui::TextField> phoneField() const { return phoneField_; }
  std::shared_ptr<ui::TextField> areaField() const { return areaField_; }
  std::shared_ptr<ui::TextField> addressField() const { return addressField_; }
  std::shared_ptr<ui::TextField> codeField() const { return codeField_; }
  std::shared_ptr<ui::ImageView> productImage() const { return productImage_; }
  std::shared_ptr<ui::Label> productLabel() const { return productLabel_; }
  std::shared_ptr<ui::Label> goldLabel() const { return goldLabel_; }
  std::shared_ptr<ui::Button> convertButton() const { return convertButton_; }
  std::shared_ptr<ui::Button> locationButton() const { return locationButton_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  // The region (and, from the map, the street address) chosen.
  const std::optional<platform::MapPlace>& location() const { return location_; }

 private:
  class Delegates;
  void fieldBegan(ui::TextField& field);
  void fieldReturned(ui::TextField& field);
  void savedAddressArrived(int32_t code, const std::shared_ptr<MVTaskUserAddress>& address);
  void addressSubmitted(int32_t code, int64_t addressId);
  void exchanged(int32_t code);
  void exchangeConfirmed();
  void toast(const std::string& text);
  void showSpinner();
  void hideSpinner();
  void endEditing();

  std::shared_ptr<Delegates> delegates_;
  std::shared_ptr<MVTaskProduct> product_;
  std::optional<platform::MapPlace> location_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> productImage_;
  std::shared_ptr<ui::Label> productLabel_;
  std::shared_ptr<ui::Label> goldLabel_;
  std::shared_ptr<ui::TextField> nameField_;
  std::shared_ptr<ui::TextField> phoneField_;
  std::shared_ptr<ui::TextField> areaField_;
  std::shared_ptr<ui::TextField> addressField_;
  std::shared_ptr<ui::TextField> codeField_;
  std::shared_ptr<ui::Button> locationButton_;
  std::shared_ptr<ui::Button> convertButton_;
};
