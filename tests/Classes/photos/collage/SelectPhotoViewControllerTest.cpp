/*
 * Checks the screen on which pictures for a collage are chosen from one album. The fixture fills a
 * test library with photos and a movie, hands the album's group to the chooser and waits until its
 * rows stand. Taps on thumbnails then add tiles to the strip, whose tiles, pictures and tags must
 * keep step as pictures come and go. At the end the bar button posts the chosen pictures in a
 * notification, which a test observes in place of the collage editor.
 */
#include "Classes/photos/collage/SelectPhotoViewController.h"

#include <gtest/gtest.h>

#include "Classes/photos/collage/PhotoTableCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UINavigationItem.h"
#include "support/app/MeantClipping.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

using S = SelectPhotoViewController;

// The album's group as the album list hands it over.
AssetsGroupRef albumNamed(const std::string& name) {
    // Groups arrive one at a time through the callback, and a null group marks the end of the
    // list. An error ends the wait too, so the result is null when no album has the name or the
    // library cannot be read.
    AssetsGroupRef found;
    bool listed = false;
    AssetsLibrary().enumerateGroupsWithTypes(
        AssetsGroup::kTypeAll,
        [&](const AssetsGroupRef& group, bool&) {
            if (!group) listed = true;
            else if (group->valueForProperty(AssetsGroup::kPropertyName).stringValue() == name) found = group;
        },
        [&](const ErrorRef&) { listed = true; });
    RunLoop::main().runUntil([&] { return listed; }, std::chrono::seconds(10));
    return found;
}

class SelectPhotoViewControllerTest : public ::testing::Test {
protected:
    PhotoLibraryFixture library;
    ScreenDriver driver;
    std::shared_ptr<S> chooser = std::make_shared<S>();

    void SetUp() override {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        MeantClipping::markCollageScreens(driver.layoutCheck());
    }
    void TearDown() override {
        // Alerts are dismissed here so that none left open by one test is counted by the next.
        dismissVisibleAlerts();
        driver.keyWindow()->setRootViewController(nullptr);
    }

    void open(int photos) {
        const Rgba colours[] = {TestPictures::opaque(0xcc3333), TestPictures::opaque(0x33cc33),
                                TestPictures::opaque(0x3333cc)};
        // The seconds start at 10 so that they keep two digits: photo 0 is taken at 09:30:10 and
        // photo 8 at 09:30:18. Each photo is a second newer than the one before, which gives the
        // album a definite order.
        for (int i = 0; i < photos; ++i) {
            library.addPhoto("旅行", "p" + std::to_string(i) + ".jpg", colours[i % 3],
                             "2013:05:01 09:30:" + std::to_string(10 + i), 320, 240);
        }
        // The movie is there to be left out: the photo count must not include it.
        library.addMovie("旅行", "clip.mov");
        chooser->setAssetGroup(albumNamed("旅行"));
        driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(chooser));
        EXPECT_FALSE(chooser->view()->isUserInteractionEnabled()) << "no touches until the album is read";
        // The album is read asynchronously, and the chooser's view accepts touches once that is
        // done, so this flag serves as the sign that the rows can be used.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return chooser->view()->isUserInteractionEnabled(); },
                                             std::chrono::seconds(10)));
        // Past the second reload, which makes the rows again.
        driver.advance(S::kSecondReloadDelay + ScreenDriver::kTick);
    }
    // Asks the table for the cell on each call instead of keeping it, because a reload makes the
    // rows again. The row must exist, since the result is dereferenced at once.
    PhotoTableCell& row(int index) {
        return dynamic_cast<PhotoTableCell&>(*chooser->tableView()->cellForRowAtIndexPath({index, 0}));
    }
    void choose(int row, int column) {
        driver.tap(*this->row(row).thumbnailButtons().at(static_cast<std::size_t>(column)));
    }
    std::vector<std::string> alertMessages() const {
        std::vector<std::string> messages;
        for (const auto& alert : UIAlertView::visibleAlerts()) messages.push_back(alert->message());
        return messages;
    }
    std::vector<int> tileTags() const {
        std::vector<int> tags;
        for (const auto& tile : chooser->selectArr()) tags.push_back(tile->tag());
        return tags;
    }
    // The delete button is found as the last subview added to its tile. Anything placed over it
    // would make the cast throw.
    UIButton& deleteButtonOf(std::size_t tile) {
        return dynamic_cast<UIButton&>(*chooser->selectArr().at(tile)->subviews().back());
    }
};

TEST_F(SelectPhotoViewControllerTest, ReadsTheAlbumsPhotosIntoRowsOfFourAndTakesTouchesOnlyAfterwards) {
    open(9);
    EXPECT_EQ(chooser->apAssets().size(), 9u) << "the album's movie is left out";
    EXPECT_EQ(chooser->title(), S::kTitle);
    // Nine photos in rows of four make 4 + 4 + 1, so there are three rows and the last holds a
    // single button.
    EXPECT_EQ(chooser->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(row(0).thumbnailButtons().size(), 4u);
    EXPECT_EQ(row(2).thumbnailButtons().size(), 1u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Buttons are 75 wide and 79 apart, so they begin at x = 4, 83, 162 and 241 with gaps of 4
        // points.
        EXPECT_EQ(row(0).thumbnailButtons()[i]->frame(), (CGRect{{4 + 79 * static_cast<CGFloat>(i), 2}, {75, 75}}));
    }
    const auto placed = row(0).subviews().size();
    row(0).setNeedsLayout();
    row(0).layoutIfNeeded();
    EXPECT_EQ(row(0).subviews().size(), placed) << "a second layout pass adds no buttons";
    EXPECT_EQ(driver.layoutFindings(), "");
}

TEST_F(SelectPhotoViewControllerTest, ChoosingFillsTheStripUpToFiveAndCountsPlaces) {
    open(6);
    choose(0, 0);
    choose(0, 1);
    choose(0, 2);
    EXPECT_EQ(chooser->messag()->text(), "已选3张,剩余2张");
    // Each new tile's tag is 2001 above the last one: 2000, 4001, 6002. Its delete button has the
    // tile's tag less 1000, so 6002 goes with 5002.
    EXPECT_EQ(tileTags(), (std::vector<int>{2000, 4001, 6002}));
    EXPECT_EQ(deleteButtonOf(2).tag(), 5002);
    // Tiles are 80 wide and stand edge to edge, so the third begins at 2 × 80 = 160. The scrolled
    // width allows 85 for each tile, here 3 × 85 = 255.
    EXPECT_EQ(chooser->selectArr()[2]->frame(), (CGRect{{160, 10}, {80, 80}}));
    EXPECT_EQ(chooser->scrollView()->contentSize(), (CGSize{255, 50}));
    EXPECT_EQ(driver.layoutFindings(), "");

    choose(0, 3);
    choose(1, 0);
    // This is the sixth choice. It must bring up the alert and leave the five tiles and their
    // pictures as they were.
    choose(1, 1);
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{S::kTooManyText}));
    EXPECT_EQ(chooser->selectArr().size(), 5u);
    EXPECT_EQ(chooser->imageArr().size(), 5u);
}

TEST_F(SelectPhotoViewControllerTest, RemovingClosesTheGapAndNewTagsGrowFromTheLargest) {
    open(4);
    choose(0, 0);
    choose(0, 1);
    choose(0, 2);
    // Kept before the removal, so that the same picture can be looked for at its new index.
    const UIImageRef third = chooser->imageArr()[2];
    driver.tap(deleteButtonOf(1));
    driver.advance(S::kStripAnimationDuration + ScreenDriver::kTick);
    EXPECT_EQ(chooser->messag()->text(), "已选2张,剩余3张");
    // The remaining tiles keep their tags. Only the frames close up: the tile tagged 6002 moves
    // from x = 160 to 80.
    EXPECT_EQ(tileTags(), (std::vector<int>{2000, 6002}));
    EXPECT_EQ(chooser->selectArr()[1]->frame().origin, (CGPoint{80, 10}));
    EXPECT_EQ(chooser->imageArr()[1], third) << "the pictures follow their tiles";
    EXPECT_EQ(chooser->scrollView()->contentSize(), (CGSize{170, 60}));

    choose(0, 3);
    // The new tag is the largest one plus 2001, 6002 + 2001 = 8003. Working it out from the number
    // of tiles, now two, would give 6002 again and leave two tiles with one tag.
    EXPECT_EQ(tileTags(), (std::vector<int>{2000, 6002, 8003}));
    EXPECT_EQ(deleteButtonOf(2).tag(), 7003);
    EXPECT_EQ(driver.layoutFindings(), "");
}

TEST_F(SelectPhotoViewControllerTest, PuzzleNeedsTwoPicturesAndHandsThemOver) {
    open(2);
    std::vector<std::size_t> posted;
    NotificationCenter::defaultCenter().addObserver(this, S::kSelectPhotoBeginPuzzleNotification, nullptr,
                                                    [&](const Notification& note) {
                                                        // The sender is a bare pointer to the chosen
                                                        // pictures, and the cast has to name exactly that
                                                        // vector type. Only the size is kept, so nothing
                                                        // depends on the vector after the post.
                                                        const auto& pictures =
                                                            *static_cast<const std::vector<UIImageRef>*>(note.sender);
                                                        posted.push_back(pictures.size());
                                                    });
    auto& puzzle = *chooser->navigationItem().rightBarButtonItem();
    EXPECT_EQ(puzzle.title(), S::kPuzzleTitle);
    choose(0, 0);
    driver.tapBarItem(puzzle);
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{S::kTooFewText}));
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->title(), S::kHintTitle);
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->tag(), S::kTooFewAlertTag);
    // The alert is closed before the next taps, so that they reach the screen beneath it.
    driver.pressAlertButton(S::kConfirmTitle);
    EXPECT_TRUE(posted.empty());

    choose(0, 0);
    driver.tapBarItem(puzzle);
    EXPECT_EQ(posted, (std::vector<std::size_t>{2})) << "the same photo twice makes two pictures";
    // The observer's closure refers to the local vector above, so it has to go before this
    // function returns.
    NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
