// SPDX-License-Identifier: GPL-3.0-or-later
// Controls (targets for events with the phone's bit values) and buttons.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace ui {

namespace control_event {
inline constexpr int TouchDown = 1 << 0;
inline constexpr int TouchDownRepeat = 1 << 1;
inline constexpr int TouchDragInside = 1 << 2;
inline constexpr int TouchDragOutside = 1 << 3;
inline constexpr int TouchDragEnter = 1 << 4;
inline constexpr int TouchDragExit = 1 << 5;
inline constexpr int TouchUpInside = 1 << 6;
inline constexpr int TouchUpOutside = 1 << 7;
inline constexpr int TouchCancel = 1 << 8;
inline constexpr int ValueChanged = 1 << 12;
inline constexpr int EditingDidBegin = 1 << 16;
inline constexpr int EditingChanged = 1 << 17;
inline constexpr int EditingDidEnd = 1 << 18;
inline constexpr int EditingDidEndOnExit = 1 << 19;
inline constexpr int AllTouchEvents = 0x00000FFF;
inline constexpr int AllEvents = 0xFFFFFFFF;
}  // namespace control_event

namespace control_state {
inline constexpr int Normal = 0;
inline constexpr int Highlighted = 1 << 0;
inline constexpr int Disabled = 1 << 1;
inline constexpr int Selected = 1 << 2;
}  // namespace control_state

class Control : public View {
 public:
  using Action = std::function<void(Control&)>;

  explicit Control(Rect frame = {});

  // Calls `action` for every event in `events`. Answers a number for
  // removeTarget.
  int addTarget(int events, Action action);
  void removeTarget(int id);
  void removeAllTargets();
  // Events that have at least one target.
  int allControlEvents() const;
  void sendActionsForControlEvents(int events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  // The state bits now: highlighted, disabled, selected.
  int state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return inside_; }

  bool wantsTouches() const override { return enabled_; }
  void touchBegan(Point p) override;
  void touchMoved(Point p) override;
  void touchEnded(Point p) override;
  void touchCancelled() override;

 protected:
  // How far outside its bounds a touch still counts as inside.
  static constexpr double kTrackingMargin = 70;
  virtual void stateChanged() { update(); }

 private:
  struct Target {
    int id;
    int events;
    Action action;
  };
  std::vector<Target> targets_;
  int nextTarget_ = 1;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool selected_ = false;
  bool tracking_ = false;
  bool inside_ = false;
};

class Button : public Control {
 public:
  enum class Type { Custom = 0, System = 1 };

  explicit Button(Rect frame = {}, Type type = Type::Custom);
  static std::shared_ptr<Button> withType(Type type);

  Type buttonType() const { return type_; }
  void setTitle(const std::string& title, int state = control_state::Normal);
  std::string titleForState(int state) const;
  void setTitleColor(const Color& color, int state = control_state::Normal);
  Color titleColorForState(int state) const;
  void setImage(const Image& image, int state = control_state::Normal);
  Image imageForState(int state) const;
  void setBackgroundImage(const Image& image, int state = control_state::Normal);
  Image backgroundImageForState(int state) const;

  // As shown in the current state.
  std::string currentTitle() const { return titleForState(state()); }
  Color currentTitleColor() const { return titleColorForState(state()); }
  Image currentImage() const { return imageForState(state()); }
  Image currentBackgroundImage() const { return backgroundImageForState(state()); }

  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& e);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& e);
  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& e);
  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool v) { adjustsImage_ = v; }
  // Whether a touch on a pixel of the shown image whose alpha is 0 passes to
  // what lies beneath. The pixel is the one drawn under the touch: of the
  // background image stretched over the bounds, else of the image where the
  // button draws it (a touch where it draws no image counts as transparent).
  // A button that shows no image takes touches on its whole frame. Off by
  // default.
  bool ignoresTransparentTouches() const { return ignoresTransparent_; }
  void setIgnoresTransparentTouches(bool v) { ignoresTransparent_ = v; }

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;
  bool pointInside(Point p) const override;

 protected:
  void stateChanged() override;

 private:
  // The frames of the image view and the title label in the current state.
  struct ContentFrames {
    Rect image, title;
  };
  ContentFrames contentFrames() const;
  template <class T>
  static T lookup(const std::map<int, T>& table, int state, const T& fallback);
  void refresh();

  Type type_;
  std::map<int, std::string> titles_;
  std::map<int, Color> titleColors_;
  std::map<int, Image> images_;
  std::map<int, Image> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets titleInsets_, imageInsets_, contentInsets_;
  bool adjustsImage_ = true;
  bool ignoresTransparent_ = false;
};

using ControlPtr = std::shared_ptr<Control>;
using ButtonPtr = std::shared_ptr<Button>;

}  // namespace ui
