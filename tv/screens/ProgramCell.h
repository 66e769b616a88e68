// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's programme cell ("Cell": the cover in its view of tag 100,
// the name in its label of tag 102, a white border) and what choosing a
// programme does, shared by the catalogue grid, the tag list and the video
// search.
#pragma once

#include <memory>
#include <string>

#include "tv/MVPPProgram.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

namespace ui {
class NavigationController;
}

class ProgramCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Cell";
  static constexpr int kCoverTag = 100;
  static constexpr int kNameTag = 102;

  explicit ProgramCell(ui::Rect frame = {}) : ui::CollectionViewCell(frame) {}
  void didMake() override;
  void showProgram(const MVPPProgram& program);
  std::shared_ptr<ui::ImageView> cover() const { return cover_; }
  std::shared_ptr<ui::Label> name() const { return name_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> cover_;
  std::shared_ptr<ui::Label> name_;
};

namespace catalogue {

// The box state alerts: status 3 "Vantelo尚未打开，请打开应用", status 2
// "盒子未连接"; true when one was shown.
bool alertForBoxStatus();
// A programme of fewer than two episodes plays on the box (the whole
// programme, or the video search's form); one with more opens its episodes
// ("tvlist" of the storyboard "TV").
enum class PlayForm { WholeProgramme, SearchResult };
void playOrOpen(const std::shared_ptr<MVPPProgram>& program, ui::NavigationController* navigation, PlayForm form);
// The integer value of `unum` (0 when absent or not a number).
int64_t episodeCount(const MVPPProgram& program);

}  // namespace catalogue
