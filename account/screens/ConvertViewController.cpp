// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/ConvertViewController.h"

#include <algorithm>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "account/screens/AccountForm.h"
#include "account/screens/AccountImageNames.h"
#include "net/MVDoVavClient.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/PluralText.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = ConvertViewController;
namespace form = account::form;

// Collects a delivery address for a product and exchanges the user's gold for it. When the form
// loads, the saved address is requested and fills in the fields; the region comes from that
// address or from the pickers, whose answers return through the nested Delegates object. The
// region field's text and location_ are set together, the first for the eye and the second for
// sending. Submitting is a chain: convertAction saves the address, addressSubmitted uses the
// returned id to ask for the exchange, exchanged reports the outcome, and exchangeConfirmed lowers
// the stored gold and leaves.
constexpr double kMargin = 20;
constexpr double kTop = 16;
constexpr double kImageSide = 90;
constexpr double kFieldHeight = 40;
constexpr double kGap = 12;
constexpr double kButtonHeight = 44;
constexpr double kLocationSide = 40;
// Where a field being edited must stay above, when an on-screen keyboard
// shows: the keyboard and a margin below the screen height, measured from the
// field's top plus this offset.
constexpr double kFieldOffset = 280;
constexpr double kKeyboardMargin = 75;

// The product id that selects the socket's picture and event names. Any other id, or no product at
// all, is handled as the audio accessory.
constexpr int32_t kSocketProduct = 2;

ui::Color enabledColor() { return ui::Color::fromRGB255(52, 152, 219); }

// Gives null once the screen is gone, so each late callback tests the result before it touches the
// screen.
std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

// Province, city and district separated by spaces; a part the record lacks
// is left out, so a record without any gives an empty region.
std::string region(const std::optional<std::string>& a, const std::optional<std::string>& b,
                   const std::optional<std::string>& c) {
  std::string out;
  // Pointers to the optionals spare copying the strings into the list.
  for (const auto* part : {&a, &b, &c}) {
    if (!*part || (*part)->empty()) continue;
    // The space goes in only when something is already there, so a missing middle part leaves no
    // double space: "A", nothing, "C" gives "A C".
    if (!out.empty()) out.push_back(' ');
    out += **part;
  }
  return out;
}

// Without a current user the id is 0, and the requests are sent with that.
int64_t currentUserId() {
  auto user = MVDataManager::sharedManager()->getCurrentUser();
  return user ? user->_user_id : 0;
}

}  // namespace

// The fields' delegate, the map picker's and the region pickers': each holds
// the screen weakly, so a picker that keeps its delegate does not keep the
// screen.
class ConvertViewController::Delegates : public ui::TextFieldDelegate,
                                         public LocationViewControllerDelegate,
                                         public ProvinceViewControllerDelegate {
 public:
  explicit Delegates(ConvertViewController& owner) : owner_(owner) {}
  // Separate from the constructor because the screen has no shared owner yet while it is being
  // constructed, so no weak pointer to it can be had there. loadView calls this before the fields
  // exist.
  void attach(std::weak_ptr<ui::ViewController> weak) { weak_ = std::move(weak); }

  bool textFieldShouldBeginEditing(ui::TextField& field) override {
    // The region is chosen with the pickers, never typed.
    if (&field == owner_.areaField_.get()) {
      // Returning false keeps the field from taking the focus; the tap only opens the pickers.
      if (auto self = lockScreen(weak_)) self->areaAction();
      return false;
    }
    return true;
  }
  void textFieldDidBeginEditing(ui::TextField& field) override { owner_.fieldBegan(field); }
  bool textFieldShouldReturn(ui::TextField& field) override {
    owner_.fieldReturned(field);
    return true;
  }
  void didSelectedLocation(const platform::MapPlace& place) override {
    if (auto self = lockScreen(weak_)) self->didSelectedLocation(place);
  }
  void didSelectedProvince(const std::shared_ptr<MVTaskProvince>& province, const std::shared_ptr<MVTaskCity>& city,
                           const std::shared_ptr<MVTaskArea>& area) override {
    if (auto self = lockScreen(weak_)) self->didSelectedProvince(province, city, area);
  }

 private:
  // A plain reference, used in the text field callbacks. It holds because the screen's destructor
  // takes this delegate off its fields. Picker callbacks can come from objects that outlive the
  // screen, so they go through weak_.
  ConvertViewController& owner_;
  std::weak_ptr<ui::ViewController> weak_;
};

ConvertViewController::ConvertViewController() : delegates_(std::make_shared<Delegates>(*this)) {}

ConvertViewController::~ConvertViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The fields are handed out as shared pointers and may outlive the screen; without this they
  // could still call a delegate whose owner_ is gone. They are null when loadView has not run.
  for (const auto& field : {nameField_, phoneField_, areaField_, addressField_, codeField_})
    if (field) field->setDelegate(nullptr);
}

void ConvertViewController::loadView() {
  auto root = form::rootView();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  delegates_->attach(weak);

  scrollView_ = form::scrollView();
  productImage_ = ui::make<ui::ImageView>();
  productImage_->setIdentifier("productImage");
  productImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  productLabel_ = ui::make<ui::Label>();
  productLabel_->setIdentifier("productLabel");
  productLabel_->setNumberOfLines(2);
  goldLabel_ = ui::make<ui::Label>();
  goldLabel_->setIdentifier("goldLabel");
  goldLabel_->setTextColor(ui::Color::fromRGB255(255, 140, 0));
  nameField_ = form::field(platform::textKey("收货人"), "nameField", ui::TextField::ReturnKey::Next);
  phoneField_ = form::field(platform::textKey("手机号码"), "phoneField", ui::TextField::ReturnKey::Next);
  phoneField_->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
  areaField_ = form::field(platform::textKey("所在地区"), "areaField", ui::TextField::ReturnKey::Next);
  addressField_ = form::field(platform::textKey("详细地址"), "addressField", ui::TextField::ReturnKey::Next);
  codeField_ = form::field(platform::textKey("邮政编码"), "codeField", ui::TextField::ReturnKey::Done);
  codeField_->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
  locationButton_ = ui::make<ui::Button>();
  locationButton_->setIdentifier("locationButton");
  locationButton_->setImage(ui::Image::named(account::images::kConvertLocation));
  locationButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->locationAction();
  });
  convertButton_ = form::mainButton(platform::textKey("兑换"), "convertButton");
  convertButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->convertAction();
  });
  for (const auto& v : std::vector<ui::ViewPtr>{productImage_, productLabel_, goldLabel_, nameField_, phoneField_,
                                                areaField_, locationButton_, addressField_, codeField_, convertButton_})
    scrollView_->addSubview(v);
  root->addSubview(scrollView_);
  setView(root);
}

void ConvertViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The fields are still empty here, so the button starts out disabled and grey.
  checkConvertEnable();
  setTitle(platform::localized(kTitle));
  if (auto image = locationButton_->imageView()) image->setContentMode(ui::ContentMode::ScaleAspectFit);
  std::weak_ptr<ui::ViewController> weakScreen = weakSelf();
  for (const auto& field : {nameField_, phoneField_, areaField_, addressField_, codeField_}) {
    field->setDelegate(delegates_);
    // The button follows every change of a field, not only Return.
    field->addTarget(ui::control_event::EditingChanged, [weakScreen](ui::Control&) {
      if (auto self = lockScreen(weakScreen)) self->checkConvertEnable();
    });
  }
  const bool socket = product_ && product_->_id == kSocketProduct;
  productImage_->setImage(ui::Image::named(socket ? account::images::kConvertSocket : account::images::kConvertAudio));
  productLabel_->setText(product_ ? text(product_->_brief) : std::string());
  // The price is used twice: pluralText picks the wording for that number, then format puts its
  // digits in place of %@. No product counts as 0.
  goldLabel_->setText(
      platform::format(platform::pluralText(platform::textKey("%@金币"), product_ ? product_->_gold : 0),
                       {std::to_string(product_ ? product_->_gold : 0)}));

  showSpinner();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The form can be used while this request runs. The answer may come after the user has left, in
  // which case the weak pointer yields null and it is dropped.
  MVDoVavClient::sharedClient().getTaskUserAddress(
      currentUserId(), [weak](int32_t code, std::shared_ptr<MVTaskUserAddress> address) {
        if (auto self = lockScreen(weak)) self->savedAddressArrived(code, address);
      });
}

void ConvertViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Registered at each appearance and taken back in viewWillDisappear, with the screen itself as
  // the observer; keep the two calls paired.
  form::scrollToTopOnKeyboardHide(this, scrollView_);
  // Ready for typing at once: the first field has the focus as the form first shows.
  focusOnFirstShowing(*nameField_);
}

void ConvertViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  endEditing();
  form::stopScrollingToTopOnKeyboardHide(this);
}

void ConvertViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  form::fitScrollView(*scrollView_, bounds);
  // y runs down the form as the top of the next row. The picture takes 16 to 106, the five fields
  // start at 118, 170, 222, 274 and 326, and the button, after one extra gap, at 390.
  double y = kTop;
  productImage_->setFrame(ui::Rect(kMargin, y, kImageSide, kImageSide));
  const double textX = kMargin + kImageSide + kGap;
  // What is left to the right of the picture: in a width of 320, textX is 122 and the labels get
  // 320 - 20 - 122 = 178.
  const double textWidth = std::max(0.0, bounds.width() - kMargin - textX);
  productLabel_->setFrame(ui::Rect(textX, y + 10, textWidth, 44));
  goldLabel_->setFrame(ui::Rect(textX, y + 56, textWidth, 24));
  y += kImageSide + kGap;
  for (const auto& field : {nameField_, phoneField_, areaField_, addressField_, codeField_}) {
    const bool area = field == areaField_;
    // The region row shares its width with the map button. With an inner width of 280 the field
    // gets 280 - 40 - 8 = 232 and ends at 252; the button runs from 260 to 300, level with the
    // other fields' right edge.
    field->setFrame(ui::Rect(kMargin, y, area ? std::max(0.0, inner - kLocationSide - 8) : inner, kFieldHeight));
    if (area) locationButton_->setFrame(ui::Rect(kMargin + inner - kLocationSide, y, kLocationSide, kFieldHeight));
    y += kFieldHeight + kGap;
  }
  y += kGap;
  convertButton_->setFrame(ui::Rect(kMargin, y, inner, kButtonHeight));
}

void ConvertViewController::checkConvertEnable() {
  // The postcode is left out on purpose of this test: an order can be sent without it. The other
  // four must hold some text, but their form is not checked.
  const bool ready = !nameField_->text().empty() && !phoneField_->text().empty() && !areaField_->text().empty() &&
                     !addressField_->text().empty();
  convertButton_->setEnabled(ready);
  convertButton_->setBackgroundColor(ready ? enabledColor() : ui::Color::lightGrayColor());
}

void ConvertViewController::savedAddressArrived(int32_t code, const std::shared_ptr<MVTaskUserAddress>& address) {
  hideSpinner();
  // A failed request or a user without a saved address leaves the form as it is, with no message.
  if (code != MVDoVavClient::kSuccess || !address) return;
  // What the user typed while the address was on its way stays; the saved
  // address fills the fields left untouched.
  nameField_->offerText(text(address->_name));
  phoneField_->offerText(text(address->_phone));
  addressField_->offerText(text(address->_address));
  codeField_->offerText(text(address->_postcode));
  areaField_->setText(region(address->_province, address->_city, address->_area));
  // location_ gets the same three parts as the region field, since convertAction sends the region
  // from here and not from the field's text. The street address stays unset in it, as the address
  // field carries that.
  platform::MapPlace place;
  place.province = address->_province;
  place.city = address->_city;
  place.district = address->_area;
  location_ = place;
  // Text was set from code, so the button's state is worked out here and not left to the editing
  // event.
  checkConvertEnable();
}

void ConvertViewController::fieldBegan(ui::TextField& field) {
  // Without an on-screen keyboard (the desktop) the form stays where it is.
  const double keyboard = ui::Keyboard::shared().onScreenHeight();
  if (keyboard <= 0) return;
  // The lowest position allowed for the field's top plus kFieldOffset. On a view 568 high with a
  // keyboard of 216 it is 568 - 216 - 75 = 277.
  const double line = view()->bounds().height() - keyboard - kKeyboardMargin;
  const double top = field.frame().minY() + kFieldOffset;
  // Scrolls by just the excess. With the line at 277, the name field at 118 counts as 398 and
  // gives an offset of 121; the address field at 274 counts as 554 and gives 277. The frame is
  // relative to the scrolled content, so the present offset does not enter into it.
  if (top >= line) scrollView_->setContentOffset(ui::Point{0, top - line}, true);
}

void ConvertViewController::fieldReturned(ui::TextField& field) {
  if (&field == nameField_.get()) {
    phoneField_->becomeFirstResponder();
  } else if (&field == phoneField_.get() || &field == areaField_.get()) {
    addressField_->becomeFirstResponder();
  } else if (&field == addressField_.get()) {
    codeField_->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
  checkConvertEnable();
}

void ConvertViewController::endEditing() {
  // Only the field being edited gives up the focus; the null test covers a call before the view is
  // loaded.
  for (const auto& field : {nameField_, phoneField_, areaField_, addressField_, codeField_})
    if (field && field->isEditing()) field->resignFirstResponder();
}

void ConvertViewController::areaAction() {
  endEditing();
  auto picker = std::dynamic_pointer_cast<ProvinceViewController>(ui::Storyboard::make("ProvinceViewController"));
  // The storyboard answers with a general screen type. If it is not the expected picker the cast
  // gives null and nothing is pushed.
  if (!picker) return;
  picker->setDeleate(delegates_);
  if (auto* navigation = navigationController()) navigation->push(picker, true);
}

void ConvertViewController::locationAction() {
  endEditing();
  auto picker = std::dynamic_pointer_cast<LocationViewController>(ui::Storyboard::make("LocationViewController"));
  if (!picker) return;
  // The map picker gets the same Delegates object as the fields and region pickers, not the
  // screen, so holding it does not hold the screen.
  picker->setDelegate(delegates_);
  if (auto* navigation = navigationController()) navigation->push(picker, true);
}

void ConvertViewController::didSelectedLocation(const platform::MapPlace& place) {
  // The whole place replaces the earlier choice, and both fields are overwritten, the street
  // address too, even with an empty text if the place has none.
  location_ = place;
  areaField_->setText(region(place.province, place.city, place.district));
  addressField_->setText(text(place.address));
  checkConvertEnable();
  if (auto* navigation = navigationController()) navigation->popTo(this, true);
}

void ConvertViewController::didSelectedProvince(const std::shared_ptr<MVTaskProvince>& province,
                                                const std::shared_ptr<MVTaskCity>& city,
                                                const std::shared_ptr<MVTaskArea>& area) {
  // Goes back to this form in one step, however many pickers (province, city, district) are
  // stacked above it.
  if (auto* navigation = navigationController()) navigation->popTo(this, true);
  // Starts from an empty place so that nothing of an earlier choice lingers: a null record leaves
  // its part unset, and region then skips it. The street address field is not touched.
  platform::MapPlace place;
  if (province) place.province = province->_pname;
  if (city) place.city = city->_city;
  if (area) place.district = area->_area;
  areaField_->setText(region(place.province, place.city, place.district));
  location_ = place;
  checkConvertEnable();
}

void ConvertViewController::convertAction() {
  endEditing();
  const bool socket = product_ && product_->_id == kSocketProduct;
  platform::analytics()->event("兑换", socket ? "提交领取智能插座" : "提交领取音频配件",
                               socket ? "exchange_socket_submit" : "exchange_audio_submit");
  // The spinner stays up over both requests; addressSubmitted hides it on failure, exchanged at
  // the end of the chain.
  showSpinner();
  auto address = std::make_shared<MVTaskUserAddress>();
  address->_user_id = currentUserId();
  address->_name = nameField_->text();
  address->_phone = phoneField_->text();
  // Without a chosen region the three parts stay unset; the region field's text is not split up to
  // fill them.
  if (location_) {
    address->_province = location_->province;
    address->_city = location_->city;
    address->_area = location_->district;
  }
  // The address field already holds the map's street address, and may have
  // been edited since: it alone is the street address.
  address->_address = addressField_->text();
  address->_postcode = codeField_->text();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVDoVavClient::sharedClient().submitTaskAddress(address, [weak](int32_t code, int64_t addressId) {
    if (auto self = lockScreen(weak)) self->addressSubmitted(code, addressId);
  });
}

void ConvertViewController::addressSubmitted(int32_t code, int64_t addressId) {
  // If the address was not saved there is no id to exchange with, so the chain ends here and the
  // user can press the button again.
  if (code != MVDoVavClient::kSuccess) {
    hideSpinner();
    return toast(platform::localized(kAddressFailed));
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The exchange refers to the address by the id just returned. The product id is 0 when no
  // product was set.
  MVDoVavClient::sharedClient().exchangeTaskProduct(currentUserId(), product_ ? product_->_id : 0, addressId,
                                                    [weak](int32_t result) {
                                                      if (auto self = lockScreen(weak)) self->exchanged(result);
                                                    });
}

void ConvertViewController::exchanged(int32_t code) {
  hideSpinner();
  if (code == MVDoVavClient::kSuccess) {
    // The message names the phone number as it stands in the field at this moment, put in place of
    // %@.
    auto alert =
        ui::AlertView::create("", platform::format(platform::localized(kSuccessMessage), {phoneField_->text()}),
                              nullptr, platform::localized(kOk), {});
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    // Leaving the screen and lowering the gold wait for the alert's button, so the user has seen
    // the message first. The button's index does not matter.
    alert->setOnButton([weak](ui::AlertView&, int) {
      if (auto self = lockScreen(weak)) self->exchangeConfirmed();
    });
    alert->show();
  } else if (code == kNotEnoughGoldCode) {
    toast(platform::localized(kNotEnoughGold));
  } else {
    toast(platform::localized(kExchangeFailed));
  }
}

void ConvertViewController::exchangeConfirmed() {
  auto store = MVDataManager::sharedManager();
  // The local balance is lowered by the price without asking the service again: 500 gold less a
  // price of 120 is stored as 380. Without a product it stays unchanged.
  if (store && product_) store->setCurUserGold(store->curUserGold() - product_->_gold);
  if (auto* navigation = navigationController()) navigation->pop(true);
}

void ConvertViewController::showSpinner() { form::showSpinner(*this); }

void ConvertViewController::hideSpinner() { form::hideSpinner(*this); }

void ConvertViewController::toast(const std::string& message) {
  // The toast is placed in the screen's view, so it is skipped when none is loaded.
  if (isViewLoaded()) ui::showToast(message, view().get(), kToastSeconds);
}
