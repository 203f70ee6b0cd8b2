/*
 * Tests the album list that comes before the photo grid, and the small menu whose buttons announce
 * an upload choice. Photos and movies are put into a simulated library, the picker is shown in a
 * navigation controller, and one settle lets it read the albums on the next run loop turn. Rows
 * are found by their text, "name (photo count)", and a tapped row pushes either the grid or the
 * collage chooser, depending on the mode set beforehand. The thumbnail cache and the library's
 * authorization are shared by the process, so the fixture resets them around the tests.
 */
#include "Classes/photos/picker/ApAlbumPickerController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/photos/picker/ApAssetTablePicker.h"
#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "Classes/photos/picker/TakePhotoUploadViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/stores/ThumbnailCache.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/UIWindow.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

using testsupport::PhotoLibraryFixture;
using testsupport::Rgba;

class ApAlbumPickerControllerTest : public testsupport::TransferScreenFixture {
protected:
    void SetUp() override {
        TransferScreenFixture::SetUp();
        // Thumbnails left by an earlier test could otherwise stand in for pictures this test
        // expects to be read.
        ThumbnailCache::shared().removeAll();
    }
    void TearDown() override {
        // The authorization is static, so a refusal set by one test would reach the next one
        // without this.
        AssetsLibrary::setAuthorizationStatus(AssetsLibrary::AuthorizationStatus::Authorized);
        ThumbnailCache::shared().removeAll();
        TransferScreenFixture::TearDown();
    }
    // Keeps the navigation controller in the fixture so a test can ask which screen a tap has
    // pushed. It does not settle, which leaves the moment before the albums are read open to
    // checks.
    void show(const std::shared_ptr<UIViewController>& root) {
        navigation = std::make_shared<UINavigationController>(root);
        screenDriver.keyWindow()->setRootViewController(navigation);
    }
    // Each row is scrolled into view first, because a table has cells just for the rows it shows
    // and a row out of sight would give null.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        const auto table = picker->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            screenDriver.scrollTableToRow(*table, NSIndexPath(row, 0));
            texts.push_back(table->cellForRowAtIndexPath(NSIndexPath(row, 0))->textLabel()->text());
        }
        return texts;
    }
    // Searches by text, so no test depends on the order of the albums. Returns -1 when nothing
    // matches, which is why the checks ask for at least 0. The search leaves the table scrolled to
    // its last row.
    int rowOf(const std::string& text) {
        const auto texts = rowTexts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == text) return static_cast<int>(i);
        }
        return -1;
    }

    // Made anew for each test. The collage test replaces it before anything is shown.
    std::shared_ptr<ApAlbumPickerController> picker = std::make_shared<ApAlbumPickerController>();
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(ApAlbumPickerControllerTest, RowsCountThePhotosOfEachAlbum) {
    // Two photos and one movie share this album, so its row must read (2) and not (3).
    PhotoLibraryFixture::addPhoto("旅行", "a.jpg", Rgba{200, 40, 40, 255}, "2013:05:01 09:00:00");
    PhotoLibraryFixture::addPhoto("旅行", "b.jpg", Rgba{40, 200, 40, 255}, "2013:05:01 09:01:00");
    PhotoLibraryFixture::addMovie("旅行", "c.mov");
    PhotoLibraryFixture::addMovie("家人", "d.mov");
    PhotoLibraryFixture::addPhoto("%d%@<&>\n😀", "e.jpg", Rgba{40, 40, 200, 255}, "2013:05:01 09:02:00");
    show(picker);
    // Asking for the view loads it, and the title is checked before any run loop turn has passed.
    picker->view();
    EXPECT_EQ(picker->title(), "加载中...") << "the albums are read on the next turn";
    screenDriver.settle();
    EXPECT_EQ(picker->title(), "选择照片");
    EXPECT_EQ(picker->contentSizeForViewInPopover(), (CGSize{320, 376}));
    EXPECT_GE(rowOf("旅行 (2)"), 0);
    EXPECT_GE(rowOf("家人 (0)"), 0) << "a video-only album counts no photos";
    EXPECT_GE(rowOf("%d%@<&>\n😀 (1)"), 0) << "an album's name is text, not a format";
    const auto table = picker->tableView();
    const auto cell = table->cellForRowAtIndexPath(NSIndexPath(rowOf("旅行 (2)"), 0));
    EXPECT_NE(cell->imageView()->image(), nullptr) << "the album's poster";
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
}

TEST_F(ApAlbumPickerControllerTest, ARowOpensTheGridWithTheFolder) {
    PhotoLibraryFixture::addPhoto("旅行", "a.jpg", Rgba{200, 40, 40, 255}, "2013:05:01 09:00:00");
    PhotoLibraryFixture::addMovie("旅行", "c.mov");
    // Set before the picker is shown; the tap must pass the folder on to the grid.
    picker->setParentFoldID(std::string("fold-3"));
    show(picker);
    screenDriver.settle();
    screenDriver.tapRow(*picker->tableView(), NSIndexPath(rowOf("旅行 (1)"), 0));
    screenDriver.settle();
    const auto grid = std::dynamic_pointer_cast<ApAssetTablePicker>(navigation->topViewController());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentFoldID(), "fold-3");
    EXPECT_EQ(grid->parent(), picker);
    EXPECT_EQ(grid->apAssets().size(), 1u) << "photos only";
}

TEST_F(ApAlbumPickerControllerTest, CollageModeOpensTheChooserInsteadOfTheGrid) {
    PhotoLibraryFixture::addPhoto("旅行", "a.jpg", Rgba{200, 40, 40, 255}, "2013:05:01 09:00:00");
    picker = std::make_shared<ApAlbumPickerController>(std::string(ApAlbumPickerController::kNibName));
    // The mode decides what a tapped row opens, so it is set before the tap. The same kind of row
    // opens the grid in the test above.
    picker->setFromWhereType(ApAlbumPickerController::kCollageMode);
    show(picker);
    screenDriver.settle();
    screenDriver.tapRow(*picker->tableView(), NSIndexPath(rowOf("旅行 (1)"), 0));
    screenDriver.settle();
    const auto chooser = std::dynamic_pointer_cast<SelectPhotoViewController>(navigation->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->assetGroup()->valueForProperty(AssetsGroup::kPropertyName).stringValue(), "旅行");
}

TEST_F(ApAlbumPickerControllerTest, ARefusedLibraryShowsItsPictureAndTakesNoTouches) {
    // The library does hold a photo, so the zero rows below come from the refusal and not from an
    // empty library.
    PhotoLibraryFixture::addPhoto("旅行", "a.jpg", Rgba{200, 40, 40, 255}, "2013:05:01 09:00:00");
    // Has to precede show(), since the albums are read on the turn after the view loads.
    AssetsLibrary::setAuthorizationStatus(AssetsLibrary::AuthorizationStatus::Denied);
    show(picker);
    screenDriver.settle();
    EXPECT_EQ(picker->title(), "本地相册");
    ASSERT_NE(picker->refusedView(), nullptr);
    EXPECT_NE(picker->refusedView()->image(), nullptr);
    EXPECT_EQ(picker->refusedView()->frame().size, picker->view()->frame().size);
    EXPECT_FALSE(picker->tableView()->isUserInteractionEnabled());
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(ApAlbumPickerControllerTest, EachMenuButtonPostsItsNotification) {
    auto menu = std::make_shared<TakePhotoUploadViewController>();
    EXPECT_EQ(menu->view()->frame().size, TakePhotoUploadViewController::kPopoverSize);
    screenDriver.keyWindow()->setRootViewController(menu);
    screenDriver.settle();
    const std::pair<const char*, const char*> buttons[] = {
        {"拍照上传", kTakePhotoUploadNotification},
        {"上传照片", kUploadExistPhotoNotification},
        {"上传视频", kUploadExistVideoNotification},
        {"取消", kTakePhotoUploadCancelNotification},
    };
    // The observers below hold a reference to this local list, so they are removed before the test
    // ends.
    std::vector<std::string> posted;
    for (const auto& button : buttons) {
        // Copied into each closure, because the loop variable is gone by the time a button is
        // tapped.
        const std::string name = button.second;
        NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                        [&posted, name](const Notification&) { posted.push_back(name); });
    }
    for (const auto& [title, name] : buttons) {
        const auto button = screenDriver.viewWithText(title);
        ASSERT_NE(button, nullptr) << title;
        screenDriver.tap(*button);
        // Guards the back() call below, which must not run on an empty list.
        ASSERT_FALSE(posted.empty()) << title;
        EXPECT_EQ(posted.back(), name);
    }
    // Four taps and four entries: a button that posted a second notification, even one of another
    // button, would raise the count to five.
    EXPECT_EQ(posted.size(), 4u);
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(menu->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(menu->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
}

}  // namespace
}  // namespace velora::app
