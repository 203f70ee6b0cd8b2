/*
 * Exercises one file row on a simulated screen: its thumbnail, its toolbar, renaming in place and
 * the size and time texts. The row's delegate writes its callbacks into a single list, so a test
 * can check which ones came and in what order. Animations are timed by stepping the driver's clock
 * until that list is no longer empty.
 */
#include "Classes/filemanager/folderlist/cloudManagerFileCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ResourceBundle.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIImage.h"
#include "support/graphics/TestPictures.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using UIDriver = testsupport::ScreenDriver;
using testsupport::Rgba;
using testsupport::TestPictures;

class RecordingFileRowDelegate : public cloudManagerFileCellDelegate {
public:
    std::vector<std::string> heard;
    void CloudManagerFileCellShowOrHideToolBarFinish(cloudManagerFileCell&) override { heard.push_back("finish"); }
    void cloudManagerFileCellClickDownLoadBtn(cloudManagerFileCell&) override { heard.push_back("download"); }
    void cloudManagerFileCellClickShareBtn(cloudManagerFileCell&) override { heard.push_back("share"); }
    void cloudManagerFileCellClickDelFileBtn(cloudManagerFileCell&) override { heard.push_back("delete"); }
    void CloudManagerFileCellShowToolBar(cloudManagerFileCell&, bool show) override {
        heard.push_back(show ? "show" : "hide");
    }
    // Reads the name at the moment of the callback, so the entry shows whether the cell already
    // holds the new name when it reports the rename.
    void cloudManagerFileCellClickRenameFileBtn(cloudManagerFileCell& cell) override {
        heard.push_back("rename " + cell.originFileName());
    }
    void cloudManagerFileCellClickEndRenameFileBtn(cloudManagerFileCell&) override { heard.push_back("end"); }
};

class cloudManagerFileCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MeantClipping::markFileManagerRows(driver.layoutCheck());
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        // The thumbnail test samples fixed screen points that depend on this row starting at y 80.
        cell->setFrame({{0, 80}, {818, 50}});
        cell->setDelegate(delegate);
        cell->showFileName("report.doc");
        cell->refreshUI();
        driver.show(cell);
    }

    // The seconds until the row reports the end of an animated show or hide.
    double secondsUntilFinished(bool show) {
        // The wait below ends at the first entry, so one left from an earlier step would make it
        // return 0.
        delegate->heard.clear();
        cell->showOrHideToolBar(show, true);
        double waited = 0;
        // Without a callback the loop gives up at about 2 seconds, far from the expected 0.4 to
        // 0.6, so the comparison fails instead of the test hanging.
        while (delegate->heard.empty() && waited < 2) {
            driver.advance(UIDriver::kTick);
            waited += UIDriver::kTick;
        }
        return waited;
    }
    bool allEnabled() const {
        return cell->moreButton()->isEnabled() && cell->shareButton()->isEnabled() && cell->deleteButton()->isEnabled() &&
               cell->downloadButton()->isEnabled();
    }

    UIDriver driver;
    std::shared_ptr<cloudManagerFileCell> cell = cloudManagerFileCell::create();
    std::shared_ptr<RecordingFileRowDelegate> delegate = std::make_shared<RecordingFileRowDelegate>();
};

// A video row lays the movie mark over its thumbnail: the thumbnail still
// shows around the mark.
TEST_F(cloudManagerFileCellTest, AVideoThumbnailShowsAroundItsMovieMark) {
    const Rgba blue = TestPictures::opaque(0x1e88e5);
    // A picture of one opaque colour makes any uncovered thumbnail pixel blue, so a sample of
    // another colour means something lies over it.
    cell->fileImageView()->setImage(
        UIImage::imageWithCGImage(TestPictures::make(80, 80, [&](int, int) { return blue; }), 1,
                                  UIImageOrientation::Up));
    cell->filePreImageView()->setImage(UIImage::imageNamed("MoviePlay"));
    driver.settle();
    const auto screen = ScreenSnapshot::image();
    ASSERT_TRUE(screen);
    // The screen is taken as 1024 points wide, so this gives pixels per point: a snapshot 2048
    // pixels wide gives 2.
    const int scale = screen->pixelWidth() / 1024;
    // The icon lies at (50, 0, 44, 44) in the row at (0, 80).
    for (const CGPoint point : {CGPoint{53, 102}, CGPoint{72, 83}, CGPoint{91, 121}}) {
        // Measured from the icon's corner, the points are (3, 22), (22, 3) and (41, 41): near the
        // left edge, the top edge and the bottom right corner.
        const Rgba shown = TestPictures::pixelAt(*screen, static_cast<int>(point.x) * scale,
                                                               static_cast<int>(point.y) * scale);
        EXPECT_TRUE(TestPictures::near(shown, blue, 8)) << point.x << ", " << point.y << ": " << shown;
    }
}

TEST_F(cloudManagerFileCellTest, TheToolbarChainsTakeLongerWithDownload) {
    // Both open backgrounds end at x 816. The one with download starts 50 further left, at 600
    // instead of 650, which is the width of the download button.
    const struct {
        bool download;
        double showSeconds;
        double hideSeconds;
        CGRect openBackground;
    } cases[] = {
        {true, 0.5, 0.6, {{600, 0}, {216, 50}}},
        {false, 0.4, 0.6, {{650, 0}, {166, 50}}},
    };
    for (const auto& c : cases) {
        // Both cases run on the same cell, so hiding the toolbar in the first must leave the row
        // fit to open it again in the second.
        cell->setIsHaveDownLoad(c.download);
        EXPECT_NEAR(secondsUntilFinished(true), c.showSeconds, 0.015) << c.download;
        EXPECT_TRUE(allEnabled());
        EXPECT_EQ(cell->toolBarBackground()->frame(), c.openBackground);
        EXPECT_EQ(cell->downloadButton()->isHidden(), !c.download);
        if (c.download) {
            EXPECT_EQ(cell->downloadButton()->frame(), (CGRect{{600, 0}, {50, 50}}));
        }

        EXPECT_NEAR(secondsUntilFinished(false), c.hideSeconds, 0.015) << c.download;
        EXPECT_TRUE(cell->toolBarBackground()->isHidden());
        EXPECT_TRUE(cell->shareButton()->isHidden() && cell->deleteButton()->isHidden() && cell->downloadButton()->isHidden());
        // The more button has to work again so that the toolbar can be reopened, while the hidden
        // share button stays disabled.
        EXPECT_TRUE(cell->moreButton()->isEnabled());
        EXPECT_FALSE(cell->shareButton()->isEnabled());
    }
}

TEST_F(cloudManagerFileCellTest, OpenToolbarButtonsReachTheDelegate) {
    cell->setIsHaveDownLoad(true);
    // The unanimated call adds no "finish", so the list holds just the four taps. The last one
    // hits the more button while the toolbar is open and therefore reports "hide".
    cell->showOrHideToolBar(true, false);
    driver.tap(*cell->downloadButton());
    driver.tap(*cell->shareButton());
    driver.tap(*cell->deleteButton());
    driver.tap(*cell->moreButton());
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"download", "share", "delete", "hide"}));

    cell->setIsEditing(true);
    cell->refreshUI();
    EXPECT_TRUE(cell->moreButton()->isHidden());
    EXPECT_FALSE(cell->selectButton()->isHidden());
}

TEST_F(cloudManagerFileCellTest, RenameSelectsTheNameWithoutItsSuffix) {
    // Ranges count characters, not bytes, so "照片" has length 2. Only the part after the last dot
    // is left out: "a.b.txt" selects 3 characters, and a name without a dot is selected whole.
    const struct {
        const char* name;
        NSRange selected;
    } cases[] = {{"report.doc", {0, 6}}, {"report", {0, 6}}, {"a.b.txt", {0, 3}}, {"照片.jpg", {0, 2}}};
    for (const auto& c : cases) {
        cell->showFileName(c.name);
        cell->clickRename();
        EXPECT_EQ(cell->tfFileName()->text(), c.name);
        EXPECT_EQ(cell->tfFileName()->selectedRange(), c.selected) << c.name;
        // Return ends the edit with the name untouched, so each of the four cases adds a single
        // "end".
        driver.pressReturn();
    }
    EXPECT_EQ(delegate->heard, std::vector<std::string>(4, "end")) << "unchanged names send nothing";
    delegate->heard.clear();

    cell->showFileName("report.doc");
    cell->clickRename();
    // Typing replaces the selected "report" and leaves ".doc" in place, which gives "summary.doc".
    // The rename is reported before the end of editing.
    driver.typeText("summary");
    driver.pressReturn();
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"rename summary.doc", "end"}));
    EXPECT_EQ(cell->tfFileName()->text(), "summary.doc");
}

TEST_F(cloudManagerFileCellTest, SizeAndTimeTexts) {
    cell->showSizeString("1536");
    cell->showTimeString("201212121334");
    // 1536 bytes are 1.5 KB, shown as a whole number rounded up to 2.
    EXPECT_EQ(cell->lblSize()->text(), "2 KB");
    EXPECT_EQ(cell->lblTime()->text(), "201212121334");
    // Twelve digits are shown as they came, but thirteen are split into date and time, here
    // leaving the single digit 5 for the seconds.
    cell->showTimeString("2012121213345");
    EXPECT_EQ(cell->lblTime()->text(), "2012-12-12 13:34:5");
}

}  // namespace
}  // namespace velora::app
