// SPDX-License-Identifier: GPL-3.0-or-later
// What every socket page must show in any language, for the tests that walk
// the pages: no texts drawn over each other, none cut where its room holds
// it, none smaller than text is read at, and the bar's title whole beside
// its buttons; and the two phone widths the pages are walked at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qt/ShownTexts.h"
#include "ui/kit/Font.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Window.h"

namespace socket_pages_text_test {

using testing_support::cutTexts;
using testing_support::overlappingTexts;
using testing_support::unreadableTexts;

struct Width {
  double width;
  double height;
};
inline const std::vector<Width> kWidths = {{375, 667}, {320, 568}};

// What every page must show, checked on the window as it stands. `allowedCut`
// is a text the page may cut because its room cannot hold it (a remote's
// long name), checked by the caller.
inline void expectReadable(ui::Window& window, ui::NavigationController& nav, const std::string& allowedCut = {}) {
  EXPECT_EQ(overlappingTexts(window), std::vector<std::string>{});
  auto cut = cutTexts(window);
  std::erase(cut, allowedCut);
  EXPECT_EQ(cut, std::vector<std::string>{});
  EXPECT_EQ(unreadableTexts(window), std::vector<std::string>{});
  // The bar's title keeps its own size and shows whole beside the bar's
  // buttons, however long their texts, while it is shorter than two fifths
  // of the bar.
  auto bar = nav.navigationBar();
  ASSERT_TRUE(bar);
  const auto& title = *bar->titleLabel();
  if (!bar->isHidden() && !title.isHidden() && !title.text().empty() &&
      ui::textWidth(title.text(), bar->titleFont()) <= bar->bounds().width() * 0.4) {
    EXPECT_EQ(title.fittedFont().pointSize, bar->titleFont().pointSize) << title.text();
    EXPECT_EQ(title.drawnLines(), std::vector<std::string>{title.text()});
  }
}

}  // namespace socket_pages_text_test
