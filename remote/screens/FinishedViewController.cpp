// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/FinishedViewController.h"

#include <algorithm>

#include "finding/screens/BrandListTableViewController.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"
#include "platform/PluralText.h"
#include "platform/Strings.h"
#include "remote/DIYLearningModel.h"
#include "store/MVDataManager.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

constexpr double kMargin = 16;
constexpr double kRowHeight = 44;
constexpr double kRowGap = 10;
// The least widths of the caption column and the brand button; viewDidLayoutSubviews widens them
// for longer words.
constexpr double kLabelWidth = 96;
constexpr double kBrandButtonWidth = 110;
constexpr double kCommentHeight = 88;
constexpr double kFinishedToastSeconds = 2;

std::shared_ptr<ui::TextField> makeField(const char* identifier) {
  auto field = ui::make<ui::TextField>(ui::Rect{});
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  field->setBackgroundColor(ui::Color::whiteColor());
  field->setIdentifier(identifier);
  return field;
}

// Empty when the notification carries no frame; the callers then reckon with a keyboard height of
// 0.
std::optional<ui::Rect> endFrame(const platform::Notification& n) {
  return n.get<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
}

}  // namespace

// The delegate of the brand, model and author fields.
class FinishedViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  explicit FieldDelegate(FinishedViewController& owner) : owner_(owner) {}

  // Only the brand field is special. While it is blank, or holds nothing but spaces, it takes
  // typing like the others; returning false keeps the keyboard away when the list opens in its
  // place.
  bool textFieldShouldBeginEditing(ui::TextField& field) override {
    if (&field != owner_.brandField_.get()) return true;
    if (mvstring::trim(field.text()).empty()) return true;
    // A filled brand field opens the brand list instead (a new remote only).
    owner_.selectBrand();
    return false;
  }
  void textFieldDidEndEditing(ui::TextField& field) override {
    if (field.isFirstResponder()) field.resignFirstResponder();
    // A typed name is turned into a brand only here, when the typing ends, and not at each
    // keystroke.
    if (&field == owner_.brandField_.get()) owner_.brandTyped();
  }
  bool textFieldShouldReturn(ui::TextField& field) override {
    // Giving up the keyboard ends the editing, so Return in the brand field also leads to
    // brandTyped.
    field.resignFirstResponder();
    return true;
  }

 private:
  FinishedViewController& owner_;
};

FinishedViewController::FinishedViewController() : fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {}

// The observers are registered under this address and the delegate holds a plain reference to the
// screen, so both are undone before the screen goes, even if a field outlives it. The fields are
// null when the view was never loaded.
FinishedViewController::~FinishedViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  for (const auto& field : {brandField_, modelField_, authorField_, typeField_})
    if (field) field->setDelegate(nullptr);
}

void FinishedViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(236, 240, 241));
  scrollView_ = ui::make<ui::ScrollView>(root->bounds());
  scrollView_->setIdentifier("finishedForm");
  root->addSubview(scrollView_);
  // The order matters: viewDidLayoutSubviews finds the captions by index, 0 brand, 1 model, 2
  // author, 3 type and 4 comment.
  for (const char* key : {platform::textKey("Brand"), platform::textKey("Model"), platform::textKey("Author"),
                          platform::textKey("Type"), platform::textKey("Comment")}) {
    auto caption = ui::make<ui::Label>(ui::Rect{});
    caption->setText(platform::localized(key));
    caption->setFont(ui::Font::system(16));
    caption->setTextColor(ui::Color::darkGrayColor());
    captions_.push_back(caption);
    scrollView_->addSubview(caption);
  }
  brandField_ = makeField("brandNameTextField");
  selectBrandButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  selectBrandButton_->setTitle(platform::localized("Select Brand") + " \u203a");
  selectBrandButton_->setTitleColor(ui::Color::fromRGB255(52, 152, 219));
  selectBrandButton_->titleLabel()->setFont(ui::Font::system(14));
  selectBrandButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  selectBrandButton_->setIdentifier("selectBrandButton");
  modelField_ = makeField("remoteModelTextField");
  authorField_ = makeField("diyAuthorTextField");
  typeField_ = makeField("machineTypeField");
  commentView_ = ui::make<ui::TextView>(ui::Rect{});
  commentView_->setBackgroundColor(ui::Color::whiteColor());
  commentView_->setBorderColor(ui::Color::lightGrayColor());
  commentView_->setBorderWidth(1);
  commentView_->setCornerRadius(5);
  commentView_->setFont(ui::Font::system(16));
  commentView_->setIdentifier("commentTextView");
  groupLabel_ = ui::make<ui::Label>(ui::Rect{});
  groupLabel_->setFont(ui::Font::system(14));
  groupLabel_->setTextColor(ui::Color::grayColor());
  groupLabel_->setNumberOfLines(0);
  groupLabel_->setIdentifier("groupLabel");
  doneButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  doneButton_->setTitle(platform::localized("Done"));
  doneButton_->setTitleColor(ui::Color::whiteColor());
  doneButton_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  doneButton_->setCornerRadius(6);
  doneButton_->setIdentifier("doneButton");
  // All the controls are direct children of the scroll view, so their frames are in its content
  // coordinates, which avoidKeyboard relies on. They stay empty until viewDidLayoutSubviews places
  // them.
  for (const auto& v : std::vector<ui::ViewPtr>{brandField_, selectBrandButton_, modelField_, authorField_, typeField_,
                                                commentView_, groupLabel_, doneButton_})
    scrollView_->addSubview(v);
  setView(root);
}

void FinishedViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Learning your remote"));
  auto store = MVDataManager::sharedManager();
  store->setMachineType(machineType_);

  // The saver is told whether the remote is new before it is asked for the remote being edited. A
  // null answer means the form describes a new remote, and editing_ keeps that decision for the
  // rest of the screen.
  saver_.isNewRemote = isNewRemote_;
  auto edited = saver_.editedRemote();
  editing_ = edited != nullptr;
  if (!editing_) {
    // Kept as a member because brandTyped passes it on together with the field's text; it stays
    // empty when editing.
    brandPlaceholder_ = mvstring::trim(platform::localized("Select Brand"));
    brandField_->setPlaceholder(brandPlaceholder_);
  } else {
    auto machine = edited->machine();
    // The machine, its brand and the brand's name may each be absent; the field is then left
    // empty.
    brand_ = machine ? machine->brand() : nullptr;
    brandField_->setText(brand_ ? brand_->localeName().value_or("") : std::string());
    modelField_->setText(machine ? machine->_serialnumber.value_or("") : std::string());
    // The note is shown so that finishing without touching it keeps it.
    commentView_->setText(edited->_note.value_or(""));
  }
  // A stored remote keeps its brand from the list: the button that would
  // open the list is not offered, and its brand and type are shown as
  // labels (nothing there takes typing or opens a list).
  selectBrandButton_->setHidden(editing_);
  if (editing_) {
    for (const auto& field : {brandField_, typeField_}) {
      field->setEnabled(false);
      field->setBorderStyle(ui::TextField::BorderStyle::None);
      field->setBackgroundColor(ui::Color::clearColor());
    }
  }
  typeField_->setText(
      MVRemoteUtil::localeMachineTypeName(machineType_, model_ ? model_->_id : std::nullopt, std::nullopt));
  auto user = store->curUser();
  // Without a user who has a valid id the author is the word for anonymous. A valid user without a
  // nickname gets an empty field instead.
  authorField_->setText(user && user->hasValidUserId() ? user->_nickName.value_or("")
                                                       : platform::localized("Anonymous"));
  // Counted once, from the learned keys as they are when the view loads.
  groupLabel_->setText(platform::pluralText(platform::textKey("Finished %d groups signals' receiving"),
                                            remote::DIYLearningModel::finishedCount(diyKeys_)));
  for (const auto& field : {brandField_, modelField_, authorField_}) {
    field->setReturnKeyType(ui::TextField::ReturnKey::Done);
    field->setDelegate(fieldDelegate_);
  }
  typeField_->setDelegate(fieldDelegate_);
  // Only the model is checked as plain text. The brand is left to btnFinishedHandler, because it
  // needs a brand with a number and not just some words in the field.
  validation_.addReuqireRule(app::TextSender::weak(modelField_), platform::localized("Model"));

  // The handlers are held by controls this screen owns, so they take a weak pointer and do nothing
  // once the screen is gone; a strong one would keep it alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto lock = [weak] { return std::dynamic_pointer_cast<FinishedViewController>(weak.lock()); };
  selectBrandButton_->addTarget(ui::control_event::TouchUpInside, [lock](ui::Control&) {
    if (auto self = lock()) self->selectBrand();
  });
  doneButton_->addTarget(ui::control_event::TouchUpInside, [lock](ui::Control&) {
    if (auto self = lock()) self->btnFinishedHandler();
  });
  auto tap = std::make_shared<ui::TapGestureRecognizer>([lock](ui::GestureRecognizer&) {
    if (auto self = lock()) self->tapHandler();
  });
  // The tap only puts the keyboard away. Without this the recognizer would take the touch from the
  // buttons and fields inside the scroll view.
  tap->setCancelsTouchesInView(false);
  scrollView_->addGestureRecognizer(tap);
}

void FinishedViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  auto& center = platform::NotificationCenter::defaultCenter();
  // The screen can appear more than once, for instance on coming back from the brand list.
  // Clearing first keeps each keyboard notification from being handled twice.
  center.removeObserver(this);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto lock = [weak] { return std::dynamic_pointer_cast<FinishedViewController>(weak.lock()); };
  center.addObserver(this, ui::kKeyboardWillShowNotification, [lock](const platform::Notification& n) {
    if (auto self = lock()) self->keyboardWillShow(n);
  });
  center.addObserver(this, ui::kKeyboardWillChangeFrameNotification, [lock](const platform::Notification& n) {
    if (auto self = lock()) self->keyboardWillChangeFrame(n);
  });
  center.addObserver(this, ui::kKeyboardWillHideNotification, [lock](const platform::Notification&) {
    if (auto self = lock()) self->keyboardWillHide();
  });
  // The brand is kept when editing: the model's field is the first that takes typing.
  focusOnFirstShowing(*(editing_ ? modelField_ : brandField_));
}

void FinishedViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Leaving the form ends the typing, so the keyboard goes with it.
  tapHandler();
  // Comes after the typing is ended, so a hide notification sent meanwhile still reaches
  // keyboardWillHide and the form scrolls back.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void FinishedViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const auto bounds = view()->bounds();
  scrollView_->setFrame(bounds);
  const double width = bounds.width();
  // The captions and the brand button as wide as their words need in a
  // language that writes them longer (within a third of the screen and most
  // of the brand row); the fields yield the room.
  const double labelWidth = ui::captionColumnWidth(captions_, kLabelWidth, std::max(kLabelWidth, width / 3));
  // On a 320 point wide screen with the least caption width the fields start at 16 + 96 = 112 and
  // are 320 − 112 − 16 = 192 wide.
  const double fieldX = kMargin + labelWidth;
  const double fieldWidth = std::max(0.0, width - fieldX - kMargin);
  // An empty size asks for the title's natural width. Up to 110 points the button keeps 110; a
  // longer title gets 4 points more than it needs, but at most 60% of the field column. With a
  // column of 192, a title of 130 wants 134 and gets 115.2.
  const double brandTitle = selectBrandButton_->sizeThatFits({}).width;
  const double brandWidth = brandTitle <= kBrandButtonWidth
                                ? kBrandButtonWidth
                                : std::min(brandTitle + 4, std::max(kBrandButtonWidth, fieldWidth * 0.6));
  double y = 20;
  captions_[0]->setFrame(ui::Rect(kMargin, y, labelWidth, kRowHeight));
  // The brand field gives up the button's width and a gap of 6, which leaves 192 − 110 − 6 = 76 in
  // the narrow case. The room is kept free when editing too, although the button is hidden then.
  brandField_->setFrame(ui::Rect(fieldX, y, std::max(0.0, fieldWidth - brandWidth - 6), kRowHeight));
  selectBrandButton_->setFrame(ui::Rect(width - kMargin - brandWidth, y, brandWidth, kRowHeight));
  y += kRowHeight + kRowGap;
  // Model, author and type are plain rows 54 points apart. With the first row at 20 they start at
  // 74, 128 and 182, and the comment follows at 236.
  for (size_t i = 1; i <= 3; ++i) {
    const auto& field = i == 1 ? modelField_ : i == 2 ? authorField_ : typeField_;
    captions_[i]->setFrame(ui::Rect(kMargin, y, labelWidth, kRowHeight));
    field->setFrame(ui::Rect(fieldX, y, fieldWidth, kRowHeight));
    y += kRowHeight + kRowGap;
  }
  captions_[4]->setFrame(ui::Rect(kMargin, y, labelWidth, kRowHeight));
  commentView_->setFrame(ui::Rect(fieldX, y, fieldWidth, kCommentHeight));
  y += kCommentHeight + kRowGap;
  groupLabel_->setFrame(ui::Rect(kMargin, y, std::max(0.0, width - 2 * kMargin), 40));
  y += 40 + kRowGap;
  doneButton_->setFrame(ui::Rect(kMargin, y, std::max(0.0, width - 2 * kMargin), kRowHeight));
  y += kRowHeight + 20;
  // The rows add up to 448 points. On a taller view the content is stretched to the view's height,
  // on a shorter one the form scrolls.
  scrollView_->setContentSize(ui::Size(width, std::max(y, bounds.height())));
}

void FinishedViewController::selectBrand() {
  // A stored remote keeps its brand, so this holds whichever way the call comes, from the button
  // or from the field.
  if (editing_) return;
  auto list = std::dynamic_pointer_cast<BrandListTableViewController>(
      ui::Storyboard::instantiate("remote", "BrandTableList"));
  if (list) {
    auto self = std::dynamic_pointer_cast<FinishedViewController>(shared_from_this());
    // The pointer shares ownership with the screen's own shared_ptr and only points at its
    // delegate base. Building one from the raw pointer alone would start a second count and
    // destroy the screen twice.
    list->setDelegate(std::shared_ptr<BrandListTableViewControllerDelegate>(self, self.get()));
    list->setLoadAllBrandOnAllSelected(true);
    list->setBackOnOtherSelected(true);
    list->setBackAfterDone(true);
  }
  auto next = list ? std::static_pointer_cast<ui::ViewController>(list)
                   : ui::Storyboard::instantiate("remote", "BrandTableList");
  if (auto* navigation = navigationController()) navigation->push(next, true);
}

// Keeps brand_ and the field's text in step. A brand without a number counts as no choice: both
// are cleared, and since the field is then blank it takes typing again.
void FinishedViewController::onBrandSelected(const std::shared_ptr<MVBrand>& brand) {
  if (brand && brand->_brand_number && !brand->_brand_number->empty()) {
    brand_ = brand;
    brandField_->setText(brand->localeName().value_or(""));
  } else {
    brand_.reset();
    brandField_->setText("");
  }
}

void FinishedViewController::brandTyped() {
  // When the text yields no brand the result is null and the brand chosen before stays.
  if (auto typed = remote::DIYRemoteSaver::typedBrand(brandField_->text(), brandPlaceholder_, machineType_))
    brand_ = typed;
}

// Finds the input that has the keyboard, or null when none of these four does. The members are
// checked because they are null until loadView has run.
ui::View* FinishedViewController::getFirstResponseView() const {
  if (authorField_ && authorField_->isFirstResponder()) return authorField_.get();
  if (brandField_ && brandField_->isFirstResponder()) return brandField_.get();
  if (modelField_ && modelField_->isFirstResponder()) return modelField_.get();
  if (commentView_ && commentView_->isFirstResponder()) return commentView_.get();
  return nullptr;
}

void FinishedViewController::tapHandler() {
  if (auto* responder = getFirstResponseView()) {
    // The fields and the comment view are different classes that share the text input interface,
    // hence the cast from the plain view.
    if (auto* input = dynamic_cast<ui::TextInput*>(responder)) input->resignFirstResponder();
  }
}

// Without a responder the calculation runs on an empty frame at the top. When it returns no
// offset, the form stays where it is scrolled.
void FinishedViewController::avoidKeyboard(double keyboardHeight, const ui::View* responder) {
  const ui::Rect frame = responder ? responder->frame() : ui::Rect{};
  const auto offset = remote::DIYRemoteSaver::keyboardOffset(keyboardHeight, frame.y(), frame.height(),
                                                             scrollView_->frame().height());
  if (offset) scrollView_->setContentOffset(ui::Point(0, *offset));
}

void FinishedViewController::keyboardWillShow(const platform::Notification& n) {
  const auto* responder = getFirstResponseView();
  // With no input of this form in use the keyboard is not for it, and the scroll position is left
  // alone.
  if (!responder) return;
  avoidKeyboard(endFrame(n).value_or(ui::Rect{}).height(), responder);
}

void FinishedViewController::keyboardWillChangeFrame(const platform::Notification& n) {
  // Unlike keyboardWillShow this does not stop without a responder; avoidKeyboard then gets null.
  avoidKeyboard(endFrame(n).value_or(ui::Rect{}).height(), getFirstResponseView());
}

void FinishedViewController::keyboardWillHide() { scrollView_->setContentOffset(ui::Point(0, 0)); }

// Each check that fails shows its reason and stays on the form with the entries as they are. Only
// after the last one passes is the snapshot committed and the form left.
void FinishedViewController::btnFinishedHandler() {
  if (const auto message = validation_.validate()) {
    ui::showToast(*message, view().get(), kFinishedToastSeconds);
    return;
  }
  // Text in the brand field is not enough: the remote needs a brand with a number, picked from the
  // list or made by brandTyped.
  if (!brand_ || !brand_->_brand_number || brand_->_brand_number->empty()) {
    ui::showToast(platform::localized("Select Brand"), view().get(), kFinishedToastSeconds);
    return;
  }
  // The saver works from its own fields, so all of them are filled afresh from the form before it
  // is asked anything; entries corrected after a failed save are thus picked up on the next try.
  saver_.diyKeys = diyKeys_;
  saver_.remoteKeyChanged = remoteKeyChanged_;
  saver_.machineType = machineType_;
  saver_.isNewRemote = isNewRemote_;
  saver_.model = model_;
  saver_.brand = brand_;
  saver_.modelName = mvstring::trim(modelField_->text());
  saver_.remoteRemarks = mvstring::trim(commentView_->text());
  // Saving is tried only if something changed. An unchanged remote skips the write and still
  // finishes, while a failed write shows the store's reason and leaves the snapshot uncommitted.
  if (saver_.checkModification() && !saver_.saveDIYRemote()) {
    ui::showToast(MVDataManager::sharedManager()->lastWriteFaultText(), view().get(), kFinishedToastSeconds);
    return;
  }
  if (editSnapshot_) editSnapshot_->commit();
  // Goes back to the first screen of the stack, past the screens that led to this form.
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
}
