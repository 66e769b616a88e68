// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/StationCollectionViewController.h"

#include <algorithm>
#include <cstdio>

#include "net/MVNetUtil.h"
#include "net/MVWebService.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "tv/screens/EpgCollectionViewCell.h"
#include "tv/screens/GuideGrid.h"
#include "tv/screens/StationDetailViewController.h"
#include "tv/screens/StationSearchViewController.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/WebImageCache.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Shows the day's programmes as a grid of categories and keys a tapped programme's channel on the
// remote. Data moves one way: memory, the cache or the server supplies dayforecasts_,
// filterForecasts sorts it by category code into typeForecasts_, and Source answers the grid from
// that map. The timer repeats the sorting, not the load. A tap that finds no channel number leads
// through a prompt to a dialog, which looks up the position kept in currIndexPath_ and stores the
// number entered. Callbacks hold the controller weakly, so a late answer finds nothing to update.
constexpr double kHeaderHeight = 32;
constexpr double kToastSeconds = 2;
constexpr double kMenuInsetFromRight = 50;
constexpr double kNavigationBarHeight = 44;
constexpr double kMenuAnchorWidth = 40;
constexpr double kMenuAnchorHeight = 20;
constexpr const char* kConfigKey = "channelConfig";
constexpr const char* kSearchKey = "search";

}  // namespace

// The grid's data source and delegate, and the number box's delegate.
class StationCollectionViewController::Source : public ui::CollectionViewDataSource,
                                                public ui::CollectionViewDelegate,
                                                public ui::TextFieldDelegate {
 public:
  explicit Source(StationCollectionViewController& owner) : owner_(owner) {}

  int numberOfSections(ui::CollectionView&) override {
    // Until the map has an entry there are no sections, hence no headers. After that each code has
    // its section, and a category without programmes keeps its own with zero items, so a section
    // number is always an index into programTypeCodes_.
    return owner_.typeForecasts_.empty() ? 0 : static_cast<int>(owner_.programTypeCodes_.size());
  }
  int numberOfItems(ui::CollectionView&, int section) override {
    if (section < 0 || static_cast<size_t>(section) >= owner_.programTypeCodes_.size()) return 0;
    auto it = owner_.typeForecasts_.find(owner_.programTypeCodes_[static_cast<size_t>(section)]);
    if (it == owner_.typeForecasts_.end()) return 0;
    // One line per category: with 3 per line, 7 programmes give 3 tiles and 2 programmes give 2.
    // The rest are reached through the header's button, since detailAction hands over the uncut
    // list.
    return std::min(static_cast<int>(it->second.size()), owner_.itemsPerLine_);
  }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& view, ui::IndexPath ip) override {
    auto cell = view.dequeueReusableCell(EpgCollectionViewCell::kReuseIdentifier, ip);
    auto epg = std::dynamic_pointer_cast<EpgCollectionViewCell>(cell);
    if (auto forecast = owner_.forecastAt(ip); epg && forecast) epg->showForecast(*forecast);
    return cell;
  }
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElement(ui::CollectionView& view,
                                                                          const std::string& kind,
                                                                          ui::IndexPath ip) override {
    auto header = view.dequeueReusableSupplementaryView(kind, kHeaderIdentifier, ip);
    auto station = std::dynamic_pointer_cast<GuideSectionHeaderView>(header);
    if (!station) return header;
    const auto section = static_cast<size_t>(std::max(0, ip.section));
    station->setTag(ip.section);
    station->title()->setText(section < owner_.programTypes_.size() ? owner_.programTypes_[section] : std::string());
    // Headers are reused. Without this, one that served section 1 and now serves section 4 would
    // keep both handlers and open two categories on one press.
    station->more()->removeAllTargets();
    // The button sits inside the controller's own view, so a strong pointer in its handler would
    // close an ownership cycle and keep the controller alive.
    std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
    const int number = ip.section;
    station->more()->addTarget(ui::control_event::TouchUpInside, [weak, number](ui::Control&) {
      if (auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock()))
        self->detailAction(number);
    });
    return header;
  }
  ui::Size sizeForItem(ui::CollectionView&, ui::IndexPath) override { return owner_.itemSize(); }
  void didSelectItem(ui::CollectionView& view, ui::IndexPath ip) override {
    view.deselectItem(ip, false);
    owner_.selectItem(ip);
  }

  // The number box of the pop-up stands for the number pad: digits only
  // (deleting always goes).
  bool shouldChangeCharacters(ui::TextField&, ui::TextRange range, const std::string& replacement) override {
    // all_of is true for an empty replacement, which is how a deletion passes. A longer text is
    // taken or refused whole: pasting "12a" changes nothing.
    const bool digits =
        std::all_of(replacement.begin(), replacement.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Stays true once set. A refused character does not count, nor does an empty replacement of an
    // empty range, as neither alters the text.
    typedIntoBox = typedIntoBox || (digits && (!replacement.empty() || range.length > 0));
    return digits;
  }
  // Return, a tap on the card, a press on the stepper and both dialog buttons end the editing
  // through resignFirstResponder, so the number is corrected here whichever way the user leaves
  // the box.
  void textFieldDidEndEditing(ui::TextField& field) override {
    // A box left untouched keeps no number (it has the keys from the
    // start: leaving it is no typing).
    if (!typedIntoBox && field.text().empty()) return;
    // The text is corrected first and the stepper set from the corrected text, so both controls
    // hold the same number.
    field.setText(StationForecasts::clampChannelNumberText(field.text()));
    if (owner_.stepper_) owner_.stepper_->setValue(StationForecasts::numberOfText(field.text()));
  }
  bool textFieldShouldReturn(ui::TextField& field) override {
    field.resignFirstResponder();
    return true;
  }

  // Something was typed into (or deleted from) the pop-up's number box.
  bool typedIntoBox = false;

 private:
  // A plain reference, because the controller owns this object through source_ and a shared
  // pointer back would keep both alive. It must not be used after the controller is destroyed.
  StationCollectionViewController& owner_;
};

StationCollectionViewController::StationCollectionViewController() { source_ = std::make_shared<Source>(*this); }

StationCollectionViewController::~StationCollectionViewController() {
  // The timer repeats, so it is stopped here; its weak handler would otherwise have no controller
  // left to refresh.
  if (timer_) timer_->invalidate();
}

void StationCollectionViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  ui::FlowLayout layout = guide_grid::layout(4);
  // viewDidLoad has not run yet, so this size rests on the default of 3 per line; viewDidLoad sets
  // it again with the real count.
  layout.itemSize = itemSize();
  layout.headerReferenceSize = ui::Size(profile.width, kHeaderHeight);
  collectionView_ = ui::make<ui::CollectionView>(root->bounds(), layout);
  collectionView_->setBackgroundColor(ui::Color::fromRGB255(236, 240, 241));
  collectionView_->setIdentifier("stationCollection");
  root->addSubview(collectionView_);
  setView(root);
}

void StationCollectionViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Has to come before itemSize(), which divides the screen width by this count.
  itemsPerLine_ = guide_grid::itemsPerLine();
  guide_grid::setItemSize(*collectionView_, itemSize());
  // Cell and header are registered before the data source is set, since Source dequeues both by
  // these identifiers.
  collectionView_->registerCell(EpgCollectionViewCell::kReuseIdentifier,
                                [] { return ui::make<EpgCollectionViewCell>(); });
  collectionView_->registerSupplementaryView(ui::kCollectionElementKindSectionHeader, kHeaderIdentifier,
                                             [] { return ui::make<GuideSectionHeaderView>(); });
  collectionView_->setDataSource(source_);
  collectionView_->setDelegate(source_);
  // Two parallel lists: the same index gives a category's title and its code, and it is also the
  // section number. They must be filled together and in the same order.
  programTypes_.clear();
  programTypeCodes_.clear();
  for (const auto& category : StationForecasts::categories()) {
    programTypes_.push_back(category.title());
    programTypeCodes_.push_back(category.code);
  }
  typeForecasts_.clear();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The controller owns the timer, so the handler holds it weakly; a strong pointer would keep the
  // destructor, which stops the timer, from running.
  timer_ = ui::Timer::scheduled(kRefreshSeconds, true, [weak]() {
    if (auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock())) self->timerHandler();
  });
}

void StationCollectionViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (collectionView_ && isViewLoaded()) collectionView_->setFrame(view()->bounds());
}

ui::Size StationCollectionViewController::itemSize() const {
  const double width = StationForecasts::gridItemWidth(platform::deviceProfile().width, itemsPerLine_);
  return {width, StationForecasts::coverHeight(width)};
}

void StationCollectionViewController::tabDidChanged() {
  // Called for its effect: the view has to be loaded first, because viewDidLoad fills the category
  // lists and clears typeForecasts_, which would wipe anything sorted earlier.
  view();
  // Coming back to a filled grid costs nothing. With an empty one showForecasts runs, and it goes
  // to the cache or the server only if no day list is held yet.
  if (typeForecasts_.empty()) showForecasts();
}

void StationCollectionViewController::showForecasts() {
  view();
  // The spinner goes up before the source is chosen. Each way out takes it down: applyForecasts
  // for memory, cache and download, the requestFailed handler for a failed request.
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  if (dayforecasts_) {
    applyForecasts();
    return;
  }
  const Date now = platform::currentClock()->now();
  if (StationForecasts::cacheIsFresh(now)) {
    // A cache that is young enough but cannot be read is no error: control falls through to the
    // download.
    if (auto cached = StationForecasts::readCache()) {
      dayforecasts_ = std::move(*cached);
      applyForecasts();
      return;
    }
  }
  WebServiceAnswers answers;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  answers.fetchTVForecastByDateAndChannelFinished = [weak](const WebRecords<MVTvForeNotice>& list) {
    if (auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock()))
      self->fetchTVForecastByDateAndChannelFinished(list);
  };
  answers.requestFailed = [weak](MVWebService&, int64_t type, int64_t) {
    auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock());
    // The handler is told the type of the failed request, and only the day's forecast request may
    // end the spinner. dayforecasts_ stays unset, so the next showForecasts tries again.
    if (self && type == MVWebService::kForecastByDate) {
      self->hideSpinner();
      if (self->collectionView_) guide_grid::showEmptyNote(*self->collectionView_, self->typeForecasts_.empty());
    }
  };
  auto store = MVDataManager::sharedManager();
  // Without a store the date comes from MVNetUtil, so the request does not depend on the store
  // being there.
  const std::string date = store ? store->getCurDateString() : MVNetUtil::currentDateTime();
  MVWebService::sharedWebService().fetchTVForecastingByDate(date, WebRecords<MVTvChannel>{}, answers);
}

void StationCollectionViewController::fetchTVForecastByDateAndChannelFinished(const StationForecasts::Forecasts& list) {
  dayforecasts_ = list;
  applyForecasts();
}

void StationCollectionViewController::applyForecasts() {
  // Sorts from the complete day list each time, not from the previous result, and leaves
  // dayforecasts_ as it was. With no day list held, an empty one is sorted and the grid shows no
  // sections.
  typeForecasts_ = StationForecasts::filterForecasts(dayforecasts_.value_or(StationForecasts::Forecasts{}),
                                                     platform::currentClock()->now());
  if (collectionView_) collectionView_->reloadData();
  hideSpinner();
  if (collectionView_) guide_grid::showEmptyNote(*collectionView_, typeForecasts_.empty());
}

void StationCollectionViewController::hideSpinner() {
  // Asking isViewLoaded() first avoids loading the view just to hide a spinner it cannot have.
  if (isViewLoaded()) ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
}

// Sorts and reloads as applyForecasts does but leaves the spinner alone, so a tick during a
// download does not hide it. With 180 s between ticks, a programme ending at 20:00 may stay until
// 20:02 if the last tick was at 19:59.
void StationCollectionViewController::timerHandler() {
  typeForecasts_ = StationForecasts::filterForecasts(dayforecasts_.value_or(StationForecasts::Forecasts{}),
                                                     platform::currentClock()->now());
  if (collectionView_) collectionView_->reloadData();
}

StationForecasts::Forecasts StationCollectionViewController::getFilterForecastsByTypeName(
    const std::string& title) const {
  // The title is turned back into a code by its index, and the first equal title wins. The result
  // is a copy of the category's whole list, not cut to one line; an unknown title or a category
  // without programmes gives an empty list.
  for (size_t i = 0; i < programTypes_.size() && i < programTypeCodes_.size(); ++i) {
    if (programTypes_[i] != title) continue;
    auto it = typeForecasts_.find(programTypeCodes_[i]);
    return it == typeForecasts_.end() ? StationForecasts::Forecasts{} : it->second;
  }
  return {};
}

// Turns a grid position into a programme in two steps, section to code and item to list entry.
// Negative numbers are tested before the casts to size_t, where -1 would become a huge index.
// Callers must expect null, since a position can lie outside the present lists.
StationForecasts::Forecast StationCollectionViewController::forecastAt(ui::IndexPath indexPath) const {
  if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= programTypeCodes_.size()) return nullptr;
  auto it = typeForecasts_.find(programTypeCodes_[static_cast<size_t>(indexPath.section)]);
  if (it == typeForecasts_.end() || indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= it->second.size())
    return nullptr;
  return it->second[static_cast<size_t>(indexPath.item())];
}

void StationCollectionViewController::showMenuHandler() {
  auto* navigation = navigationController();
  // Inside a navigation controller the menu is placed in that controller's view, so the anchor
  // below the 44-high bar is measured from the top of the whole screen.
  ui::View* host = navigation ? navigation->view().get() : view().get();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  std::vector<ui::PopupMenuItem> items = {{platform::localized("频道配置"), kConfigKey},
                                          {platform::localized("搜索视频"), kSearchKey}};
  auto menu = ui::PopupMenu::create(std::move(items), [weak](ui::PopupMenu&, const ui::PopupMenuItem& item, int) {
    auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock());
    if (!self) return;
    // Looked up when an entry is chosen, not captured when the menu opens: it is a raw pointer,
    // and the page may have left its navigation controller in between.
    auto* nav = self->navigationController();
    if (!nav) return;
    if (item.key == kConfigKey) {
      nav->push(ui::Storyboard::instantiate("TV", "channelConfig"), true);
    } else if (item.key == kSearchKey) {
      nav->push(ui::make<StationSearchViewController>(), true);
    }
  });
  // The anchor ends 10 from the right edge: on a screen 320 wide it runs from 270 to 310.
  menu->showFromRect(ui::Rect(platform::deviceProfile().width - kMenuInsetFromRight, kNavigationBarHeight,
                              kMenuAnchorWidth, kMenuAnchorHeight),
                     host);
}

void StationCollectionViewController::detailAction(int section) {
  if (section < 0 || static_cast<size_t>(section) >= programTypes_.size()) return;
  const std::string& title = programTypes_[static_cast<size_t>(section)];
  auto detail = ui::make<StationDetailViewController>();
  // The detail page receives its own copy of the list, so later timer ticks here do not change
  // what it shows.
  detail->configWithTitle(title, getFilterForecastsByTypeName(title), weakSelf());
  if (auto* navigation = navigationController()) navigation->push(detail, true);
}

void StationCollectionViewController::selectItem(ui::IndexPath indexPath) {
  auto forecast = forecastAt(indexPath);
  if (!forecast) return;
  // Kept before the channel is switched, because showConfigView and configFinishedAction, reached
  // through the prompt, have no other way to know which programme was tapped.
  currIndexPath_ = indexPath;
  auto store = MVDataManager::sharedManager();
  if (!store) return;
  const int64_t number = store->switchChannelByChannelID(forecast->_channel_id);
  // Zero counts as success. Just -1 and -2 lead to the prompt; any other negative result ends the
  // tap without a message.
  if (number >= 0) {
    guide_grid::sayChannelKeyedIn(*view(), forecast->multiLineName(), number, kToastSeconds);
  } else if (number == -1 || number == -2) {
    showAlertAction();
  }
}

double StationCollectionViewController::cardWidth() const {
  const auto profile = platform::deviceProfile();
  const double margin = profile.isPad() ? 60 : 30;
  // The margin is given for a screen 320 wide and scales with the real width: a phone of 320 gets
  // 320 - 60 = 260, a pad of 768 gets 768 - 288 = 480.
  return profile.width - 2 * profile.width * margin / 320;
}

void StationCollectionViewController::showAlertAction() {
  const bool pad = platform::deviceProfile().isPad();
  const double width = cardWidth();
  const double height = width * (pad ? 0.3 : 0.6);
  auto card = ui::make<ui::View>(ui::Rect(0, 0, width, height));
  card->setBackgroundColor(ui::Color::whiteColor());
  // The picture sets the rows below it. On a card 260 wide and 156 high it is min(60, 62.4) = 60,
  // the title starts at 72, and the text runs from 104 to 150, 6 above the card's end.
  const double imageSide = std::min(60.0, height * 0.4);
  auto image = std::make_shared<ui::ImageView>(ui::Image::named("location.png"));
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  image->setFrame(ui::Rect((width - imageSide) / 2, 8, imageSide, imageSide));
  card->addSubview(image);
  auto title = std::make_shared<ui::Label>(ui::Rect(0, 12 + imageSide, width, 28));
  title->setFont(ui::Font::system(20));
  title->setTextAlignment(ui::TextAlignment::Center);
  title->setText(platform::localized("未设定运营商"));
  card->addSubview(title);
  auto body =
      std::make_shared<ui::Label>(ui::Rect(10, 44 + imageSide, width - 20, std::max(20.0, height - 50 - imageSide)));
  body->setNumberOfLines(0);
  body->setFont(ui::Font::system(14));
  body->setTextColor(ui::Color::darkGrayColor());
  body->setTextAlignment(ui::TextAlignment::Center);
  body->setText(platform::localized("是否尝试定位并选择运营商以设定各频道编号？"));
  card->addSubview(body);

  alertPopup_ = ui::make<ui::JSPopupView>();
  alertPopup_->setCustomTitle(platform::localized("Select"));
  alertPopup_->setCustomView(card);
  alertPopup_->setButtonTitles(
      std::vector<std::string>{platform::localized("自设编号"), platform::localized("设定运营商")});
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The index follows the order of the button titles: 0 is the number typed by hand, 1 the
  // operator. The prompt is dismissed before anything else, so it closes even if the controller is
  // gone and does not lie over the next screen or dialog.
  alertPopup_->setBtnClickedHandler([weak](ui::JSPopupView& popup, long index) {
    popup.dismiss();
    auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock());
    if (!self) return;
    if (index == 1) {
      if (auto* navigation = self->navigationController())
        navigation->push(ui::Storyboard::make("LocationOperatorViewController"), true);
    } else if (index == 0) {
      self->showConfigView();
    }
  });
  alertPopup_->show();
}

// Builds the dialog anew on each call and replaces the control members, so these refer to the
// latest dialog. The box, the stepper and the two buttons work together through Source and the
// handlers set here.
void StationCollectionViewController::showConfigView() {
  const bool pad = platform::deviceProfile().isPad();
  const double width = cardWidth();
  const double height = width * (pad ? 0.4 : 0.7);
  auto card = ui::make<ui::View>(ui::Rect(0, 0, width, height));
  card->setBackgroundColor(ui::Color::whiteColor());

  auto heading = std::make_shared<ui::Label>(ui::Rect(0, 0, width, 40));
  heading->setTextAlignment(ui::TextAlignment::Center);
  heading->setFont(ui::Font::boldSystem(17));
  heading->setText(platform::localized("频道编号设置"));
  card->addSubview(heading);

  const double barHeight = height / 4;
  auto bar = ui::make<ui::View>(ui::Rect(width * 0.05, 40, width * 0.9, barHeight));
  bar->setBackgroundColor(ui::Color::fromWhite(0.9));
  channelIcon_ = std::make_shared<ui::ImageView>(ui::Rect(8, barHeight * 0.15, barHeight * 1.05, barHeight * 0.7));
  channelIcon_->setContentMode(ui::ContentMode::ScaleAspectFit);
  bar->addSubview(channelIcon_);
  channelLabel_ = std::make_shared<ui::Label>(
      ui::Rect(16 + barHeight * 1.05, 0, std::max(0.0, width * 0.9 - 24 - barHeight * 1.05), barHeight));
  channelLabel_->setFont(ui::Font::system(16));
  bar->addSubview(channelLabel_);
  card->addSubview(bar);

  const double hintTop = 44 + barHeight;
  const double rowHeight = 30;
  // The number row sits 8 above the card's end, but at least 20 below the top of the hint. A phone
  // card of 260 by 182 has a bar of 45.5, so the hint starts at 89.5 and the row at max(109.5,
  // 144) = 144.
  const double rowTop = std::max(hintTop + 20, height - rowHeight - 8);
  auto hint = std::make_shared<ui::Label>(ui::Rect(10, hintTop, width - 20, std::max(20.0, rowTop - hintTop - 4)));
  hint->setNumberOfLines(0);
  hint->setFont(ui::Font::system(13));
  hint->setTextColor(ui::Color::darkGrayColor());
  hint->setText(platform::localized("请在找到正确的频道后将频道号填入蓝色输入框中"));
  card->addSubview(hint);

  auto numberLabel = std::make_shared<ui::Label>(ui::Rect(10, rowTop, 40, rowHeight));
  numberLabel->setText(platform::localized("编号"));
  card->addSubview(numberLabel);
  const double stepperLeft = width - ui::Stepper::kWidth - 10;
  // source_ outlives the dialog, so the flag of an earlier one has to be cleared; otherwise an
  // untouched box would pass for one that was typed into.
  source_->typedIntoBox = false;
  numField_ = ui::make<ui::TextField>(ui::Rect(54, rowTop, std::max(40.0, stepperLeft - 64), rowHeight));
  numField_->setBorderWidth(1);
  numField_->setBorderColor(ui::Color::fromRGB255(145, 211, 241));
  numField_->setTextAlignment(ui::TextAlignment::Center);
  numField_->setPlaceholder("1");
  // The keyboard type only chooses the keys on offer; the rule of digits only is kept by
  // shouldChangeCharacters.
  numField_->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
  numField_->setReturnKeyType(ui::TextField::ReturnKey::Done);
  numField_->setDelegate(source_);
  card->addSubview(numField_);
  stepper_ = ui::make<ui::Stepper>(ui::Rect(stepperLeft, rowTop + (rowHeight - ui::Stepper::kHeight) / 2,
                                            ui::Stepper::kWidth, ui::Stepper::kHeight));
  stepper_->setMinimumValue(1);
  stepper_->setMaximumValue(999);
  stepper_->setStepValue(1);
  // The stepper starts at 1 while the box is empty and shows 1 as its placeholder, so a first
  // press on plus writes 2. As it wraps, a first press on minus writes 999.
  stepper_->setValue(1);
  stepper_->setWraps(true);
  stepper_->setContinuous(true);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // A press ends the typing first: the box's number (kept within 1 to 999)
  // becomes the stepper's, and the step starts from what was typed.
  stepper_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock());
    if (self && self->numField_ && self->numField_->isFirstResponder()) self->numField_->resignFirstResponder();
  });
  // Runs after the TouchDown handler above: with 57 typed, that one moves 57 into the stepper,
  // plus makes it 58, and stepperChanged writes 58 into the box.
  stepper_->addTarget(ui::control_event::ValueChanged, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock())) self->stepperChanged();
  });
  card->addSubview(stepper_);
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock());
    if (self && self->numField_) self->numField_->resignFirstResponder();
  });
  // Lets the touch go on to the control beneath, so the recognizer does not take presses meant for
  // the stepper or the box.
  tap->setCancelsTouchesInView(false);
  card->addGestureRecognizer(tap);

  // Only possible once the icon and label exist, as setChannelInfo writes to both without testing
  // them.
  if (currIndexPath_) setChannelInfo(*currIndexPath_);

  configPopup_ = ui::make<ui::JSPopupView>();
  configPopup_->setCustomTitle(std::nullopt);
  configPopup_->setCustomView(card);
  configPopup_->setButtonTitles(std::vector<std::string>{platform::localized("取消"), platform::localized("完成")});
  configPopup_->setBtnClickedHandler([weak](ui::JSPopupView& popup, long index) {
    auto self = std::dynamic_pointer_cast<StationCollectionViewController>(weak.lock());
    // Must precede configFinishedAction, which reads the box: ending the editing is what brings a
    // typed number into range. Cancel, index 0, takes the same path but stores nothing.
    if (self && self->numField_) self->numField_->resignFirstResponder();
    popup.dismiss();
    if (self && index == 1) self->configFinishedAction();
  });
  configPopup_->show();
  // The number takes typing as the dialog comes up.
  numField_->takeFocusAsTapped();
}

void StationCollectionViewController::setChannelInfo(ui::IndexPath indexPath) {
  auto forecast = forecastAt(indexPath);
  auto store = MVDataManager::sharedManager();
  auto channel = forecast && store ? store->getChannel(forecast->_channel_id) : nullptr;
  // A programme no longer at that position, a missing store and an unknown channel all end here,
  // with the bar left blank.
  if (!channel) {
    channelIcon_->setImage(ui::Image());
    channelLabel_->setText(std::string());
    return;
  }
  if (channel->_logo_url && !channel->_logo_url->empty()) {
    ui::WebImageCache::shared().setImage(channelIcon_, *channel->_logo_url, ui::Image());
  } else {
    channelIcon_->setImage(ui::Image());
  }
  channelLabel_->setText(channel->localeName());
}

void StationCollectionViewController::stepperChanged() {
  if (!numField_ || !stepper_) return;
  char text[32];
  // "%.f" prints the double without decimals, so 58.0 becomes "58".
  std::snprintf(text, sizeof text, "%.f", stepper_->value());
  numField_->setText(text);
}

// Stores the number for the tapped programme's channel under the current remote. Without a store,
// remote, programme or channel it returns with nothing written. It does not switch the channel
// itself; the next tap on a programme does that through selectItem.
void StationCollectionViewController::configFinishedAction() {
  auto store = MVDataManager::sharedManager();
  if (!store || !currIndexPath_) return;
  auto remote = store->curRemote();
  auto forecast = forecastAt(*currIndexPath_);
  if (!remote || !forecast) return;
  auto channel = store->getChannel(forecast->_channel_id);
  if (!channel) return;
  const std::optional<std::string> remoteId = remote->getId();
  auto number = std::make_shared<MVChannelNum>();
  number->_channel_id = channel->_id;
  number->_num = numField_ ? StationForecasts::numberOfText(numField_->text()) : 0;
  number->_enable = false;
  bool stored = false;
  if (auto config = store->getUserProviderConfigByRemoteId(remoteId)) {
    std::shared_ptr<MVChannelNum> existing;
    for (const auto& entry : store->getChannelNums(config->_id)) {
      if (entry && entry->_channel_id == channel->_id) {
        existing = entry;
        break;
      }
    }
    // An entry whose number is below 1 is treated like no entry: with 0 on record the new number
    // is saved, with 12 it is updated.
    stored = !existing || existing->_num < 1 ? store->saveChannelNum(number, config->_id)
                                              : store->updateChannelNum(number, config->_id);
  } else {
    // The remote has no configuration yet, so one is made and stored together with its first
    // number.
    auto made = std::make_shared<MVRoomConfig>();
    made->_remote_id = remoteId;
    stored = store->saveUserProviderConfig(made, {number});
  }
  store->resetProviderConfig();
  // Success is silent; a failed write is told with the store's own text.
  if (!stored) ui::showToast(store->lastWriteFaultText(), view().get(), kToastSeconds);
}
