// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the keys of every layout template: no two keys of one pad
// are drawn alike, so that a user tells each key by its picture.
#include <fstream>
#include <map>
#include <set>

#include "irengine/MVLocalIrDbConstants.h"
#include "model/MVRemoteUtil.h"
#include "remote/PlannerFixture.h"

namespace planner_test {
namespace {

using remote::KeyLayoutPlanner;

// The drawing of each name of the shipped image manifest, as written after
// its "|".
std::map<std::string, std::string> manifestDrawings() {
  std::map<std::string, std::string> drawings;
  std::ifstream in(MORVEK_SOURCE_DIR "/resources/images/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos) continue;
    drawings[line.substr(0, line.find(' '))] = line.substr(bar + 3);
  }
  return drawings;
}

TEST_F(PlannerTest, NoTwoKeysOfATemplatesPadAreDrawnAlike) {
  const std::map<std::string, std::string> drawings = manifestDrawings();
  ASSERT_GT(drawings.size(), 100u);
  // Every template the application lays remotes out by.
  std::set<std::string> templates = {MVRemoteUtil::kTvTemplateId, MVRemoteUtil::kAirWithScreenTemplateId,
                                     MVRemoteUtil::kAirNoScreenTemplateId, MVRemoteUtil::kSlrTemplateId,
                                     MVRemoteUtil::kOtherTemplateId};
  for (const auto& type : ir::kIrDbMachineTypeTable) templates.insert(std::string(type.modelId));
  size_t pads = 0;
  for (const std::string& modelId : templates) {
    SCOPED_TRACE(modelId);
    const int32_t machineType = MVRemoteUtil::getMachineTypeByModelId(modelId);
    auto planner = plan(storeRemote("r-" + modelId, machineType, modelId, {}));
    ASSERT_TRUE(planner.useModelLayout());
    // The keys drawn on their own (a key group's pair of chevrons stands on
    // the group's labelled background), by their drawing.
    struct Drawn {
      int32_t keyType;
      bool inGroup;
    };
    std::map<std::string, std::vector<Drawn>> byDrawing;
    for (const auto& container : planner.containers()) {
      const bool group = container.tag >= 2 && container.tag <= 11;
      for (const auto& button : container.buttons) {
        if (button.imageName.empty()) continue;
        const auto drawing = drawings.find(button.imageName);
        ASSERT_NE(drawing, drawings.end()) << button.imageName << " is not in the manifest";
        byDrawing[drawing->second].push_back({button.keyType, group});
      }
    }
    ASSERT_FALSE(byDrawing.empty());
    ++pads;
    for (const auto& [drawing, drawn] : byDrawing) {
      size_t alone = 0;
      std::string types;
      for (const Drawn& d : drawn) {
        alone += d.inGroup ? 0 : 1;
        types += " " + std::to_string(d.keyType);
      }
      EXPECT_TRUE(drawn.size() < 2 || alone == 0) << "keys" << types << " drawn alike: " << drawing;
    }
  }
  EXPECT_GE(pads, 10u);
}

}  // namespace
}  // namespace planner_test
