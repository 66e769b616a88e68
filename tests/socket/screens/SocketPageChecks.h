// SPDX-License-Identifier: GPL-3.0-or-later
// What every socket page must show in any language, for the tests that walk
// the pages: no texts drawn over each other, none cut where its room holds
// it, none smaller than text is read at, and the bar's title whole beside
// its buttons; and the two phone widths the pages are walked at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "support/BuiltDataSet.h"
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

// Each phone width, then every offered language in it: `atWidth` is given
// the width's profile to put in use on an empty window, then `inLanguage`
// runs with the language set and named in the failure trace. It stops at
// the first fatal failure.
inline void inEveryWidthAndLanguage(const std::function<void(const platform::DeviceProfile&)>& atWidth,
                                    const std::function<void(const std::string& language, int width)>& inLanguage) {
  for (const Width& size : kWidths) {
    auto profile = platform::DeviceProfile::phone();
    profile.width = size.width;
    profile.height = size.height;
    atWidth(profile);
    for (const std::string& language : testing_support::offeredLanguages()) {
      const int width = static_cast<int>(size.width);
      SCOPED_TRACE(language + " " + std::to_string(width));
      ASSERT_TRUE(platform::setLanguage(language));
      inLanguage(language, width);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The languages whose snapshots of the walked pages are kept for a person
// to look at.
inline bool snapshotKept(const std::string& language) {
  return language == "ru" || language == "pl" || language == "de";
}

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
