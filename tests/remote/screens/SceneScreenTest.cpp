// SPDX-License-Identifier: GPL-3.0-or-later
// The scene grid and the add-scene screen driven as a user would: the grid's
// columns on a phone and a pad, a tap making a scene current, the long-press
// sheet's Delete and Rename, and adding a scene with its name and picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "app/screens/ShellScreens.h"
#include "model/MVRemote.h"
#include "model/MVScene.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "remote/screens/AddSceneViewController.h"
#include "remote/screens/SceneCollectionViewController.h"
#include "store/MVDataManager.h"
#include "store/RemoteFactory.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using Grid = SceneCollectionViewController;

class SceneScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::copyShippedDatabase("iquendar", documents()));
    MVDataManager::resetForTesting();
    platform::setCurrentClock(clock_);
    registerShellScreens();
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    grid_.reset();
    nav_.reset();
    loop().runUntilIdle();
    platform::setCurrentClock(nullptr);
    MVDataManager::resetForTesting();
  }

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // A scene used a minute after the one made before it.
  std::shared_ptr<MVScene> addScene(const std::string& name, const std::string& picture = "scene_bedroom.png") {
    clock_->advance(std::chrono::minutes(1));
    const auto before = sceneIds();
    EXPECT_TRUE(store()->addScene(name, name, picture));
    auto scenes = store()->getSceneList();
    EXPECT_EQ(scenes.size(), before.size() + 1);
    // A new scene is not used yet: it comes after the used ones. (The shipped
    // scene may bear the same name: the new one is the one with a new id.)
    auto made = std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) {
      return std::find(before.begin(), before.end(), s->_id.value_or("")) == before.end();
    });
    EXPECT_NE(made, scenes.end()) << name;
    if (made == scenes.end()) return nullptr;
    EXPECT_NE(made, scenes.begin()) << name;
    EXPECT_TRUE(store()->updateSceneLastUseTimeBySceneID((*made)->_id));
    return store()->getSceneList().front();
  }

  // A remote linked to each of `scenes`.
  std::shared_ptr<MVRemote> addRemote(const std::string& id, const std::vector<std::shared_ptr<MVScene>>& scenes) {
    auto remote = store_test::makeRemote(id, 0, 0, 1, "");
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    for (const auto& scene : scenes) EXPECT_TRUE(store()->addRemoteToScene(remote, scene)) << id;
    return remote;
  }

  // The grid pushed over a plain screen, as the remote list opens it.
  void openGrid() {
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
    grid_ = std::dynamic_pointer_cast<Grid>(ui::Storyboard::instantiate("remote", "Scene"));
    ASSERT_TRUE(grid_);
    nav_->push(grid_, true);
    settle();
  }

  ui::CollectionView& collection() { return *grid_->collectionView(); }
  ui::CollectionViewCellPtr tile(int item) { return collection().cellForItemAtIndexPath({0, item}); }
  std::string tileText(int item, int tag) {
    auto cell = tile(item);
    auto* label = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(tag)) : nullptr;
    return label ? label->text() : std::string("<none>");
  }
  int itemOf(const std::string& sceneId) {
    const auto& list = grid_->sceneList();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->_id == sceneId) return static_cast<int>(i);
    return -1;
  }
  void pressTile(int item) {
    const auto frame = collection().frameForItem({0, item});
    longPress(collection(), ui::Point(frame.x() + frame.width() / 2 - collection().contentOffset().x,
                                      frame.y() + frame.height() / 2 - collection().contentOffset().y));
  }
  // Long press on a scene tile, then the sheet's button titled `title`.
  void chooseOnTile(int item, const std::string& title) {
    pressTile(item);
    auto sheet = frontActionSheet();
    ASSERT_TRUE(sheet);
    for (int i = 0; i < sheet->numberOfButtons(); ++i) {
      if (sheet->buttonTitleAtIndex(i) == title) {
        chooseSheet(i);
        settle();
        return;
      }
    }
    FAIL() << "no " << title;
  }
  std::vector<std::string> sceneIds() {
    std::vector<std::string> ids;
    for (const auto& s : store()->getSceneList()) ids.push_back(s->_id.value_or(""));
    return ids;
  }

  // While it lives, writes of the remote database fail: the disk is full (a
  // file-size limit) or the database is read-only (opened afresh inside a
  // permission hold, as a start on such a folder would).
  class StoreFault {
   public:
    StoreFault(bool full, const std::string& path) : path_(path) {
      if (full) {
        full_.emplace(1);
      } else {
        hold_.emplace();
        ::chmod(path.c_str(), 0444);
        MVDataManager::resetForTesting();
      }
    }
    ~StoreFault() {
      if (hold_) MVDataManager::resetForTesting();
      hold_.reset();
      ::chmod(path_.c_str(), 0644);
    }

   private:
    std::string path_;
    std::optional<testing_support::ScopedFileSizeLimit> full_;
    std::optional<testing_support::ScopedPermissionsHold> hold_;
  };
  struct FaultCase {
    const char* name;
    bool full;
    std::string toast;
  };
  static std::vector<FaultCase> faults() {
    return {{"full disk", true, "Not enough space to save"},
            {"read-only database file", false, "iquendar.db is read-only: nothing was saved"}};
  }
  std::string databasePath() { return (documents() / "iquendar.db").string(); }

  std::shared_ptr<platform::SettableClock> clock_ =
      std::make_shared<platform::SettableClock>(platform::defaultVirtualStart());
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<Grid> grid_;
};

TEST_F(SceneScreenTest, TwoColumnsOnAPhoneThreeOnAPad) {
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    int columns;
    double side;
  };
  platform::DeviceProfile pad;
  pad.width = 768;
  pad.height = 1024;
  pad.idiom = platform::Idiom::Pad;
  for (const auto& c : std::vector<Case>{{"phone", platform::DeviceProfile{}, 2, 172.5},
                                         {"pad", pad, 3, 242.67}}) {
    SCOPED_TRACE(c.name);
    useProfile(c.profile);
    for (int i = 0; i < 4; ++i) addScene("Room " + std::to_string(i));
    openGrid();
    EXPECT_EQ(collection().contentInset().left, 10);
    EXPECT_EQ(collection().contentInset().top, 10);
    ASSERT_EQ(collection().numberOfItemsInSection(0), static_cast<int>(store()->sceneList().size()) + 1);
    const auto first = collection().frameForItem({0, 0});
    EXPECT_NEAR(first.width(), c.side, 0.01);
    EXPECT_NEAR(first.height(), c.side, 0.01);
    // A line holds `columns` tiles 10 points apart and ends 10 points from
    // the right edge; the next line starts 10 points lower.
    const auto last = collection().frameForItem({0, c.columns - 1});
    EXPECT_EQ(last.y(), first.y());
    EXPECT_NEAR(last.x() - first.x(), (c.columns - 1) * (c.side + 10), 0.01);
    EXPECT_NEAR(collection().contentInset().left + last.x() + last.width(), c.profile.width - 10, 0.01);
    const auto next = collection().frameForItem({0, c.columns});
    EXPECT_NEAR(next.y(), first.y() + c.side + 10, 0.01);
    // On screen the first tile stands 10 points inside the grid's corner.
    auto cell = collection().cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    const auto shown = cell->convertRect(cell->bounds(), &collection());
    EXPECT_NEAR(shown.x() - collection().bounds().x(), 10, 0.01);
    EXPECT_NEAR(shown.y() - collection().bounds().y(), 10, 0.01);
    TearDown();
    SetUp();
  }
}

TEST_F(SceneScreenTest, TilesShowPictureNameAndRemoteCountThenTheAddTile) {
  auto study = addScene("书房", "scenes/scene_f_studyroom.png");
  addRemote("r1", {study});
  addRemote("r2", {study});
  openGrid();
  ASSERT_EQ(itemOf(*study->_id), 0);
  EXPECT_EQ(tileText(0, Grid::kNameTag), "Study room");
  EXPECT_EQ(tileText(0, Grid::kCountTag), "2 remotes");
  auto* image = dynamic_cast<ui::ImageView*>(tile(0)->viewWithTag(Grid::kImageTag));
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->image().isNull());

  const int add = static_cast<int>(grid_->sceneList().size());
  ASSERT_TRUE(tap(*tile(add)));
  settle();
  EXPECT_EQ(stack().back(), "AddSceneViewController");
}

// A scene name with emoji draws them with the colour emoji font's glyphs
// (an emoji sequence as one), not as the missing-glyph box: the tile's
// name shows colour where a character no font has shows none.
TEST_F(SceneScreenTest, EmojiInASceneNameAreDrawnAsEmoji) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::string flag = "\U0001F1E9\U0001F1EA";
  const std::string missing = "\U0010FFFD";  // no font of the family has it
  // The colour pixels (neither grey nor the tile's picture) in the name's
  // frame, its text set to `name`.
  auto colourIn = [&](const std::string& name) {
    auto* label = dynamic_cast<ui::Label*>(tile(0)->viewWithTag(Grid::kNameTag));
    EXPECT_NE(label, nullptr);
    if (!label) return -1;
    label->setText(name);
    settle();
    const ui::Image shot = window().snapshot();
    EXPECT_TRUE(shot.qimage());
    if (!shot.qimage()) return -1;
    const QImage pixels = *shot.qimage();
    const double scale = pixels.width() / window().bounds().width();
    const ui::Rect frame = label->convertRect(label->bounds(), nullptr);
    int colour = 0;
    for (int y = int(frame.minY() * scale); y < int(frame.maxY() * scale); ++y)
      for (int x = int(frame.minX() * scale); x < int(frame.maxX() * scale); ++x)
        if (QColor(pixels.pixel(x, y)).hsvSaturation() > 100) ++colour;
    return colour;
  };
  addScene("Family " + family);
  openGrid();
  const int plain = colourIn("Family");
  const int boxes = colourIn("Family " + missing + " " + missing);
  const int emoji = colourIn("Family " + family + " " + flag);
  EXPECT_EQ(boxes, plain);
  EXPECT_GT(emoji, plain + 40) << "no colour drawn for the emoji";
  // The glyphs come from the emoji font, the sequences shaped whole (one
  // glyph for the family, one for the flag), none the missing glyph.
  auto* label = dynamic_cast<ui::Label*>(tile(0)->viewWithTag(Grid::kNameTag));
  ASSERT_NE(label, nullptr);
  QTextLayout layout(QString::fromStdString("Family " + family + " " + flag), ui::qt::font(label->font()));
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::vector<quint32> emojiGlyphs;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> glyphs = run.glyphIndexes();
    for (const quint32 glyph : glyphs) EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
    if (run.rawFont().familyName() == "Noto Color Emoji") emojiGlyphs.insert(emojiGlyphs.end(), glyphs.begin(), glyphs.end());
  }
  EXPECT_EQ(emojiGlyphs.size(), 2u);
}

TEST_F(SceneScreenTest, TapMakesTheSceneCurrentPostsAndPopsAfterAMillisecond) {
  auto kitchen = addScene("Kitchen");
  auto office = addScene("Office room");
  EXPECT_TRUE(store()->changeScene(kitchen));
  openGrid();
  const int item = itemOf(*office->_id);
  auto cell = tile(item);
  ASSERT_TRUE(tap(*cell));
  EXPECT_EQ(store()->curScene()->_id, office->_id);
  EXPECT_EQ(posted("changeScene").size(), 1U);
  EXPECT_EQ(cell->borderColor(), ui::Color::blueColor());
  EXPECT_EQ(nav_->topViewController(), grid_);
  advance(0.001);
  settle();
  EXPECT_EQ(cell->borderColor(), ui::Color::lightGrayColor());
  EXPECT_EQ(stack().size(), 1U);

  // The current scene tapped again posts once more.
  openGrid();
  ASSERT_TRUE(tap(*tile(itemOf(*office->_id))));
  EXPECT_EQ(posted("changeScene").size(), 2U);
}

TEST_F(SceneScreenTest, DeleteKeepsTheLastSceneAndFollowsTheCurrentOne) {
  // The shipped store holds one scene: deleting it is refused.
  ASSERT_EQ(store()->getSceneList().size(), 1U);
  openGrid();
  const auto only = sceneIds();
  chooseOnTile(0, "Delete");
  auto alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Delete scene failed");
  EXPECT_EQ(alert->message(), "Please ensure you have at least one scene");
  answerAlert("OK");
  EXPECT_EQ(sceneIds(), only);

  // The current scene deleted: the most recently used other scene becomes
  // current and the change is posted.
  auto bedroom = addScene("Bedroom");
  auto kitchen = addScene("Kitchen");
  auto office = addScene("Office room");
  EXPECT_TRUE(store()->changeScene(kitchen));
  clock_->advance(std::chrono::minutes(1));
  EXPECT_TRUE(store()->changeScene(bedroom));  // bedroom is now used last, kitchen before it
  openGrid();
  chooseOnTile(itemOf(*bedroom->_id), "Delete");
  EXPECT_EQ(frontAlert(), nullptr);
  ASSERT_TRUE(store()->curScene());
  EXPECT_EQ(store()->curScene()->_id, kitchen->_id);
  EXPECT_EQ(posted("changeScene").size(), 1U);
  EXPECT_EQ(itemOf(*bedroom->_id), -1);
  EXPECT_EQ(collection().numberOfItemsInSection(0), static_cast<int>(grid_->sceneList().size()) + 1);

  // Another scene deleted: nothing posted, the current scene stays.
  chooseOnTile(itemOf(*office->_id), "Delete");
  EXPECT_EQ(posted("changeScene").size(), 1U);
  EXPECT_EQ(store()->curScene()->_id, kitchen->_id);
  EXPECT_EQ(itemOf(*office->_id), -1);
}

TEST_F(SceneScreenTest, DeletingAnotherSceneLeavesTheShownListAsItWas) {
  auto living = addScene("Living room");
  auto kitchen = addScene("Kitchen");
  addRemote("shared", {living, kitchen});
  addRemote("alone", {kitchen});
  addRemote("own", {living});
  EXPECT_TRUE(store()->changeScene(living));
  const auto shown = [&] {
    std::vector<std::string> ids;
    for (const auto& item : store()->remoteList()) ids.push_back(item->getId().value_or(""));
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  ASSERT_EQ(shown(), (std::vector<std::string>{"own", "shared"}));
  openGrid();
  chooseOnTile(itemOf(*kitchen->_id), "Delete");
  EXPECT_EQ(shown(), (std::vector<std::string>{"own", "shared"}));
  EXPECT_TRUE(store()->isRemoteInScene(store()->getRemote("shared"), living));
  EXPECT_FALSE(store()->getRemote("alone"));
  EXPECT_TRUE(posted("changeScene").empty());
  EXPECT_EQ(tileText(itemOf(*living->_id), Grid::kCountTag), "2 remotes");
}

TEST_F(SceneScreenTest, RenameStoresTheTrimmedTextAndAcceptsBlankAndLongNames) {
  auto bedroom = addScene("Bedroom");
  const std::string longName(400, 'x');
  for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{
           {"  Music room \n", "Music room"}, {"   ", ""}, {longName, longName}}) {
    SCOPED_TRACE(stored.substr(0, 20));
    openGrid();
    chooseOnTile(itemOf(*bedroom->_id), "Rename");
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Please input the scene name");
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->returnKeyType(), ui::TextField::ReturnKey::Done);
    typeText(*field, typed);
    answerAlert("OK");
    settle();
    auto saved = store()->getSceneByID(bedroom->_id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->_name, stored);
    EXPECT_EQ(saved->_displayText, stored);
    EXPECT_EQ(tileText(itemOf(*bedroom->_id), Grid::kNameTag), stored);
  }
}

TEST_F(SceneScreenTest, ARenameThatCannotBeStoredKeepsTheStoredNameAndSaysWhy) {
  auto bedroom = addScene("Bedroom");
  for (const auto& c : faults()) {
    SCOPED_TRACE(c.name);
    openGrid();
    chooseOnTile(itemOf(*bedroom->_id), "Rename");
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    typeText(*alert->textFieldAtIndex(0), "Music room");
    {
      StoreFault fault(c.full, databasePath());
      answerAlert("OK");
      settle();
      EXPECT_EQ(toasts(*grid_->view()), std::vector<std::string>{c.toast});
      // The tile shows the stored name, not the one asked for.
      EXPECT_EQ(tileText(itemOf(*bedroom->_id), Grid::kNameTag), "Bedroom");
    }
    EXPECT_EQ(store()->getSceneByID(bedroom->_id)->_name, "Bedroom");
  }
  // Writable again: the rename goes through.
  openGrid();
  chooseOnTile(itemOf(*bedroom->_id), "Rename");
  typeText(*frontAlert()->textFieldAtIndex(0), "Music room");
  answerAlert("OK");
  settle();
  EXPECT_EQ(store()->getSceneByID(bedroom->_id)->_name, "Music room");
  EXPECT_EQ(tileText(itemOf(*bedroom->_id), Grid::kNameTag), "Music room");
}

TEST_F(SceneScreenTest, LongPressOnTheAddTileOrBesideTheTilesDoesNothing) {
  openGrid();
  const int add = static_cast<int>(grid_->sceneList().size());
  pressTile(add);
  EXPECT_EQ(frontActionSheet(), nullptr);
  longPress(collection(), ui::Point(collection().bounds().width() / 2, collection().bounds().height() - 20));
  EXPECT_EQ(frontActionSheet(), nullptr);
}

class AddSceneTest : public SceneScreenTest {
 protected:
  void openAddScene() {
    openGrid();
    ASSERT_TRUE(tap(*tile(static_cast<int>(grid_->sceneList().size()))));
    settle();
    screen_ = std::dynamic_pointer_cast<AddSceneViewController>(nav_->topViewController());
    ASSERT_TRUE(screen_);
  }
  void chooseRow(int row) {
    screen_->tableView()->scrollToRow(ui::IndexPath::forRow(row, 0), ui::TableView::ScrollPosition::Middle, false);
    settle();
    auto cell = screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(tap(*cell));
    settle();
  }
  void pressDone() {
    auto done = screen_->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(done);
    done->trigger();
    settle();
  }
  std::shared_ptr<AddSceneViewController> screen_;
};

TEST_F(AddSceneTest, RowsFillOrEmptyTheNameAndCarryOneCheckMark) {
  openAddScene();
  EXPECT_EQ(screen_->title(), "Add Scene");
  ASSERT_EQ(screen_->tableView()->numberOfRowsInSection(0), 30);
  // Every picture has its own name: none leaves the name empty.
  EXPECT_EQ(screen_->emptyNameIndex(), 30);
  EXPECT_EQ(screen_->sceneImgList()[3], "scene_f_studyroom.png");
  EXPECT_EQ(screen_->sceneNameList()[19], "Daytime");
  auto field = screen_->sceneTextField();
  EXPECT_EQ(field->returnKeyType(), ui::TextField::ReturnKey::Done);

  chooseRow(7);
  EXPECT_EQ(field->text(), "Living room");
  // The icon's name replaces a typed one.
  typeText(*field, " and more");
  chooseRow(22);
  EXPECT_EQ(field->text(), "Night");
  const std::vector<bool>& marks = screen_->checkmarkList();
  EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 1);
  EXPECT_TRUE(marks[22]);
}

// Every icon the scene picker offers, in every language of the interface,
// read from the rows as shown: its own label (no two rows read alike) and
// its own picture (no icon listed twice).
TEST_F(AddSceneTest, EveryIconHasItsOwnLabelAndItsOwnPictureInEveryLanguage) {
  for (const auto& language : startup::interfaceLanguages()) {
    const std::string code(language.code);
    SCOPED_TRACE(code);
    ASSERT_TRUE(platform::setLanguage(code));
    openAddScene();
    auto table = screen_->tableView();
    const int rows = table->numberOfRowsInSection(0);
    ASSERT_EQ(rows, 30);
    std::vector<std::string> labels;
    std::vector<QImage> pictures;
    for (int row = 0; row < rows; ++row) {
      table->scrollToRow(ui::IndexPath::forRow(row, 0), ui::TableView::ScrollPosition::Middle, false);
      settle();
      auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
      ASSERT_TRUE(cell);
      labels.push_back(cell->textLabel()->text());
      const ui::Image picture = cell->imageView()->image();
      ASSERT_TRUE(picture.qimage());
      pictures.push_back(picture.qimage()->convertToFormat(QImage::Format_ARGB32));
    }
    for (int a = 0; a < rows; ++a) {
      EXPECT_FALSE(labels[a].empty()) << "row " << a << " has no label";
      for (int b = a + 1; b < rows; ++b) {
        EXPECT_NE(labels[a], labels[b]) << "rows " << a << " and " << b << " both read \"" << labels[a] << "\"";
        EXPECT_NE(pictures[a], pictures[b]) << "rows " << a << " and " << b << " show the same picture";
      }
    }
    window().setRootViewController(nullptr);
    settle();
  }
  platform::setLanguage("en");
}

TEST_F(AddSceneTest, DoneStoresTrimmedNameWithThePictureOrAsksForAName) {
  struct Case {
    const char* name;
    int row;  // -1: none chosen
    std::string typed;
    std::string stored;  // empty: nothing stored
    std::string picture;
  };
  for (const auto& c : std::vector<Case>{{"blank", 4, "   ", "", ""},
                                         {"no row", -1, "  Garage ", "Garage", "scene_bathroom.png"},
                                         {"row", 25, "Loft", "Loft", "scene_z5.png"},
                                         {"named row", 9, "", "TV", "scene_simg_aatv.png"}}) {
    SCOPED_TRACE(c.name);
    openAddScene();
    if (c.row >= 0) chooseRow(c.row);
    if (!c.typed.empty()) {
      screen_->sceneTextField()->setText("");
      typeText(*screen_->sceneTextField(), c.typed);
    }
    const auto before = sceneIds();
    pressDone();
    if (c.stored.empty()) {
      EXPECT_EQ(sceneIds(), before);
      EXPECT_EQ(toasts(*screen_->view()), (std::vector<std::string>{"Enter the scene name"}));
      EXPECT_EQ(nav_->topViewController(), screen_);
    } else {
      ASSERT_EQ(sceneIds().size(), before.size() + 1);
      // A new scene is not used yet: it is listed last.
      auto added = store()->getSceneList().back();
      EXPECT_EQ(std::count(before.begin(), before.end(), added->_id.value_or("")), 0);
      EXPECT_EQ(added->_name, c.stored);
      EXPECT_EQ(added->_displayText, c.stored);
      EXPECT_EQ(added->_displayImg_path, c.picture);
      EXPECT_EQ(nav_->topViewController(), grid_);
    }
    TearDown();
    SetUp();
  }
}

// A name entering by any road (typed, pasted, composed by an input method)
// with characters the rule of what enters a text refuses (an override, a
// zero-width space, a surrogate half alone) and keeps (an emoji sequence,
// a carrier emoji): the field shows what it keeps, a notice says what it
// left out, and the scene read back from the database file bears the name
// unit for unit as the field showed it.
TEST_F(AddSceneTest, ANameEnteredByAnyRoadIsStoredAsTheFieldShowedIt) {
  const std::u16string entered = u"Bed\u202Eroom\u200B " + std::u16string(1, char16_t{0xD800}) +
                                 u"\U0001F468\u200D\U0001F469\u200D\U0001F467 \uE04A";
  const std::string kept = "Bedroom \U0001F468\u200D\U0001F469\u200D\U0001F467 \uE04A";
  for (const ui::EntryRoad road : ui::kEntryRoads) {
    SCOPED_TRACE(static_cast<int>(road));
    openAddScene();
    ASSERT_TRUE(screen_->sceneTextField()->isFirstResponder());
    enterBy(road, entered);
    auto* editor = static_cast<QWidget&>(*screen_->sceneTextField()).findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    const QString shown = editor->text();
    EXPECT_EQ(shown, QString::fromStdString(kept));
    // Said (typed, once for each key left out).
    const auto said = toasts(window());
    EXPECT_FALSE(said.empty());
    for (const auto& notice : said) EXPECT_EQ(notice, "Some characters can't be used here and were left out");
    const auto before = sceneIds();
    pressDone();
    ASSERT_EQ(sceneIds().size(), before.size() + 1);
    MVDataManager::resetForTesting();  // read afresh from the file
    const auto added = store()->getSceneList().back();
    EXPECT_EQ(QString::fromStdString(added->_name.value_or("")), shown);
    EXPECT_EQ(added->_name, kept);
    TearDown();
    SetUp();
  }
}

// A pasted name whose joiner stood next to a refused control character
// loses both, and says so; a tab in it becomes a blank, as a line break
// does in the one-line name field. What the field showed is read back from
// the database file.
TEST_F(AddSceneTest, AJoinerBesideARefusedCharacterGoesAndATabBecomesABlank) {
  struct Row {
    const char* what;
    std::u16string entered;
    std::string kept;
    bool said;
  };
  const Row rows[] = {
      {"a joiner before a bell", u"Wohn\u200D\u0007zimmer", "Wohnzimmer", true},
      {"a tab", u"zimmer\t2", "zimmer 2", false},
  };
  for (const Row& row : rows) {
    for (const ui::EntryRoad road : {ui::EntryRoad::Pasted, ui::EntryRoad::Composed}) {
      SCOPED_TRACE(std::string(row.what) + (road == ui::EntryRoad::Pasted ? " pasted" : " composed"));
      openAddScene();
      ASSERT_TRUE(screen_->sceneTextField()->isFirstResponder());
      // A notice of the row before has ended (a new one would take its place).
      advance(10);
      ASSERT_TRUE(toasts(window()).empty());
      enterBy(road, row.entered);
      EXPECT_EQ(screen_->sceneTextField()->text(), row.kept);
      const auto said = toasts(window());
      EXPECT_EQ(said, row.said ? std::vector<std::string>{"Some characters can't be used here and were left out"}
                               : std::vector<std::string>{});
      const auto before = sceneIds();
      pressDone();
      ASSERT_EQ(sceneIds().size(), before.size() + 1);
      MVDataManager::resetForTesting();  // read afresh from the file
      EXPECT_EQ(store()->getSceneList().back()->_name, row.kept);
      TearDown();
      SetUp();
    }
  }
}

TEST_F(AddSceneTest, DoneThatCannotBeStoredStaysAndSaysWhyThenWorksOnceWritable) {
  for (const auto& c : faults()) {
    SCOPED_TRACE(c.name);
    openAddScene();
    typeText(*screen_->sceneTextField(), "Garage");
    const auto before = sceneIds();
    {
      StoreFault fault(c.full, databasePath());
      pressDone();
      EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{c.toast});
      EXPECT_EQ(nav_->topViewController(), screen_);
    }
    EXPECT_EQ(sceneIds(), before);
    // Done again once the folder can be written: the scene is added.
    pressDone();
    EXPECT_EQ(sceneIds().size(), before.size() + 1);
    EXPECT_EQ(store()->getSceneList().back()->_name, "Garage");
    EXPECT_EQ(nav_->topViewController(), grid_);
    TearDown();
    SetUp();
  }
}

// The name field has the focus as the screen shows: what is typed at once
// names the scene, and Return adds it. Going back adds nothing and says
// nothing, whatever was typed.
TEST_F(AddSceneTest, TypingAtOnceNamesTheSceneAndGoingBackAddsNothing) {
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "back" : "Return");
    openAddScene();
    const auto before = sceneIds();
    ASSERT_TRUE(screen_->sceneTextField()->isFirstResponder());
    typeKeys("Attic");
    EXPECT_EQ(screen_->sceneTextField()->text(), "Attic");
    if (back) {
      nav_->pop(true);
    } else {
      pressKey("Return");
    }
    settle();
    EXPECT_EQ(nav_->topViewController(), grid_);
    EXPECT_EQ(sceneIds().size(), before.size() + (back ? 0 : 1));
    EXPECT_EQ(toasts(*grid_->view()), std::vector<std::string>{});
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{});
    TearDown();
    SetUp();
  }
}

TEST_F(AddSceneTest, ReturnThenDoneCreatesOneSceneLastInTheGrid) {
  addScene("Kitchen");
  const auto current = store()->curScene();
  openAddScene();
  clock_->advance(std::chrono::minutes(5));
  typeText(*screen_->sceneTextField(), "Garage");
  pressReturn(*screen_->sceneTextField());
  pressDone();
  settle();
  const auto scenes = store()->getSceneList();
  EXPECT_EQ(std::count_if(scenes.begin(), scenes.end(), [](const auto& s) { return s->_name == "Garage"; }), 1);
  EXPECT_EQ(nav_->topViewController(), grid_);
  ASSERT_FALSE(grid_->sceneList().empty());
  // A new scene is not used yet: it is listed after the used ones.
  const int last = static_cast<int>(grid_->sceneList().size()) - 1;
  EXPECT_EQ(grid_->sceneList().back()->_name, "Garage");
  EXPECT_EQ(tileText(last, Grid::kNameTag), "Garage");
  // A new scene is not made current.
  EXPECT_EQ(store()->curScene()->_id, current->_id);
}

}  // namespace
