// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/KeyGroupLayout.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "remote/screens/RemoteImageNames.h"
#include "ui/kit/Font.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/Misuse.h"
#include "ui/widgets/MVExt_UIColor.h"

namespace remote {

namespace {

ui::Rect toRect(const UnitRect& r) { return ui::Rect(r.x, r.y, r.width, r.height); }

ui::Image imageNamed(const std::string& name) { return name.empty() ? ui::Image() : ui::Image::named(name); }

// The containers that set keys side by side in a pad ring (the arrows with
// OK, a pair on its band): the first and last of their tags.
constexpr int32_t kFirstRingTag = 2;
constexpr int32_t kLastRingTag = 11;
// A disabled key of a pad ring keeps its shape whole and greys out, its
// symbol close to its body: seen through, at the kit's disabled opacity,
// it would show the ring or the screen beneath and read as a hole.
constexpr double kDimmedKeyBrightness = 0.05;
constexpr double kDimmedKeyContrast = 0.45;
constexpr double kDimmedKeySaturation = 0;

ui::Image dimmedKey(const ui::Image& image) {
  return image.isNull() ? image : image.colorControls(kDimmedKeyBrightness, kDimmedKeyContrast, kDimmedKeySaturation);
}

// Both pop-ups take the same place over the host: (0.05 W, 0.05 W + 66,
// 0.9 W, 0.9 W + 10) with W the main screen's width.
ui::Rect popupFrame() {
  const double w = platform::deviceProfile().width;
  return ui::Rect(0.05 * w, 0.05 * w + 66, 0.9 * w, 0.9 * w + 10);
}


// A key title of the extended sheet: 15 points, shrinking on one line down
// to 0.6 of that.
constexpr double kSheetTitlePoints = 15;
constexpr double kSheetTitleSmallestScale = 0.6;
// The lines a key of the sheet gives its title where one line does not hold it.
constexpr int kSheetTitleLines = 2;

ui::Font smallestSheetTitleFont() { return ui::Font::system(kSheetTitlePoints * kSheetTitleSmallestScale); }

// The room the key gives its title: its bounds inside the title insets.
ui::Size titleRoom(const KeyButton& button) {
  const ui::EdgeInsets insets = button.titleEdgeInsets();
  return {button.bounds().width() - insets.left - insets.right, button.bounds().height() - insets.top - insets.bottom};
}

// What the label shows: its drawn lines, one under the other.
std::string shownText(const ui::Label& label) {
  std::string shown;
  for (const std::string& line : label.drawnLines()) shown += (shown.empty() ? "" : "\n") + line;
  return shown;
}

// Whether the label shows its text whole: the same characters, however its
// lines break it.
bool showsWhole(const ui::Label& label) {
  auto dense = [](std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
  };
  return dense(shownText(label)) == dense(label.text());
}

// A title too wide for one line of the key at its full size takes the
// largest size at which the key's lines hold it whole between words: one
// line, or two where they hold it at a larger size than one line does (two
// readable lines win over one tiny line). Where no size down to the
// smallest does, it takes the two lines at the largest size at which they
// hold it broken inside a word after a sign, else between two characters
// (a line ending between two letters ends in a hyphen), each line then
// ended by a line break of the title. A title that two
// lines at the smallest size do not hold stays on its one line, to be cut.
void breakTitleWhereItHasRoom(KeyButton& button) {
  ui::Label& label = *button.titleLabel();
  const std::string title = label.text();
  const ui::Font font = ui::Font::system(kSheetTitlePoints);
  const ui::Font smallest = smallestSheetTitleFont();
  const auto [width, height] = titleRoom(button);
  if (title.empty() || ui::textWidth(title, font) <= width) return;
  if (kSheetTitleLines * smallest.lineHeight() > height + 0.5) return;
  std::optional<ui::Font> sized =
      ui::fontForWordsInLines(title, font, smallest.pointSize, width, height, kSheetTitleLines);
  std::string shown = title;
  if (!sized) {
    const auto lines =
        ui::sizedLinesBreakingWords(title, font, smallest.pointSize, width, height, kSheetTitleLines);
    if (!lines) return;  // cut on its one line (cutTitlesApart)
    sized = lines->font;
    shown.clear();
    for (const std::string& line : lines->lines) shown += (shown.empty() ? "" : "\n") + line;
  }
  label.setAdjustsFontSizeToFitWidth(false);
  label.setNumberOfLines(kSheetTitleLines);
  label.setFont(*sized);
  if (shown != title) button.setTitle(shown);
  button.setNeedsLayout();
  button.layoutIfNeeded();
}

// The keys of a sheet whose titles a cut shows alike: title -> its buttons.
using AlikeGroup = std::map<std::string, std::vector<KeyButton*>>;

// The buttons of one sheet whose titles their labels cut at the tail are
// titled with another cut on one line at the smallest size, so that what
// says the key and tells it apart stays: its start and its end (a sign, a
// number), or else, for titles that cut so show alike (they share their
// start), as much of its end as fits. A title is cut in one place only: a
// "…" at both of its ends would leave neither what the key is nor the whole
// of what it does.
void cutTitlesApart(const std::vector<std::shared_ptr<KeyButton>>& buttons) {
  std::map<std::string, AlikeGroup> byShown;  // as the label shows it -> its group
  std::set<std::string> shownOnSheet;
  for (const auto& button : buttons) {
    const auto& label = *button->titleLabel();
    const std::string shown = shownText(label);
    if (shown.empty()) continue;
    shownOnSheet.insert(shown);
    if (!showsWhole(label)) byShown[shown][button->currentTitle()].push_back(button.get());
  }
  const ui::Font smallest = smallestSheetTitleFont();
  for (const auto& [shown, group] : byShown) {
    for (const bool endOnly : {false, true}) {
      // A cut serves when it shows each title of the group as no other key
      // of the sheet is shown.
      std::map<std::string, std::string> cutTitles;  // title -> as cut
      std::set<std::string> seen;
      bool apart = true;
      for (const auto& [title, same] : group) {
        const double width = titleRoom(*same.front()).width;
        const std::string cut =
            endOnly ? ui::truncateKeepingEnd(title, smallest, width, 0) : ui::truncateMiddle(title, smallest, width);
        apart = seen.insert(cut).second && !shownOnSheet.contains(cut);
        if (!apart) break;
        cutTitles[title] = cut;
      }
      if (!apart) continue;
      for (const auto& [title, same] : group) {
        shownOnSheet.insert(cutTitles[title]);
        for (KeyButton* button : same) {
          button->titleLabel()->setNumberOfLines(1);
          button->titleLabel()->setFont(smallest);
          button->setTitle(cutTitles[title]);
        }
      }
      break;
    }
  }
}

}  // namespace

KeyGroupLayout::KeyGroupLayout(const ui::ViewPtr& parentView)
    : layoutView_(parentView),
      planner_(parentView ? parentView->bounds().size.width : 0, parentView ? parentView->bounds().size.height : 0) {}

std::shared_ptr<KeyGroupLayout> KeyGroupLayout::initWithParentView(const ui::ViewPtr& parentView) {
  return std::make_shared<KeyGroupLayout>(parentView);
}

ui::Rect KeyGroupLayout::customKeyFrame() const { return toRect(planner_.customKeyFrame()); }

void KeyGroupLayout::showLayout(const std::shared_ptr<MVRemote>& remote) {
  if (!delegate()) {
    ui::reportMisuse("KeyGroupLayout::showLayout: the delegate must be set before the layout is built");
    return;
  }
  auto host = layoutView();
  // The grid's rows and columns follow the host's size when the layout is built.
  planner_ = KeyLayoutPlanner(host ? host->bounds().size.width : 0, host ? host->bounds().size.height : 0);
  planner_.setReservedTop(reservedTop_);
  planner_.showLayout(remote);
  extendedKeyButtons_.clear();
  keyButtons_.clear();
  if (!host) return;
  for (const ContainerSpec& spec : planner_.containers()) addContainer(*host, spec);
  if (editEnable_) hideCodelessContainers(true);
  updateExtendedKeysButton();
}

void KeyGroupLayout::updateExtendedKeysButton() {
  // Drawn disabled while its list is empty: a tap would open nothing. A key
  // dropped on it in edit mode still joins the list (the drop goes by its
  // place, not by the button), and the button is live again.
  const bool holdsKeys = !planner_.customKeyContainer()->empty();
  std::erase_if(extendedKeyButtons_, [](const std::weak_ptr<KeyButton>& b) { return b.expired(); });
  for (const auto& weak : extendedKeyButtons_)
    if (auto button = weak.lock()) button->setEnabled(holdsKeys && liveType(button->tag()));
}

void KeyGroupLayout::setLiveKeyTypes(std::optional<std::set<int32_t>> types) {
  liveKeyTypes_ = std::move(types);
  std::erase_if(keyButtons_, [](const auto& kept) { return kept.first.expired(); });
  for (const auto& [weak, own] : keyButtons_)
    if (auto button = weak.lock()) button->setEnabled(own && liveType(button->tag()));
  updateExtendedKeysButton();
}

void KeyGroupLayout::keepKeyButton(const KeyButtonPtr& button, bool own) {
  button->setEnabled(own && liveType(button->tag()));
  keyButtons_.emplace_back(button, own);
}

void KeyGroupLayout::setEditEnable(bool enable) {
  editEnable_ = enable;
  hideCodelessContainers(enable);
}

void KeyGroupLayout::hideCodelessContainers(bool hide) {
  auto host = layoutView();
  if (!host) return;
  for (const ui::ViewPtr& view : host->subviews()) {
    // Single keys (tag 1) and key groups (2 to 11); special keys stay.
    if (!dynamic_cast<LayoutContainerView*>(view.get()) || view->tag() < 1 || view->tag() > 11) continue;
    bool keyless = true;
    for (const ui::ViewPtr& sub : view->subviews())
      if (auto* button = dynamic_cast<KeyButton*>(sub.get()); button && !button->keyid().empty()) keyless = false;
    if (keyless) view->setHidden(hide);
  }
}

void KeyGroupLayout::addContainer(ui::View& host, const ContainerSpec& spec) {
  auto container = ui::make<LayoutContainerView>(toRect(planner_.unitsToPoints(spec.frame)));
  container->setTag(spec.tag);
  if (!spec.backgroundImage.empty()) {
    auto back = ui::make<ui::ImageView>(ui::Rect(0, 0, container->bounds().size.width, container->bounds().size.height));
    back->setImage(imageNamed(spec.backgroundImage));
    container->addSubview(back);
  }
  const bool ring = spec.tag >= kFirstRingTag && spec.tag <= kLastRingTag;
  for (const KeyButtonSpec& b : spec.buttons) container->addSubview(makeButton(b, ring));
  if (spec.draggable) {
    std::weak_ptr<KeyGroupLayout> weak = weak_from_this();
    container->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      auto self = weak.lock();
      auto delegate = self ? self->delegate() : nullptr;
      if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&g); pan && delegate) delegate->panKeyGroupMove(*pan);
    }));
  }
  host.addSubview(container);
}

KeyButtonPtr KeyGroupLayout::makeButton(const KeyButtonSpec& spec, bool inRing) {
  auto button = ui::make<KeyButton>(toRect(planner_.unitsToPoints(spec.frame)));
  button->setTag(spec.keyType);
  button->setKeyid(spec.keyId.value_or(std::string()));
  // The favourites key opens the favourites, whatever the keys send now;
  // the extended keys' button follows its list (updateExtendedKeysButton).
  if (spec.action == KeyAction::Favorites || spec.action == KeyAction::ExtendedKeys)
    button->setEnabled(spec.enabled);
  else
    keepKeyButton(button, spec.enabled);
  const ui::Image image = imageNamed(spec.imageName);
  const ui::Image pressed = spec.pressedFiltered ? highlightedImage(image) : imageNamed(spec.pressedImageName);
  if (spec.imageIsBackground) {
    button->setBackgroundImage(image);
    if (!pressed.isNull()) button->setBackgroundImage(pressed, ui::control_state::Highlighted);
    if (inRing) button->setBackgroundImage(dimmedKey(image), ui::control_state::Disabled);
  } else {
    button->setImage(image);
    if (!pressed.isNull()) button->setImage(pressed, ui::control_state::Highlighted);
    if (inRing) button->setImage(dimmedKey(image), ui::control_state::Disabled);
  }
  button->setKeyTitle(spec.title);
  if (spec.action == KeyAction::ExtendedKeys) extendedKeyButtons_.push_back(button);
  if (spec.titleInsetLeft != 0 || spec.titleInsetRight != 0)
    button->setTitleEdgeInsets({0, spec.titleInsetLeft, 0, spec.titleInsetRight});
  wire(*button, spec.action, spec.volumeTouches);
  return button;
}

void KeyGroupLayout::wire(KeyButton& button, KeyAction action, bool volumeTouches) {
  std::weak_ptr<KeyGroupLayout> weak = weak_from_this();
  button.addTarget(ui::control_event::TouchUpInside, [weak, action](ui::Control& control) {
    auto self = weak.lock();
    auto* key = dynamic_cast<KeyButton*>(&control);
    if (!self || !key) return;
    switch (action) {
      case KeyAction::SendKey:
        self->onKeyClicked(*key);
        break;
      case KeyAction::NumberPad:
        self->btnNumberClicked(*key);
        break;
      case KeyAction::ExtendedKeys:
        self->btnMoreClicked(*key);
        break;
      case KeyAction::Favorites:
        if (auto delegate = self->delegate()) delegate->btnFavorites(*key);
        break;
    }
  });
  if (!volumeTouches) return;
  auto toDelegate = [weak](void (KeyGroupLayoutDelegate::*call)(KeyButton&)) {
    return [weak, call](ui::Control& control) {
      auto self = weak.lock();
      auto delegate = self ? self->delegate() : nullptr;
      if (auto* key = dynamic_cast<KeyButton*>(&control); key && delegate) ((*delegate).*call)(*key);
    };
  };
  button.addTarget(ui::control_event::TouchDown, toDelegate(&KeyGroupLayoutDelegate::volumeTouchBegin));
  button.addTarget(ui::control_event::TouchUpInside | ui::control_event::TouchUpOutside | ui::control_event::TouchCancel,
                   toDelegate(&KeyGroupLayoutDelegate::volumeTouchEnd));
}

bool KeyGroupLayout::saveLayout() {
  auto host = layoutView();
  std::vector<PlacedContainer> placed;
  if (host) {
    for (const ui::ViewPtr& view : host->subviews()) {
      PlacedContainer c;
      c.tag = view->tag();
      c.x = view->frame().origin.x;
      c.y = view->frame().origin.y;
      for (const ui::ViewPtr& sub : view->subviews())
        if (auto* button = dynamic_cast<KeyButton*>(sub.get())) c.keyIds.push_back(button->keyidOrNone());
      placed.push_back(std::move(c));
    }
  }
  return planner_.saveLayout(placed);
}

void KeyGroupLayout::dismissPopupView() {
  if (popupViewNums_) popupViewNums_->dismiss();
  if (popupViewCustoms_) popupViewCustoms_->dismiss();
}

void KeyGroupLayout::onKeyClicked(KeyButton& button) {
  auto key = planner_.keyForButton(button.tag(), button.keyidOrNone());
  auto delegate = this->delegate();
  if (key && delegate) delegate->onRequestSendKeySignal(key);
}

void KeyGroupLayout::onKeyClickedInContainer(KeyButton& button) {
  if (!editEnable_) {
    onKeyClicked(button);
    return;
  }
  MovedOut moved = planner_.moveOutOfExtendedKeys(button.keyidOrNone());
  if (auto host = layoutView())
    for (const ContainerSpec& spec : moved.containers) addContainer(*host, spec);
  if (auto delegate = this->delegate())
    for (const auto& key : moved.keys) delegate->onKeyMovedOutFromMore(key);
  if (popupViewCustoms_) popupViewCustoms_->dismiss();
  updateExtendedKeysButton();
}

std::shared_ptr<ui::PopupView> KeyGroupLayout::openPopup(const std::string& titleKey, std::vector<ui::ViewPtr> content) {
  auto delegate = this->delegate();
  auto* nav = delegate ? delegate->navigationController() : nullptr;
  if (!nav) return nullptr;
  auto popup = std::make_shared<ui::PopupView>();
  popup->show(nav->view().get(), popupFrame(), platform::localized(titleKey), std::move(content));
  return popup;
}

void KeyGroupLayout::btnNumberClicked(KeyButton& /*button*/) {
  std::vector<ui::ViewPtr> content;
  for (const PopupButtonSpec& spec : planner_.numberPadButtons()) {
    auto button = ui::make<KeyButton>(ui::Rect(0, 0, spec.width, spec.height));
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    button->setTag(spec.keyType);
    button->setImage(imageNamed(spec.imageName));
    button->setKeyid(spec.keyId.value_or(std::string()));
    keepKeyButton(button, spec.enabled);
    wire(*button, KeyAction::SendKey, false);
    content.push_back(button);
  }
  if (auto popup = openPopup(platform::textKey("Number key"), std::move(content))) popupViewNums_ = popup;
}

std::vector<std::shared_ptr<KeyButton>> KeyGroupLayout::extendedKeySheetButtons(
    const std::vector<PopupButtonSpec>& specs) {
  std::vector<std::shared_ptr<KeyButton>> buttons;
  for (const PopupButtonSpec& spec : specs) {
    auto button = ui::make<KeyButton>(ui::Rect(0, 0, spec.width, spec.height));
    button->setTag(spec.keyType);
    button->setKeyid(spec.keyId.value_or(std::string()));
    button->setTitle(spec.title);
    button->setTitleColor(MVExt_UIColor::colorWithRGB(0x2871FF));
    auto label = button->titleLabel();
    label->setFont(ui::Font::system(kSheetTitlePoints));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kSheetTitleSmallestScale);
    label->setCutsAtTailByDesign(true);
    button->setBackgroundImage(ui::Image::named(images::kExtendedKey));
    button->setTitleEdgeInsets({4, 6, 4, 6});
    button->layoutIfNeeded();
    breakTitleWhereItHasRoom(*button);
    buttons.push_back(std::move(button));
  }
  // Two keys whose titles the cut would show alike keep their ends.
  cutTitlesApart(buttons);
  return buttons;
}

void KeyGroupLayout::btnMoreClicked(KeyButton& /*button*/) {
  if (planner_.customKeyContainer()->empty()) return;
  std::weak_ptr<KeyGroupLayout> weak = weak_from_this();
  std::vector<ui::ViewPtr> content;
  for (const auto& button : extendedKeySheetButtons(planner_.extendedKeyButtons())) {
    button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
      auto self = weak.lock();
      if (auto* key = dynamic_cast<KeyButton*>(&control); self && key) self->onKeyClickedInContainer(*key);
    });
    content.push_back(button);
  }
  if (auto popup = openPopup(platform::textKey("Extended key"), std::move(content))) popupViewCustoms_ = popup;
}

ui::Image KeyGroupLayout::highlightedImage(const ui::Image& image) {
  if (image.isNull()) return image;
  return image.colorControls(1.0, 3.25, 1.5);
}

}  // namespace remote
