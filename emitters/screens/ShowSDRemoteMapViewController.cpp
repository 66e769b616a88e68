// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/ShowSDRemoteMapViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "emitters/StdRemoteImageNames.h"
#include "emitters/screens/StdRemoteImage.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Control.h"
#include "ui/kit/Font.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Painter.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Turns a compact remote into a tappable picture, and the user's placements back into a compact
// remote. showLiteRemote fills the location map and the list of unplaced keys. makeDrawing makes a
// display list in grid units from that map and records the tap areas of free keys; render paints
// the list in points. A tap fixes the location, the picker fixes the key, and applyPickerChoice
// rebuilds the map from the remote plus the choices so far, then redraws. setRemote has to come
// before showLiteRemote, because the unplaced keys are read from the remote.
ui::Point toUi(KeyMapDrawing::Point p, double unit) { return {p.x * unit, p.y * unit}; }
ui::Rect toUi(const KeyMapDrawing::Rect& r, double unit) {
  return {r.x * unit, r.y * unit, r.width * unit, r.height * unit};
}

// Digits are measured and painted in this font. placeLabelText starts from it too, but may shrink
// its own copy for a single label.
ui::Font labelFont() { return ui::Font::system(KeyMapDrawing::kLabelFontSize); }

// The outline as one path, in points.
ui::Path outlinePath(const KeyMapDrawing::StrokeOutline& outline, double unit) {
  ui::Path path;
  if (!outline.body.empty()) {
    path.moveTo(toUi(outline.body.front(), unit));
    for (size_t i = 1; i < outline.body.size(); ++i) path.lineTo(toUi(outline.body[i], unit));
    path.close();
  }
  // Each circle starts at its angle-0 point, (c.x + r, c.y), so no stray line joins it to the
  // shape drawn before it.
  for (const auto& circle : outline.circles) {
    const ui::Point c = toUi(circle.center, unit);
    const double r = circle.radius * unit;
    path.moveTo({c.x + r, c.y});
    // The sweep ends 1e-9 short of a full turn so that the start and end angles stay distinct; an
    // arc whose two ends share one angle can be taken as empty. close() joins the tiny gap.
    path.addArc(c, r, 0, 2 * std::numbers::pi - 1e-9, true);
    path.close();
  }
  // Rocker elements are replayed in their stored order. Points and radii are scaled from grid
  // units to points, while angles are passed through as they are.
  for (const auto& rocker : outline.rockers) {
    for (const auto& e : rocker) {
      switch (e.kind) {
        case KeyMapDrawing::PathElement::Move:
          path.moveTo(toUi(e.point, unit));
          break;
        case KeyMapDrawing::PathElement::Line:
          path.lineTo(toUi(e.point, unit));
          break;
        case KeyMapDrawing::PathElement::Arc:
          path.addArc(toUi(e.center, unit), e.radius * unit, e.startAngle, e.endAngle, e.clockwise);
          break;
        case KeyMapDrawing::PathElement::Close:
          path.close();
          break;
      }
    }
  }
  return path;
}

// A label with its leader line; the text stands by its direction from the
// text point (any other direction: the line alone).
void drawLabel(ui::Painter& p, const KeyMapDrawing::Label& label, double unit, double width) {
  const ui::Point from = toUi(label.textPoint, unit);
  const ui::Point to = toUi(label.lineEnd, unit);
  ui::Path line;
  line.moveTo(from);
  // The leader bends at passPoint when there is one; otherwise it runs straight from the text to
  // the line end.
  if (label.passPoint) line.lineTo(toUi(*label.passPoint, unit));
  line.lineTo(to);
  p.strokePath(line, ui::Color::blackColor(), KeyMapDrawing::kLeaderWidth);
  const auto text = ShowSDRemoteMapViewController::placeLabelText(label, unit, width);
  // This must round exactly as placeLabelText does when it computes the box height, or the lines
  // would drift out of the box. A line height of 11.3 gives 12, so three lines fill a box of 36.
  const double lineHeight = std::ceil(text.font.lineHeight());
  double y = text.box.y();
  for (const auto& words : text.lines) {
    p.drawText(words, ui::Rect(text.box.x(), y, text.box.width(), lineHeight), text.font, ui::Color::blackColor(),
               text.alignment, 1);
    y += lineHeight;
  }
}

}  // namespace

// ---------------------------------------------------------------- the picker

// The data source and delegate of the bottom-sheet picker of unplaced keys;
// it lives as long as the screen.
class ShowSDRemoteMapViewController::PickerSource : public ui::HQActionSheetCustomPickerDelegate {
 public:
  explicit PickerSource(ShowSDRemoteMapViewController& owner) : owner_(owner) {}

  int numberOfComponents(ui::PickerView&) override { return 1; }
  // Row numbers are indexes into missKeys_, read at call time. applyPickerChoice relies on this
  // when it turns selectIndex_ into a key.
  int numberOfRows(ui::PickerView&, int) override { return static_cast<int>(owner_.missKeys_.size()); }
  double rowHeightForComponent(ui::PickerView&, int) override { return kPickerRowHeight; }

  ui::ViewPtr viewForRow(ui::PickerView&, int row, int, ui::ViewPtr reusing) override {
    // A row outside the list yields no view, since the lookup below would read past the end of the
    // vector.
    if (row < 0 || static_cast<size_t>(row) >= owner_.missKeys_.size()) return nullptr;
    // The list does not change while the picker shows it.
    if (reusing) return reusing;
    const auto& key = owner_.missKeys_[static_cast<size_t>(row)];
    const double w = platform::deviceProfile().width;
    auto container = ui::make<ui::View>(ui::Rect(0, 0, w, kPickerRowHeight));

    // The icon ends at 30% of the width and the name starts at 40%. On a 375-point screen the icon
    // spans 70.5 to 112.5 and the name starts at 150.
    auto button = ui::make<ui::Button>(ui::Rect(0.3 * w - 42, 0, 42, 42), ui::Button::Type::Custom);
    auto store = MVDataManager::sharedManager();
    const int32_t keyType = key ? key->_keyType : 0;
    button->setBackgroundImage(ui::Image::named(store ? store->getKeyImage(keyType) : std::string()));
    // The button serves only as a picture. With interaction off it does not take touches meant for
    // the wheel.
    button->setUserInteractionEnabled(false);
    container->addSubview(button);

    auto label = ui::make<ui::Label>(ui::Rect(0.4 * w, 0, 0.6 * w, kPickerRowHeight));
    const std::string name = owner_.keyNames_.nameOf(key);
    label->setText(name);
    label->setAdjustsFontSizeToFitWidth(true);
    // The minimum is a ratio of the label's own size, so the name never shrinks below 9 points: at
    // 18 points the factor is 0.5.
    label->setMinimumScaleFactor(9 / label->font().pointSize);
    label->setCutsAtTailByDesign(true);
    container->addSubview(label);

    // Custom keys also carry their name on the button face, at 12 points and shrinking to two
    // thirds of that, 8 points, at the least.
    if (key && key->isCustomKey()) {
      button->setTitle(name);
      button->setTitleColor(ui::Color::blackColor());
      button->titleLabel()->setFont(ui::Font::system(12));
      button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
      button->titleLabel()->setMinimumScaleFactor(2.0 / 3.0);
      button->titleLabel()->setHasWrittenMinimum(true);
      button->titleLabel()->setCutsAtTailByDesign(true);
    }
    return container;
  }

  // Turning the wheel only notes the row. Nothing is placed until the picker reports success.
  void didSelectRow(ui::PickerView&, int row, int) override { owner_.selectIndex_ = row; }
  void configurePickerView(ui::PickerView& wheel) override { wheel.setShowsSelectionIndicator(false); }
  void actionSheetPickerDidSucceed(ui::HQActionSheetCustomPicker&, const ui::ViewPtr&) override {
    owner_.applyPickerChoice();
  }
  // Cancel leaves selectIndex_ and keyLocation_ as they are; the next tap that opens the picker
  // writes both again.
  void actionSheetPickerDidCancel(ui::HQActionSheetCustomPicker&, const ui::ViewPtr&) override {}

 private:
  ShowSDRemoteMapViewController& owner_;
};

// ---------------------------------------------------------------- the screen

ShowSDRemoteMapViewController::ShowSDRemoteMapViewController() {
  pickerSource_ = std::make_shared<PickerSource>(*this);
}

ShowSDRemoteMapViewController::~ShowSDRemoteMapViewController() = default;

void ShowSDRemoteMapViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void ShowSDRemoteMapViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  cols_ = KeyMapDrawing::kCols;
  rows_ = KeyMapDrawing::kRows;
  // One grid unit in points, chosen so that the columns fill the device width. With 25 columns,
  // for instance, a 375-point screen would give a unit of 15.
  unit_ = platform::deviceProfile().width / cols_;
  // makeDrawing hands these 18 distinct numbers to KeyMapDrawing unchanged and in this order. The
  // list is empty until this line has run, so a drawing made before the screen loads gets none of
  // them.
  allKeyPos_ = {4, 12, 10, 11, 9, 2, 18, 5, 13, 21, 6, 7, 14, 15, 22, 23, 16, 24};
  missKeyPoints_.clear();

  scrollView_ = ui::make<ui::ScrollView>(view()->bounds());
  scrollView_->setIdentifier("keyMapScroll");
  view()->addSubview(scrollView_);

  imageView_ = ui::make<ui::ImageView>(ui::Rect(0, 0, scrollView_->bounds().width(), unit_ * rows_));
  imageView_->setIdentifier("keyMapImage");
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  // The tap recognizer added below depends on this view accepting touches.
  imageView_->setUserInteractionEnabled(true);
  // The screen owns the recognizer and the bar button, so their handlers hold it weakly. A strong
  // pointer would form a cycle and the screen would never be freed.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto self = std::dynamic_pointer_cast<ShowSDRemoteMapViewController>(weak.lock())) self->selectKeyAction(g);
  });
  imageView_->addGestureRecognizer(tap_);
  scrollView_->addSubview(imageView_);
  scrollView_->setContentSize({scrollView_->bounds().width(), unit_ * rows_});

  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<ShowSDRemoteMapViewController>(weak.lock())) self->doneHandler();
      }));
  setTitle(platform::localized("Key mapping"));
}

void ShowSDRemoteMapViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // Layout may run before viewDidLoad has made the subviews; there is nothing to place then.
  if (!scrollView_ || !isViewLoaded()) return;
  // The picture is as wide as the scroll view and `rows` units tall.
  scrollView_->setFrame(view()->bounds());
  // The height comes from unit_, which was taken from the device width, so a change in the view's
  // width alone does not alter it.
  imageView_->setFrame(ui::Rect(0, 0, scrollView_->bounds().width(), unit_ * rows_));
  scrollView_->setContentSize({scrollView_->bounds().width(), unit_ * rows_});
}

void ShowSDRemoteMapViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The first picture is made here rather than in viewDidLoad. showLiteRemote does not redraw by
  // itself, so a compact remote set while the screen is hidden shows up at this point.
  redraw();
}

void ShowSDRemoteMapViewController::showLiteRemote(std::shared_ptr<MVLiteRemote> liteRemote) {
  // Cleared first, so that the early return for a missing remote leaves an empty list and not the
  // keys of an earlier one.
  missKeys_.clear();
  liteRemote_ = std::move(liteRemote);
  // Reads the member because the parameter has just been moved from.
  locationKeyMap_ = PindleKeyMapUtil::locationKeyMapFromLiteRemote(liteRemote_);
  machineType_ = liteRemote_ ? liteRemote_->type : 0;
  storeLocation_ = liteRemote_ ? liteRemote_->storeLoc : 0;

  // Keys are matched by type, not by identity. If the map shows only type 7 and the remote has
  // keys of types 7, 9 and 7, just the key of type 9 ends up in missKeys_.
  std::set<int32_t> shown;
  if (locationKeyMap_)
    for (const auto& [location, keyType] : *locationKeyMap_) shown.insert(keyType);
  keyNames_ = mvkeynames::RemoteKeyNames::of(remote_);
  if (!remote_) return;
  if (const auto keys = remote_->keys()) {
    for (const auto& key : *keys)
      if (key && !shown.count(key->_keyType)) missKeys_.push_back(key);
  }
}

KeyMapDrawing ShowSDRemoteMapViewController::makeDrawing() {
  // Lets a picture be made before the screen has loaded, when unit_ is still 0. cols_ already has
  // its value from the member initializer, so the division is sound.
  if (unit_ <= 0) unit_ = platform::deviceProfile().width / cols_;
  KeyMapDrawing::Input input;
  input.locationKeyMap = locationKeyMap_;
  input.machineType = machineType_;
  input.storeLocation = storeLocation_;
  input.allKeyPos = allKeyPos_;
  input.unit = unit_;
  const int32_t machine = machineType_;
  // The label callback below captures raw pointers to members. They stay valid only while this
  // screen lives and the optional keeps its map; the pointer is null as long as the user has
  // placed nothing.
  const PindleKeyMapUtil::CustomMap* custom = customKeyLocMap_ ? &*customKeyLocMap_ : nullptr;
  const mvkeynames::RemoteKeyNames* names = &keyNames_;
  input.labelText = [machine, custom, names](int32_t keyType, int32_t location) {
    return KeyMapDrawing::keyLabel(keyType, location, machine, custom, names);
  };
  KeyMapDrawing drawing(input);
  // A storage location of 0 becomes the machine type's default; tap areas
  // are added (or replaced), never removed.
  storeLocation_ = drawing.storeLocation();
  // An area recorded while its key was free stays after a key has been placed there. That is what
  // lets the user tap the same spot again and swap the key, a case applyPickerChoice handles.
  for (const auto& [location, rect] : drawing.missKeyPoints()) missKeyPoints_[location] = rect;
  return drawing;
}

ui::Image ShowSDRemoteMapViewController::generateImage() { return render(makeDrawing()); }

ShowSDRemoteMapViewController::LabelText ShowSDRemoteMapViewController::placeLabelText(
    const KeyMapDrawing::Label& label, double unit, double width) {
  constexpr double kEdge = 2;          // kept clear along the picture's sides
  // The smallest size text is read at.
  constexpr double kSmallestFont = ui::Label::kReadableSmallest;
  LabelText out;
  out.font = labelFont();
  // No lines are returned for an empty text, so drawLabel paints the leader line alone.
  if (label.text.empty()) return out;
  const ui::Point from = toUi(label.textPoint, unit);
  // The width left on the label's side. In a picture 375 wide with the text point at x = 100, a
  // left label gets 100 - 3 - 2 = 95, a right label 375 - 2 - 100 - 3 = 270, and a label above or
  // below 375 - 4 = 371.
  const double room = label.direction == KeyMapDrawing::kLeft    ? from.x - kTextGap - kEdge
                      : label.direction == KeyMapDrawing::kRight ? width - kEdge - from.x - kTextGap
                                                                 : width - 2 * kEdge;
  // Widths are rounded up so that a fraction of a point does not cut off the last letter.
  const auto widest = [&](const std::vector<std::string>& lines) {
    double w = 0;
    for (const auto& line : lines) w = std::max(w, std::ceil(ui::textWidth(line, out.font)));
    return w;
  };
  // Broken between words where the language lets a line end, at the
  // largest size that breaks no word inside; a word too wide even at the
  // smallest size is broken by the kit's one rule (a hyphen between letters).
  while (!ui::linesAtWords(label.text, out.font, room) && out.font.pointSize > kSmallestFont)
    out.font.pointSize = std::max(kSmallestFont, out.font.pointSize - 0.5);
  // room can be zero or negative when the text point lies within 5 points of the edge it faces;
  // the floor of 1 keeps the wrapping width positive.
  out.lines = ui::wrapText(label.text, out.font, std::max(1.0, room));
  // The box takes the width of the widest line, not of the room, so centring and clamping below
  // act on the real text.
  const double w = widest(out.lines);
  const double h = std::ceil(out.font.lineHeight()) * static_cast<double>(out.lines.size());
  double x = 0;
  double y = 0;
  switch (label.direction) {
    // The text ends kTextGap before the text point: at x = 100 with a width of 60 it starts at 37
    // and ends at 97. Half the height is taken off y to centre it on the leader.
    case KeyMapDrawing::kLeft:
      x = from.x - kTextGap - w, y = from.y - h / 2, out.alignment = ui::TextAlignment::Right;
      break;
    case KeyMapDrawing::kRight:
      x = from.x + kTextGap, y = from.y - h / 2, out.alignment = ui::TextAlignment::Left;
      break;
    case KeyMapDrawing::kAbove:
      x = from.x - w / 2, y = from.y - kTextGap - h;
      break;
    case KeyMapDrawing::kBelow:
      x = from.x - w / 2, y = from.y + kTextGap;
      break;
    default:
      out.lines.clear();
      return out;
  }
  // Pulls labels back inside the sides. In a picture 375 wide, a label below x = 360 that is 60
  // wide would start at 330 and is moved to 375 - 2 - 60 = 313. The inner max keeps the upper
  // bound from falling below the lower one, which std::clamp requires, when the text is wider than
  // the picture.
  x = std::clamp(x, kEdge, std::max(kEdge, width - kEdge - w));
  out.box = ui::Rect(x, y, w, h);
  return out;
}

ui::Image ShowSDRemoteMapViewController::render(const KeyMapDrawing& drawing) {
  const double unit = drawing.unit();
  return ui::Image::render({drawing.width(), drawing.height()}, 1, false, [&](ui::Painter& p) {
    // Operations are painted in list order, so a later one covers an earlier one where they
    // overlap.
    for (const auto& op : drawing.operations()) {
      if (const auto* fill = std::get_if<KeyMapDrawing::FillPolygon>(&op)) {
        // front() on an empty list is undefined, so a polygon without points is skipped.
        if (fill->points.empty()) continue;
        ui::Path path;
        path.moveTo(toUi(fill->points.front(), unit));
        for (size_t i = 1; i < fill->points.size(); ++i) path.lineTo(toUi(fill->points[i], unit));
        path.close();
        p.fillPath(path, ui::Color::rgba(fill->color.red, fill->color.green, fill->color.blue, fill->color.alpha));
      } else if (const auto* symbol = std::get_if<KeyMapDrawing::Symbol>(&op)) {
        ui::Image image;
        // Tinted symbols come from StdRemoteImage by type, the others by a name looked up for the
        // type. A type without a name leaves the image null, and nothing is drawn for it.
        if (symbol->tinted) {
          image = StdRemoteImage::imageWithType(symbol->type);
        } else if (const auto name = stdRemoteImageName(symbol->type)) {
          image = ui::Image::named(*name);
        }
        if (!image.isNull()) p.drawImage(image, toUi(symbol->rect, unit));
      } else if (const auto* outline = std::get_if<KeyMapDrawing::StrokeOutline>(&op)) {
        p.strokePath(outlinePath(*outline, unit), ui::Color::lightGrayColor(), outline->width);
      } else if (const auto* label = std::get_if<KeyMapDrawing::Label>(&op)) {
        drawLabel(p, *label, unit, drawing.width());
      } else if (const auto* digit = std::get_if<KeyMapDrawing::Digit>(&op)) {
        const ui::Font font = labelFont();
        const ui::Point c = toUi(digit->center, unit);
        const double w = std::ceil(ui::textWidth(digit->text, font));
        const double h = std::ceil(font.lineHeight());
        p.drawText(digit->text, ui::Rect(c.x - w / 2, c.y - h / 2, w, h), font, ui::Color::blueColor(),
                   ui::TextAlignment::Center, 1);
      } else if (const auto* cross = std::get_if<KeyMapDrawing::Cross>(&op)) {
        const ui::Point c = toUi(cross->center, unit);
        // The arm length is already in points and is not multiplied by unit, so crosses are the
        // same size on every screen while their centres scale.
        const double arm = KeyMapDrawing::kCrossArm;
        ui::Path path;
        path.moveTo({c.x - arm, c.y});
        path.lineTo({c.x + arm, c.y});
        path.moveTo({c.x, c.y - arm});
        path.lineTo({c.x, c.y + arm});
        p.strokePath(path, ui::Color::redColor(), KeyMapDrawing::kCrossWidth);
      }
    }
  });
}

void ShowSDRemoteMapViewController::redraw() {
  if (imageView_) imageView_->setImage(generateImage());
}

void ShowSDRemoteMapViewController::selectKeyAction(ui::GestureRecognizer& tap) {
  if (!imageView_) return;
  // The picture is rendered in points at scale 1, so a position in the view is used directly as a
  // position in the picture. This holds while the image view has the size of the picture.
  const ui::Point at = tap.locationInView(imageView_.get());
  const KeyMapDrawing::Point point{at.x, at.y};
  // The first area that contains the point wins. The map is ordered by location, so where areas
  // overlap the lowest location is taken.
  for (const auto& [location, rect] : missKeyPoints_) {
    if (!rect.contains(point)) continue;
    keyLocation_ = location;
    if (missKeys_.empty()) {
      ui::showToast(platform::localized("没有空余可映射的按键"), view().get(), 2);
      return;
    }
    // Must match the row preselected below. A user who presses OK without turning the wheel then
    // gets the first key, even if the wheel reports no selection.
    selectIndex_ = 0;
    ui::HQActionSheetCustomPicker::showPickerWithTitle(platform::localized("请选择按键"), pickerSource_,
                                                       std::vector<long>{0}, platform::localized("OK"),
                                                       platform::localized("Cancel"), view());
    return;
  }
}

void ShowSDRemoteMapViewController::applyPickerChoice() {
  // The list may have changed under the picker: a row outside it applies nothing.
  if (selectIndex_ < 0 || static_cast<size_t>(selectIndex_) >= missKeys_.size()) return;
  // The map comes into being with the first placement; until then makeLiteRemote receives an empty
  // optional.
  if (!customKeyLocMap_) customKeyLocMap_.emplace();
  // A copy of the pointer, not a reference: the push_back below may reallocate the vector.
  const auto chosen = missKeys_[static_cast<size_t>(selectIndex_)];
  // A key placed here earlier returns to the unplaced list, at its end so that selectIndex_ still
  // points at the chosen key. With [A, B] unplaced, C at this location and row 1 chosen, the list
  // becomes [A, B, C], the location takes B, and the erase leaves [A, C].
  if (auto it = customKeyLocMap_->find(keyLocation_); it != customKeyLocMap_->end() && it->second)
    missKeys_.push_back(it->second);
  (*customKeyLocMap_)[keyLocation_] = chosen;
  missKeys_.erase(missKeys_.begin() + static_cast<std::ptrdiff_t>(selectIndex_));
  // The map is derived afresh from the remote and all choices instead of being patched.
  // liteRemote_ is not touched and still holds what showLiteRemote was given.
  locationKeyMap_ = PindleKeyMapUtil::locationKeyMapFromLiteRemote(
      PindleKeyMapUtil::makeLiteRemote(remote_, customKeyLocMap_));
  redraw();
}

void ShowSDRemoteMapViewController::doneHandler() {
  // Popping the screen may release the last outside reference to it, so this one keeps the object
  // alive until the method ends.
  auto keep = shared_from_this();
  auto lite = PindleKeyMapUtil::makeLiteRemote(remote_, customKeyLocMap_);
  // The compact remote is built anew, so the location has to be set on it again. storeLocation_ is
  // the value makeDrawing resolved, not necessarily the one that was handed in.
  if (lite) lite->setStoreLoc(storeLocation_);
  // The delegate is told before the pop, while this screen is still on the stack, and may receive
  // null when the remote yields no compact remote.
  if (auto d = delegate_.lock()) d->keyReflectionFinished(lite);
  if (auto* navigation = navigationController()) navigation->pop(true);
}
