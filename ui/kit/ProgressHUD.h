// SPDX-License-Identifier: GPL-3.0-or-later
// The progress HUD: a centred dark panel over a view with a spinner, a view
// of the caller's or text only, a title line and a detail line. Hiding fades
// for 0.3 s, then the HUD is removed. Several HUDs in one view overlap.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/TextToast.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace ui {

class ActivityIndicator;

class ProgressHUD : public View {
 public:
  // CustomView: the custom view, at its own size, in place of the spinner.
  enum class Mode { Indeterminate = 0, Text = 1, CustomView = 2 };
  static constexpr double kMargin = 20;
  static constexpr double kCornerRadius = 10;
  static constexpr double kFadeDuration = 0.3;

  explicit ProgressHUD(Rect frame = {});

  static std::shared_ptr<ProgressHUD> showHUDAddedTo(View* view, bool animated);
  // Hides every HUD of `view`; answers whether there was one.
  static bool hideAllHUDsForView(View* view, bool animated);
  // Hides the spinners of `view`, not a message it is showing for its time.
  static void hideSpinnersForView(View* view, bool animated);
  static std::shared_ptr<ProgressHUD> HUDForView(View* view);  // the front-most
  static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(View* view);
  // Ends at once every toast (a text-only HUD) under `root` that was shown
  // before the user's latest act (Window::userActs): a question or notice the
  // act brought up is not read as answered by words said before it. A toast
  // said since (on the road that opens the dialog) stays and waits for the
  // dialog's answer; spinners stay. Answers how many were ended.
  static size_t endToastsUnder(View& root);

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);
  bool isHiding() const { return hiding_; }
  // A HUD that waits (a spinner or a view of its own) takes the clicks on
  // the view it covers until it hides, never the keys: a text input there
  // keeps the keyboard, and what is typed while the work runs goes into it
  // (a keyword typed while the first search is on its way). A toast takes
  // neither.

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  std::string labelText() const { return title_->text(); }  // the title line
  void setLabelText(const std::string& text);
  std::string detailsLabelText() const { return detail_->text(); }
  // What a text toast says: its title line, else its details.
  std::string shownText() const { return labelText().empty() ? detailsLabelText() : labelText(); }
  void setDetailsLabelText(const std::string& text);
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool v) { removeOnHide_ = v; }
  Color panelColor() const { return panelColor_; }
  // Where the panel is drawn, in the HUD's bounds.
  Rect panelRect() const { return panel_; }
  // The panel keeps clear of `rect` (the HUD's bounds): centred where that
  // covers none of it, else below it, else above it, where there is room.
  void keepClearOf(Rect rect);
  std::shared_ptr<Label> titleLabel() const { return title_; }
  std::shared_ptr<Label> detailLabel() const { return detail_; }
  std::shared_ptr<ActivityIndicator> indicator() const { return indicator_; }
  ViewPtr customView() const { return custom_; }
  // Replaces the custom view (shown in the CustomView mode only).
  void setCustomView(ViewPtr view);

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;
  // A toast taking its turn whose screen leaves the window follows the user
  // (toast_turns::leftWindow).
  void didMoveToWindow() override;

 protected:
  // Adds `hud` to `view`, lays it out and shows it.
  static void addTo(View* view, const std::shared_ptr<ProgressHUD>& hud, bool animated);

 private:
  void done();
  Mode mode_ = Mode::Indeterminate;
  // The user's acts counted when it was made (a toast waiting its turn
  // counts from when it was said) or shown.
  uint64_t actsWhenShown_ = 0;
  Color panelColor_ = Color::fromWhite(0, 0.8);
  std::shared_ptr<Label> title_;
  std::shared_ptr<Label> detail_;
  std::shared_ptr<ActivityIndicator> indicator_;
  ViewPtr custom_;
  Rect panel_;
  std::optional<Rect> keptClear_;
  bool hiding_ = false;
  bool removeOnHide_ = true;
  platform::CancelHandle delayed_;
};

using ProgressHUDPtr = std::shared_ptr<ProgressHUD>;

// Where a notice shown over `view` keeps clear of: the parts of it, shown,
// that keep notices clear (a code field and its button), together, in a view
// laid over its bounds; none when it has no such part.
std::optional<Rect> noticesKeepClearOf(const View& view);

// The text toast drawn as a text-only HUD in the given view (a ui::View*),
// the message in its title line, hidden with its fade after the given
// seconds; it keeps clear of the view's parts that keep notices clear.
// Without a view it uses the key window, and keeps clear of the text input
// being edited there (of the whole card it lies on, where that keeps notices
// clear: an alert's field and its buttons), so that a notice about what was
// typed never covers where it was typed.
class HudTextToast : public platform::TextToast {
 public:
  void show(const std::string& message, void* view, double seconds) override;
};

}  // namespace ui
