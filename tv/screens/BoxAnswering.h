// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the current set-top box answers, as the box remotes show it. A
// command from a remote that fails has the box asked for its version; a box
// that does not answer that either is taken as silent: both remotes draw
// their keys disabled as without a box, with one line saying that the box
// does not answer. The box is asked again when the remote is shown again or
// the user taps the dimmed remote; nothing asks in the background. A new
// current box is taken as answering.
#pragma once

#include <memory>

#include "tv/MVBoxService.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace box_answering {

inline constexpr const char* kSilentLine = "盒子没有应答，轻点遥控器重试";
// Posted whenever whether the current box answers changes.
inline constexpr const char* kChangedNotification = "boxAnsweringChanged";

// The current box is one that did not answer when it was last asked.
bool silent();
// A current box that is not silent: the keys are live.
bool keysLive();
// Asks the current box for its version; the answer (or none) decides
// silent() and is posted.
void ask();
// Asks again only a box found silent (the remote shown again).
void askIfSilent();
// The completion of a command sent from a remote: a failure asks the box.
MVBoxCompletion afterCommand();

// What a remote shows while the box is silent: the line, and a cover over
// the remote that asks again when tapped. Both are hidden otherwise.
class SilentView {
 public:
  // Adds the line and the cover, on top, to `root`.
  void addTo(ui::View& root);
  // The cover over `remote`, the line across `line`.
  void layout(ui::Rect remote, ui::Rect line);
  void show(bool silent);
  const std::shared_ptr<ui::Label>& line() const { return line_; }
  const std::shared_ptr<ui::Button>& cover() const { return cover_; }

 private:
  std::shared_ptr<ui::Label> line_;
  std::shared_ptr<ui::Button> cover_;
};

}  // namespace box_answering
