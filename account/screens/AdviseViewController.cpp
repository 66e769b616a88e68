// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/AdviseViewController.h"

#include <algorithm>
#include <vector>

#include "account/MVSuggestion.h"
#include "account/MVUser.h"
#include "account/screens/AccountForm.h"
#include "net/MVNetUtil.h"
#include "net/MVWebService.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = AdviseViewController;
namespace form = account::form;

constexpr double kMargin = 20;
constexpr double kTop = 20;
constexpr double kFieldHeight = 40;
constexpr double kGap = 12;
constexpr double kDetailHeight = 180;
constexpr double kButtonHeight = 44;
// The navigation bar and status bar above the screen's content.
constexpr double kBarHeight = 64;
// Space left between the detail's bottom edge and the keyboard's top once keyboardDidShow has
// scrolled the form.
constexpr double kKeyboardClearance = 10;

// The order matters: the picker shows these rows as they stand, and the chosen row's index is sent
// as the suggestion's type, so "Need remote code" goes out as 1. Reordering or inserting entries
// changes what the server receives. The entries are text keys, looked up when the picker opens.
const std::vector<std::string> kCategories = {platform::textKey("APP optimization tips"),
                                              platform::textKey("Need remote code"), platform::textKey("Other")};

ui::Color placeholderColor() { return ui::Color::fromWhite(0.7); }

// Empty when the screen is gone or is of another class, so a late callback does nothing.
std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

}  // namespace

// The fields' and the detail view's delegate: the category field never opens
// a keyboard; the title field closes it on Return and when editing ends;
// editing the detail enables the tap that ends it.
class AdviseViewController::Delegates : public ui::TextFieldDelegate, public ui::TextViewDelegate {
 public:
  // Keeps a plain reference, so the screen must detach this object from its fields before it dies;
  // the destructor does that.
  explicit Delegates(AdviseViewController& owner) : owner_(owner) {}
  // Fields are told apart by address; refusing the category field leaves its text to be set by the
  // picker alone.
  bool textFieldShouldBeginEditing(ui::TextField& field) override { return &field != owner_.categoryField_.get(); }
  bool textFieldShouldReturn(ui::TextField& field) override {
    field.resignFirstResponder();
    return true;
  }
  void textFieldDidEndEditing(ui::TextField& field) override { field.resignFirstResponder(); }
  void textViewDidBeginEditing(ui::TextView&) override { owner_.detailBegan(); }
  void textViewDidEndEditing(ui::TextView&) override { owner_.detailEnded(); }

 private:
  AdviseViewController& owner_;
};

AdviseViewController::AdviseViewController() : delegates_(std::make_shared<Delegates>(*this)) {}

AdviseViewController::~AdviseViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The fields are shared and may outlive the screen, while their delegate refers back to it. They
  // are null if loadView never ran, hence the checks.
  if (categoryField_) categoryField_->setDelegate(nullptr);
  if (titleField_) titleField_->setDelegate(nullptr);
  if (detailView_) detailView_->setDelegate(nullptr);
}

void AdviseViewController::loadView() {
  auto root = form::rootView();
  // The handlers below are stored in views the screen itself owns; a strong pointer in them would
  // form a cycle and keep the screen alive for good.
  std::weak_ptr<ui::ViewController> weak = weakSelf();

  scrollView_ = form::scrollView();
  categoryField_ =
      form::field(platform::textKey("Please select a category"), "categoryField", ui::TextField::ReturnKey::Default);
  // The category is chosen from the picker: a tap anywhere on the field.
  categoryButton_ = ui::make<ui::Button>();
  categoryButton_->setIdentifier("categoryButton");
  categoryButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->changeCategory();
  });
  titleField_ = form::field(platform::textKey("Title"), "titleField", ui::TextField::ReturnKey::Done);
  detailView_ = ui::make<ui::TextView>();
  detailView_->setIdentifier("detailView");
  detailView_->setBackgroundColor(ui::Color::whiteColor());
  detailView_->setBorderWidth(1);
  detailView_->setBorderColor(ui::Color::lightGrayColor());
  detailView_->setCornerRadius(5);
  submitButton_ = form::mainButton(platform::textKey("Submit"), "submitButton");
  submitButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->buttonSubmit();
  });
  // The category button is added after the category field, so it lies above the field and receives
  // the taps meant for it.
  for (const auto& v :
       std::vector<ui::ViewPtr>{categoryField_, categoryButton_, titleField_, detailView_, submitButton_})
    scrollView_->addSubview(v);
  root->addSubview(scrollView_);

  tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockScreen(weak)) self->tapAction();
  });
  // Off until detailBegan turns it on; detailEnded and tapAction turn it off again.
  tap_->setEnabled(false);
  root->addGestureRecognizer(tap_);
  setView(root);
}

void AdviseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Advices/Feedback"));
  // Trimmed because buttonSubmit compares it with the trimmed detail text; stray blanks in a
  // translation would otherwise make an untouched form look filled in.
  placeholder_ = mvstring::trim(platform::localized("Enter your comment"));
  detailView_->setText(placeholder_);
  detailView_->setTextColor(placeholderColor());
  categoryField_->setDelegate(delegates_);
  titleField_->setDelegate(delegates_);
  detailView_->setDelegate(delegates_);
}

void AdviseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The category is chosen from a list: the title is the first field typed in.
  focusOnFirstShowing(*titleField_);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps one observer per notification even if the screen appears twice without
  // disappearing in between.
  center.removeObserver(this, ui::kKeyboardDidShowNotification);
  center.removeObserver(this, ui::kKeyboardWillHideNotification);
  center.addObserver(this, ui::kKeyboardDidShowNotification, [weak](const platform::Notification& note) {
    auto self = lockScreen(weak);
    if (!self) return;
    if (auto frame = note.get<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey)) self->keyboardDidShow(*frame);
  });
  center.addObserver(this, ui::kKeyboardWillHideNotification, [weak](const platform::Notification&) {
    if (auto self = lockScreen(weak)) self->scrollView_->setContentOffset(ui::Point{0, 0}, false);
  });
}

void AdviseViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Editing ends while the hide observer is still registered, so a keyboard notification posted
  // during this call can still bring the form back to its top.
  tapAction();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, ui::kKeyboardDidShowNotification);
  center.removeObserver(this, ui::kKeyboardWillHideNotification);
}

void AdviseViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  // Clamped so that bounds narrower than both margins give a width of 0, not a negative one. A
  // width of 320 leaves 280.
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  form::fitScrollView(*scrollView_, bounds);
  // Running top edge of the next control. With the constants above, the category sits at 20, the
  // title at 72, the detail at 124 and the button at 328, ending at 372.
  double y = kTop;
  categoryField_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  // Same frame as the field, so a tap anywhere on the field reaches the button.
  categoryButton_->setFrame(categoryField_->frame());
  y += kFieldHeight + kGap;
  titleField_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  y += kFieldHeight + kGap;
  detailView_->setFrame(ui::Rect(kMargin, y, inner, kDetailHeight));
  y += kDetailHeight + 2 * kGap;
  submitButton_->setFrame(ui::Rect(kMargin, y, inner, kButtonHeight));
}

void AdviseViewController::changeCategory() {
  // Ends editing of the detail, and the next line that of the title, before the picker comes up
  // from the bottom.
  tapAction();
  if (titleField_->isEditing()) titleField_->resignFirstResponder();
  std::vector<std::string> rows;
  for (const auto& key : kCategories) rows.push_back(platform::localized(key));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The text and the index are stored together, and only in the first handler; the empty second
  // one leaves an earlier choice as it was.
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, rows, 0, platform::localized("OK"), platform::localized("Cancel"),
      [weak](ui::HQActionSheetStringPicker&, long index, std::optional<std::string> text) {
        auto self = lockScreen(weak);
        if (!self || !self->isViewLoaded()) return;
        self->categoryField_->setText(text.value_or(std::string()));
        self->selected_ = index;
      },
      [](ui::HQActionSheetStringPicker&) {});
}

void AdviseViewController::buttonSubmit() {
  const std::string title = mvstring::trim(titleField_->text());
  const std::string detail = mvstring::trim(detailView_->text());
  // The checks run in the order title, detail, category, and the first that fails shows its toast
  // and stops, so one problem is reported at a time and nothing is sent.
  if (title.empty()) return toast(platform::textKey("Title can't be empty"));
  // The placeholder is real text inside the view, so an untouched detail must be recognised by
  // comparing with it.
  if (detail.empty() || detail == placeholder_) return toast(platform::textKey("Content can't be empty"));
  if (selected_ == kNoCategory) return toast(platform::textKey("Please select a category"));

  if (auto* host = navigationView()) {
    // Clears a spinner left from an earlier submit, without animation, so that two never stack up.
    ui::ProgressHUD::hideSpinnersForView(host, false);
    ui::ProgressHUD::showHUDAddedTo(host, true);
  }
  auto suggestion = std::make_shared<MVSuggestion>();
  // Without a current user the id keeps its default; the device id is set either way.
  if (auto user = MVDataManager::sharedManager()->getCurrentUser()) suggestion->_userId = user->_id;
  suggestion->_dev = MVNetUtil::getUserDeviceUUID();
  suggestion->_suggestType = static_cast<int32_t>(selected_);
  suggestion->_tittle = title;
  suggestion->_details = detail;

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.postSuggestionFinished = [weak](MVWebService&) {
    if (auto self = lockScreen(weak)) self->postSuggestionFinished();
  };
  answers.requestFailed = [weak](MVWebService&, int64_t, int64_t) {
    if (auto self = lockScreen(weak)) self->requestFailed();
  };
  MVWebService::sharedWebService().postSuggestion(suggestion, std::move(answers));
}

void AdviseViewController::postSuggestionFinished() {
  if (auto* host = navigationView()) ui::ProgressHUD::hideSpinnersForView(host, true);
  toast(platform::textKey("Submit success"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // 2.2 seconds become 2200 ms, slightly longer than the 2 second toast, so the message has been
  // read before the screen leaves.
  platform::mainQueue().after(static_cast<int64_t>(kPopDelaySeconds * 1000), [weak] {
    auto self = lockScreen(weak);
    auto navigation = self ? self->navigationControllerPtr() : nullptr;
    // Only while the feedback is still the screen in front.
    if (navigation && navigation->topViewController() == self) navigation->pop(true);
  });
}

// The typed text and the category stay untouched, so the user can submit again.
void AdviseViewController::requestFailed() {
  if (auto* host = navigationView()) ui::ProgressHUD::hideSpinnersForView(host, true);
  toast(platform::textKey("Submit failed"));
}

// Also called when the screen disappears and before the picker opens, so it must cope with no
// detail being edited and with views not yet created.
void AdviseViewController::tapAction() {
  if (detailView_ && detailView_->isEditing()) detailView_->resignFirstResponder();
  if (tap_) tap_->setEnabled(false);
}

void AdviseViewController::detailBegan() {
  tap_->setEnabled(true);
  // Only the placeholder is cleared; text typed earlier stays when the user comes back to edit it.
  if (detailView_->text() == placeholder_) {
    detailView_->setText("");
    detailView_->setTextColor(ui::Color::blackColor());
  }
  // The keyboard already up for the title shows no more: the detail moves
  // clear of it now.
  const auto& keyboard = ui::Keyboard::shared();
  if (keyboard.isVisible()) keyboardDidShow(keyboard.frame());
}

void AdviseViewController::detailEnded() {
  tap_->setEnabled(false);
  // Blanks alone count as nothing typed: a detail of three spaces turns back into the grey
  // placeholder.
  if (mvstring::trim(detailView_->text()).empty()) {
    detailView_->setText(placeholder_);
    detailView_->setTextColor(placeholderColor());
  }
}

void AdviseViewController::keyboardDidShow(const ui::Rect& keyboard) {
  // The title sits near the top and needs no scrolling, so its keyboard is ignored.
  if (!detailView_->isEditing()) return;
  // The detail's bottom in window points, with the bars above the content.
  const double bottom = detailView_->frame().minY() + kBarHeight + detailView_->frame().height();
  // With the layout above the bottom is 124 + 64 + 180 = 368. A keyboard whose top is at 315
  // overlaps by 53 and the form scrolls to 63; one starting at 400 gives -32 and nothing moves.
  // The sum uses the frame within the form, not the current offset, so repeated calls give the
  // same result.
  const double overlap = bottom - keyboard.minY();
  if (overlap > 0) scrollView_->setContentOffset(ui::Point{0, overlap + kKeyboardClearance}, false);
}

// Host for spinners and toasts: the navigation controller's view if there is one, else the
// screen's own. Null before the view is loaded without a navigation controller, so callers check
// it.
ui::View* AdviseViewController::navigationView() {
  if (auto* navigation = navigationController()) return navigation->view().get();
  return isViewLoaded() ? view().get() : nullptr;
}

// Takes a text key, not finished text; the lookup happens here.
void AdviseViewController::toast(const std::string& key) {
  if (auto* host = navigationView()) ui::showToast(platform::localized(key), host, kToastSeconds);
}
