// SPDX-License-Identifier: GPL-3.0-or-later
// The first step of a self-made remote: the type and template fields filled
// through the shared string picker, Next opening the learning stand-in, and
// Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/MVRemoteUtil.h"
#include "platform/Strings.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/DIYViewController.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace diy_start_screen_test {

// Opens the start screen on a navigation stack and works its two fields through the picker that
// all screens share. The tests read the outcome from the fields and from the screen's choice(),
// which Next hands on.
class DIYStartScreenTest : public self_made_test::SelfMadeScreenTest {
 protected:
  // Can be called again within a test: each call makes a new screen, which starts from the first
  // type and template. It returns a value, so it can use no fatal assertion, and a failed cast is
  // reported without stopping here.
  std::shared_ptr<DIYViewController> open() {
    screen_ = std::dynamic_pointer_cast<DIYViewController>(ui::Storyboard::instantiate("remote", "diy"));
    EXPECT_TRUE(screen_);
    showPushed(screen_);
    return screen_;
  }

  // Opens a picker through `button`, checks that it starts on row 0 and
  // chooses `row`.
  void choose(ui::Button& button, int row, std::vector<std::string>* rows = nullptr) {
    // The picker is one shared instance, so it is fetched after the tap has been settled; before
    // that it may still be the one of an earlier choice.
    tap(button);
    settle();
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker && picker->pickerView());
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(0), 0) << "every picker opens on its first row";
    EXPECT_FALSE(picker->title()) << "no title";
    EXPECT_EQ(picker->doneButtonTitle(), "OK");
    EXPECT_EQ(picker->cancelButtonTitle(), "Cancel");
    // Copied while the picker is still up, before Done closes it. A picker without data gives an
    // empty list.
    if (rows) *rows = picker->data().value_or(std::vector<std::string>{});
    // Row 0 is selected already, as checked above, so there is nothing to spin.
    if (row > 0) spin(*picker->pickerView(), 0, row);
    tap(*picker->doneButton());
    settle();
  }

  std::shared_ptr<DIYViewController> screen_;
};

TEST_F(DIYStartScreenTest, ATypeAndItsTemplatesAreChosenInThePickers) {
  open();
  EXPECT_EQ(screen_->title(), "DIY");
  EXPECT_EQ(nav_->title(), "DIY");
  EXPECT_EQ(screen_->navigationItem().leftBarButtonItem()->systemItem(), ui::BarButtonItem::SystemItem::Cancel);
  // Nothing has been chosen yet: the screen opens with the first type and that type's first
  // template filled in.
  EXPECT_EQ(screen_->remoteTypeField()->text(), "TV");
  EXPECT_EQ(screen_->remoteTemplateField()->text(), "TV template");
  saveSnapshot("diy-start.png");

  std::vector<std::string> typeRows;
  choose(*screen_->typeButton(), 1, &typeRows);
  EXPECT_EQ(typeRows, (std::vector<std::string>{"TV", "Air Cond", "Fan", "Projector", "STB/Sat.", "DVD", "Camera",
                                                "IR Switch", "Amplifier", "IPTV", "OTT Box", "Other"}));
  EXPECT_EQ(screen_->remoteTypeField()->text(), "Air Cond");
  EXPECT_EQ(screen_->remoteTemplateField()->text(), "Air Cond template");
  EXPECT_EQ(screen_->choice().selectTemplateIndex(), 0);
  // The store's machine type is not the picker's row: row 1 gives type 2. "Other", in row 11,
  // breaks the pattern with -1 further down.
  EXPECT_EQ(screen_->choice().machineType(), 2);

  std::vector<std::string> templateRows;
  tap(*screen_->templateButton());
  settle();
  saveSnapshot("diy-template-picker.png");
  auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
  ASSERT_TRUE(picker);
  // Cancel closes the picker opened for the snapshot. choose() then opens it anew and takes the
  // second template.
  tap(*picker->cancelButton());
  settle();
  choose(*screen_->templateButton(), 1, &templateRows);
  // The rows come from the store's templates, and choosing row 1 only means something if there are
  // two of them.
  ASSERT_GE(templateRows.size(), 2U);
  EXPECT_EQ(screen_->remoteTemplateField()->text(), "Air Cond (no screen) template");
  EXPECT_EQ(screen_->choice().selectTemplateIndex(), 1);

  // Choosing a type again resets the template to that type's first.
  choose(*screen_->typeButton(), 1);
  EXPECT_EQ(screen_->choice().selectTemplateIndex(), 0);
  EXPECT_EQ(screen_->remoteTemplateField()->text(), "Air Cond template");

  // "Other" asks the store for machine type -1.
  choose(*screen_->typeButton(), 11);
  EXPECT_EQ(screen_->remoteTypeField()->text(), "Other");
  EXPECT_EQ(screen_->choice().machineType(), -1);
  EXPECT_EQ(screen_->remoteTemplateField()->text(), "Other Layout");
  ASSERT_TRUE(screen_->choice().chosenTemplate());
  EXPECT_EQ(screen_->choice().chosenTemplate()->_id, std::optional<std::string>(MVRemoteUtil::kOtherTemplateId));

  // The fields never start editing.
  EXPECT_FALSE(screen_->remoteTypeField()->becomeFirstResponder());
  EXPECT_FALSE(screen_->remoteTemplateField()->becomeFirstResponder());
}

// The template names read in the interface language as the type names do:
// in the field, in the picker (in the order stored) and in the learning
// screen's header.
TEST_F(DIYStartScreenTest, TemplateNamesReadInTheInterfaceLanguage) {
  struct Row {
    const char* language;
    int32_t content;  // the store's content language: 0 simplified, 1 traditional Chinese, 2 any other
    const char* title;  // the screen's, in the language's own word for a self-made remote
    const char* tv;
    // An empty list skips the picker part for that language, and the TV names are still checked.
    std::vector<std::string> airConditioner;  // the first two templates of an air conditioner
  };
  const Row rows[] = {
      {"en", 2, "DIY", "TV template", {"Air Cond template", "Air Cond (no screen) template"}},
      {"de", 2, "DIY", "TV-Vorlage", {"Klimaanlagen-Vorlage", "Klimaanlagen-Vorlage (ohne Display)"}},
      {"ru", 2, "Свой пульт", "Шаблон ТВ", {"Шаблон кондиционера", "Шаблон кондиционера (без дисплея)"}},
      {"pl", 2, "Własny pilot", "Szablon TV", {}},
      {"ko", 2, "DIY", "TV 템플릿", {"에어컨 템플릿", "에어컨(디스플레이 없음) 템플릿"}},
      {"hi", 2, "DIY", "TV टेम्पलेट", {"एसी टेम्पलेट", "एसी (बिना डिस्प्ले) टेम्पलेट"}},
      {"zh-Hans", 0, "DIY", "电视模板", {"空调模板", "无屏空调模板"}},
      {"zh-Hant", 1, "DIY", "電視範本", {"空調範本", "無屏空調範本"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    // The interface language and the store's content language are separate settings. Both are in
    // place before open() makes the screen and its texts.
    ASSERT_TRUE(platform::setLanguage(row.language));
    store()->setCurLang(row.content);
    open();
    EXPECT_EQ(screen_->title(), row.title);
    EXPECT_EQ(nav_->title(), row.title);
    EXPECT_EQ(screen_->remoteTemplateField()->text(), row.tv);
    // Nothing was picked, so the learning screen must show the same TV template name as the field
    // did.
    tap(*screen_->nextButton());
    settle();
    auto learning = std::dynamic_pointer_cast<DIYRemoteViewController>(topViewController());
    ASSERT_TRUE(learning);
    EXPECT_EQ(learning->modelNameLabel()->text(), row.tv);
    if (row.airConditioner.empty()) continue;
    // Next has left the learning screen in front, so the picker part starts over on a new start
    // screen.
    open();
    // The picker's rows, the second one chosen.
    const auto pick = [this](ui::Button& button) {
      // Unlike choose(), this does not check the button captions, which are expected there in
      // English. It takes the second row whatever the picker holds.
      tap(button);
      settle();
      auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
      // An empty list makes the size check on the template rows fail, so a picker that did not
      // open is noticed there.
      if (!picker || !picker->pickerView()) return std::vector<std::string>{};
      spin(*picker->pickerView(), 0, 1);
      tap(*picker->doneButton());
      settle();
      return picker->data().value_or(std::vector<std::string>{});
    };
    // The second type is the air conditioner in every language, and its first template must fill
    // the field before a template is picked.
    pick(*screen_->typeButton());
    EXPECT_EQ(screen_->remoteTemplateField()->text(), row.airConditioner.front());
    std::vector<std::string> templateRows = pick(*screen_->templateButton());
    ASSERT_GE(templateRows.size(), 2U);
    // The store may hold more templates of the type, and the table lists the first two.
    templateRows.resize(2);
    EXPECT_EQ(templateRows, row.airConditioner);
    EXPECT_EQ(screen_->remoteTemplateField()->text(), row.airConditioner.back());
  }
}

TEST_F(DIYStartScreenTest, NextOpensTheLearningScreenForANewRemoteOfTheTemplate) {
  struct Case {
    const char* name;
    int typeRow;
    bool withTemplate;
  };
  // Cameras have no template in this store.
  ASSERT_TRUE(store()->db()->execute("DELETE FROM tb_controller_model WHERE machineType=7"));
  // Row 6 is the camera, machine type 7, whose templates were just deleted. The cases share one
  // test, each on a screen of its own.
  for (const auto& c : {Case{"TV", 0, true}, Case{"Fan", 2, true}, Case{"Camera, no template", 6, false}}) {
    SCOPED_TRACE(c.name);
    open();
    if (c.typeRow > 0) choose(*screen_->typeButton(), c.typeRow);
    EXPECT_EQ(screen_->remoteTemplateField()->text().empty(), !c.withTemplate);
    // Taken before Next is tapped, to compare the very object that the learning screen receives.
    const auto chosen = screen_->choice().chosenTemplate();
    tap(*screen_->nextButton());
    settle();
    auto learning = std::dynamic_pointer_cast<DIYRemoteViewController>(topViewController());
    ASSERT_TRUE(learning);
    EXPECT_TRUE(learning->isNewRemote());
    EXPECT_EQ(learning->model(), chosen);
    // The comparison above also holds when both are null, so this line pins down which cases must
    // have a template.
    EXPECT_EQ(static_cast<bool>(learning->model()), c.withTemplate);
    // One "diy" is expected even in the later cases, so open() has to start from the root again
    // and not stack a second screen.
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "diy", "DIYRemoteViewController"}));
  }
}

TEST_F(DIYStartScreenTest, CancelGoesBack) {
  open();
  auto left = nav_->navigationBar()->leftViews();
  // front() on an empty list would be undefined, so a bar without a left button ends the test
  // here.
  ASSERT_FALSE(left.empty());
  tap(*left.front());
  settle();
  EXPECT_EQ(topViewController(), root_);
}

}  // namespace diy_start_screen_test
