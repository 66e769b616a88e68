// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites grid (layout, tiles, highlight, sending, edit mode, add
// tile, Return) and the add-favourite screen (the channel field's rule,
// toasts, storing, the copy of another author's remote, a store failure,
// the segue to the macro-key screen).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/DeviceProfile.h"
#include "remote/FavoriteKeys.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/AddMacroKeyViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/RemoteImageNames.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/ImageView.h"
#include "support/KeyNameAlone.h"

namespace favourites_screen_test {

using Grid = FavoriatesCollectionviewController;
using self_made_test::digitKeys;
using self_made_test::KeyRecipe;

// Fixture for tests that drive the grid through the navigation stack. A test calls showGrid first,
// because favourite, tile and tapEditItem work on the grid_ and list_ it sets; the add-screen
// tests below build on the same helpers.
class FavouritesGridTest : public self_made_test::SelfMadeDongleTest {
 protected:
  // The grid of `remote` over the list `favourites`, pushed.
  std::shared_ptr<Grid> showGrid(const std::shared_ptr<MVRemote>& remote,
                                 std::shared_ptr<Grid::KeyList> favourites = std::make_shared<Grid::KeyList>()) {
    grid_ = std::dynamic_pointer_cast<Grid>(ui::Storyboard::instantiate("remote", "Favoriate"));
    EXPECT_TRUE(grid_);
    // The test keeps the list that it hands to the grid, so a favourite the screens add or delete
    // shows up in list_ without asking the grid. List and remote are both set before the push, so
    // the grid has them when it is first shown.
    list_ = std::move(favourites);
    grid_->setMacroKeys(list_);
    grid_->setRemote(remote);
    showPushed(grid_);
    return grid_;
  }

  // Items follow the order of the list in section 0, and the add tile comes after the last
  // favourite. With two favourites, items 0 and 1 are favourites and item 2 is the add tile.
  ui::CollectionViewCellPtr tile(int item) {
    return grid_->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
  }
  template <class T>
  T* part(int item, int tag) {
    // Gives null both when the item has no cell and when the tagged view is of another type, so
    // callers assert the pointer before using it.
    auto cell = tile(item);
    return cell ? dynamic_cast<T*>(cell->viewWithTag(tag)) : nullptr;
  }

  // A favourite of `remote` sending the codes of its digit keys of `channel`.
  std::shared_ptr<MVIrKey> favourite(const std::shared_ptr<MVRemote>& remote, int channel, const std::string& name) {
    // Stores the favourite directly, without the add screen, so grid tests do not depend on that
    // screen. The key then has to be put by hand into the grid's list and the remote's keys, which
    // the add screen does by itself.
    auto added = remote::FavoriteKeys::addChannel(remote, channel, name);
    EXPECT_TRUE(added.stored);
    list_->push_back(added.key);
    auto keys = remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
    keys.push_back(added.key);
    remote->setKeys(keys);
    // The list was changed behind the grid's back, so the tiles appear only after a reload. Since
    // the key went to the end of the list, the n-th call makes item n - 1.
    grid_->collectionView()->reloadData();
    settle();
    return added.key;
  }

  // Toggles edit mode: the first tap enters it, the next one leaves it. A failed assertion here
  // ends this helper but not the calling test.
  void tapEditItem() {
    auto right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    tap(*right.front());
    settle();
  }

  std::shared_ptr<Grid> grid_;
  // Shared with the grid, and replaced by a new list at each showGrid call that passes none, so a
  // loop over cases starts with no favourites.
  std::shared_ptr<Grid::KeyList> list_;
};

TEST_F(FavouritesGridTest, TheLayoutFollowsTheWidthAndTheDevice) {
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    double gap, width, height;
    int columns;
  };
  // The numbers fit a gap of 1/80 of the screen width, and tiles that share what is left after two
  // insets of 8 and one gap per column, 1.4 times as high as wide. For a width of 375: gap 4.6875,
  // tile (375 - 16 - 3 * 4.6875) / 3 = 114.979, height 160.971.
  const std::vector<Case> cases{
      {"phone", platform::DeviceProfile::phone(), 4.6875, 114.97916666666667, 160.97083333333333, 3},
      {"pad", platform::DeviceProfile::pad(), 9.6, 178.4, 249.76, 4},
      {"small phone", platform::DeviceProfile::smallPhone(), 4, 97.333333333333333, 136.26666666666667, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is set before the grid is made, so the layout is worked out for the device of
    // this case.
    useProfile(c.profile);
    auto remote = storeRemote(std::string("r-") + c.name, 1, kAnonymous, digitKeys());
    showGrid(remote);
    // Five favourites and the add tile make six items, enough for a second line even with the
    // pad's four columns, where item 4 is the first one below.
    for (int i = 0; i < 5; ++i) favourite(remote, i + 1, "F" + std::to_string(i));
    const auto layout = grid_->collectionView()->layout();
    EXPECT_NEAR(layout.minimumInteritemSpacing, c.gap, 1e-9);
    EXPECT_NEAR(layout.minimumLineSpacing, c.gap, 1e-9);
    EXPECT_NEAR(layout.itemSize.width, c.width, 1e-9);
    EXPECT_NEAR(layout.itemSize.height, c.height, 1e-9);
    EXPECT_EQ(layout.sectionInset, (ui::EdgeInsets{8, 8, 8, 8}));
    // The first line holds `columns` tiles, the next one starts below it.
    const auto first = grid_->collectionView()->frameForItem(ui::IndexPath::forItem(0, 0));
    // Items columns - 1 and columns are the last of the first line and the first of the second.
    // Checking both catches a tile width that lets one tile too many or too few onto a line.
    const auto last = grid_->collectionView()->frameForItem(ui::IndexPath::forItem(c.columns - 1, 0));
    const auto next = grid_->collectionView()->frameForItem(ui::IndexPath::forItem(c.columns, 0));
    EXPECT_DOUBLE_EQ(first.y(), last.y());
    EXPECT_GT(next.y(), first.y());
    EXPECT_NEAR(first.x(), 8, 1e-9);
  }
}

// A favourite's name shrinks on its tile's line no smaller than text is
// read at, then takes the tile's two lines; a name they do not hold either
// is cut at the second one's tail.
TEST_F(FavouritesGridTest, ALongNameReadsAtAReadableSizeOnTheTilesTwoLines) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  showGrid(remote);
  favourite(remote, 12, "Nachrichten");
  favourite(remote, 7, "Programmf\u00FChrer Timer-Aufnahme");
  favourite(remote, 5, "Wohnzimmerfernseherprogrammf\u00FChreraufnahmetimerwiederholung");
  // Three favourites and the add tile.
  ASSERT_EQ(grid_->collectionView()->numberOfItemsInSection(0), 4);
  struct Row {
    size_t lines;
    bool whole;
  };
  // One row per favourite above, in the same order: a name that fits one line, one that needs
  // both, and one that is cut even on two.
  const Row rows[] = {{1, true}, {2, true}, {2, false}};
  for (int item = 0; item < 3; ++item) {
    SCOPED_TRACE(item);
    auto* name = part<ui::Label>(item, Grid::kNameLabelTag);
    ASSERT_TRUE(name);
    const auto lines = name->drawnLines();
    EXPECT_GE(name->fittedFont().pointSize, ui::Label::kReadableSmallest);
    EXPECT_EQ(lines.size(), rows[item].lines);
    std::string shown;
    for (const auto& line : lines) {
      shown += line;
      EXPECT_LE(ui::textWidth(line, name->fittedFont()), name->bounds().width()) << line;
    }
    // The ellipsis character is the sign of a cut name, so it must be there for the third name and
    // missing from the other two.
    EXPECT_EQ(shown.find("\u2026") == std::string::npos, rows[item].whole) << shown;
  }
}

// A name of one word wider than the tile's line is broken between letters
// as every label breaks one: with a hyphen, in Latin and in Cyrillic, in
// every size of device.
TEST_F(FavouritesGridTest, ALongWordBreaksBetweenLettersWithAHyphen) {
  const std::string names[] = {
      "Donaudampfschifffahrtsgesellschaftskapitaen",
      "\u042D\u043B\u0435\u043A\u0442\u0440\u043E\u044D\u043D\u0446\u0435\u0444\u0430\u043B\u043E\u0433"
      "\u0440\u0430\u0444\u0438\u0441\u0442\u0438\u0447\u0435\u0441\u043A\u0438\u0439",
  };
  for (const auto& profile : {platform::DeviceProfile::phone(), platform::DeviceProfile::smallPhone(),
                              platform::DeviceProfile::pad()}) {
    useProfile(profile);
    // The width goes into the id so that each profile gets a remote of its own in the store that
    // the whole test shares.
    auto remote = storeRemote("tv-" + std::to_string(profile.width), 1, kAnonymous, digitKeys());
    showGrid(remote);
    for (const auto& name : names) favourite(remote, 3, name);
    for (int item = 0; item < 2; ++item) {
      SCOPED_TRACE(names[item] + " at " + std::to_string(profile.width));
      auto* label = part<ui::Label>(item, Grid::kNameLabelTag);
      ASSERT_TRUE(label);
      const auto lines = label->drawnLines();
      // A wide tile holds the word on its line at a readable size.
      if (lines.size() == 1 && lines[0] == names[item]) continue;
      ASSERT_EQ(lines.size(), 2u);
      // The first line is the name's start and a hyphen.
      ASSERT_TRUE(lines[0].ends_with("-")) << lines[0];
      // The hyphen is a single byte in UTF-8, so dropping the last byte leaves the letters whole,
      // in Cyrillic too, and the rest can be compared with the start of the name.
      EXPECT_TRUE(names[item].starts_with(lines[0].substr(0, lines[0].size() - 1))) << lines[0];
      EXPECT_EQ(testing_support::linesBrokenAgainstTheRule(names[item], lines), std::vector<std::string>{});
      for (const auto& line : lines) EXPECT_LE(ui::textWidth(line, label->fittedFont()), label->bounds().width());
    }
  }
}

TEST_F(FavouritesGridTest, TilesShowTheFavouritesAndTheAddTileLast) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  showGrid(remote);
  favourite(remote, 12, "News");
  favourite(remote, 7, "Sport");
  ASSERT_EQ(grid_->collectionView()->numberOfItemsInSection(0), 3);
  struct Case {
    const char* what;
    bool editing;
  };
  // The order matters: the second pass enters edit mode with one tap and leaves the grid there,
  // which the checks after the loop rely on.
  for (const auto& c : {Case{"out of edit mode", false}, Case{"in edit mode", true}}) {
    SCOPED_TRACE(c.what);
    if (c.editing) tapEditItem();
    saveSnapshot(c.editing ? "favourites-grid-editing.png" : "favourites-grid.png");
    for (int item = 0; item < 3; ++item) {
      SCOPED_TRACE(item);
      // The views are looked up anew in each pass, so the checks do not rest on cells from before
      // the switch to edit mode.
      auto* image = part<ui::ImageView>(item, Grid::kImageTag);
      auto* top = part<ui::Label>(item, Grid::kTopLabelTag);
      auto* name = part<ui::Label>(item, Grid::kNameLabelTag);
      auto* mark = part<ui::View>(item, Grid::kDeleteMarkTag);
      ASSERT_TRUE(image && top && name && mark);
      EXPECT_EQ(tile(item)->reuseIdentifier(), Grid::kCellIdentifier);
      EXPECT_EQ(top->text(), "");
      EXPECT_EQ(tile(item)->borderColor(), ui::Color::lightGrayColor());
      if (item == 2) {
        EXPECT_TRUE(image->image().sameAs(ui::Image::named(remote::images::kFavoriteAddTile)));
        EXPECT_EQ(name->text(), "Add favourites");
        EXPECT_TRUE(mark->isHidden());
      } else {
        EXPECT_TRUE(image->image().sameAs(ui::Image::named(remote::images::kFavoriteTile)));
        EXPECT_EQ(name->text(), item == 0 ? "News" : "Sport");
        // The delete mark shows on favourites while editing; the add tile, checked above, keeps it
        // hidden in both modes because it cannot be deleted.
        EXPECT_EQ(mark->isHidden(), !c.editing);
      }
    }
  }
  EXPECT_TRUE(grid_->canEdit());
  EXPECT_EQ(grid_->navigationItem().rightBarButtonItem()->title(), "Done");
  // Leaving edit mode must bring back the title Edit as well as the state, since the same button
  // does both.
  tapEditItem();
  EXPECT_FALSE(grid_->canEdit());
  EXPECT_EQ(grid_->navigationItem().rightBarButtonItem()->title(), "Edit");
  EXPECT_EQ(grid_->navigationItem().leftBarButtonItem()->title(), "Return");
}

TEST_F(FavouritesGridTest, ATouchedTileTurnsBlueAndGreyAgainThreeMillisecondsAfter) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  showGrid(remote);
  favourite(remote, 1, "One");
  auto cell = tile(0);
  ASSERT_TRUE(cell);
  // The border is read right after the tap, before the clock is moved on, because the blue lasts
  // just 3 ms.
  tap(*cell);
  EXPECT_EQ(cell->borderColor(), ui::Color::blueColor()) << "grey again only 3 ms later";
  EXPECT_DOUBLE_EQ(cell->borderWidth(), 1);
  // advance takes seconds, so this is exactly the 3 ms after which the border turns grey.
  advance(0.003);
  EXPECT_EQ(cell->borderColor(), ui::Color::lightGrayColor());
  EXPECT_DOUBLE_EQ(cell->borderWidth(), 1);
}

TEST_F(FavouritesGridTest, ATouchedFavouritePlaysItsCodesOneAfterTheOther) {
  // Digit 2 gets two codes and the other digits one, so channel 12 gives three sounds and shows
  // both the order of the digits and the order of codes within one digit.
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys({2}));
  showGrid(remote);
  favourite(remote, 12, "News");
  const auto interval = store()->irSender()->interval();
  tap(*tile(0));
  // Long enough for the three codes with the sender's pauses between them.
  advance(3);
  const auto played = audio_->played();
  ASSERT_EQ(played.size(), 3U) << "digit 1, then the two codes of digit 2";
  // Pairs of digit and code index. The size assertion above keeps the loop within this list.
  const std::vector<std::pair<int32_t, int>> expected{{1, 0}, {2, 0}, {2, 1}};
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(i);
    // The recorded samples are turned back into run lengths and compared with the frames of the
    // expected code, each within 1, so the test checks the signal itself and not just the number
    // of sounds.
    const auto d = fakes::demodulateCarrier(played[i].samples);
    const auto frames = self_made_test::playedFrames(expected[i].first, expected[i].second);
    ASSERT_EQ(d.runs.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_NEAR(d.runs[k], frames[k], 1) << "run " << k;
    if (i > 0) {
      // Measured from start to start, in milliseconds as the sender's interval is. Codes sent
      // closer together than that would fail here.
      const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(played[i].startedAt -
                                                                             played[i - 1].startedAt);
      EXPECT_GE(gap.count(), static_cast<int64_t>(interval));
    }
  }
}

// Each digit of a favourite goes out once, as its number key sends it: on a
// remote whose keys hold a toggle pair ("A" and "B") one half per digit,
// alternating as pressing the number keys one after the other would.
TEST_F(FavouritesGridTest, EachDigitIsPlayedOnceAsItsNumberKeySendsIt) {
  struct Case {
    const char* name;
    bool toggle;
    int channel;
    std::vector<std::pair<int32_t, int>> played;  // (digit, code index)
  };
  // With toggle pairs the first digit sends index 1 and the next one index 0, even when the digits
  // differ: 12 gives (1, 1), (2, 0). The alternation therefore runs over the remote's presses and
  // not separately for each key. With one code a key the index stays 0.
  const std::vector<Case> cases{
      {"one code a key, 12", false, 12, {{1, 0}, {2, 0}}},
      {"one code a key, 55", false, 55, {{5, 0}, {5, 0}}},
      {"toggle pairs, 5", true, 5, {{5, 1}}},
      {"toggle pairs, 12", true, 12, {{1, 1}, {2, 0}}},
      {"toggle pairs, 55", true, 55, {{5, 1}, {5, 0}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "fav-toggle-" + std::to_string(n++);
    // Listing all ten digits gives every key two codes, which the update below then marks as the
    // halves of a pair.
    storeRemote(id, 1, kAnonymous, c.toggle ? digitKeys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) : digitKeys());
    if (c.toggle) {
      // Priority 0 becomes A and the other code B. The pattern matches the digit keys of this
      // case's remote, whose ids are the remote's id, "-k" and the digit.
      ASSERT_TRUE(store()->db()->execute(
          "UPDATE tb_infrared SET remarks = CASE priority WHEN 0 THEN 'A' ELSE 'B' END WHERE key_id LIKE ?",
          {Json(id + "-k%")}));
    }
    // Read from the store after the update, so the remote in use carries the A and B marks; the
    // object that storeRemote returned was made before them.
    auto remote = store()->getRemote(id);
    showGrid(remote);
    favourite(remote, c.channel, "F");
    // Drops the sounds of the case before, so the list compared below holds this case's codes
    // alone.
    audio_->clearPlayed();
    tap(*tile(0));
    advance(3);
    self_made_test::expectPlayedCodes(audio_->played(), c.played);
  }
}

TEST_F(FavouritesGridTest, InEarphoneModeNothingPlays) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  showGrid(remote);
  favourite(remote, 12, "News");
  store()->isEarphone = true;
  tap(*tile(0));
  // The same wait as in the tests where codes do play, so silence means that nothing was sent and
  // not that it is still to come.
  advance(3);
  EXPECT_TRUE(audio_->played().empty());
}

TEST_F(FavouritesGridTest, InEditModeATouchDeletesAtOnceAndTheAddTileDoesNothing) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  showGrid(remote);
  auto news = favourite(remote, 12, "News");
  auto sport = favourite(remote, 7, "Sport");
  ASSERT_TRUE(remote->keys());
  // Counted after both favourites were added to the remote's keys, so deleting one must leave
  // exactly one fewer.
  const size_t keysBefore = remote->keys()->size();
  tapEditItem();
  ASSERT_TRUE(tile(0));
  tap(*tile(0));
  settle();
  // The key and its codes are in two tables, and both must be emptied; otherwise codes without a
  // key would stay in the store.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE id=?", {Json(*news->_id)}), 0);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE key_id=?", {Json(*news->_id)}), 0);
  ASSERT_EQ(list_->size(), 1U);
  EXPECT_EQ(list_->front(), sport);
  const auto keysAfter = remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{});
  EXPECT_EQ(keysAfter.size(), keysBefore - 1);
  // Compares pointers, so it checks that the deleted favourite itself is gone from the remote and
  // not merely that some key is.
  EXPECT_EQ(std::count(keysAfter.begin(), keysAfter.end(), news), 0);
  EXPECT_EQ(grid_->collectionView()->numberOfItemsInSection(0), 2);
  EXPECT_TRUE(audio_->played().empty()) << "deleting sends nothing";
  // The add tile, now item 1, does nothing in edit mode.
  ASSERT_TRUE(tile(1));
  tap(*tile(1));
  settle();
  // Out of edit mode the same tap would have put the add screen on top.
  EXPECT_EQ(topViewController(), grid_);
}

TEST_F(FavouritesGridTest, TheAddTileOpensTheAddScreenWithTheRemoteAndTheGrid) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  showGrid(remote);
  // The list is empty, so the add tile is item 0.
  tap(*tile(0));
  settle();
  auto add = std::dynamic_pointer_cast<AddFavoriateViewController>(topViewController());
  ASSERT_TRUE(add);
  EXPECT_EQ(add->storyboardIdentifier(), "add_favoriate");
  EXPECT_EQ(add->remote(), remote);
  EXPECT_EQ(add->parent(), grid_);
}

TEST_F(FavouritesGridTest, ReturnShowsTheRemoteAgainOnlyAfterACopy) {
  struct Case {
    const char* what;
    bool refreshed;
    bool withRemote;
  };
  // The flag decides whether a notification is posted, and the remote decides what it carries:
  // without one the post still goes out, but with empty user info.
  for (const auto& c : {Case{"nothing copied", false, true}, Case{"copied", true, true},
                        Case{"copied, no remote", true, false}}) {
    SCOPED_TRACE(c.what);
    auto remote = c.withRemote ? storeRemote("tv", 1, kAnonymous, digitKeys()) : nullptr;
    showGrid(remote);
    grid_->setRemoteRefreshed(c.refreshed);
    // Posts of earlier cases stay recorded, so the check below compares with the count before the
    // tap.
    const size_t before = posted(Grid::kShowRemoteNotification).size();
    auto left = nav_->navigationBar()->leftViews();
    ASSERT_FALSE(left.empty());
    tap(*left.front());
    settle();
    EXPECT_EQ(topViewController(), root_);
    const auto posts = posted(Grid::kShowRemoteNotification);
    ASSERT_EQ(posts.size(), before + (c.refreshed ? 1 : 0));
    if (!c.refreshed) continue;
    if (c.withRemote) {
      ASSERT_TRUE(posts.back().get<std::shared_ptr<MVRemote>>("remote"));
      EXPECT_EQ(*posts.back().get<std::shared_ptr<MVRemote>>("remote"), remote);
    } else {
      EXPECT_TRUE(posts.back().userInfo.empty());
    }
  }
}

// ---------------------------------------------------------------- adding a favourite channel

class AddFavouriteTest : public FavouritesGridTest {
 protected:
  // The add screen over the grid of `remote`.
  std::shared_ptr<AddFavoriateViewController> openAdd(const std::shared_ptr<MVRemote>& remote) {
    showGrid(remote);
    // The add tile follows the favourites, so its index equals the length of the list: 0 for an
    // empty one.
    tap(*tile(static_cast<int>(list_->size())));
    settle();
    add_ = std::dynamic_pointer_cast<AddFavoriateViewController>(topViewController());
    EXPECT_TRUE(add_);
    return add_;
  }
  // Replaces both texts whole, so nothing from an earlier case of a loop stays in the fields.
  void fill(const std::string& channel, const std::string& name) {
    add_->channelNumTextfield()->setText(channel);
    add_->customName()->setText(name);
  }
  // Taps the right item of whichever screen is on top, so it means Done only while the add screen
  // is shown; over the grid the same place holds Edit.
  void done() {
    auto right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    tap(*right.front());
    settle();
  }
  // Kept after the screen is left, so a test can tell whether it is still on top and read its
  // toasts and fields.
  std::shared_ptr<AddFavoriateViewController> add_;
};

TEST_F(AddFavouriteTest, TheChannelFieldTakesAtMostThreeDigits) {
  openAdd(storeRemote("tv", 1, kAnonymous, digitKeys()));
  auto field = add_->channelNumTextfield();
  EXPECT_EQ(field->tag(), AddFavoriateViewController::kChannelFieldTag);
  EXPECT_EQ(add_->title(), "Add favourites");
  // Typed one character after the other, so the first three are taken and just the fourth is
  // refused.
  typeText(*field, "1234");
  EXPECT_EQ(field->text(), "123") << "a fourth character is refused";
  field->deleteBackward();
  EXPECT_EQ(field->text(), "12") << "deleting passes";
  typeText(*field, "a");
  EXPECT_EQ(field->text(), "12") << "a letter is refused";
  field->setText("");
  // "1a" is within the three characters, so the letter and not the length causes the refusal, and
  // the valid 1 is not kept either.
  EXPECT_FALSE(field->replaceCharacters({0, 0}, "1a")) << "a pasted text with a letter is refused as a whole";
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(field->replaceCharacters({0, 0}, "42"));
  EXPECT_EQ(field->text(), "42");
  // The name field takes anything.
  typeText(*add_->customName(), "News 24!");
  EXPECT_EQ(add_->customName()->text(), "News 24!");
  saveSnapshot("add-favourite.png");
}

TEST_F(AddFavouriteTest, BlankFieldsOnlyBringAToast) {
  struct Case {
    const char* channel;
    const char* name;
    const char* toast;
  };
  // Text of spaces counts as blank in both fields. One field is blank in each case, so the toast
  // shows which check stopped the saving.
  const std::vector<Case> cases{
      {"", "News", "Enter the channel number"},
      {"  ", "News", "Enter the channel number"},
      {"12", "", "Enter the key name"},
      {"12", "   ", "Enter the key name"},
  };
  openAdd(storeRemote("tv", 1, kAnonymous, digitKeys()));
  const int64_t keysBefore = rows("SELECT count(*) FROM tb_key");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + "/" + c.name);
    fill(c.channel, c.name);
    done();
    const auto shown = toasts(*add_->view());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.toast);
    EXPECT_EQ(topViewController(), add_);
    // Lets time pass between cases, since they share one screen and each reads the latest toast on
    // it.
    advance(2.5);
  }
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key"), keysBefore);
  EXPECT_TRUE(list_->empty());
}

TEST_F(AddFavouriteTest, DoneStoresTheChannelAndReturnsToTheGrid) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  openAdd(remote);
  const size_t keysBefore = remote->keys()->size();
  // Covers two clean-ups at once: the channel is read as the number 7, and the spaces around the
  // name are cut off.
  fill("007", " Sport ");
  done();
  EXPECT_EQ(topViewController(), grid_);
  ASSERT_EQ(list_->size(), 1U);
  auto key = list_->front();
  // -90 is the key type of a favourite channel; the queries on tb_key below use it to tell
  // favourites from ordinary keys.
  EXPECT_EQ(key->_keyType, -90);
  EXPECT_EQ(testing_support::nameAlone(key), "Sport");
  EXPECT_EQ(key->_controller_id, remote->_id);
  EXPECT_EQ(remote->keys()->size(), keysBefore + 1);
  EXPECT_EQ(remote->keys()->back(), key);
  // Leading zeros are lost: channel 7 sends only digit key 7's code.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE id=? AND keyType=-90", {Json(*key->_id)}), 1);
  // Had the zeros been kept, the favourite would hold three codes, for 0, 0 and 7. The next check
  // ties the one code to its source, digit key 7.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE key_id=?", {Json(*key->_id)}), 1);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE key_id=? AND key_src_id='tv-k7'", {Json(*key->_id)}), 1);
  // The remote is not another author's, so no copy was made and Return has no reason to show the
  // remote again.
  EXPECT_FALSE(grid_->remoteRefreshed());
  EXPECT_EQ(grid_->collectionView()->numberOfItemsInSection(0), 2);
}

TEST_F(AddFavouriteTest, AnotherAuthorsRemoteIsCopiedFirst) {
  logIn();
  auto remote = storeRemote("official", 1, kOtherAuthorId, digitKeys());
  openAdd(remote);
  fill("12", "News");
  done();
  EXPECT_EQ(topViewController(), grid_);
  EXPECT_TRUE(grid_->remoteRefreshed());
  ASSERT_TRUE(remote->_id);
  // The object the test holds is changed in place, which is why the grid and the new key can go on
  // using it after the copy.
  EXPECT_NE(*remote->_id, "official") << "the shown remote now carries the copy's id";
  ASSERT_EQ(list_->size(), 1U);
  EXPECT_EQ(list_->front()->_controller_id, remote->_id);
  // The copy takes the place of the original in the store; two remotes side by side would fail
  // here.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_controller WHERE id='official'"), 0);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE controller_id=? AND keyType=-90", {Json(*remote->_id)}), 1);
}

TEST_F(AddFavouriteTest, AChannelWithADigitKeyWithoutACodeIsRefusedNamingTheKey) {
  struct Case {
    const char* name;
    std::vector<KeyRecipe> keys;
    const char* channel;
    const char* toast;
  };
  const std::vector<Case> cases{
      {"key 1 without a code", [] {
         auto keys = digitKeys();
         // The key exists but holds no code, whereas the second case has no key 5 at all. Both
         // must be refused with the same kind of toast.
         keys[1].codes = 0;
         return keys;
       }(),
       "123", "Key 1 has no code: learn it first"},
      {"no key 5", digitKeys({}, {5}), "151", "Key 5 has no code: learn it first"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto remote = storeRemote("tv-refused-" + std::to_string(n++), 1, kAnonymous, c.keys);
    openAdd(remote);
    const size_t keysBefore = remote->keys()->size();
    // Counted over the whole table, so codes left behind without a key would be noticed as well.
    const int64_t codesBefore = rows("SELECT count(*) FROM tb_infrared");
    fill(c.channel, "News");
    done();
    EXPECT_EQ(topViewController(), add_) << "the screen stays";
    const auto shown = toasts(*add_->view());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.toast);
    EXPECT_TRUE(list_->empty());
    EXPECT_EQ(remote->keys()->size(), keysBefore);
    EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE keyType=-90"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared"), codesBefore);
    advance(2.5);
  }
}

TEST_F(AddFavouriteTest, AFavouriteTheStoreFailsToSaveIsAddedNowhere) {
  auto remote = storeRemote("tv", 1, kAnonymous, digitKeys());
  openAdd(remote);
  const size_t keysBefore = remote->keys()->size();
  // Set after the remote and its keys have been stored, because the refusal would hit those writes
  // too.
  refuseWritesTo("tb_key");
  fill("12", "News");
  done();
  EXPECT_EQ(topViewController(), add_) << "the screen stays";
  const auto shown = toasts(*add_->view());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Save failed");
  EXPECT_TRUE(list_->empty());
  // The remote in memory must match the store: a key added there before the failed write would
  // show a favourite that is not saved.
  EXPECT_EQ(remote->keys()->size(), keysBefore);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE keyType=-90"), 0);
  // The entered channel stays in the field, so the user can try again without typing it anew.
  EXPECT_EQ(add_->channelNumTextfield()->text(), "12");
}

TEST_F(AddFavouriteTest, TheMacroKeyButtonHandsTheGridOn) {
  openAdd(storeRemote("tv", 1, kAnonymous, digitKeys()));
  tap(*add_->macroKeyButton());
  settle();
  auto macro = std::dynamic_pointer_cast<AddMacroKeyViewController>(topViewController());
  ASSERT_TRUE(macro);
  // The macro-key screen gets the grid as its parent and not the add screen that opened it.
  EXPECT_EQ(macro->parent(), grid_);
  EXPECT_EQ(macro->remote(), grid_->remote());
  // The root, the grid, the add screen and the macro-key screen: the new one is pushed on top and
  // does not replace the add screen.
  EXPECT_EQ(stack().size(), 4U);
}

}  // namespace favourites_screen_test
