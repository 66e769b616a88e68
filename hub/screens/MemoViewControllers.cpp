// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/MemoViewControllers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/PeerActions.h"
#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "hub/MVManager.h"
#include "hub/MVManagerData.h"
#include "hub/MemoRepeatRule.h"
#include "hub/MemoVoiceRecorder.h"
#include "net/MVNetUtil.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/HQActionSheetDatePicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using peer_actions::PeerAction;
using peer_actions::Said;

// Height of the rows that memoRow and layoutMemoRows make; the list's table cells take
// MemoListViewController::kRowHeight instead.
constexpr double kRowHeight = 44;
constexpr double kMemoToastSeconds = 2;

std::shared_ptr<ui::ImageView> radio(const char* picture) {
  auto view = ui::make<ui::ImageView>(ui::Rect(0, 0, 30, 30));
  view->setImage(ui::Image::named(picture));
  return view;
}

// Turns a weak reference to a page into a function that answers the page as its own class, or null
// once it is gone. Callbacks kept by the page's buttons, recognizers and timer capture this
// function: a strong pointer there would make the page and its own views keep each other alive.
// Callers must test the answer before using it.
template <class Screen>
std::function<std::shared_ptr<Screen>()> locker(std::weak_ptr<ui::ViewController> weak) {
  return [weak] { return std::dynamic_pointer_cast<Screen>(weak.lock()); };
}

// A row of a memo page under `parent`: its title at the left and, where
// asked, a value at the right.
std::shared_ptr<ui::View> memoRow(ui::View& parent, const std::string& title, const char* id,
                                  std::shared_ptr<ui::Label>* value) {
  auto row = ui::make<ui::View>(ui::Rect{});
  row->setIdentifier(id);
  row->setBackgroundColor(ui::Color::whiteColor());
  row->setBorderColor(ui::Color::fromWhite(0.9));
  row->setBorderWidth(1);
  auto label = ui::make<ui::Label>(ui::Rect(15, 0, 200, kRowHeight));
  label->setText(title);
  // The title has to be the row's first subview, because layoutMemoRows finds it again with
  // subviews().front(). The value label is therefore added after it.
  row->addSubview(label);
  // A null `value` asks for a row without a value label, as the voice row of the new memo form
  // does. Otherwise the caller gets the label back, to fill it and to pass it to layoutMemoRows.
  if (value) {
    *value = ui::make<ui::Label>(ui::Rect{});
    (*value)->setTextAlignment(ui::TextAlignment::Right);
    (*value)->setTextColor(ui::Color::grayColor());
    (*value)->setIdentifier(std::string(id) + "Value");
    row->addSubview(*value);
  }
  parent.addSubview(row);
  return row;
}

// Lays the rows out one under the other from `y`, `width` wide: the value
// takes the right part of its row, beside the row's title; a title that a
// language writes longer takes the room it needs (the whole row where there
// is no value, up to 60 percent of it beside one). Answers the rows' bottom.
double layoutMemoRows(const std::vector<std::pair<std::shared_ptr<ui::View>, std::shared_ptr<ui::Label>>>& rows,
                      double width, double y) {
  for (const auto& [row, value] : rows) {
    row->setFrame(ui::Rect(0, y, width, kRowHeight));
    y += kRowHeight;
    auto title = std::dynamic_pointer_cast<ui::Label>(row->subviews().front());
    const double needs = title ? std::ceil(ui::textWidth(title->text(), title->font())) : 0;
    // The value starts at 35 percent of the width, further right if the title needs it, but never
    // past 60 percent. At width 320 a title 60 wide gives max(112, 83) = 112; one 150 wide gives
    // 173, which leaves it exactly 150; one 250 wide gives 273, cut to 192, so the title gets 169.
    const double valueX = std::min(std::max(width * 0.35, 15 + needs + 8), width * 0.6);
    const double room = value ? valueX - 8 - 15 : width - 30;
    // The title asks for at least 200 points and is then cut to its room: at width 320 a short
    // title is 200 wide in a row without a value, and 89 wide beside a value that starts at 112.
    // The outer max keeps the width from going negative while the page still has no size.
    if (title) title->setFrame(ui::Rect(15, 0, std::max(0.0, std::min(std::max(200.0, needs), room)), kRowHeight));
    if (value) value->setFrame(ui::Rect(valueX, 0, std::max(0.0, width - valueX - 15), kRowHeight));
  }
  return y;
}

}  // namespace

// ---------------------------------------------------------------- the memo list

std::string MemoCell::remindText(uint64_t at) {
  // Zero stands for a memo without a reminder and gives an empty text, which setMemo relies on to
  // leave out the separator.
  if (at == 0) return {};
  // Cuts the formatted date to its first 16 characters; substr from position 0 hands back a
  // shorter text whole.
  return MVNetUtil::formatDateTime(MVNetUtil::dateFromUnixTimestamp(at)).substr(0, 16);
}

// The memo's text, or its title where the text is missing or empty; with neither, an empty string.
// The list and the page of a saved memo both take their text from here, so they agree.
std::string MemoCell::memoText(const MVManagerMemo& memo) {
  const std::string body = memo._memo.value_or(std::string());
  return body.empty() ? memo._title.value_or(std::string()) : body;
}

// The second line is the reminder time, two spaces and the repeat text. Without a reminder it is
// the repeat text alone, with no spaces before it.
void MemoCell::setMemo(const MVManagerMemo& memo) {
  textLabel()->setText(memoText(memo));
  std::string detail = remindText(memo._at);
  if (!detail.empty()) detail += "  ";
  detail += MemoRepeatRule::text(memo._alarmLoopType);
  detailTextLabel()->setText(detail);
}

// Feeds the table from the page's memoList_ and passes taps back to the page. The page owns it
// through source_ while it holds a plain reference to the page, so it must not be called once the
// page is destroyed. It also stands in as the messaging helper's delegate, without overriding any
// of that interface's methods.
class MemoListViewController::Source : public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public MVYuntxIMHelperDelegate {
 public:
  explicit Source(MemoListViewController& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.memoList_.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(MemoCell::kReuseIdentifier);
    auto memoCell = std::dynamic_pointer_cast<MemoCell>(cell);
    // A negative row is read as row 0, since a cast to size_t would turn it into a huge index. The
    // next line then checks the upper end and skips a null memo, leaving the cell as it was
    // dequeued.
    const auto row = static_cast<size_t>(std::max(0, ip.row));
    if (memoCell && row < owner_.memoList_.size() && owner_.memoList_[row]) memoCell->setMemo(*owner_.memoList_[row]);
    return cell;
  }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return MemoListViewController::kRowHeight; }
  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    // Deselected before the memo's page is pushed, so the row is no longer highlighted when the
    // user comes back.
    table.deselectRow(ip, true);
    if (ip.row >= 0) owner_.showMemoAction(static_cast<size_t>(ip.row));
  }

 private:
  MemoListViewController& owner_;
};

// Has to stand below the definition of Source, because make_shared needs the complete class.
// Source only stores the reference here, so passing a page still under construction does no harm.
MemoListViewController::MemoListViewController() { source_ = std::make_shared<Source>(*this); }
MemoListViewController::~MemoListViewController() = default;

void MemoListViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  tableView_->setIdentifier("memoTable");
  root->addSubview(tableView_);
  // Added after the table, so that it lies over it. It stays hidden until reloadMemos has a reason
  // to show.
  unreadableLabel_ = ui::make<ui::Label>(ui::Rect{});
  unreadableLabel_->setIdentifier("memoUnreadable");
  unreadableLabel_->setNumberOfLines(0);
  unreadableLabel_->setTextAlignment(ui::TextAlignment::Center);
  unreadableLabel_->setTextColor(ui::Color::grayColor());
  unreadableLabel_->setHidden(true);
  root->addSubview(unreadableLabel_);
  setView(root);
}

void MemoListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("备忘录"));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  auto self = locker<MemoListViewController>(weakSelf());
  auto settings = ui::BarButtonItem::withImage(ui::Image::named("img_menu.png"), [self](ui::BarButtonItem&) {
    if (auto page = self()) page->memoSetAction();
  });
  // The list's settings offer nothing: their button is drawn disabled.
  settings->setEnabled(false);
  navigationItem().setRightBarButtonItems(
      {settings,
       ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Add, [self](ui::BarButtonItem&) {
         if (auto page = self()) page->addMemoAction();
       })});
  // The source fills a cell only if it is a MemoCell, so this identifier must go on producing that
  // class; with another one the rows would stay blank.
  tableView_->registerCell(MemoCell::kReuseIdentifier, [] { return std::make_shared<MemoCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
}

void MemoListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // It answers none of the facade's events.
  MVYuntxIMHelper::sharedInstance()->setDelegate(source_);
  // Read again each time the page appears, not just on loading: this is how a memo saved in the
  // form shows up once the form is popped.
  reloadMemos();
}

// Replaces the list with the memos stored under the current user's messaging token; without a
// store the list is empty. The table is reloaded after the replacement because its row count and
// cells come straight from memoList_. The null checks on the views let this run before loadView.
void MemoListViewController::reloadMemos() {
  auto store = MVIMDataManager::sharedManager();
  memoList_ = store ? store->loadMemo(MVDataManager::getCurUserImToken()) : std::vector<std::shared_ptr<MVManagerMemo>>{};
  if (tableView_) tableView_->reloadData();
  // An empty list says why while the memos cannot be read.
  const std::string why = store ? store->unreadableText() : std::string();
  if (unreadableLabel_) {
    unreadableLabel_->setText(why);
    unreadableLabel_->setHidden(why.empty());
  }
}

void MemoListViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  tableView_->setFrame(view()->bounds());
  const ui::Rect b = view()->bounds();
  unreadableLabel_->setFrame(ui::Rect(20, 40, std::max(0.0, b.width() - 40), 160));
}

void MemoListViewController::addMemoAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::make<AddMemoViewController>(), true);
}

void MemoListViewController::showMemoAction(size_t row) {
  // The row comes from the table, so it is checked against the list as it is now; a null entry
  // opens nothing.
  if (row >= memoList_.size() || !memoList_[row]) return;
  // The new page shares ownership of the memo, so a later reload of the list cannot take the memo
  // away from it.
  if (auto* navigation = navigationController()) navigation->push(ui::make<MemoViewController>(memoList_[row]), true);
}

// ---------------------------------------------------------------- a saved memo

MemoViewController::MemoViewController(std::shared_ptr<MVManagerMemo> memo) : memo_(std::move(memo)) {}
MemoViewController::~MemoViewController() = default;

void MemoViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromWhite(0.96));
  setView(root);
  scrollView_ = ui::make<ui::ScrollView>(ui::Rect{});
  scrollView_->setIdentifier("memoScroll");
  scrollView_->setAlwaysBounceVertical(true);
  root->addSubview(scrollView_);
  textBox_ = ui::make<ui::View>(ui::Rect{});
  textBox_->setBackgroundColor(ui::Color::whiteColor());
  textBox_->setBorderColor(ui::Color::blackColor());
  textBox_->setBorderWidth(1);
  scrollView_->addSubview(textBox_);
  memoLabel_ = ui::make<ui::Label>(ui::Rect{});
  memoLabel_->setIdentifier("memoText");
  memoLabel_->setNumberOfLines(0);
  textBox_->addSubview(memoLabel_);
  remindTimeView_ = memoRow(*scrollView_, platform::localized("提醒日期"), "remindTimeView", &remindTimeValue_);
  repeatView_ = memoRow(*scrollView_, platform::localized("重复设置"), "repeatView", &repeatValue_);
}

void MemoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("备忘录"));
  // A page made with a null memo shows what a default-built one holds. `memo` may refer to this
  // local, so it must not be kept beyond this method; the labels get their texts right here.
  const MVManagerMemo empty;
  const MVManagerMemo& memo = memo_ ? *memo_ : empty;
  memoLabel_->setText(MemoCell::memoText(memo));
  remindTimeValue_->setText(MemoCell::remindText(memo._at));
  repeatValue_->setText(MemoRepeatRule::text(memo._alarmLoopType));
}

// Works from the top down, since each step needs the one before: the text's height sizes the box,
// the box's bottom places the rows and the rows' bottom gives the scrollable height. At width 320
// the text is 284 wide; if it comes out 50 high, the box is 66 high and ends at 76, the rows run
// from 86 to 174 and the content is 184 high.
void MemoViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  scrollView_->setFrame(b);
  constexpr double kMargin = 10, kInset = 8;
  const double boxWidth = std::max(0.0, b.width() - 2 * kMargin);
  const double textWidth = std::max(0.0, boxWidth - 2 * kInset);
  // Rounded up so that a fraction of a point cannot cut off the last line.
  const double textHeight = std::ceil(memoLabel_->sizeThatFits(ui::Size{textWidth, 0}).height);
  memoLabel_->setFrame(ui::Rect(kInset, kInset, textWidth, textHeight));
  textBox_->setFrame(ui::Rect(kMargin, kMargin, boxWidth, std::max(kRowHeight, textHeight + 2 * kInset)));
  const double bottom =
      layoutMemoRows({{remindTimeView_, remindTimeValue_}, {repeatView_, repeatValue_}}, b.width(),
                     textBox_->frame().maxY() + kMargin);
  scrollView_->setContentSize(ui::Size{b.width(), bottom + kMargin});
}

// ---------------------------------------------------------------- a new memo

std::vector<std::string> AddMemoViewController::typeList() {
  // A flat list of pairs: type i has its picture at 2 * i and its title at 2 * i + 1. The same i
  // is stored in type_ and added to kTypeTagBase for the button's tag, so entries must be added in
  // pairs and kTypeCount must not exceed the number of pairs, 17 here. Types 4 and 13 share a
  // title, so a title alone does not tell the type.
  return {"image_hair.png",        platform::localized("理发"),   "image_game.png",     platform::localized("游玩"),
          "image_film.png",        platform::localized("电影"),   "image_dinner.png",   platform::localized("吃饭"),
          "image_date.png",        platform::localized("聚会"),   "image_car.png",      platform::localized("出租车"),
          "image_birthday.png",    platform::localized("生日"),   "image_bill.png",     platform::localized("付钱"),
          "image_metting.png",     platform::localized("会议"),   "image_babyevent.png", platform::localized("带孩子"),
          "image_wedding.png",     platform::localized("约会"),   "image_train.png",    platform::localized("火车"),
          "image_sport.png",       platform::localized("运动"),   "image_singing.png",  platform::localized("聚会"),
          "image_shopping.png",    platform::localized("购物"),   "image_plane.png",    platform::localized("航班"),
          "image_hospitalize.png", platform::localized("吃药")};
}

AddMemoViewController::AddMemoViewController() = default;

// The timer repeats until it is invalidated, and a recording may still be running if the user
// leaves with the button held down; both are ended with the page.
AddMemoViewController::~AddMemoViewController() {
  if (timer_) timer_->invalidate();
  if (recorder_) recorder_->stop();
}

void AddMemoViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromWhite(0.96));
  setView(root);
  memoTextField_ = ui::make<ui::TextField>(ui::Rect{});
  memoTextField_->setBorderStyle(ui::TextField::BorderStyle::Line);
  memoTextField_->setBackgroundColor(ui::Color::whiteColor());
  memoTextField_->setIdentifier("memoTextField");
  root->addSubview(memoTextField_);
  typeView_ = ui::make<ui::View>(ui::Rect{});
  typeView_->setBackgroundColor(ui::Color::whiteColor());
  typeView_->setIdentifier("typeView");
  root->addSubview(typeView_);
  remindTimeView_ = memoRow(*root, platform::localized("提醒日期"), "remindTimeView", &remindTimeValue_);
  repeatView_ = memoRow(*root, platform::localized("重复设置"), "repeatView", &repeatValue_);
  remindVoiceView_ = memoRow(*root, platform::localized("语音提醒"), "remindVoiceView", nullptr);
  // The repeat row shows its starting rule at once, while the reminder's value stays empty until a
  // date is chosen.
  repeatValue_->setText(MemoRepeatRule::text(repeatRule_));
}

void AddMemoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("新建备忘录"));
  // Must run before the first layout: it computes typeViewHeight_, from which
  // viewDidLayoutSubviews places the icons' view and the rows below it.
  createTypeItem();
  auto self = locker<AddMemoViewController>(weakSelf());
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withTitle(platform::localized("保存"), [self](ui::BarButtonItem&) {
        if (auto page = self()) page->saveAction();
      }));
  // Makes a new tap recognizer for one of the page's methods. It reaches the page through `self`,
  // so a tap that arrives after the page is gone does nothing.
  auto onTap = [self](void (AddMemoViewController::*action)()) {
    return std::make_shared<ui::TapGestureRecognizer>([self, action](ui::GestureRecognizer&) {
      if (auto page = self()) ((*page).*action)();
    });
  };
  remindTimeView_->addGestureRecognizer(onTap(&AddMemoViewController::selectRemindTime));
  repeatView_->addGestureRecognizer(onTap(&AddMemoViewController::setRepeatHandler));
  remindVoiceView_->addGestureRecognizer(onTap(&AddMemoViewController::voiceHandler));
}

void AddMemoViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Ready for typing at once: the first field has the focus as the form first shows.
  focusOnFirstShowing(*memoTextField_);
}

void AddMemoViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const double w = view()->bounds().width();
  memoTextField_->setFrame(ui::Rect(10, 10, std::max(0.0, w - 20), kRowHeight));
  typeView_->setFrame(ui::Rect(0, memoTextField_->frame().maxY() + 10, w, typeViewHeight_));
  layoutMemoRows({{remindTimeView_, remindTimeValue_},
                  {repeatView_, repeatValue_},
                  {remindVoiceView_, std::shared_ptr<ui::Label>()}},
                 w, typeView_->frame().maxY() + 10);
  // The voice overlay exists only while it is open; its background then follows the page's size.
  if (voiceBgView_) voiceBgView_->setFrame(view()->bounds());
}

// Places the type icons in a grid of squares, 10 to a row on a pad and 6 elsewhere, with a gap
// around each. The side comes from the device's width and not from the view, which may have no
// size yet. At width 370 the side is (370 - 7 * 10) / 6 = 50, so icon 7, in column 1 of row 1,
// lies at (70, 70).
void AddMemoViewController::createTypeItem() {
  const auto profile = platform::deviceProfile();
  const int columns = profile.isPad() ? 10 : 6;
  const double gap = profile.isPad() ? 20 : 10;
  const double side = (profile.width - (columns + 1) * gap) / columns;
  auto self = locker<AddMemoViewController>(weakSelf());
  for (int i = 0; i < kTypeCount; ++i) {
    auto icon = ui::make<ui::Button>(
        ui::Rect(gap + (gap + side) * (i % columns), gap + (gap + side) * (i / columns), side, side),
        ui::Button::Type::Custom);
    icon->setTag(kTypeTagBase + i);
    icon->setImage(ui::Image::named(typeList()[static_cast<size_t>(2 * i)]));
    icon->addTarget(ui::control_event::TouchDown, [self](ui::Control& control) {
      auto page = self();
      if (auto* button = dynamic_cast<ui::Button*>(&control); page && button) page->selectType(*button);
    });
    typeView_->addSubview(icon);
  }
  // Rounds up, so that a last row that is only partly filled counts in full: 17 icons in 6 columns
  // give 22 / 6 = 3 rows, and with a side of 50 and a gap of 10 the view is 10 + 60 * 3 = 190
  // high.
  const int rows = (kTypeCount + columns - 1) / columns;
  typeViewHeight_ = gap + (gap + side) * rows;
}

// Recovers the type from the button's tag and ignores tags outside the range. The type's title
// replaces whatever was in the field, and the field gets the focus so the user can type on after
// it; currentMemo later checks whether the title still begins the text.
void AddMemoViewController::selectType(const ui::Button& icon) {
  const int index = icon.tag() - kTypeTagBase;
  if (index < 0 || index >= kTypeCount) return;
  type_ = index;
  memoTextField_->setText(typeList()[static_cast<size_t>(2 * index + 1)]);
  memoTextField_->becomeFirstResponder();
}

// Opens the picker on the date already chosen, or on the present time the first time. Cancelling
// runs an empty handler, so an earlier choice stays as it is.
void AddMemoViewController::selectRemindTime() {
  auto self = locker<AddMemoViewController>(weakSelf());
  ui::HQActionSheetDatePicker::showPickerWithTitle(
      platform::localized("提醒日期"), ui::DatePicker::Mode::DateAndTime,
      remindDate_.value_or(platform::currentClock()->now()), std::nullopt, std::nullopt, platform::localized("OK"),
      platform::localized("Cancel"),
      [self](ui::HQActionSheetDatePicker&, Date chosen) {
        if (auto page = self()) page->setRemindDate(chosen);
      },
      [](ui::HQActionSheetDatePicker&) {});
}

void AddMemoViewController::setRemindDate(Date date) {
  remindDate_ = date;
  // The text is taken from currentMemo so that the row shows the very time that saving would
  // store, including its rounding and its floor at zero. remindDate_ must therefore be set first.
  remindTimeValue_->setText(MemoCell::remindText(currentMemo()->_at));
}

void AddMemoViewController::setRepeatRule(uint64_t rule) {
  repeatRule_ = rule;
  repeatValue_->setText(MemoRepeatRule::text(rule));
}

void AddMemoViewController::setRepeatHandler() {
  auto picker = ui::make<RepeatViewController>();
  picker->setRule(repeatRule_);
  auto self = locker<AddMemoViewController>(weakSelf());
  // The choice may be reported many times while the pickers are open, once for each tap on a fixed
  // rule, a weekday or a day of the month. Each report replaces the form's rule, and going back
  // needs no confirmation.
  picker->setOnChoice([self](uint64_t rule) {
    if (auto page = self()) page->setRepeatRule(rule);
  });
  if (auto* navigation = navigationController()) navigation->push(picker, true);
}

// Builds a fresh memo from what the form holds now and changes nothing on the page. Both the
// preview of the reminder and saveAction use it.
std::shared_ptr<MVManagerMemo> AddMemoViewController::currentMemo() const {
  auto memo = std::make_shared<MVManagerMemo>();
  const std::string text = memoTextField_->text();
  const auto titles = typeList();
  // The title is the type last touched while its title still begins the
  // text; otherwise the text itself.
  std::string title = text;
  if (type_ >= 0) {
    const std::string& typeTitle = titles[static_cast<size_t>(2 * type_ + 1)];
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the type's title. With the title \"Film\", the text \"Film at eight\" gets the title
    // \"Film\", while \"See a film\" keeps its whole text as title.
    if (text.rfind(typeTitle, 0) == 0) title = typeTitle;
  }
  memo->_title = title;
  memo->_memo = text;
  if (remindDate_) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remindDate_->time_since_epoch()).count();
    // A date before 1970 gives negative seconds, which would wrap to a huge number in the unsigned
    // field. They become 0 instead, which remindText treats as no reminder.
    memo->_at = static_cast<uint64_t>(std::max<int64_t>(seconds, 0));
  }
  memo->_alarmLoopType = repeatRule_;
  return memo;
}

void AddMemoViewController::toastOn(ui::View* host, const std::string& key) {
  if (host) ui::showToast(platform::localized(key), host, kMemoToastSeconds);
}

// Checks the text, ends any recording, stores the memo locally and only then leaves the page and
// sends the memo to the hub. The local save decides whether the page closes; a hub that cannot be
// reached changes just the toast, since the memo is already stored by then.
void AddMemoViewController::saveAction() {
  if (memoTextField_->text().find_first_not_of(" \t\r\n") == std::string::npos) return toastOn(view().get(), kNoText);
  memoTextField_->resignFirstResponder();
  // Does no harm if the voice panel was never opened: each thing it ends is checked first.
  endVoiceHandler();
  auto memo = currentMemo();
  auto store = MVIMDataManager::sharedManager();
  if (!store) return toastOn(view().get(), kSaveFailed);
  if (!store->saveMemo(memo)) {
    // Said with its reason; the memo stays on the page.
    const std::string why = store->lastWriteFaultText();
    ui::showToast(platform::localized(kSaveFailed) + "\n" + why, view().get(), kMemoToastSeconds);
    // Leaves before the pop and before the hub is told, so a memo that was not stored is not sent
    // either.
    return;
  }
  auto hub = std::dynamic_pointer_cast<MVManager>(MVDataManager::sharedManager()->curRemote());
  // Back to the list, which tells how it went (its page, not the bar: the
  // back button stays at hand).
  std::shared_ptr<ui::View> host = view();
  if (auto* navigation = navigationController()) {
    // The navigation controller was fetched before the pop, and from here on only locals are used,
    // because the pop may release this page. The toasts move to the view of the page now on top,
    // as this one is on its way out.
    navigation->pop(true);
    if (auto below = navigation->topViewController()) host = below->view();
  }
  // The cast leaves `hub` null when the current remote is not a hub. That case, a hub that is not
  // connected and one without an owner to address all count as a failed delivery.
  if (!hub || !hub->isConnected() || !hub->_owner || hub->_owner->empty()) {
    if (host) ui::showToast(peer_actions::said(PeerAction::HubMemo, Said::Failed), host.get(), kMemoToastSeconds);
    return;
  }
  // The answer may arrive after the list has been closed too. Held weakly, the view is not kept
  // alive for the toast, and a late answer then shows nothing.
  std::weak_ptr<ui::View> weakHost = host;
  MVYuntxIMHelper::sharedInstance()->sendAddMemo(memo, hub->_owner, [weakHost](int32_t code, const auto&) {
    if (auto shown = weakHost.lock())
      ui::showToast(peer_actions::said(PeerAction::HubMemo, code == 0 ? Said::Succeeded : Said::Failed), shown.get(),
                    kMemoToastSeconds);
  });
}

// Opens a panel over the lower 30 percent of the page, on a clear background that fills the page
// and closes the panel when tapped. Closing a panel that is still open comes first, so that two
// never lie on top of each other.
void AddMemoViewController::voiceHandler() {
  bgHandler();
  const ui::Rect b = view()->bounds();
  auto background = ui::make<ui::View>(b);
  background->setBackgroundColor(ui::Color::clearColor());
  background->setIdentifier("voiceBgView");
  auto self = locker<AddMemoViewController>(weakSelf());
  background->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) {
    if (auto page = self()) page->bgHandler();
  }));
  const double panelHeight = 0.3 * b.height();
  auto panel = ui::make<ui::View>(ui::Rect(0, b.height() - panelHeight, b.width(), panelHeight));
  panel->setBackgroundColor(ui::Color::whiteColor());
  panel->setIdentifier("voicePanel");
  background->addSubview(panel);
  const double side = panelHeight / 2;
  // The button is half the panel's height and sits 15 points below its middle, which leaves room
  // for the label above. On a page 320 by 500 the panel is 150 high, the button 75 wide at (122.5,
  // 52.5), and the label runs from 21.5 to 42.5, ending 10 points above the button.
  voiceButton_ = ui::make<ui::Button>(
      ui::Rect((b.width() - side) / 2, panelHeight / 2 + 15 - side / 2, side, side), ui::Button::Type::Custom);
  voiceButton_->setImage(ui::Image::named("img_voice.png"));
  voiceButton_->setIdentifier("voiceButton");
  // Recording lasts as long as the button is held: touching down starts it and lifting the finger
  // inside the button ends it.
  voiceButton_->addTarget(ui::control_event::TouchDown, [self](ui::Control&) {
    if (auto page = self()) page->startVoiceHandler();
  });
  voiceButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto page = self()) page->endVoiceHandler();
  });
  panel->addSubview(voiceButton_);
  voiceTimeLabel_ = ui::make<ui::Label>(
      ui::Rect(0, voiceButton_->frame().y() - 10 - 21, b.width(), 21));
  voiceTimeLabel_->setText(platform::localized("按住说话"));
  voiceTimeLabel_->setTextAlignment(ui::TextAlignment::Center);
  voiceTimeLabel_->setIdentifier("voiceTimeLabel");
  panel->addSubview(voiceTimeLabel_);
  voiceBgView_ = background;
  view()->addSubview(background);
}

// voiceBgView_ tells whether the panel is open; without it there is nothing to do. Clearing
// voiceTimeLabel_ matters as much as removing the views, since startVoiceHandler and
// updateVoiceTime go by it to leave a closed panel alone.
void AddMemoViewController::bgHandler() {
  if (!voiceBgView_) return;
  if (timer_) timer_->invalidate();
  timer_.reset();
  voiceBgView_->removeFromSuperview();
  voiceBgView_.reset();
  voiceButton_.reset();
  voiceTimeLabel_.reset();
}

// The name is fixed, so every recording goes to the same path in the documents folder.
std::string AddMemoViewController::getSavePath() const {
  return (std::filesystem::path(platform::Paths::documents()) / kRecordingFile).string();
}

// Makes the recorder when it is first needed and keeps it for the life of the page. recorderTried_
// remembers a failed attempt too, so the error is logged once and later calls simply answer null.
std::shared_ptr<MemoVoiceRecorder> AddMemoViewController::audioRecorder() {
  if (recorder_ || recorderTried_) return recorder_;
  recorderTried_ = true;
  std::string error;
  recorder_ = MemoVoiceRecorder::make(getSavePath(), error);
  if (!recorder_) std::cerr << platform::format("创建录音机对象发生错误:%@", {error}) << std::endl;
  return recorder_;
}

void AddMemoViewController::startVoiceHandler() {
  if (!voiceTimeLabel_) return;
  voiceTimeLabel_->setTextColor(ui::Color::redColor());
  counter_ = 0;
  // An earlier timer has to end before a new one starts, or both would advance the counter and the
  // time would run at double speed.
  if (timer_) timer_->invalidate();
  auto self = locker<AddMemoViewController>(weakSelf());
  timer_ = platform::Timer::schedule(platform::mainQueue(), kTickMs, true, [self] {
    if (auto page = self()) page->updateVoiceTime();
  });
  // The audio session is switched to a category that allows recording, and activated, before the
  // recorder starts. Without an audio platform or session this is skipped, and the counter runs
  // all the same.
  if (auto session = platform::audioPlatform() ? platform::audioPlatform()->session() : nullptr) {
    session->setCategory(platform::kAudioCategoryPlayAndRecord);
    session->setActive(true);
  }
  auto recorder = audioRecorder();
  // A recorder that is already running is not started a second time. In the other cases, a missing
  // recorder included, the first step is counted here without waiting for the timer.
  if (!recorder || !recorder->isRecording()) {
    if (recorder) recorder->record();
    updateVoiceTime();  // the timer fires at once
  }
}

void AddMemoViewController::updateVoiceTime() {
  // Counts ticks and reads no clock: after 150 calls the label shows 1.50. That equals seconds
  // only if a tick takes 10 milliseconds, so this step and kTickMs have to change together.
  counter_ += 0.01f;
  if (!voiceTimeLabel_) return;
  char text[48];
  std::snprintf(text, sizeof text, "...... %.2f ......", static_cast<double>(counter_));
  voiceTimeLabel_->setText(text);
}

// Called when the button is released and again by saveAction, so timer, recorder and label may
// each be absent. The label goes back to its prompt only if the panel is still open.
void AddMemoViewController::endVoiceHandler() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (recorder_) recorder_->stop();
  if (!voiceTimeLabel_) return;
  voiceTimeLabel_->setTextColor(ui::Color::blackColor());
  voiceTimeLabel_->setText(platform::localized("按住说话"));
}

// ---------------------------------------------------------------- the repeat picker

std::vector<std::string> RepeatViewController::dataList() { return MemoRepeatRule::rowTexts(); }

// Shows the repeat choices with a radio picture on the row that equals the page's checked_. It
// refers to its page without owning it, as the memo list's source does.
class RepeatViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(RepeatViewController& owner) : owner_(owner) {}
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(dataList().size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell("cell");
    // The radio picture alone marks the choice, so the cell's own highlight is turned off.
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    cell->textLabel()->setText(dataList().at(static_cast<size_t>(ip.row)));
    cell->setAccessoryView(radio(ip.row == owner_.checked_ ? "img_radio_checked.png" : "img_radio_normal.png"));
    return cell;
  }
  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { owner_.didSelectRow(ip.row); }

 private:
  RepeatViewController& owner_;
};

RepeatViewController::RepeatViewController() { source_ = std::make_shared<Source>(*this); }
RepeatViewController::~RepeatViewController() = default;

void RepeatViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds());
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  setView(root);
}

void RepeatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("重复设置"));
  tableView_->registerCell("cell", [] { return std::make_shared<ui::TableViewCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
}

void RepeatViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  tableView_->setFrame(view()->bounds());
}

void RepeatViewController::setRule(uint64_t rule) {
  rule_ = rule;
  // A fixed rule has the same number as its row, and any larger value belongs to the custom row.
  // If kFixedCount were 5, rule 3 would check row 3, while 5 and above would check kCustomRow. The
  // order of the fixed rows must therefore match the rule numbers.
  checked_ = rule < static_cast<uint64_t>(MemoRepeatRule::kFixedCount) ? static_cast<int>(rule) : kCustomRow;
  // The form sets the rule before the page is pushed, when there may be no table yet; the rows
  // then read checked_ as they are first built.
  if (tableView_) tableView_->reloadData();
}

void RepeatViewController::didSelectRow(int row) {
  checked_ = row;
  tableView_->reloadData();
  // A fixed row is reported at once and the page stays open. The custom row reports nothing by
  // itself: a rule results only when a day is picked on the next page.
  if (row != kCustomRow) {
    rule_ = static_cast<uint64_t>(row);
    if (onChoice_) onChoice_(rule_);
    return;
  }
  auto custom = ui::make<CustomRepeatViewController>();
  // The rule must be set before the push, because the custom page reads its starting section while
  // loading. It gets the same callback, so its choices go straight to the form and not through
  // this page.
  custom->setRule(rule_);
  custom->setOnChoice(onChoice_);
  if (auto* navigation = navigationController()) navigation->push(custom, true);
}

// ---------------------------------------------------------------- the custom repeat picker

std::vector<std::string> CustomRepeatViewController::weeks() { return MemoRepeatRule::weekdayNames(); }

// Serves both halves of the custom page: the table of weekdays and the grid of days of the month.
// Both write their choice into the page and report a complete rule after each tap.
class CustomRepeatViewController::Source : public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public ui::CollectionViewDataSource,
                                           public ui::CollectionViewDelegate {
 public:
  explicit Source(CustomRepeatViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(weeks().size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell("weekCell");
    cell->textLabel()->setText(weeks().at(static_cast<size_t>(ip.row)));
    cell->setAccessoryView(
        radio(ip.row == owner_.checkedWeekday_ ? "checkbox_checked.png" : "img_radio_normal.png"));
    return cell;
  }
  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    // One weekday is held at a time, so a tap replaces the earlier one. The whole table is
    // reloaded to clear the old mark along with setting the new.
    owner_.checkedWeekday_ = ip.row;
    table.reloadData();
    if (owner_.onChoice_) owner_.onChoice_(MemoRepeatRule::weekly({ip.row}));
  }

  int numberOfItems(ui::CollectionView&, int) override { return kDays; }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell("monthDayCell", ip);
    // Cells are reused, so the label is looked up by its tag and made only for a cell that has
    // none yet; otherwise labels would pile up in the cell. The raw pointer stays good after
    // `made` goes out of scope because the cell's content view keeps the label.
    auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kDayLabelTag));
    if (!label) {
      auto made = ui::make<ui::Label>(ui::Rect(0, 0, 40, 40));
      made->setTag(kDayLabelTag);
      made->setTextAlignment(ui::TextAlignment::Center);
      cell->contentView()->addSubview(made);
      label = made.get();
    }
    label->setText(std::to_string(ip.item() + 1));
    // Items count from 0 and days from 1, so item 0 is day 1. Painting is done for unmarked days
    // too, since a reused cell may still carry the colours of a marked one.
    paint(*label, owner_.markedDays_.count(ip.item() + 1) > 0);
    return cell;
  }
  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    // Days add up, and the rule reported below covers the whole set: after 1 and 15 it holds both.
    // Inserting a day that is already there changes nothing.
    owner_.markedDays_.insert(ip.item() + 1);
    // There may be no cell for the item at this moment; the mark then appears when cellForItem
    // next builds it from markedDays_.
    if (auto cell = view.cellForItemAtIndexPath(ip)) {
      if (auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kDayLabelTag))) paint(*label, true);
    }
    if (owner_.onChoice_) owner_.onChoice_(MemoRepeatRule::monthly(owner_.markedDays_));
  }

 private:
  static void paint(ui::Label& label, bool marked) {
    label.setBackgroundColor(marked ? ui::Color::blueColor() : ui::Color::clearColor());
    label.setTextColor(marked ? ui::Color::whiteColor() : ui::Color::blackColor());
    // Half of the label's 40 points, which makes the blue square a circle. The clipping below is
    // what cuts the background to that shape.
    label.setCornerRadius(marked ? 20 : 0);
    label.setClipsToBounds(marked);
  }
  CustomRepeatViewController& owner_;
};

CustomRepeatViewController::CustomRepeatViewController() { source_ = std::make_shared<Source>(*this); }
CustomRepeatViewController::~CustomRepeatViewController() = default;

void CustomRepeatViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  // The order of the titles is fixed by showSection and initialSection_, where 0 is weekly and 1
  // monthly.
  segmentedControl_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{platform::localized("每周"), platform::localized("每月")});
  segmentedControl_->setBackgroundColor(ui::Color::whiteColor());
  segmentedControl_->setVerticalDividerEnabled(false);
  segmentedControl_->setSelectionIndicatorColor(ui::Color::fromRGB255(0, 0, 255));
  segmentedControl_->setSelectionStyle(ui::SegmentedControl::kStyleFullWidthStripe);
  segmentedControl_->setSelectionIndicatorLocation(ui::SegmentedControl::kLocationDown);
  segmentedControl_->setSelectionIndicatorHeight(1);
  segmentedControl_->setSelectedSegmentIndex(initialSection_);
  root->addSubview(segmentedControl_);
  tableView_ = ui::make<ui::TableView>(ui::Rect{});
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  ui::FlowLayout layout;
  // The same size as the day label made in cellForItem, whose corner radius depends on it.
  layout.itemSize = {40, 40};
  layout.sectionInset.top = 10;
  layout.sectionInset.right = 10;
  collectionView_ = ui::make<ui::CollectionView>(ui::Rect{}, layout);
  collectionView_->setBackgroundColor(ui::Color::whiteColor());
  collectionView_->setHidden(true);
  root->addSubview(collectionView_);
  setView(root);
}

void CustomRepeatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("重复设置"));
  auto self = locker<CustomRepeatViewController>(weakSelf());
  segmentedControl_->setIndexChangeBlock([self](int index) {
    if (auto page = self()) page->showSection(index);
  });
  tableView_->registerCell("weekCell", [] { return std::make_shared<ui::TableViewCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  collectionView_->registerCell("monthDayCell", [] { return std::make_shared<ui::CollectionViewCell>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  // Comes last because the monthly section reloads the grid, which needs its cell class and data
  // source by then. It also replaces the hidden state set in loadView, so that a monthly rule
  // opens on the grid.
  showSection(initialSection_);
}

void CustomRepeatViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  // 64 points below the screen's top: just under the bars.
  segmentedControl_->setFrame(ui::Rect(0, 0, b.width(), 32));
  // Both lists take the same place below the 32 points of the control; showSection decides which
  // one is seen.
  const ui::Rect below(0, 32, b.width(), std::max(0.0, b.height() - 32));
  tableView_->setFrame(below);
  collectionView_->setFrame(below);
}

// Splits the rule into what the two sections show: the first weekday it names, or -1 for none
// checked, and its set of days. It must be called before the view loads, because initialSection_
// is read only in loadView and viewDidLoad. Nothing is reported to onChoice_ here.
void CustomRepeatViewController::setRule(uint64_t rule) {
  const auto weekdays = MemoRepeatRule::weekdays(rule);
  checkedWeekday_ = weekdays.empty() ? -1 : *weekdays.begin();
  markedDays_ = MemoRepeatRule::days(rule);
  initialSection_ = MemoRepeatRule::isMonthly(rule) ? 1 : 0;
}

// Index 0 shows the weekdays and any other index the days of the month, so exactly one of the two
// lists is visible. The grid is reloaded as it is shown, to paint the days marked by then.
void CustomRepeatViewController::showSection(int index) {
  tableView_->setHidden(index != 0);
  collectionView_->setHidden(index == 0);
  if (index != 0) collectionView_->reloadData();
}
