/*
 * Puts one folder row on a simulated screen and checks its toolbar, rename field, check box and
 * name layout. The row reports to a recording delegate, and the tests compare the recorded words
 * with the expected order. A tap on More only asks the delegate, so a test plays the owner's part
 * and calls showOrHideToolBar itself. Animations move on when the driver advances its clock, so
 * each check belongs to one point in time.
 */
#include "Classes/filemanager/folderlist/CloudManagerFoldCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/filemanager/folderlist/RowToolbarMotion.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using UIDriver = testsupport::ScreenDriver;

// Turns each callback into a word, kept in call order. The rename word reads the text field and
// the tick word reads the row during the call, so they prove the row had updated itself before it
// called.
class RecordingFoldRowDelegate : public CloudManagerFoldCellDelegate {
public:
    std::vector<std::string> heard;
    void CloudManagerFoldCellShowToolBar(CloudManagerFoldCell&, bool show) override {
        heard.push_back(show ? "show" : "hide");
    }
    void CloudManagerFoldCellShowOrHideToolBarFinish(CloudManagerFoldCell&) override { heard.push_back("finish"); }
    void cloudManagerFoldCellClickRenameFoldBtn(CloudManagerFoldCell& cell) override {
        heard.push_back("rename " + cell.tfFoldName()->text());
    }
    void cloudManagerFoldCellClickBeginRenameFoldBtn(CloudManagerFoldCell&) override { heard.push_back("begin"); }
    void cloudManagerFoldCellClickEndRenameFoldBtn(CloudManagerFoldCell&) override { heard.push_back("end"); }
    void cloudManagerFoldCellClickSelectFoldBtn(CloudManagerFoldCell& cell) override {
        heard.push_back(cell.cellIsSelected() ? "ticked" : "unticked");
    }
};

class CloudManagerFoldCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MeantClipping::markFileManagerRows(driver.layoutCheck());
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        // The toolbar frames checked later belong to this 818 by 50 row: open, the toolbar covers
        // x 650 to 816 at the full height.
        cell->setFrame({{0, 80}, {818, 50}});
        cell->setDelegate(delegate);
        cell->showFoldName("照片");
        cell->refreshUI();
        driver.show(cell);
    }
    // Visible alerts are kept outside the fixture, so one left open would spoil the alert count of
    // a later test.
    void TearDown() override { testsupport::dismissVisibleAlerts(); }

    // Enabled state of More, Share and Delete, as "MSD" with a dash for each disabled one.
    std::string enabledButtons() const {
        // Enabled is read apart from hidden: a button can be on show and still give a dash while
        // the chain runs.
        return std::string(cell->moreButton()->isEnabled() ? "M" : "-") + (cell->shareButton()->isEnabled() ? "S" : "-") +
               (cell->deleteButton()->isEnabled() ? "D" : "-");
    }

    UIDriver driver;
    std::shared_ptr<CloudManagerFoldCell> cell = CloudManagerFoldCell::create();
    std::shared_ptr<RecordingFoldRowDelegate> delegate = std::make_shared<RecordingFoldRowDelegate>();
};

TEST_F(CloudManagerFoldCellTest, MoreAsksTheDelegateAndTheAnimatedChainsEndOnTime) {
    driver.tap(*cell->moreButton());
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"show"}) << "the row does not open by itself";
    EXPECT_TRUE(cell->toolBarBackground()->isHidden());

    // The owner's answer to "show": the first argument opens, the second animates. All three
    // buttons are disabled at once, so a tap cannot cut into the running chain.
    cell->showOrHideToolBar(true, true);
    EXPECT_EQ(enabledButtons(), "---");
    EXPECT_FALSE(cell->toolBarBackground()->isHidden());
    EXPECT_TRUE(cell->shareButton()->isHidden());
    // The checks fall at 0.22, 0.32 and 0.42 seconds: Delete is out, then Share, then the buttons
    // are enabled and "finish" is sent.
    driver.advance(0.22);
    EXPECT_FALSE(cell->deleteButton()->isHidden());
    EXPECT_EQ(cell->deleteButton()->frame(), (CGRect{{700, 0}, {50, 50}}));
    EXPECT_TRUE(cell->shareButton()->isHidden()) << "Share follows once Delete is out";
    driver.advance(0.1);
    EXPECT_FALSE(cell->shareButton()->isHidden());
    EXPECT_EQ(enabledButtons(), "---");
    driver.advance(0.1);
    EXPECT_EQ(enabledButtons(), "MSD");
    EXPECT_EQ(cell->toolBarBackground()->frame(), (CGRect{{650, 0}, {166, 50}}));
    EXPECT_EQ(cell->shareButton()->frame(), (CGRect{{650, 0}, {50, 50}}));
    EXPECT_EQ(delegate->heard.back(), "finish");

    delegate->heard.clear();
    // The same button now reports "hide", because the toolbar is open.
    driver.tap(*cell->moreButton());
    cell->showOrHideToolBar(false, true);
    EXPECT_EQ(enabledButtons(), "---");
    // Closing runs the other way round. Share is gone by 0.12 seconds and Delete by 0.22; at 0.47
    // the background still holds back "finish", which has come by 0.52.
    driver.advance(0.12);
    EXPECT_TRUE(cell->shareButton()->isHidden());
    driver.advance(0.1);
    EXPECT_TRUE(cell->deleteButton()->isHidden());
    EXPECT_FALSE(cell->toolBarBackground()->isHidden()) << "the background still shrinks";
    driver.advance(0.25);
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"hide"});
    driver.advance(0.05);
    EXPECT_TRUE(cell->toolBarBackground()->isHidden());
    EXPECT_EQ(enabledButtons(), "M--") << "Share and Delete wait for the next show";
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"hide", "finish"}));

    // A reused row takes its new place's state at once, buttons enabled, without a message.
    cell->showOrHideToolBar(true, false);
    EXPECT_EQ(enabledButtons(), "MSD");
    EXPECT_EQ(cell->deleteButton()->frame(), (CGRect{{700, 0}, {50, 50}}));
    cell->showOrHideToolBar(false, false);
    EXPECT_TRUE(cell->shareButton()->isHidden());
    EXPECT_TRUE(cell->toolBarBackground()->isHidden());
    EXPECT_EQ(cell->deleteButton()->transform(), RowToolbarMotion::collapsed(RowToolbarMotion::kHiddenScale));
    // The two entries are still "hide" and "finish" from the animated close, so neither instant
    // call sent anything.
    EXPECT_EQ(delegate->heard.size(), 2u);
}

TEST_F(CloudManagerFoldCellTest, MoreAndCheckBoxShowByModeAndOnlyOnOrdinaryFolders) {
    // Style 1 swaps More for the check box when editing starts; style 0 shows neither in either
    // mode.
    const struct {
        int style;
        bool editing;
        bool moreShown;
        bool checkShown;
    } cases[] = {{1, false, true, false}, {1, true, false, true}, {0, false, false, false}, {0, true, false, false}};
    for (const auto& c : cases) {
        cell->setFoldStyle(c.style);
        cell->setIsEditing(c.editing);
        cell->refreshUI();
        EXPECT_EQ(!cell->moreButton()->isHidden(), c.moreShown) << c.style << c.editing;
        EXPECT_EQ(!cell->btnIsSelected()->isHidden(), c.checkShown) << c.style << c.editing;
    }
    // The loop ends on style 0, which has no check box to tap, so style 1 is set again first.
    cell->setIsEditing(true);
    cell->setFoldStyle(1);
    cell->refreshUI();
    driver.tap(*cell->btnIsSelected());
    driver.tap(*cell->btnIsSelected());
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"ticked", "unticked"}));
}

TEST_F(CloudManagerFoldCellTest, ALongNameIsShortenedAndTheTimeNeverStartsRightOf440) {
    cell->showFoldName(std::string(200, 'w'));
    cell->refreshUI();
    EXPECT_EQ(cell->originFoldName(), std::string(200, 'w'));
    EXPECT_NE(cell->tfFoldName()->text().find("..."), std::string::npos) << cell->tfFoldName()->text();
    EXPECT_LE(cell->tfFoldName()->frame().size.width, 320);
    EXPECT_LE(cell->lblUpdateTime()->frame().origin.x, 440);
    // The time starts 120 to the right of the name's width, so the name's limit of 320 gives the
    // limit of 440.
    EXPECT_EQ(cell->lblUpdateTime()->frame().origin.x, cell->tfFoldName()->frame().size.width + 120);

    // Fourteen digits are cut as 4-2-2-2-2-2: year, month, day, hour, minute, second.
    cell->showTimeString("20121212133456");
    EXPECT_EQ(cell->lblUpdateTime()->text(), "2012-12-12 13:34:56");
}

TEST_F(CloudManagerFoldCellTest, RenameKeepsTheOldNameWhenEmptiedOrUnchanged) {
    cell->clickRename();
    EXPECT_EQ(cell->tfFoldName()->text(), "照片");
    EXPECT_EQ(enabledButtons(), "---");
    driver.pressReturn();
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"begin", "end"})) << "an unchanged name is not sent";

    delegate->heard.clear();
    cell->clickRename();
    driver.pressDelete();
    driver.pressReturn();
    // An emptied name raises the alert and puts the old name back, yet "end" is still sent, so the
    // owner can pair it with "begin".
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->title(), "修改失败");
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "请填写文件夹名称");
    EXPECT_EQ(cell->tfFoldName()->text(), "照片");
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"begin", "end"}));
    testsupport::dismissVisibleAlerts();

    delegate->heard.clear();
    cell->clickRename();
    // Typing replaces the old name instead of adding to it, as the message below carries 旅行 alone.
    driver.typeText("旅行");
    driver.pressReturn();
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"begin", "rename 旅行", "end"}));
    EXPECT_EQ(cell->originFoldName(), "旅行");
    EXPECT_FALSE(cell->tfFoldName()->isEnabled());
    // The end of a rename enables all three buttons, although this test never opened the toolbar.
    EXPECT_EQ(enabledButtons(), "MSD");
}

}  // namespace
}  // namespace velora::app
