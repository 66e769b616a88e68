// SPDX-License-Identifier: GPL-3.0-or-later
// The picture laid over a camera preview while a code is scanned: the view
// dimmed except for a clear window with a thin white frame and green corner
// marks, a scan line running down through the window again and again, and a
// hint under the window. It draws and animates only.
//
// The scan-line clock holds the overlay weakly, stops while the overlay is
// out of a window and runs again when it is back in one.
#pragma once

#include <memory>

#include "platform/Strings.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Timer.h"
#include "ui/kit/View.h"

class ZbarOverlayView : public ui::View {
 public:
  static constexpr double kTickSeconds = 0.02;
  static constexpr const char* kHint = platform::textKey("将二维码/条形码放入框内，即可自动扫描");

  explicit ZbarOverlayView(ui::Rect frame = {});
  ~ZbarOverlayView() override;

  // The clear scan window, in the overlay's coordinates; set before the
  // overlay is first laid out.
  ui::Rect transparentArea() const { return transparentArea_; }
  void setTransparentArea(const ui::Rect& area);

  // Moves the line on at once (resumes a paused clock).
  void startAnimation();
  // Stops the clock for good.
  void stopAnimation();
  // One tick of the scan line.
  void lineDrop();

  std::shared_ptr<ui::ImageView> imgLine() const { return imgLine_; }
  std::shared_ptr<ui::Label> labDesc() const { return labDesc_; }
  std::shared_ptr<ui::Timer> timer() const { return timer_; }
  double rectY() const { return rectY_; }
  double lineH() const { return lineH_; }

  void layoutSubviews() override;
  void draw(ui::Painter& painter, const ui::Rect& rect) override;
  void didMoveToWindow() override;

  // The drawing steps, in the order draw() calls them.
  void addScreenFillRect(ui::Painter& painter, const ui::Rect& rect);
  void addCenterClearRect(ui::Painter& painter, const ui::Rect& rect);
  void addWhiteRect(ui::Painter& painter, const ui::Rect& rect);
  void addCornerLineWithContext(ui::Painter& painter, const ui::Rect& rect);

 private:
  void addLine();
  void addDescView();
  // Pauses the clock out of a window and resumes it in one.
  void followWindow();

  ui::Rect transparentArea_;
  double rectY_ = 0;
  double lineH_ = 0;
  std::shared_ptr<ui::ImageView> imgLine_;
  std::shared_ptr<ui::Label> labDesc_;
  std::shared_ptr<ui::Timer> timer_;
  // The dimmed picture with its clear window, made again when the size or
  // the window changes.
  ui::Image layer_;
  ui::Size layerSize_;
  ui::Rect layerArea_;
};
